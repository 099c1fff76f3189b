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

#include <QLoggingCategory>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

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
// Where a JPEG's second marker segment starts, after its start marker and first segment.
std::size_t secondSegment(const std::string& jpeg) {
    return 4 + (std::size_t(static_cast<unsigned char>(jpeg[4])) << 8 | static_cast<unsigned char>(jpeg[5]));
}
// A JPEG cut short at `part` of its picture data (from its first scan on).
std::string cutInData(const std::string& jpeg, double part = 0.5) {
    const std::size_t scan = scanOffset(jpeg, 0);
    return jpeg.substr(0, scan + std::size_t(double(jpeg.size() - scan) * part));
}

// A JPEG as a downloader leaves it that reserved the whole file first: its
// first half, then zeros to its length.
std::string zeroTail(const std::string& jpeg) {
    const std::size_t kept = jpeg.size() / 2;
    return jpeg.substr(0, kept) + std::string(jpeg.size() - kept, '\0');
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
    const std::string hugeProgressive = announcing(jpegBytes(64, 48, true), 10000, 10000);
    struct Case {
        std::string what;
        std::string bytes;
        int w, h;
    } cases[] = {
        {"png 20000x20000", pngHeader(20000, 20000), 20000, 20000},
        {"png just above the whole-decode limit", pngHeader(5793, 5793), 5793, 5793},
        {"progressive jpeg whose coefficient store is too large", hugeProgressive, 10000, 10000},
        {"the same with bytes between its first two markers",
         inserted(hugeProgressive, secondSegment(hugeProgressive), std::string(3, '\0')), 10000, 10000},
        {"the same with other bytes between them",
         inserted(hugeProgressive, secondSegment(hugeProgressive), "\x01\x7F\xD8 camera"), 10000, 10000},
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

namespace {

struct Picture {
    std::string what;
    std::string bytes;
};

// Files whose data is damaged or cut short, which the toolkit's decoders
// would give with grey or garbage where the data fails, or refuse themselves.
std::vector<Picture> damagedPictures() {
    const std::string baseline = jpegBytes(640, 480), progressive = jpegBytes(640, 480, true);
    const std::string arithmetic = jpegBytes(640, 480, JpegCoding::Arithmetic);
    const std::string restarts = jpegBytes(640, 480, JpegCoding::Restarts);
    // Rows 224 to 239 and the restart marker after them (a marker after every
    // 16 rows of 4:2:0 blocks).
    const std::string intervalAboveMiddle = restarts.substr(
        restartOffset(restarts, 13) + 2, restartOffset(restarts, 14) - restartOffset(restarts, 13));
    const std::size_t dataMiddle = (scanOffset(baseline, 0) + baseline.size()) / 2;
    // A run of set bits longer than any code (each 0xFF with its stuffed zero).
    const std::string noCode("\xFF\0\xFF\0\xFF\0", 6);
    // Every block after the first in two bits, "0" and "0": at each whole byte
    // of its data a block's second code begins.
    const std::string flat = flatJpeg(4000, 3000);
    // Bytes before the first scan that the decoder skips with a warning, as
    // in the files of some cameras.
    const std::string extraneous = inserted(baseline, scanOffset(baseline, 0), std::string(3, '\0'));
    const std::string png = pngBytes(300, 200), interlaced = pngBytes(300, 200, true);
    // The last byte of a zlib stream is its check value's.
    auto wrongCheck = [](std::string& stream) { stream.back() ^= 0x55; };
    std::vector<Picture> pictures = {
        {"baseline JPEG cut short in its data", cutInData(baseline)},
        {"baseline JPEG cut short after bytes between its markers", cutInData(extraneous)},
        {"bytes between markers, then data that decodes to no code",
         overwritten(extraneous, dataMiddle + 3, noCode)},
        {"progressive JPEG cut short in a scan", cutInData(progressive)},
        {"progressive JPEG cut short between two scans", progressive.substr(0, scanOffset(progressive, 3))},
        {"progressive JPEG that lacks only its end marker", progressive.substr(0, progressive.size() - 2)},
        // Its first scan (DC, to all but the last bit) again in place of the
        // second: a scan of bits the picture already holds.
        {"progressive JPEG with a scan written twice",
         inserted(progressive, scanOffset(progressive, 1),
                  progressive.substr(scanOffset(progressive, 0), scanOffset(progressive, 1) - scanOffset(progressive, 0)))},
        // The zeros decode as codes to the last row; the decoder then skips
        // the rest up to the end marker the file never had.
        {"half-downloaded photo whose missing part is zeros", zeroTail(gradientJpeg(1800, 300))},
        {"half-downloaded baseline JPEG whose missing part is zeros", zeroTail(baseline)},
        {"arithmetic-coded progressive JPEG cut short in a scan",
         cutInData(jpegBytes(640, 480, JpegCoding::ArithmeticProgressive))},
        {"JPEG data that decodes to no code", overwritten(baseline, dataMiddle, noCode)},
        // Sixteen set bits where a code begins: the code read there (17 bits
        // with the next one) does not exist. Taken as the end of the block,
        // which the next bit said anyway, it leaves the picture as it was:
        // only the decoder's warning tells that the data is garbled.
        {"JPEG data with a code that does not exist",
         inserted(flat, (scanOffset(flat, 0) + flat.size()) / 2, noCode.substr(0, 4))},
        {"JPEG data interrupted by an end marker", overwritten(baseline, dataMiddle, "\xFF\xD9")},
        {"JPEG that lost a restart marker", std::string(restarts).erase(restartOffset(restarts, 10), 2)},
        // The rows of the red interval above the middle once more in place of
        // the next (blue) one's: the decoder finds a restart marker out of
        // order, skips the next interval's data and goes on from there.
        {"JPEG with a restart interval written twice",
         inserted(restarts, restartOffset(restarts, 14) + 2, intervalAboveMiddle)},
        {"JPEG with restart markers cut short in its data", cutInData(restarts)},
        {"PNG cut short", png.substr(0, png.size() / 2)},
        {"interlaced PNG cut short", interlaced.substr(0, interlaced.size() / 2)},
        {"PNG without its end", png.substr(0, png.size() - 12)},
        {"PNG whose data fails its zlib check", pngBytes(300, 200, false, wrongCheck, true)},
        {"interlaced PNG whose data fails its zlib check", pngBytes(300, 200, true, wrongCheck, true)},
        // Its last row, with the end of the stream, after all the rows
        // announced: the toolkit gives the picture with a warning.
        {"PNG whose data holds a row more than its header announces", pngAnnouncing(png, 300, 199)},
        // Near the stream's end, where the failure shows once every row is filled.
        {"interlaced PNG with a bit changed in its compressed data",
         pngBytes(300, 200, true, [](std::string& stream) { stream[stream.size() - 39] ^= 1; })},
    };
    // Arithmetic-coded data runs out without a word from the decoder.
    for (const double part : {0.1, 0.5, 0.9})
        pictures.push_back({"arithmetic-coded JPEG cut short at " + std::to_string(part) + " of its data",
                            cutInData(arithmetic, part)});
    pictures.push_back({"arithmetic-coded JPEG without the last byte of its data",
                        arithmetic.substr(0, arithmetic.size() - 3)});
    pictures.push_back({"arithmetic-coded JPEG that lacks only its end marker",
                        arithmetic.substr(0, arithmetic.size() - 2)});
    return pictures;
}

// Every damaged picture is read as damaged, with no image.
void expectDamagedPicturesRefused() {
    for (const Picture& c : damagedPictures()) {
        SCOPED_TRACE(c.what);
        const ImageReadResult read = Image::readFile(fileWith(c.bytes), photoLimits());
        EXPECT_TRUE(read.image.isNull());
        EXPECT_EQ(read.failure, ImageReadFailure::Damaged);
    }
}

}  // namespace

TEST(ImageFiles, DamagedOrCutShortPicturesAreRefused) { expectDamagedPicturesRefused(); }

TEST(ImageFiles, DamagedPicturesAreRefusedWithTheToolkitsLoggingSwitchedOff) {
    // As a user's logging rules (QT_LOGGING_RULES, qtlogging.ini) may have it.
    QLoggingCategory::setFilterRules("qt.*=false");
    struct Restore {
        ~Restore() { QLoggingCategory::setFilterRules(QString()); }
    } restore;
    expectDamagedPicturesRefused();
}

TEST(ImageFiles, WholePicturesWithHarmlessExtrasAreRead) {
    const std::string baseline = jpegBytes(640, 480), progressive = jpegBytes(640, 480, true);
    const std::string restarts = jpegBytes(640, 480, JpegCoding::Restarts);
    const std::string video = std::string("\0\0\0\x18" "ftypmp42", 12) + std::string(60000, 'v');
    const Picture cases[] = {
        {"baseline JPEG", baseline},
        {"progressive JPEG", progressive},
        {"arithmetic-coded JPEG", jpegBytes(640, 480, JpegCoding::Arithmetic)},
        {"arithmetic-coded progressive JPEG", jpegBytes(640, 480, JpegCoding::ArithmeticProgressive)},
        {"JPEG with a restart marker after every row of blocks", restarts},
        {"a motion photo: its video after the end marker", baseline + video},
        {"a progressive motion photo", progressive + video},
        {"bytes between two markers, as some cameras write them",
         inserted(baseline, scanOffset(baseline, 0), std::string(3, '\0'))},
        {"a baseline JPEG that lacks only its end marker", baseline.substr(0, baseline.size() - 2)},
        {"bytes between two markers, and only the end marker missing",
         inserted(baseline, scanOffset(baseline, 0), std::string(3, '\0')).substr(0, baseline.size() + 1)},
        {"a baseline JPEG that lacks its end marker, its data filled up with 0xFF",
         baseline.substr(0, baseline.size() - 2) + std::string(5, '\xFF')},
        {"a camera's EXIF", withCameraMetadata(baseline, 24000, 0)},
        {"a camera's EXIF and a colour profile in four APP2 segments", withCameraMetadata(baseline, 24000, 200000)},
        {"the same, progressive", withCameraMetadata(progressive, 24000, 200000)},
        {"the same, lacking only its end marker",
         withCameraMetadata(baseline, 24000, 200000).substr(0, withCameraMetadata(baseline, 24000, 200000).size() - 2)},
        {"a baseline JPEG with restart markers that lacks only its end marker",
         restarts.substr(0, restarts.size() - 2)},
    };
    for (const Picture& c : cases) {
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
    const Picture pngs[] = {
        {"interlaced PNG with bytes after its end", pngBytes(300, 200, true) + "trailing"},
        {"PNG with its data in two chunks", pngBytes(300, 200, false, {}, true)},
        {"interlaced PNG with its data in two chunks", pngBytes(300, 200, true, {}, true)},
    };
    for (const Picture& c : pngs) {
        SCOPED_TRACE(c.what);
        const ImageReadResult read = Image::readFile(fileWith(c.bytes), photoLimits());
        ASSERT_FALSE(read.image.isNull());
        EXPECT_EQ(read.image.size(), (Size(300, 200)));
        // Its last pixel (row 0 is the bottom one) as pngBytes makes it:
        // x * 7 + y * 3, x * y, x ^ y.
        const Color last = read.image.pixelColor(299, 0);
        EXPECT_EQ(std::lround(last.r * 255), (299 * 7 + 199 * 3) & 0xFF);
        EXPECT_EQ(std::lround(last.g * 255), (299 * 199) & 0xFF);
        EXPECT_EQ(std::lround(last.b * 255), (299 ^ 199) & 0xFF);
    }
    // Several pixels a byte, rows 301 pixels long (their last byte part
    // filled), and a palette: one sample a pixel.
    const struct {
        int depth;
        bool palette, interlaced;
    } packed[] = {{1, false, false}, {2, false, false}, {4, false, true}, {1, true, false},
                  {2, true, true},   {4, true, false},  {8, true, false}, {8, true, true}};
    for (const auto& c : packed) {
        SCOPED_TRACE(testing::Message() << c.depth << "-bit " << (c.palette ? "palette" : "grey")
                                        << (c.interlaced ? ", interlaced" : ""));
        const ImageReadResult read =
            Image::readFile(fileWith(packedPng(301, 200, c.depth, c.palette, c.interlaced)), photoLimits());
        ASSERT_FALSE(read.image.isNull());
        EXPECT_EQ(read.image.size(), (Size(301, 200)));
        for (const auto& [x, y] : {std::pair{300, 199}, std::pair{7, 3}}) {
            const Rgb want = packedPngColour(packedPngSample(x, y, c.depth), c.depth, c.palette);
            const Color got = read.image.pixelColor(x, 199 - y);
            EXPECT_EQ(std::lround(got.r * 255), want.r) << x << "," << y;
            EXPECT_EQ(std::lround(got.g * 255), want.g) << x << "," << y;
            EXPECT_EQ(std::lround(got.b * 255), want.b) << x << "," << y;
        }
    }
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
