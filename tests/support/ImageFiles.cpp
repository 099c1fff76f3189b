#include "support/ImageFiles.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <fstream>
#include <vector>

#include <jpeglib.h>

namespace imagefiles {

namespace {

// Entropy-coded data: bits most significant first, a stuffed zero after
// every 0xFF byte, the last byte filled up with ones.
class BitWriter {
public:
    void put(std::uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) {
            byte_ = std::uint8_t(byte_ << 1 | ((bits >> i) & 1));
            if (++filled_ == 8) {
                out_ += char(byte_);
                if (byte_ == 0xFF) out_ += '\0';
                byte_ = 0;
                filled_ = 0;
            }
        }
    }
    std::string finish() {
        if (filled_ > 0) put(0xFF, 8 - filled_);
        return out_;
    }

private:
    std::string out_;
    std::uint8_t byte_ = 0;
    int filled_ = 0;
};

std::string segment(int marker, const std::string& body) {
    const size_t length = body.size() + 2;
    return std::string{char(0xFF), char(marker), char(length >> 8), char(length & 0xFF)} + body;
}

// A Huffman table: `counts[i]` symbols of code length i + 1, then the symbols.
std::string huffmanTable(int tableClass, std::vector<int> counts, const std::string& symbols) {
    counts.resize(16);
    std::string body(1, char(tableClass << 4));
    for (int n : counts) body += char(n);
    return body + symbols;
}

std::string be32(std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string pngChunk(const std::string& type, const std::string& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : type + data) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return be32(std::uint32_t(data.size())) + type + data + be32(c ^ 0xFFFFFFFFu);
}

// A PNG's raw image data: each row a filter byte ("none") and what `row`
// appends for its pixels x0, x0 + dx, ... of row y. Interlaced (Adam7), the
// rows of seven passes, each every dx-th pixel from x0 of every dy-th row
// from y0; without interlacing one pass takes them all.
QByteArray pngRows(int w, int h, bool interlaced, const std::function<void(QByteArray&, int y, int x0, int dx)>& row) {
    struct Pass {
        int x0, y0, dx, dy;
    };
    static const std::vector<Pass> adam7 = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const std::vector<Pass> whole = {{0, 0, 1, 1}};
    QByteArray raw;
    for (const Pass& p : interlaced ? adam7 : whole) {
        if (p.x0 >= w) continue;
        for (int y = p.y0; y < h; y += p.dy) {
            raw += '\0';
            row(raw, y, p.x0, p.dx);
        }
    }
    return raw;
}

}  // namespace

std::string jpegBytes(int w, int h, bool progressive) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(img));
    return data.toStdString();
}

namespace {

// A JPEG by libjpeg's own encoder at quality 90, its rows as `row` paints
// them (RGB), set up further by `setUp` before it starts.
std::string libjpegBytes(int w, int h, const std::function<void(jpeg_compress_struct&)>& setUp,
                         const std::function<void(int y, JSAMPLE* rgb)>& row) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);  // an error ends the program: none is expected
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    setUp(c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> rgb(std::size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        row(y, rgb.data());
        JSAMPROW rows[] = {rgb.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

}  // namespace

std::string jpegBytes(int w, int h, JpegCoding coding) {
    return libjpegBytes(
        w, h,
        [coding](jpeg_compress_struct& c) {
            c.arith_code = coding != JpegCoding::Restarts;
            if (coding == JpegCoding::ArithmeticProgressive) jpeg_simple_progression(&c);
            if (coding == JpegCoding::Restarts) c.restart_in_rows = 1;
        },
        [w, h](int y, JSAMPLE* rgb) {
            for (int x = 0; x < w; ++x) {
                rgb[x * 3] = y < h / 2 ? 255 : 0;
                rgb[x * 3 + 1] = 0;
                rgb[x * 3 + 2] = y < h / 2 ? 0 : 255;
            }
        });
}

std::string gradientJpeg(int w, int h) {
    return libjpegBytes(
        w, h, [](jpeg_compress_struct& c) { c.optimize_coding = TRUE; },
        [w, h](int y, JSAMPLE* rgb) {
            const double t = h > 1 ? double(y) / (h - 1) : 0;
            for (int x = 0; x < w; ++x) {
                rgb[x * 3] = JSAMPLE(std::lround(255 * t));
                rgb[x * 3 + 1] = JSAMPLE(std::lround(128 + 127 * t));
                rgb[x * 3 + 2] = 0;
            }
        });
}

std::string flatJpeg(int w, int h, bool progressive) {
    const long blocks = long((w + 7) / 8) * ((h + 7) / 8);
    // Quantisation 1 everywhere: a block's DC coefficient is 8 x its level
    // above 128; the first block sets the grey, every next one repeats it.
    const int dc = (FLAT_JPEG_GREY - 128) * 8;  // 576: category 10
    const int category = 10;
    // DC codes: "0" no change, "10" category 10. AC codes: baseline "0" end
    // of block; progressive "0000" to "1110", runs of 2^0 to 2^14 blocks
    // ending their band.
    const std::string dcTable = huffmanTable(0, {1, 1}, std::string{0, char(category)});
    std::string acSymbols;
    for (int r = 0; r <= 14; ++r) acSymbols += char(r << 4);
    const std::string acTable =
        progressive ? huffmanTable(1, {0, 0, 0, 15}, acSymbols) : huffmanTable(1, {1}, std::string(1, '\0'));
    auto scanHeader = [](int first, int last) {
        return segment(0xDA, std::string{1, 1, 0, char(first), char(last), 0});
    };

    std::string jpeg = "\xFF\xD8";
    jpeg += segment(0xDB, std::string(1, '\0') + std::string(64, char(1)));
    jpeg += segment(progressive ? 0xC2 : 0xC0,
                    std::string{8, char(h >> 8), char(h & 0xFF), char(w >> 8), char(w & 0xFF), 1, 1, 0x11, 0});
    jpeg += segment(0xC4, dcTable + acTable);
    BitWriter dcBits;
    dcBits.put(0b10, 2);
    dcBits.put(std::uint32_t(dc), category);
    if (!progressive) dcBits.put(0, 1);
    for (long i = 1; i < blocks; ++i) dcBits.put(0, progressive ? 1 : 2);
    jpeg += scanHeader(0, progressive ? 0 : 63) + dcBits.finish();
    if (progressive) {
        BitWriter acBits;
        for (long left = blocks; left > 0;) {
            const long run = std::min(left, 32767L);
            int r = 0;
            while ((2L << r) <= run) ++r;
            acBits.put(std::uint32_t(r), 4);
            acBits.put(std::uint32_t(run - (1L << r)), r);
            left -= run;
        }
        jpeg += scanHeader(1, 63) + acBits.finish();
    }
    return jpeg + "\xFF\xD9";
}

std::string announcing(std::string jpeg, int w, int h) {
    auto at = [&jpeg](size_t i) { return size_t(static_cast<unsigned char>(jpeg[i])); };
    for (size_t i = 2; i + 9 < jpeg.size(); i += 2 + (at(i + 2) << 8 | at(i + 3))) {
        const size_t marker = at(i + 1);
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[i + 5] = char(h >> 8), jpeg[i + 6] = char(h & 0xFF);
            jpeg[i + 7] = char(w >> 8), jpeg[i + 8] = char(w & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

std::string withOrientation(const std::string& jpeg, int orientation) {
    // "Exif", a little-endian TIFF header and one directory of one entry:
    // the orientation (0x0112), one short.
    std::string exif("Exif\0\0II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    exif += char(orientation);
    exif += std::string(7, '\0');  // the value's padding, no next directory
    const size_t length = exif.size() + 2;
    return jpeg.substr(0, 2) + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + exif + jpeg.substr(2);
}

std::string withCameraMetadata(const std::string& jpeg, std::size_t exifBytes, std::size_t iccBytes) {
    // EXIF: "Exif", a little-endian TIFF header, one directory of one entry
    // (orientation 1, as shown), no next directory, then the maker's notes
    // (here filler) that make a camera's EXIF tens of kilobytes.
    std::string exif("Exif\0\0II\x2A\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0", 32);
    exif.resize(std::max(exif.size(), std::min<std::size_t>(exifBytes, 65533)), 'n');
    std::string segments = segment(0xE1, exif);
    // The colour profile in APP2 segments of at most 65519 bytes each, every
    // one "ICC_PROFILE", its number from 1 and the count.
    const std::size_t piece = 65519, count = (iccBytes + piece - 1) / piece;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t n = std::min(piece, iccBytes - i * piece);
        segments += segment(0xE2, std::string("ICC_PROFILE\0", 12) + char(i + 1) + char(count) + std::string(n, 'c'));
    }
    return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

std::string pngHeader(std::uint32_t w, std::uint32_t h) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += pngChunk("IHDR", be32(w) + be32(h) + std::string{8, 2, 0, 0, 0});
    png += pngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    png += pngChunk("IEND", "");
    return png;
}

std::string pngBytes(int w, int h, bool interlaced, const std::function<void(std::string&)>& damage,
                     bool checkApart) {
    const QByteArray raw = pngRows(w, h, interlaced, [w](QByteArray& raw, int y, int x0, int dx) {
        for (int x = x0; x < w; x += dx) {
            raw += char(x * 7 + y * 3);
            raw += char(x * y);
            raw += char(x ^ y);
        }
    });
    std::string zlib = qCompress(raw, 6).mid(4).toStdString();  // without Qt's length in front
    if (damage) damage(zlib);
    std::string png = "\x89PNG\r\n\x1a\n";
    const std::string header = be32(std::uint32_t(w)) + be32(std::uint32_t(h)) + std::string{8, 2, 0, 0, char(interlaced)};
    png += pngChunk("IHDR", header);
    if (checkApart) {
        png += pngChunk("IDAT", zlib.substr(0, zlib.size() - 4));
        png += pngChunk("IDAT", zlib.substr(zlib.size() - 4));
    } else {
        png += pngChunk("IDAT", zlib);
    }
    png += pngChunk("IEND", "");
    return png;
}

std::string packedPng(int w, int h, int depth, bool palette, bool interlaced) {
    // The samples packed from a byte's top bit down, a row's last byte
    // filled up with zero bits.
    const QByteArray raw = pngRows(w, h, interlaced, [w, depth](QByteArray& raw, int y, int x0, int dx) {
        unsigned acc = 0;
        int bits = 0;
        for (int x = x0; x < w; x += dx) {
            acc = acc << depth | unsigned(packedPngSample(x, y, depth));
            if ((bits += depth) == 8) {
                raw += char(acc);
                acc = 0;
                bits = 0;
            }
        }
        if (bits > 0) raw += char(acc << (8 - bits));
    });
    const std::string zlib = qCompress(raw, 6).mid(4).toStdString();
    std::string png = "\x89PNG\r\n\x1a\n";
    png += pngChunk("IHDR", be32(std::uint32_t(w)) + be32(std::uint32_t(h)) +
                                std::string{char(depth), char(palette ? 3 : 0), 0, 0, char(interlaced)});
    if (palette) {
        std::string entries;
        for (int i = 0; i < (1 << depth); ++i) {
            const Rgb c = packedPngColour(i, depth, true);
            entries += {char(c.r), char(c.g), char(c.b)};
        }
        png += pngChunk("PLTE", entries);
    }
    png += pngChunk("IDAT", zlib);
    png += pngChunk("IEND", "");
    return png;
}

int packedPngSample(int x, int y, int depth) { return (x * 3 + y) & ((1 << depth) - 1); }

Rgb packedPngColour(int sample, int depth, bool palette) {
    const int level = sample * 255 / ((1 << depth) - 1);
    return palette ? Rgb{level, 40, 255 - level} : Rgb{level, level, level};
}

std::string pngAnnouncing(const std::string& png, std::uint32_t w, std::uint32_t h) {
    // The signature (8 bytes), then the header chunk: its length and type (8),
    // its 13 bytes of data and its CRC (4).
    const std::string header = be32(w) + be32(h) + png.substr(24, 5);
    return png.substr(0, 8) + pngChunk("IHDR", header) + png.substr(33);
}

std::size_t scanOffset(const std::string& jpeg, int n) {
    auto at = [&jpeg](std::size_t i) { return int(static_cast<unsigned char>(jpeg[i])); };
    std::size_t i = 2;
    while (i + 3 < jpeg.size()) {
        if (at(i) != 0xFF) return std::string::npos;
        const int marker = at(i + 1);
        if (marker == 0xD9) return std::string::npos;
        if (marker == 0xDA && n-- == 0) return i;
        i += 2 + std::size_t(at(i + 2) << 8 | at(i + 3));
        if (marker != 0xDA) continue;
        // Past the scan's data: the next 0xFF not followed by a stuffed zero
        // or a restart marker.
        while (i + 1 < jpeg.size() && !(at(i) == 0xFF && at(i + 1) != 0 && (at(i + 1) < 0xD0 || at(i + 1) > 0xD7))) ++i;
    }
    return std::string::npos;
}

std::size_t restartOffset(const std::string& jpeg, int n) {
    const std::size_t scan = scanOffset(jpeg, 0);
    if (scan == std::string::npos) return std::string::npos;
    auto at = [&jpeg](std::size_t i) { return std::size_t(static_cast<unsigned char>(jpeg[i])); };
    // Past the scan's header, a 0xFF byte is followed by a stuffed zero or a marker.
    for (std::size_t i = scan + 2 + (at(scan + 2) << 8 | at(scan + 3)); i + 1 < jpeg.size(); ++i) {
        if (at(i) == 0xFF && at(i + 1) >= 0xD0 && at(i + 1) <= 0xD7 && n-- == 0) return i;
    }
    return std::string::npos;
}

std::string writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace imagefiles
