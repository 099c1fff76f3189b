#pragma once
// Bitmap images. An Image is a cheap, shared, immutable handle (copying shares
// the pixels); a null Image holds nothing. Size is in points; one pixel per
// point unless a pixel buffer says otherwise (pixelWidth/pixelHeight).
// Images are drawn with DrawContext::drawImage.

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DrawContext;
struct ImageReadLimits;
struct ImageReadResult;

class Image {
public:
    Image();                                  // null image
    ~Image();
    Image(const Image&);
    Image& operator=(const Image&);

    bool isNull() const;
    explicit operator bool() const { return !isNull(); }

    Size size() const;                        // points (zero for a null image)
    int pixelWidth() const;
    int pixelHeight() const;

    // Template images are masks: drawing one in a tinted context (or through
    // tinted()) uses only its alpha. Symbol images are templates by default.
    bool isTemplate() const;
    Image withTemplate(bool isTemplate) const;

    // What assistive technology reads for the image (empty: nothing). An
    // image view showing the image gives it as its accessible name.
    std::string accessibilityDescription() const;
    Image withAccessibilityDescription(const std::string& description) const;

    // Loading: png, jpg, gif, bmp, tiff, webp (what Qt's image plugins read).
    // A missing or unreadable file gives a null image.
    static Image fromFile(const std::string& path);

    // A file the user chose, which can be anything (ImageReadLimits below):
    // only a regular file is read (never blocking on a FIFO or device),
    // streamed, upright by its EXIF orientation. The header decides before any
    // pixel is decoded: a JPEG is read scaled down while it is decoded, so its
    // size costs no memory, unless its scans need a store of the whole
    // picture's coefficients first (progressive) larger than
    // JPEG_WHOLE_STORE_LIMIT; every other format is decoded whole and then
    // scaled, so it is refused above wholeDecodeMaxPixels(). Before the
    // toolkit decodes a JPEG, libjpeg-turbo decodes its data and a PNG's data
    // is inflated: data that fails, that the JPEG decoder warns of as damaged
    // (any warning of a picture, whatever the toolkit's logging rules), or
    // that ends early is refused (Damaged), not given with grey or garbage
    // where it failed. A JPEG in one Huffman-coded scan that lacks only its
    // end marker is whole; bytes after a complete picture (the video of a
    // motion photo) and bytes between JPEG markers are no damage. Garbled
    // data that decodes without a complaint cannot be told from a picture.
    static ImageReadResult readFile(const std::string& path, const ImageReadLimits& limits);
    static constexpr std::int64_t JPEG_WHOLE_STORE_LIMIT = std::int64_t(192) << 20;
    // The toolkit's decoding allocation limit at four bytes a pixel.
    static std::int64_t wholeDecodeMaxPixels();

    static Image fromData(const std::vector<std::uint8_t>& bytes);

    // A pixel buffer: `height` rows of `width` pixels, row 0 the TOP row, four
    // bytes a pixel in the order red, green, blue, alpha, `bytesPerRow` bytes a
    // row (0: width * 4). `premultiplied` says whether the colour bytes are
    // already multiplied by alpha. Null when the size or buffer is invalid.
    static Image fromRGBA(int width, int height, const std::uint8_t* bytes,
                          std::size_t bytesPerRow = 0, bool premultiplied = true);

    // Draws `body` into a new transparent image of `size` points (rounded up
    // to whole pixels) with a bottom-left context; the AppKit "lockFocus" road.
    static Image draw(Size size, const std::function<void(DrawContext&)>& body);

    // Encoders. JPEG `quality` is 0...1 (0.9 = the usual factor); transparent
    // pixels are flattened onto white. Empty on failure.
    std::vector<std::uint8_t> pngData() const;
    std::vector<std::uint8_t> jpegData(double quality) const;
    bool writePng(const std::string& path) const;
    bool writeJpeg(const std::string& path, double quality) const;

    // A copy no wider than `maxWidth` pixels (aspect kept; never enlarged;
    // the same image when already narrow enough).
    Image cappedToWidth(int maxWidth) const;
    // A copy scaled to `pixelSize` pixels (smooth), its point size the same.
    Image scaledToPixels(int width, int height) const;
    // A template image filled with `c` where it is opaque (alpha kept), as a
    // normal (non-template) image.
    Image tinted(const Color& c) const;
    // Gaussian blur of `radius` (standard deviation in pixels; CI-style),
    // cropped to the original extent so the size stays the same. Edges are
    // clamped (no dark fringe).
    Image blurred(double radius) const;
    // The part of the image inside `r` (points, bottom-left). Null when r
    // misses the image.
    Image cropped(const Rect& r) const;

    // Colour of the pixel at (x, y) in pixels, row 0 the BOTTOM row, not
    // premultiplied. For tests and the colour wheel.
    Color pixelColor(int x, int y) const;

    // Implementation access for the platform layer (a QImage inside).
    struct Impl;
    const Impl* impl() const { return impl_.get(); }
    explicit Image(std::shared_ptr<const Impl> impl);

private:
    std::shared_ptr<const Impl> impl_;
};

// Why a file the user chose gave no image (Image::readFile).
enum class ImageReadFailure {
    Unreadable,    // missing, no regular file (folder, FIFO, device), or cannot be opened
    FileTooLarge,  // more bytes than allowed
    NotAnImage,    // no format here reads it (text, or HEIC without a plugin)
    TooLarge,      // more pixels than may be decoded
    Damaged,       // a known format whose data cannot be decoded, is damaged or ends early
};

struct ImageReadLimits {
    std::size_t maxBytes = 0;    // the file (0: no bound of the caller's)
    std::int64_t maxPixels = 0;  // the picture in the file (0: no bound of the caller's)
    // The image given back: scaled down (aspect kept, to the nearest whole
    // pixel) to at most this many pixels wide and this many pixels in all
    // (0: no bound).
    int fitWidth = 0;
    std::int64_t fitPixels = 0;
};

struct ImageReadResult {
    Image image;                              // null on failure
    std::optional<ImageReadFailure> failure;  // set exactly when the image is null
    Size pictureSize;                         // the picture in the file, upright, in pixels (zero when unknown)
};

}  // namespace platform
