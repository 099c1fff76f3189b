#include "platform/ui/Image.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/QtBridge.h"
#include "platform/sys/Files.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <fstream>

namespace platform {

Image::Image() = default;
Image::~Image() = default;
Image::Image(const Image&) = default;
Image& Image::operator=(const Image&) = default;
Image::Image(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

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
    reader.setAutoTransform(true);
    QImage img = reader.read();
    return imageFromQImage(img);
}

Image Image::fromFileWithin(const std::string& path, std::int64_t maxPixels, std::size_t maxBytes) {
    auto bytes = files::read(path, maxBytes);
    if (!bytes || bytes->empty()) return {};
    QByteArray data = QByteArray::fromRawData(bytes->data(), qsizetype(bytes->size()));
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setAutoTransform(true);
    // The header's size, where the format tells it, decides before any pixel
    // is decoded; otherwise the decoded image is measured (the toolkit's own
    // allocation limit still bounds what decoding may take).
    auto tooLarge = [maxPixels](const QSize& s) {
        return s.width() <= 0 || s.height() <= 0 || qint64(s.width()) * qint64(s.height()) > maxPixels;
    };
    const QSize announced = reader.size();
    if (announced.isValid() && tooLarge(announced)) return {};
    QImage img = reader.read();
    if (img.isNull() || tooLarge(img.size())) return {};
    return imageFromQImage(img);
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
    if (bytesPerRow == 0) bytesPerRow = std::size_t(width) * 4;
    if (bytesPerRow < std::size_t(width) * 4) return {};
    QImage img(width, height, premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    if (img.isNull()) return {};
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), bytes + std::size_t(y) * bytesPerRow, std::size_t(width) * 4);
    return imageFromQImage(img);
}

Image Image::draw(Size size, const std::function<void(DrawContext&)>& body) {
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
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(img)) return {};
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::vector<std::uint8_t> Image::pngData() const {
    if (isNull()) return {};
    return encode(impl_->image, "png", -1);
}

std::vector<std::uint8_t> Image::jpegData(double quality) const {
    if (isNull()) return {};
    QImage flat(impl_->image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, impl_->image);
    }
    int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    return encode(flat, "jpeg", q);
}

static bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

bool Image::writePng(const std::string& path) const { return writeBytes(path, pngData()); }
bool Image::writeJpeg(const std::string& path, double quality) const { return writeBytes(path, jpegData(quality)); }

Image Image::cappedToWidth(int maxWidth) const {
    if (isNull() || maxWidth <= 0 || pixelWidth() <= maxWidth) return *this;
    int h = std::max(1, int(std::lround(double(pixelHeight()) * maxWidth / pixelWidth())));
    QImage s = impl_->image.scaled(maxWidth, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return imageFromQImage(s, Size(maxWidth, h), impl_->isTemplate);
}

Image Image::scaledToPixels(int width, int height) const {
    if (isNull() || width <= 0 || height <= 0) return {};
    QImage s = impl_->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return imageFromQImage(s, impl_->size, impl_->isTemplate);
}

Image Image::tinted(const Color& c) const {
    if (isNull()) return {};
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
    if (radius > 0) gaussianBlur(img, radius);
    return imageFromQImage(img, impl_->size, impl_->isTemplate);
}

Image Image::cropped(const Rect& r) const {
    if (isNull()) return {};
    const double sx = pixelWidth() / std::max(1e-9, impl_->size.width);
    const double sy = pixelHeight() / std::max(1e-9, impl_->size.height);
    QRectF px(r.minX() * sx, (impl_->size.height - r.maxY()) * sy, (r.maxX() - r.minX()) * sx,
              (r.maxY() - r.minY()) * sy);
    QRect q = px.toAlignedRect().intersected(impl_->image.rect());
    if (q.isEmpty()) return {};
    return imageFromQImage(impl_->image.copy(q), Size(q.width() / sx, q.height() / sy), impl_->isTemplate);
}

Color Image::pixelColor(int x, int y) const {
    if (isNull() || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
    QColor c = impl_->image.pixelColor(x, pixelHeight() - 1 - y);
    return fromQColor(c);
}

// ---------------------------------------------------------------------------
// Gaussian blur: three box blurs per axis approximate the Gaussian (box
// widths after Kovesi). Works on premultiplied pixels, edges clamped.
// ---------------------------------------------------------------------------

static void boxesForGauss(double sigma, int n, int* sizes) {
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
    for (int i = -r - 1; i < r; ++i) {
        std::uint32_t p = at(i);
        for (int c = 0; c < 4; ++c) sum[c] += ch(p, c * 8);
    }
    for (int i = 0; i < len; ++i) {
        std::uint32_t in = at(i + r), out = at(i - r - 1);
        std::uint32_t v = 0;
        for (int c = 0; c < 4; ++c) {
            sum[c] += ch(in, c * 8) - ch(out, c * 8);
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
    return (boxes[0] - 1) / 2 + (boxes[1] - 1) / 2 + (boxes[2] - 1) / 2;
}

void gaussianBlur(QImage& img, double sigma) {
    if (img.isNull() || sigma <= 0.05) return;
    if (img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = img.width(), h = img.height();
    int boxes[3];
    boxesForGauss(sigma, 3, boxes);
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
