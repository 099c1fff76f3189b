#include "platform/ui/ImageDamage.h"

#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <zlib.h>

namespace platform {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* b) {
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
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

struct JpegFileSource {
    jpeg_source_mgr manager;  // first: the decoder gives back its address
    FileBytes* bytes;
    bool ranOut = false;
};

struct JpegJudge {
    jpeg_error_mgr manager;  // first: the decoder gives back its address
    std::jmp_buf stop;
    const JpegFileSource* source = nullptr;
};

[[noreturn]] void stopJpegCheck(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegJudge*>(cinfo->err)->stop, 1);
}

// Every warning (level -1) comes here, not only the first; trace messages
// (0 and up) are not warnings. A damage warning ends the check at once; so
// do bytes skipped before the end marker the source made up once the file
// ended (the warning comes with the marker found after them): that is data
// where the file should have ended, such as the zeros of a download cut
// short, which decode as codes to the last row.
void judgeJpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    ++cinfo->err->num_warnings;
    auto* judge = reinterpret_cast<JpegJudge*>(cinfo->err);
    for (const int damage : JPEG_DAMAGE_WARNINGS)
        if (cinfo->err->msg_code == damage) std::longjmp(judge->stop, 1);
    if (cinfo->err->msg_code == JWRN_EXTRANEOUS_DATA && judge->source->ranOut) std::longjmp(judge->stop, 1);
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

}  // namespace

// Whether the JPEG in `fd` is whole: decoded (scaled to an eighth, which
// still decodes every code of every scan) it neither fails, nor gives a
// damage warning, nor runs out of data. Data running out only costs the end
// marker of a picture in one Huffman-coded scan of all its components, whose
// rows were then all decoded, or a warning would have said otherwise; in any
// other coding the rows from there on are missing without a word. A picture
// that needs a store of all its coefficients has had it bounded by readFile.
bool jpegDataIsWhole(int fd) {
    FileBytes bytes(fd);
    JpegFileSource source{};
    source.bytes = &bytes;
    JpegJudge judge;
    judge.source = &source;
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

}  // namespace platform
