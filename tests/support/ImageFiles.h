#pragma once
// Image files for the tests of reading what the user chose: small real JPEGs,
// and JPEG and PNG files whose header announces a large picture without
// holding its pixels (the JPEG decoder fills what the file lacks; the PNG
// one finds no data).

#include <cstdint>
#include <string>

namespace imagefiles {

// A small real JPEG (baseline, or progressive): its top half red, its bottom
// half blue.
std::string jpegBytes(int w, int h, bool progressive = false);
// The same JPEG announcing a picture of w x h in its frame header.
std::string announcing(std::string jpeg, int w, int h);
// The same JPEG with an EXIF orientation (6: turn a quarter clockwise to show).
std::string withOrientation(const std::string& jpeg, int orientation);
// A PNG that only announces its size: the header, an empty data chunk, the end.
std::string pngHeader(std::uint32_t w, std::uint32_t h);
// Writes `bytes` to `path` and gives the path back.
std::string writeFile(const std::string& path, const std::string& bytes);

}  // namespace imagefiles
