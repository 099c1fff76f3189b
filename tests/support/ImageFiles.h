#pragma once
// Image files for the tests of reading what the user chose: small real JPEGs
// in every coding, large complete JPEGs of one grey made without pixels, real
// PNGs (whose data a test may damage), and JPEG and PNG files whose header
// announces a large picture without holding its pixels.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace imagefiles {

// A small real JPEG (baseline, or progressive): its top half red, its bottom
// half blue.
std::string jpegBytes(int w, int h, bool progressive = false);
// The same picture in the codings the toolkit's encoder does not write, by
// libjpeg's own encoder.
enum class JpegCoding {
    Arithmetic,             // one sequential scan, arithmetic coded
    ArithmeticProgressive,  // progressive scans, arithmetic coded
    Restarts,               // baseline, a restart marker after every row of blocks
};
std::string jpegBytes(int w, int h, JpegCoding coding);
// A photo's kind of JPEG: a gradient from green at the top to yellow at the
// bottom, baseline, its Huffman tables made for its data (as `cjpeg
// -optimize` writes them).
std::string gradientJpeg(int w, int h);
// A complete JPEG of w x h pixels of one grey (FLAT_JPEG_GREY), baseline or
// progressive, one component: every block codes "as the one before" in a
// few bits, so a 200-megapixel picture is a file of under a megabyte.
inline constexpr int FLAT_JPEG_GREY = 200;
std::string flatJpeg(int w, int h, bool progressive = false);
// The same JPEG announcing a picture of w x h in its frame header: a file cut
// short of nearly all its picture, for what is refused before decoding.
std::string announcing(std::string jpeg, int w, int h);
// The same JPEG with an EXIF orientation (6: turn a quarter clockwise to show).
std::string withOrientation(const std::string& jpeg, int orientation);
// The same JPEG with a camera's metadata in front: an EXIF segment of
// `exifBytes` (at most a segment's 65533) and a colour profile of `iccBytes`
// in as many APP2 segments as it takes.
std::string withCameraMetadata(const std::string& jpeg, std::size_t exifBytes, std::size_t iccBytes);
// A PNG that only announces its size: the header, an empty data chunk, the end.
std::string pngHeader(std::uint32_t w, std::uint32_t h);
// A real PNG of w x h pixels of changing colours (so that its data does not
// shrink to nothing), interlaced (Adam7) or not. `damage` may change the zlib
// stream of its picture data before it is stored; with `checkApart` the
// stream's last four bytes (its check value) go in a data chunk of their own,
// as an encoder writing its data in pieces may leave them.
std::string pngBytes(int w, int h, bool interlaced = false,
                     const std::function<void(std::string& stream)>& damage = {}, bool checkApart = false);
// A real PNG of w x h pixels of `depth` bits each (1, 2, 4 or 8): grey
// levels, or indices into a palette of 2^depth colours; its rows packed, as
// such rows are, several pixels a byte. Pixel (x, y) (y from the top) holds
// packedPngSample and shows packedPngColour of it.
struct Rgb {
    int r, g, b;
};
std::string packedPng(int w, int h, int depth, bool palette, bool interlaced = false);
int packedPngSample(int x, int y, int depth);
Rgb packedPngColour(int sample, int depth, bool palette);
// The same PNG announcing a picture of w x h in its header (its CRC made to
// fit): a header that disagrees with the data.
std::string pngAnnouncing(const std::string& png, std::uint32_t w, std::uint32_t h);
// Where the n-th scan (from 0) of a JPEG starts: the offset of its marker;
// npos when the JPEG has fewer.
std::size_t scanOffset(const std::string& jpeg, int n);
// Where the n-th restart marker (from 0) of a JPEG's data starts; npos when
// it has fewer.
std::size_t restartOffset(const std::string& jpeg, int n);
// Writes `bytes` to `path` and gives the path back.
std::string writeFile(const std::string& path, const std::string& bytes);

}  // namespace imagefiles
