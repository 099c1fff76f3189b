/*
 * Image wraps a shared, immutable Impl holding a premultiplied ARGB32 QImage, its size in points,
 * a template flag and an accessibility description. Copying an Image shares the Impl, while
 * operations that change pixels or flags build a new one. Loading goes through QImageReader with
 * orientation metadata applied. readFile adds limits: file size, a JPEG coefficient-store probe,
 * the picture's size and a data check all run before decoding, and the result is scaled to the fit
 * bounds. Encoding writes PNG or JPEG through QImageWriter, and blurred uses a three-pass box
 * approximation of a Gaussian.
 */
#include "platform/ui/Image.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/ImageDamage.h"
#include "platform/ui/QtBridge.h"
#include "platform/sys/Files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include <unistd.h>

namespace platform {

Image::Image() = default;
Image::~Image() = default;
Image::Image(const Image&) = default;
Image& Image::operator=(const Image&) = default;
Image::Image(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

// All pixels stored by these functions pass through here, which keeps them in premultiplied
// ARGB32. Blur, isOpaque and jpegData read rows as 32-bit words on that basis. A null QImage gives
// an empty Image.
Image imageFromQImage(const QImage& img, Size pointSize, bool isTemplate) {
    if (img.isNull()) return {};
    auto impl = std::make_shared<Image::Impl>();
    impl->image = img.format() == QImage::Format_ARGB32_Premultiplied
                      ? img
                      : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    impl->size = pointSize;
    impl->isTemplate = isTemplate;
    return Image(std::shared_ptr<const Image::Impl>(std::move(impl)));
}

Image imageFromQImage(const QImage& img, bool isTemplate) {
    return imageFromQImage(img, Size(img.width(), img.height()), isTemplate);
}

QImage qImageOf(const Image& img) { return img.impl() ? img.impl()->image : QImage(); }

bool Image::isNull() const { return !impl_ || impl_->image.isNull(); }
Size Image::size() const { return impl_ ? impl_->size : Size{}; }
int Image::pixelWidth() const { return impl_ ? impl_->image.width() : 0; }
int Image::pixelHeight() const { return impl_ ? impl_->image.height() : 0; }
bool Image::isTemplate() const { return impl_ && impl_->isTemplate; }

Image Image::withTemplate(bool t) const {
    if (isNull()) return {};
    // Rebuilt so only the flag changes. The description is carried over because imageFromQImage
    // starts with a blank one.
    return imageFromQImage(impl_->image, impl_->size, t).withAccessibilityDescription(accessibilityDescription());
}

std::string Image::accessibilityDescription() const { return impl_ ? impl_->accessibilityDescription : std::string(); }

Image Image::withAccessibilityDescription(const std::string& description) const {
    if (isNull()) return {};
    auto impl = std::make_shared<Image::Impl>(*impl_);  // the pixels are shared, not copied
    impl->accessibilityDescription = description;
    return Image(std::shared_ptr<const Image::Impl>(std::move(impl)));
}

Image Image::fromFile(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    // Applies the file's orientation metadata so the picture comes out upright.
    reader.setAutoTransform(true);
    QImage img = reader.read();
    return imageFromQImage(img);
}

namespace {

// The bytes the JPEG decoder keeps for the whole picture's coefficients
// before it gives the first row: 0 for a picture in one interleaved
// sequential scan (decoded row by row); the whole store (64 two-byte
// coefficients a block of every component) for a progressive picture or one
// whose first scan leaves components out. 0 also when the markers cannot be
// followed or it is no JPEG: the decoder then answers for itself.
std::int64_t jpegWholeStoreBytes(QIODevice& dev) {
    // Reads one byte, or -1 at the end of the data or on error, so every check below treats a
    // short file as one whose markers cannot be followed.
    auto byte = [&dev]() -> int {
        char c;
        return dev.getChar(&c) ? int(static_cast<unsigned char>(c)) : -1;
    };
    // Data that does not start with the start-of-image marker is no JPEG and yields 0.
    if (byte() != 0xFF || byte() != 0xD8) return 0;
    struct Component {
        int h, v;
    };
    std::vector<Component> components;
    std::int64_t width = 0, height = 0;
    // Example: a 100x50 picture with one component sampled 1x1 needs 13 x 7 = 91 blocks, each of
    // 64 two-byte coefficients, giving 11648 bytes. With 2x2 luma, each 1x1 chroma component
    // covers 50x25 pixels, which is 28 blocks.
    auto store = [&]() -> std::int64_t {
        int hMax = 0, vMax = 0;
        for (const Component& c : components) {
            hMax = std::max(hMax, c.h);
            vMax = std::max(vMax, c.v);
        }
        if (hMax <= 0 || vMax <= 0) return 0;
        std::int64_t bytes = 0;
        for (const Component& c : components) {
            const std::int64_t w = (width * c.h + hMax - 1) / hMax, h = (height * c.v + vMax - 1) / vMax;
            bytes += ((w + 7) / 8) * ((h + 7) / 8) * 64 * 2;
        }
        return bytes;
    };
    for (;;) {
        // The next marker: 0xFF and a code neither 0 nor 0xFF. Bytes before
        // it are skipped, as the decoder skips them (some cameras write bytes
        // between two markers).
        int marker;
        do {
            int b = byte();
            while (b >= 0 && b != 0xFF) b = byte();
            // Repeated 0xFF bytes are fill. A 0 after 0xFF is part of the data, so the search
            // starts again.
            do marker = byte();
            while (marker == 0xFF);
        } while (marker == 0);
        // The end of the data, or end of image before any scan, leaves nothing to estimate.
        if (marker < 0 || marker == 0xD9) return 0;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const int hi = byte(), lo = byte();
        // The length counts its own two bytes, so a value below 2 cannot be followed.
        if (hi < 0 || lo < 0 || (hi << 8 | lo) < 2) return 0;
        const qint64 length = (hi << 8 | lo) - 2;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const QByteArray d = dev.read(length);
            auto at = [&d](int i) { return int(static_cast<unsigned char>(d[i])); };
            // Byte 0 is the sample precision, followed by height, width and the component count,
            // then three bytes per component with the sampling factors in the middle byte.
            if (d.size() < 6) return 0;
            height = at(1) << 8 | at(2);
            width = at(3) << 8 | at(4);
            const int n = at(5);
            if (d.size() < 6 + 3 * n) return 0;
            components.clear();
            for (int i = 0; i < n; ++i) components.push_back({at(7 + 3 * i) >> 4, at(7 + 3 * i) & 15});
            const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            if (progressive) return store();
        } else if (marker == 0xDA) {
            // The number of components in the first scan. Fewer than the frame's means the rest
            // arrive in later scans, so the whole store is kept; a scan of all of them decodes row
            // by row and gives 0.
            const int inScan = byte();
            return inScan >= 0 && std::size_t(inScan) < components.size() ? store() : 0;
        } else if (dev.skip(length) != length) {
            return 0;
        }
    }
}

// `s` scaled down, aspect kept, to at most `fitWidth` wide and `fitPixels`
// pixels (0: no bound); `s` itself when it fits.
QSize fitted(const QSize& s, int fitWidth, std::int64_t fitPixels) {
    // Example: 4000x3000 with fitWidth 1000 gives k = 0.25 and 1000x750. With fitPixels 1,000,000
    // instead, k = sqrt(1e6 / 12e6), about 0.289, giving 1155x866.
    double k = 1;
    if (fitWidth > 0) k = std::min(k, double(fitWidth) / s.width());
    if (fitPixels > 0) k = std::min(k, std::sqrt(double(fitPixels) / (double(s.width()) * s.height())));
    if (k >= 1) return s;
    int w = std::max(1, int(std::lround(s.width() * k)));
    const int h = std::max(1, int(std::lround(s.height() * k)));
    // Rounding can overshoot the width bound by a pixel; this clamps it back.
    if (fitWidth > 0) w = std::min(w, fitWidth);
    return {w, h};
}

}  // namespace

// Qt's limit is in megabytes of decoded data. At 4 bytes a pixel, a limit of 256 allows (256 <<
// 20) / 4 = 67,108,864 pixels. A limit of 0 or less means no bound.
std::int64_t Image::wholeDecodeMaxPixels() {
    const int megabytes = QImageReader::allocationLimit();
    if (megabytes <= 0) return std::numeric_limits<std::int64_t>::max();
    return (std::int64_t(megabytes) << 20) / 4;
}

ImageReadResult Image::readFile(const std::string& path, const ImageReadLimits& limits) {
    ImageReadResult result;
    // Records the failure and returns a copy of the result, keeping any pictureSize already
    // filled.
    auto fail = [&result](ImageReadFailure why) {
        result.failure = why;
        return result;
    };
    const auto opened = files::openForReading(path);
    if (!opened) return fail(ImageReadFailure::Unreadable);
    // Closed last: after the file and the reader that use it.
    struct Descriptor {
        int fd;
        ~Descriptor() { ::close(fd); }
    } descriptor{opened->fd};
    if (limits.maxBytes > 0 && opened->size > limits.maxBytes) return fail(ImageReadFailure::FileTooLarge);
    QFile file;
    // DontCloseHandle leaves closing the descriptor to the Descriptor guard.
    if (!file.open(descriptor.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return fail(ImageReadFailure::Unreadable);
    // The probe moves the read position, so the file is rewound before the reader sees it.
    const std::int64_t wholeStore = jpegWholeStoreBytes(file);
    if (!file.seek(0)) return fail(ImageReadFailure::Unreadable);

    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return fail(ImageReadFailure::NotAnImage);
    // Only the JPEG decoder scales while it decodes; every other one gives
    // the whole picture first.
    const bool isJpeg = reader.format() == "jpeg";
    const std::int64_t wholeMax = wholeDecodeMaxPixels();
    // maxPixels bounds every format. The allocation-based bound applies only to formats other than
    // JPEG, since JPEG can decode straight into a smaller size.
    auto tooLarge = [&](const QSize& s) {
        const std::int64_t pixels = std::int64_t(s.width()) * s.height();
        return (limits.maxPixels > 0 && pixels > limits.maxPixels) || (!isJpeg && pixels > wholeMax);
    };
    const QSize stored = reader.size();
    // With a quarter turn, the stored width and height are swapped in the upright picture that the
    // limits and the fitting refer to.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize upright = turned ? stored.transposed() : stored;
        result.pictureSize = Size(upright.width(), upright.height());
        // These checks run before any decoding, so an oversized file fails without allocating
        // pixels.
        if (tooLarge(upright) || wholeStore > JPEG_WHOLE_STORE_LIMIT) return fail(ImageReadFailure::TooLarge);
        const QSize target = fitted(upright, limits.fitWidth, limits.fitPixels);
        // The scaled size is given in the stored orientation, so it is transposed back for a
        // turned picture.
        if (target != upright) reader.setScaledSize(turned ? target.transposed() : target);
    }
    // The toolkit's decoders give a picture with grey or garbage where the
    // data fails in ways they do not refuse: the data is judged first.
    if (isJpeg ? !jpegDataIsWhole(descriptor.fd) : (reader.format() == "png" && !pngDataIsWhole(descriptor.fd)))
        return fail(ImageReadFailure::Damaged);
    QImage img = reader.read();
    // An unsupported-format error means no decoder took the data; any other read failure counts as
    // damage.
    if (img.isNull())
        return fail(reader.error() == QImageReader::UnsupportedFormatError ? ImageReadFailure::NotAnImage
                                                                           : ImageReadFailure::Damaged);
    // pictureSize is still zero only when the reader gave no size beforehand, so the size check
    // runs now on the decoded picture.
    if (result.pictureSize.width <= 0) {
        // A format that did not tell its size before decoding.
        result.pictureSize = Size(img.width(), img.height());
        if (tooLarge(img.size())) return fail(ImageReadFailure::TooLarge);
    }
    const QSize target = fitted(img.size(), limits.fitWidth, limits.fitPixels);
    // Fits a picture whose size was not known before decoding, or one the decoder returned larger
    // than the target.
    if (target != img.size()) img = img.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Converted in place where the decoder's format allows it (as the RGB of
    // a JPEG does): a tall picture is not held twice.
    result.image = imageFromQImage(std::move(img).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return result;
}

Image Image::fromData(const std::vector<std::uint8_t>& bytes) {
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setAutoTransform(true);
    return imageFromQImage(reader.read());
}

Image Image::fromRGBA(int width, int height, const std::uint8_t* bytes, std::size_t bytesPerRow,
                      bool premultiplied) {
    if (width <= 0 || height <= 0 || !bytes) return {};
    // A stride of 0 means tightly packed rows of width * 4 bytes; a stride smaller than that is
    // refused.
    if (bytesPerRow == 0) bytesPerRow = std::size_t(width) * 4;
    if (bytesPerRow < std::size_t(width) * 4) return {};
    QImage img(width, height, premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    if (img.isNull()) return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), bytes + std::size_t(y) * bytesPerRow, std::size_t(width) * 4);
    return imageFromQImage(img);
}

Image Image::draw(Size size, const std::function<void(DrawContext&)>& body) {
    // The epsilon keeps a size like 10.0000000001 from gaining a pixel, since ceil(10.0000000001 -
    // 1e-9) is 10.
    int w = int(std::ceil(size.width - 1e-9)), h = int(std::ceil(size.height - 1e-9));
    if (w <= 0 || h <= 0) return {};
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        DrawContext ctx(&p, w, h);
        if (body) body(ctx);
    }
    return imageFromQImage(img, size, false);
}

static std::vector<std::uint8_t> encode(const QImage& img, const char* format, int quality) {
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, format);
    // A quality of -1 leaves the writer's default.
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(img)) return {};
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::vector<std::uint8_t> Image::pngData() const {
    if (isNull()) return {};
    return encode(impl_->image, "png", -1);
}

// Expects 32-bit premultiplied rows, as every Image holds. Returns false at the first pixel with
// any transparency.
static bool isOpaque(const QImage& premultiplied) {
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

std::vector<std::uint8_t> Image::jpegData(double quality) const {
    if (isNull()) return {};
    const QImage& img = impl_->image;
    // Quality 0...1 becomes Qt's 0...100, so 0.85 gives 85; values outside the range are clamped.
    const int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    // An opaque image is encoded from its own pixels, read as RGB (where
    // every pixel is opaque, premultiplied colours are the colours): a tall
    // picture is not copied once more.
    if (isOpaque(img))
        return encode(QImage(img.constBits(), img.width(), img.height(), img.bytesPerLine(), QImage::Format_RGB32),
                      "jpeg", q);
    // Transparent images are flattened onto white first, because JPEG stores no alpha.
    QImage flat(img.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, img);
    }
    return encode(flat, "jpeg", q);
}

static bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Empty bytes mean encoding failed, so no file is opened or truncated.
    if (bytes.empty()) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

bool Image::writePng(const std::string& path) const { return writeBytes(path, pngData()); }
bool Image::writeJpeg(const std::string& path, double quality) const { return writeBytes(path, jpegData(quality)); }

Image Image::cappedToWidth(int maxWidth) const {
    // Unchanged when already narrow enough. Example: 3000x2000 capped to 1000 gets a height of
    // lround(2000 * 1000 / 3000) = 667.
    if (isNull() || maxWidth <= 0 || pixelWidth() <= maxWidth) return *this;
    int h = std::max(1, int(std::lround(double(pixelHeight()) * maxWidth / pixelWidth())));
    QImage s = impl_->image.scaled(maxWidth, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return imageFromQImage(s, Size(maxWidth, h), impl_->isTemplate);
}

Image Image::scaledToPixels(int width, int height) const {
    if (isNull() || width <= 0 || height <= 0) return {};
    QImage s = impl_->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The point size is kept, so the result draws at the same size with a different pixel density.
    return imageFromQImage(s, impl_->size, impl_->isTemplate);
}

Image Image::tinted(const Color& c) const {
    if (isNull()) return {};
    // SourceIn paints the colour only where the image has alpha, keeping its shape. The result is
    // not a template.
    QImage img = impl_->image.copy();
    {
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), toQColor(c));
    }
    return imageFromQImage(img, impl_->size, false);
}

Image Image::blurred(double radius) const {
    if (isNull()) return {};
    QImage img = impl_->image.copy();
    // The radius is passed as the Gaussian sigma; zero or negative gives a plain copy.
    if (radius > 0) gaussianBlur(img, radius);
    return imageFromQImage(img, impl_->size, impl_->isTemplate);
}

Image Image::cropped(const Rect& r) const {
    if (isNull()) return {};
    const double sx = pixelWidth() / std::max(1e-9, impl_->size.width);
    const double sy = pixelHeight() / std::max(1e-9, impl_->size.height);
    // Flips y because QImage rows run top down. In a 100x100-point image of 200x200 pixels, the
    // rect (10, 10, 20, 30) becomes pixels at x 20, y (100 - 40) * 2 = 120, 40 wide and 60 high.
    QRectF px(r.minX() * sx, (impl_->size.height - r.maxY()) * sy, (r.maxX() - r.minX()) * sx,
              (r.maxY() - r.minY()) * sy);
    // toAlignedRect widens to whole pixels, and the intersection drops what lies outside the
    // image.
    QRect q = px.toAlignedRect().intersected(impl_->image.rect());
    if (q.isEmpty()) return {};
    return imageFromQImage(impl_->image.copy(q), Size(q.width() / sx, q.height() / sy), impl_->isTemplate);
}

Color Image::pixelColor(int x, int y) const {
    if (isNull() || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
    // y counts from the bottom row, matching the bottom-left coordinate system.
    QColor c = impl_->image.pixelColor(x, pixelHeight() - 1 - y);
    return fromQColor(c);
}

// ---------------------------------------------------------------------------
// Gaussian blur: three box blurs per axis approximate the Gaussian (box
// widths after Kovesi). Works on premultiplied pixels, edges clamped.
// ---------------------------------------------------------------------------

static void boxesForGauss(double sigma, int n, int* sizes) {
    // Example for sigma 2 and three boxes: wIdeal = sqrt(17), about 4.12, so wl = 3 (made odd) and
    // wu = 5. mIdeal = (48 - 27 - 36 - 9) / -16 = 1.5, rounded to 2, giving box widths 3, 3, 5.
    double wIdeal = std::sqrt((12 * sigma * sigma / n) + 1);
    int wl = int(std::floor(wIdeal));
    if (wl % 2 == 0) wl--;
    int wu = wl + 2;
    double mIdeal = (12 * sigma * sigma - n * wl * wl - 4 * n * wl - 3 * n) / (-4 * wl - 4);
    int m = int(std::lround(mIdeal));
    for (int i = 0; i < n; ++i) sizes[i] = i < m ? wl : wu;
}

// One box pass over `len` pixels spaced `stride` apart, radius r, from src to dst.
static void boxLine(const std::uint32_t* src, std::uint32_t* dst, int len, int stride, int r) {
    if (r <= 0) {
        for (int i = 0; i < len; ++i) dst[i * stride] = src[i * stride];
        return;
    }
    // Rounded to the nearest (the sums are never negative, and with an odd
    // divisor never halfway), in integers.
    const int d = 2 * r + 1;
    auto ch = [](std::uint32_t p, int s) { return int((p >> s) & 0xFF); };
    int sum[4] = {0, 0, 0, 0};
    auto at = [&](int i) { return src[std::clamp(i, 0, len - 1) * stride]; };
    // Primes the window with the 2r + 1 pixels from -r - 1 to r - 1, clamped at the edge. The
    // first step then adds r and drops -r - 1, leaving the window centred on 0.
    for (int i = -r - 1; i < r; ++i) {
        std::uint32_t p = at(i);
        for (int c = 0; c < 4; ++c) sum[c] += ch(p, c * 8);
    }
    for (int i = 0; i < len; ++i) {
        std::uint32_t in = at(i + r), out = at(i - r - 1);
        std::uint32_t v = 0;
        for (int c = 0; c < 4; ++c) {
            sum[c] += ch(in, c * 8) - ch(out, c * 8);
            // Example: with d = 3 and a sum of 5, (10 + 3) / 6 = 2, the nearest integer to 5 / 3.
            int val = (2 * sum[c] + d) / (2 * d);
            v |= std::uint32_t(std::clamp(val, 0, 255)) << (c * 8);
        }
        dst[i * stride] = v;
    }
}

int gaussianBlurReach(double sigma) {
    if (sigma <= 0.05) return 0;
    int boxes[3];
    boxesForGauss(sigma, 3, boxes);
    // How far a pixel's colour can spread: the sum of the three box radii, 1 + 1 + 2 = 4 for sigma
    // 2.
    return (boxes[0] - 1) / 2 + (boxes[1] - 1) / 2 + (boxes[2] - 1) / 2;
}

void gaussianBlur(QImage& img, double sigma) {
    if (img.isNull() || sigma <= 0.05) return;
    // Converted because boxLine sums four 8-bit channels of each 32-bit word.
    if (img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    int boxes[3];
    boxesForGauss(sigma, 3, boxes);
    // Each pass blurs rows from a into b, then columns from b back into a, so the result always
    // ends in a.
    std::vector<std::uint32_t> a(std::size_t(w) * h), b(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&a[std::size_t(y) * w], img.constScanLine(y), std::size_t(w) * 4);
    for (int pass = 0; pass < 3; ++pass) {
        int r = (boxes[pass] - 1) / 2;
        for (int y = 0; y < h; ++y) boxLine(&a[std::size_t(y) * w], &b[std::size_t(y) * w], w, 1, r);
        for (int x = 0; x < w; ++x) boxLine(&b[x], &a[x], h, w, r);
    }
    for (int y = 0; y < h; ++y)
        std::memcpy(img.scanLine(y), &a[std::size_t(y) * w], std::size_t(w) * 4);
}

}  // namespace platform
