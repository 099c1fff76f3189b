// Reading image files the user chose: large pictures come back scaled down
// while they are decoded (upright by their EXIF orientation), what cannot be
// decoded within the memory limits is refused before decoding, damaged or
// cut-short data is refused, and every refusal says why; and encoding them as
// JPEG.

#include "platform/ui/DrawContext.h"
#include "platform/ui/Image.h"
#include "support/ImageFiles.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

using namespace platform;
using namespace imagefiles;

namespace {

std::string fileWith(const std::string& bytes, const std::string& name = "picture") {
    return writeFile(testenv::tempDir() + "/" + name, bytes);
}

// What the banner editor asks for: 256 MB files, 300-megapixel pictures,
// back at most 1600 pixels wide and 1600 x 12800 pixels in all.
ImageReadLimits photoLimits() {
    ImageReadLimits limits;
    limits.maxBytes = std::size_t(256) << 20;
    limits.maxPixels = 300'000'000;
    limits.fitWidth = 1600;
    limits.fitPixels = 1600 * 12800;
    return limits;
}

// `bytes` with `part` put in at `at`, or written over from `at`.
std::string inserted(std::string bytes, std::size_t at, const std::string& part) { return bytes.insert(at, part); }
std::string overwritten(std::string bytes, std::size_t at, const std::string& part) {
    return bytes.replace(at, part.size(), part);
}
// A JPEG cut short halfway through its picture data (from its first scan on).
std::string cutInData(const std::string& jpeg) {
    const std::size_t scan = scanOffset(jpeg, 0);
    return jpeg.substr(0, scan + (jpeg.size() - scan) / 2);
}

bool isRed(const Color& c) { return c.r > 0.8 && c.g < 0.2 && c.b < 0.2; }
bool isBlue(const Color& c) { return c.r < 0.2 && c.g < 0.2 && c.b > 0.8; }

}  // namespace

TEST(ImageFiles, LargeJpegsAreDecodedScaledDownToTheFitWithTheirAspect) {
    struct Case {
        int w, h;        // the picture
        int outW, outH;  // given back
    } cases[] = {
        {16000, 12500, 1600, 1250},   // 200 megapixels
        {8000, 6000, 1600, 1200},     // a 48-megapixel phone photo
        {8001, 6000, 1600, 1200},     // 1199.85 rounds to 1200
        {1200, 5000, 1200, 5000},     // a long screenshot: as it is
        {3000, 9000, 1600, 4800},     // tall: the stored width alone
        {1000, 20000, 1000, 20000},   // within the pixel bound
        {1000, 32000, 800, 25600},    // beyond it: scaled to it
        {800, 600, 800, 600},         // fits: as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const ImageReadResult read = Image::readFile(fileWith(flatJpeg(c.w, c.h)), photoLimits());
        ASSERT_FALSE(read.image.isNull());
        EXPECT_FALSE(read.failure);
        EXPECT_EQ(read.image.pixelWidth(), c.outW);
        EXPECT_EQ(read.image.pixelHeight(), c.outH);
        EXPECT_EQ(read.image.size(), (Size(c.outW, c.outH)));
        EXPECT_EQ(read.pictureSize, (Size(c.w, c.h)));
        // Each side within half a pixel of one scale: crops are fractions of
        // the image, so they stay where they were on the picture.
        EXPECT_LE(std::abs(double(c.outW) * c.h - double(c.outH) * c.w), 0.5 * (c.w + c.h));
    }
}

TEST(ImageFiles, TheExifOrientationTurnsThePictureBeforeItIsFitted) {
    // Turned a quarter clockwise: the red top becomes the right half.
    const ImageReadResult small = Image::readFile(fileWith(withOrientation(jpegBytes(80, 40), 6)), photoLimits());
    ASSERT_FALSE(small.image.isNull());
    EXPECT_EQ(small.image.pixelWidth(), 40);
    EXPECT_EQ(small.image.pixelHeight(), 80);
    EXPECT_GT(small.image.pixelColor(35, 40).r, 0.8);
    EXPECT_GT(small.image.pixelColor(4, 40).b, 0.8);

    // A phone photo taken upright: 8000 x 6000 stored, 6000 x 8000 shown.
    const ImageReadResult phone = Image::readFile(fileWith(withOrientation(flatJpeg(8000, 6000), 6)), photoLimits());
    ASSERT_FALSE(phone.image.isNull());
    EXPECT_EQ(phone.pictureSize, (Size(6000, 8000)));
    EXPECT_EQ(phone.image.pixelWidth(), 1600);
    EXPECT_EQ(phone.image.pixelHeight(), 2133);
}

TEST(ImageFiles, WhatCannotBeDecodedWithinTheLimitsIsRefusedBeforeDecoding) {
    // Every decoder but the JPEG one gives the whole picture first, within
    // the toolkit's allocation limit (128 MB: 32 Mi pixels of four bytes).
    EXPECT_EQ(Image::wholeDecodeMaxPixels(), 33'554'432);
    struct Case {
        std::string what;
        std::string bytes;
        int w, h;
    } cases[] = {
        {"png 20000x20000", pngHeader(20000, 20000), 20000, 20000},
        {"png just above the whole-decode limit", pngHeader(5793, 5793), 5793, 5793},
        {"progressive jpeg whose coefficient store is too large", announcing(jpegBytes(64, 48, true), 10000, 10000),
         10000, 10000},
        {"jpeg above the caller's 300 megapixels", announcing(jpegBytes(64, 48), 20000, 15001), 20000, 15001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageReadResult read = Image::readFile(fileWith(c.bytes), photoLimits());
        EXPECT_TRUE(read.image.isNull());
        EXPECT_EQ(read.failure, ImageReadFailure::TooLarge);
        EXPECT_EQ(read.pictureSize, (Size(c.w, c.h)));
    }
    // A progressive JPEG within its store is read like any other.
    const ImageReadResult progressive = Image::readFile(fileWith(flatJpeg(6000, 4000, true)), photoLimits());
    EXPECT_FALSE(progressive.failure);
    EXPECT_EQ(progressive.image.pixelWidth(), 1600);
    EXPECT_EQ(progressive.image.pixelHeight(), 1067);
}

TEST(ImageFiles, EveryRefusalSaysWhy) {
    const std::string dir = testenv::tempDir();
    const std::string fifo = dir + "/pipe.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/folder.jpg");
    const std::string jpeg = jpegBytes(64, 48);
    ImageReadLimits tight = photoLimits();
    tight.maxBytes = jpeg.size() - 1;
    struct Case {
        std::string what;
        std::string path;
        ImageReadLimits limits;
        ImageReadFailure failure;
    } cases[] = {
        {"missing", dir + "/missing.jpg", photoLimits(), ImageReadFailure::Unreadable},
        {"a FIFO is never opened", fifo, photoLimits(), ImageReadFailure::Unreadable},
        {"a folder", dir + "/folder.jpg", photoLimits(), ImageReadFailure::Unreadable},
        {"one byte over the file limit", fileWith(jpeg), tight, ImageReadFailure::FileTooLarge},
        {"text", fileWith("just text", "notes.png"), photoLimits(), ImageReadFailure::NotAnImage},
        {"empty", fileWith("", "empty.jpg"), photoLimits(), ImageReadFailure::NotAnImage},
        {"a JPEG start and nothing of a picture", fileWith(std::string("\xFF\xD8\xFF\xE0\0\x02junk", 10)),
         photoLimits(), ImageReadFailure::Damaged},
    };
    auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
    };
    const auto descriptors = openDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageReadResult read = Image::readFile(c.path, c.limits);
        EXPECT_TRUE(read.image.isNull());
        EXPECT_EQ(read.failure, c.failure);
    }
    // At the file limit exactly it is read.
    tight.maxBytes = jpeg.size();
    EXPECT_FALSE(Image::readFile(fileWith(jpeg), tight).image.isNull());
    // No read leaves its file open.
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST(ImageFiles, DamagedOrCutShortPicturesAreRefused) {
    const std::string baseline = jpegBytes(640, 480), progressive = jpegBytes(640, 480, true);
    const std::size_t dataMiddle = (scanOffset(baseline, 0) + baseline.size()) / 2;
    const std::string png = pngBytes(300, 200), interlaced = pngBytes(300, 200, true);
    // Bytes before the first scan that the decoder skips with a warning, as
    // in the files of some cameras.
    const std::string extraneous = inserted(baseline, scanOffset(baseline, 0), std::string(3, '\0'));
    struct Case {
        std::string what;
        std::string bytes;
    } cases[] = {
        {"baseline JPEG cut short in its data", cutInData(baseline)},
        {"baseline JPEG cut short after bytes between its markers", cutInData(extraneous)},
        {"progressive JPEG cut short in a scan", cutInData(progressive)},
        {"progressive JPEG cut short between two scans", progressive.substr(0, scanOffset(progressive, 3))},
        // A run of set bits longer than any code (each 0xFF with its stuffed zero).
        {"JPEG data that decodes to no code", overwritten(baseline, dataMiddle, std::string("\xFF\0\xFF\0\xFF\0", 6))},
        {"JPEG data interrupted by an end marker", overwritten(baseline, dataMiddle, "\xFF\xD9")},
        {"PNG cut short", png.substr(0, png.size() / 2)},
        {"interlaced PNG cut short", interlaced.substr(0, interlaced.size() / 2)},
        {"PNG without its end", png.substr(0, png.size() - 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageReadResult read = Image::readFile(fileWith(c.bytes), photoLimits());
        EXPECT_TRUE(read.image.isNull());
        EXPECT_EQ(read.failure, ImageReadFailure::Damaged);
    }
}

TEST(ImageFiles, WholePicturesWithHarmlessExtrasAreRead) {
    const std::string baseline = jpegBytes(640, 480), progressive = jpegBytes(640, 480, true);
    struct Case {
        std::string what;
        std::string bytes;
    } cases[] = {
        {"baseline JPEG", baseline},
        {"progressive JPEG", progressive},
        {"a motion photo: its video after the end marker",
         baseline + std::string("\0\0\0\x18" "ftypmp42", 12) + std::string(60000, 'v')},
        {"bytes between two markers, as some cameras write them",
         inserted(baseline, scanOffset(baseline, 0), std::string(3, '\0'))},
        {"a baseline JPEG that lacks only its end marker", baseline.substr(0, baseline.size() - 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageReadResult read = Image::readFile(fileWith(c.bytes), photoLimits());
        ASSERT_FALSE(read.image.isNull());
        EXPECT_FALSE(read.failure);
        EXPECT_EQ(read.image.size(), (Size(640, 480)));
        // Its red top and blue bottom: nothing made up where data was missing.
        EXPECT_TRUE(isRed(read.image.pixelColor(320, 470)));
        EXPECT_TRUE(isBlue(read.image.pixelColor(320, 10)));
        EXPECT_TRUE(isBlue(read.image.pixelColor(639, 0)));
    }
    // PNG files with bytes after their end are read too.
    const ImageReadResult png = Image::readFile(fileWith(pngBytes(300, 200, true) + "trailing"), photoLimits());
    EXPECT_EQ(png.image.size(), (Size(300, 200)));
}

TEST(ImageFiles, JpegEncodingKeepsOpaqueColoursAndFlattensTransparencyOntoWhite) {
    struct Case {
        std::string what;
        Color drawn, encoded;
    } cases[] = {
        {"opaque", Color(0.9, 0.3, 0.1), Color(0.9, 0.3, 0.1)},
        {"half transparent", Color(0, 0, 1, 0.5), Color(0.5, 0.5, 1)},
        {"transparent", Color(0.9, 0.3, 0.1, 0), Color(1, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The colour on the top half, opaque green below.
        const Image img = Image::draw({64, 64}, [&](DrawContext& ctx) {
            ctx.fillRect({0, 0, 64, 32}, Color(0, 0.8, 0));
            ctx.fillRect({0, 32, 64, 32}, c.drawn);
        });
        const Image back = Image::fromData(img.jpegData(0.95));
        ASSERT_EQ(back.size(), (Size(64, 64)));
        const Color top = back.pixelColor(32, 56), bottom = back.pixelColor(32, 8);
        EXPECT_NEAR(top.r, c.encoded.r, 0.03);
        EXPECT_NEAR(top.g, c.encoded.g, 0.03);
        EXPECT_NEAR(top.b, c.encoded.b, 0.03);
        EXPECT_NEAR(bottom.g, 0.8, 0.03);
    }
}
