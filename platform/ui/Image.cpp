#include "platform/ui/Image.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/QtBridge.h"
#include "platform/sys/Files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstring>
#include <fstream>
#include <limits>
#include <span>

#include <jpeglib.h>
#include <jerror.h>
#include <unistd.h>
#include <zlib.h>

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

namespace {

// The bytes the JPEG decoder keeps for the whole picture's coefficients
// before it gives the first row: 0 for a picture in one interleaved
// sequential scan (decoded row by row); the whole store (64 two-byte
// coefficients a block of every component) for a progressive picture or one
// whose first scan leaves components out. 0 also when the markers cannot be
// followed or it is no JPEG: the decoder then answers for itself.
std::int64_t jpegWholeStoreBytes(QIODevice& dev) {
    auto byte = [&dev]() -> int {
        char c;
        return dev.getChar(&c) ? int(static_cast<unsigned char>(c)) : -1;
    };
    if (byte() != 0xFF || byte() != 0xD8) return 0;
    struct Component {
        int h, v;
    };
    std::vector<Component> components;
    std::int64_t width = 0, height = 0;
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
            do marker = byte();
            while (marker == 0xFF);
        } while (marker == 0);
        if (marker < 0 || marker == 0xD9) return 0;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const int hi = byte(), lo = byte();
        if (hi < 0 || lo < 0 || (hi << 8 | lo) < 2) return 0;
        const qint64 length = (hi << 8 | lo) - 2;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const QByteArray d = dev.read(length);
            auto at = [&d](int i) { return int(static_cast<unsigned char>(d[i])); };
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
            const int inScan = byte();
            return inScan >= 0 && std::size_t(inScan) < components.size() ? store() : 0;
        } else if (dev.skip(length) != length) {
            return 0;
        }
    }
}

// The bytes of a file from its start, read in pieces through a buffer of
// its own (the file may hold hundreds of megabytes), without moving the
// descriptor's offset, which the toolkit's reader uses.
class FileBytes {
public:
    explicit FileBytes(int fd) : fd_(fd), buffer_(std::size_t(64) << 10) {}

    // The next bytes, at most `most` of them; none at the end of the file
    // (or where it cannot be read).
    std::span<const std::uint8_t> next(std::size_t most) {
        if (at_ == filled_) {
            at_ = filled_ = 0;
            for (;;) {
                const ssize_t n = ::pread(fd_, buffer_.data(), buffer_.size(), off_t(offset_));
                if (n > 0) filled_ = std::size_t(n);
                if (n >= 0 || errno != EINTR) break;
            }
            offset_ += std::int64_t(filled_);
        }
        const std::size_t n = std::min(most, filled_ - at_);
        at_ += n;
        return {buffer_.data() + at_ - n, n};
    }
    // Exactly `count` bytes into `into`; false where the file ends first.
    bool read(std::uint8_t* into, std::size_t count) {
        while (count > 0) {
            const auto piece = next(count);
            if (piece.empty()) return false;
            std::memcpy(into, piece.data(), piece.size());
            into += piece.size();
            count -= piece.size();
        }
        return true;
    }
    void skip(std::int64_t count) {
        const std::int64_t held = std::int64_t(filled_ - at_);
        if (count <= held) {
            at_ += std::size_t(count);
            return;
        }
        offset_ += count - held;
        at_ = filled_ = 0;
    }

private:
    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::size_t at_ = 0, filled_ = 0;  // the buffer's unread bytes: [at_, filled_)
    std::int64_t offset_ = 0;          // where the buffer's bytes end in the file
};

// A JPEG's data is judged by libjpeg-turbo's own decoder before the toolkit
// decodes it: its error manager sees every warning of a picture (the
// toolkit's passes on only the first, and only to its log, which a user's
// logging rules may switch off), and its source says when the data ran out.

// The warnings that say the picture's data could not be decoded from there
// on: the rows after it would be grey or garbage. The others (bytes between
// two markers, as many cameras write them; an unknown JFIF version or Adobe
// transform; a broken colour profile; scan parameters a sequential picture
// ignores) leave the picture whole.
constexpr int JPEG_DAMAGE_WARNINGS[] = {
    JWRN_HIT_MARKER,          // the data ran into a marker (or the file's end)
    JWRN_HUFF_BAD_CODE,       // undecodable data
    JWRN_ARITH_BAD_CODE,      // the same, arithmetic coding
    JWRN_MUST_RESYNC,         // a restart marker missing or out of order
    JWRN_BOGUS_PROGRESSION,   // scans that do not fit together
};
// The decoder takes a faster road through Huffman-coded data while 512 bytes
// for each block of an MCU lie in its buffer, and on it a code that does not
// exist passes as a zero without a warning: it is handed fewer at a time.
constexpr std::size_t JPEG_PIECE = 256;

struct JpegJudge {
    jpeg_error_mgr manager;  // first: the decoder gives back its address
    std::jmp_buf stop;
};

struct JpegFileSource {
    jpeg_source_mgr manager;  // first: the decoder gives back its address
    FileBytes* bytes;
    bool ranOut = false;
};

[[noreturn]] void stopJpegCheck(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegJudge*>(cinfo->err)->stop, 1);
}

// Every warning (level -1) comes here, not only the first; trace messages
// (0 and up) are not warnings. A damage warning ends the check at once.
void judgeJpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    ++cinfo->err->num_warnings;
    for (const int damage : JPEG_DAMAGE_WARNINGS)
        if (cinfo->err->msg_code == damage) std::longjmp(reinterpret_cast<JpegJudge*>(cinfo->err)->stop, 1);
}

void printNoJpegMessage(j_common_ptr) {}

void startJpegSource(j_decompress_ptr) {}
void endJpegSource(j_decompress_ptr) {}

// At the file's end the source gives an end marker of its own, as libjpeg's
// file source does, and notes that the data ran out.
boolean fillJpegSource(j_decompress_ptr cinfo) {
    static const JOCTET END[] = {0xFF, JPEG_EOI};
    auto* source = reinterpret_cast<JpegFileSource*>(cinfo->src);
    const auto piece = source->bytes->next(JPEG_PIECE);
    if (piece.empty()) {
        source->ranOut = true;
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->manager.next_input_byte = END;
        source->manager.bytes_in_buffer = sizeof END;
    } else {
        source->manager.next_input_byte = piece.data();
        source->manager.bytes_in_buffer = piece.size();
    }
    return TRUE;
}

void skipJpegSource(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    auto* source = reinterpret_cast<JpegFileSource*>(cinfo->src);
    jpeg_source_mgr& m = source->manager;
    if (std::size_t(count) <= m.bytes_in_buffer) {
        m.next_input_byte += count;
        m.bytes_in_buffer -= std::size_t(count);
        return;
    }
    source->bytes->skip(count - long(m.bytes_in_buffer));
    m.bytes_in_buffer = 0;
}

// Whether the JPEG in `fd` is whole: decoded (scaled to an eighth, which
// still decodes every code of every scan) it neither fails, nor gives a
// damage warning, nor runs out of data. Data running out only costs the end
// marker of a picture in one Huffman-coded scan of all its components, whose
// rows were then all decoded, or a warning would have said otherwise; in any
// other coding the rows from there on are missing without a word. A picture
// that needs a store of all its coefficients has had it bounded by readFile.
bool jpegDataIsWhole(int fd) {
    FileBytes bytes(fd);
    JpegJudge judge;
    JpegFileSource source{};
    source.bytes = &bytes;
    source.manager.init_source = startJpegSource;
    source.manager.fill_input_buffer = fillJpegSource;
    source.manager.skip_input_data = skipJpegSource;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = endJpegSource;
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&judge.manager);
    judge.manager.error_exit = stopJpegCheck;
    judge.manager.emit_message = judgeJpegMessage;
    judge.manager.output_message = printNoJpegMessage;
    if (setjmp(judge.stop)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.src = &source.manager;
    jpeg_read_header(&cinfo, TRUE);
    const bool wholeWithoutEnd = !cinfo.arith_code && !jpeg_has_multiple_scans(&cinfo);
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&cinfo);
    const JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                       cinfo.output_width * JDIMENSION(cinfo.output_components),
                                                       JDIMENSION(cinfo.rec_outbuf_height));
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows, JDIMENSION(cinfo.rec_outbuf_height));
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return !source.ranOut || wholeWithoutEnd;
}

std::uint32_t bigEndian32(const std::uint8_t* b) {
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

// Whether the picture data of the PNG in `fd` is whole: its IDAT chunks hold
// one zlib stream that ends, its check value right, after exactly the bytes
// the header's picture takes. libpng (and so the toolkit) finishes the stream
// after the last row, where a failure (a wrong check value, data left over)
// is just a warning to it; it finds one earlier only where the stream's end
// lay in the input it inflated for the last row. A stream cut short the
// toolkit refuses itself; so does this check.
bool pngDataIsWhole(int fd) {
    static const std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    FileBytes bytes(fd);
    std::uint8_t head[8], header[13];
    if (!bytes.read(head, 8) || std::memcmp(head, SIGNATURE, 8) != 0) return false;
    if (!bytes.read(head, 8) || bigEndian32(head) != 13 || std::memcmp(head + 4, "IHDR", 4) != 0) return false;
    if (!bytes.read(header, 13)) return false;
    bytes.skip(4);  // its CRC
    const std::uint64_t width = bigEndian32(header), height = bigEndian32(header + 4);
    const int depth = header[8], colour = header[9], interlace = header[12];
    // A pixel's samples by colour type: grey, -, RGB, palette index, grey and alpha, -, RGBA.
    static const int SAMPLES[] = {1, 0, 3, 1, 2, 0, 4};
    const int samples = colour < 7 ? SAMPLES[colour] : 0;
    if (samples == 0 || depth < 1 || depth > 16 || interlace > 1) return false;
    // Every row a filter byte and its pixels; interlaced, the rows of each of
    // the seven passes (Adam7), each pass every dx-th pixel from x0 of every
    // dy-th row from y0.
    struct Pass {
        std::uint64_t x0, y0, dx, dy;
    };
    static const Pass ADAM7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const Pass WHOLE[] = {{0, 0, 1, 1}};
    std::uint64_t expected = 0;
    for (const Pass& p : interlace ? std::span<const Pass>(ADAM7) : std::span<const Pass>(WHOLE)) {
        if (width <= p.x0 || height <= p.y0) continue;
        const std::uint64_t columns = (width - p.x0 + p.dx - 1) / p.dx, rows = (height - p.y0 + p.dy - 1) / p.dy;
        const std::uint64_t rowBytes = 1 + (columns * std::uint64_t(samples * depth) + 7) / 8;
        if (rows > (std::numeric_limits<std::uint64_t>::max() - expected) / rowBytes) return false;
        expected += rows * rowBytes;
    }

    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    struct End {
        z_stream& z;
        ~End() { inflateEnd(&z); }
    } end{z};
    std::vector<std::uint8_t> out(std::size_t(64) << 10);
    bool inData = false;
    for (;;) {
        if (!bytes.read(head, 8)) return false;
        std::int64_t left = bigEndian32(head);
        if (std::memcmp(head + 4, "IDAT", 4) != 0) {
            if (inData) return false;  // the data ended before its stream
            bytes.skip(left + 4);
            continue;
        }
        inData = true;
        while (left > 0) {
            const auto piece = bytes.next(std::size_t(std::min<std::int64_t>(left, 64 << 10)));
            if (piece.empty()) return false;
            left -= std::int64_t(piece.size());
            z.next_in = const_cast<Bytef*>(piece.data());
            z.avail_in = uInt(piece.size());
            do {
                z.next_out = out.data();
                z.avail_out = uInt(out.size());
                const int result = inflate(&z, Z_NO_FLUSH);
                if (z.total_out > expected) return false;
                if (result == Z_STREAM_END) return z.total_out == expected;
                if (result != Z_OK && result != Z_BUF_ERROR) return false;
            } while (z.avail_out == 0);
        }
        bytes.skip(4);  // the chunk's CRC
    }
}

// `s` scaled down, aspect kept, to at most `fitWidth` wide and `fitPixels`
// pixels (0: no bound); `s` itself when it fits.
QSize fitted(const QSize& s, int fitWidth, std::int64_t fitPixels) {
    double k = 1;
    if (fitWidth > 0) k = std::min(k, double(fitWidth) / s.width());
    if (fitPixels > 0) k = std::min(k, std::sqrt(double(fitPixels) / (double(s.width()) * s.height())));
    if (k >= 1) return s;
    int w = std::max(1, int(std::lround(s.width() * k)));
    const int h = std::max(1, int(std::lround(s.height() * k)));
    if (fitWidth > 0) w = std::min(w, fitWidth);
    return {w, h};
}

}  // namespace

std::int64_t Image::wholeDecodeMaxPixels() {
    const int megabytes = QImageReader::allocationLimit();
    if (megabytes <= 0) return std::numeric_limits<std::int64_t>::max();
    return (std::int64_t(megabytes) << 20) / 4;
}

ImageReadResult Image::readFile(const std::string& path, const ImageReadLimits& limits) {
    ImageReadResult result;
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
    if (!file.open(descriptor.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return fail(ImageReadFailure::Unreadable);
    const std::int64_t wholeStore = jpegWholeStoreBytes(file);
    if (!file.seek(0)) return fail(ImageReadFailure::Unreadable);

    QImageReader reader(&file);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return fail(ImageReadFailure::NotAnImage);
    // Only the JPEG decoder scales while it decodes; every other one gives
    // the whole picture first.
    const bool isJpeg = reader.format() == "jpeg";
    const std::int64_t wholeMax = wholeDecodeMaxPixels();
    auto tooLarge = [&](const QSize& s) {
        const std::int64_t pixels = std::int64_t(s.width()) * s.height();
        return (limits.maxPixels > 0 && pixels > limits.maxPixels) || (!isJpeg && pixels > wholeMax);
    };
    const QSize stored = reader.size();
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize upright = turned ? stored.transposed() : stored;
        result.pictureSize = Size(upright.width(), upright.height());
        if (tooLarge(upright) || wholeStore > JPEG_WHOLE_STORE_LIMIT) return fail(ImageReadFailure::TooLarge);
        const QSize target = fitted(upright, limits.fitWidth, limits.fitPixels);
        if (target != upright) reader.setScaledSize(turned ? target.transposed() : target);
    }
    // The toolkit's decoders give a picture with grey or garbage where the
    // data fails in ways they do not refuse: the data is judged first.
    if (isJpeg ? !jpegDataIsWhole(descriptor.fd) : (reader.format() == "png" && !pngDataIsWhole(descriptor.fd)))
        return fail(ImageReadFailure::Damaged);
    QImage img = reader.read();
    if (img.isNull())
        return fail(reader.error() == QImageReader::UnsupportedFormatError ? ImageReadFailure::NotAnImage
                                                                           : ImageReadFailure::Damaged);
    if (result.pictureSize.width <= 0) {
        // A format that did not tell its size before decoding.
        result.pictureSize = Size(img.width(), img.height());
        if (tooLarge(img.size())) return fail(ImageReadFailure::TooLarge);
    }
    const QSize target = fitted(img.size(), limits.fitWidth, limits.fitPixels);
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
    const int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    // An opaque image is encoded from its own pixels, read as RGB (where
    // every pixel is opaque, premultiplied colours are the colours): a tall
    // picture is not copied once more.
    if (isOpaque(img))
        return encode(QImage(img.constBits(), img.width(), img.height(), img.bytesPerLine(), QImage::Format_RGB32),
                      "jpeg", q);
    QImage flat(img.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter p(&flat);
        p.drawImage(0, 0, img);
    }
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
