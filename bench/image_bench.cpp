// Reading a background image the user chose, as the banner editor reads it
// (alarms::readBannerImage: at most 1600 pixels wide), from photo-like files
// written once at the start into the temporary home:
//
//   BM_ReadImage/jpeg_24mp              a 6000 x 4000 baseline JPEG (quality 90)
//   BM_ReadImage/jpeg_24mp_progressive  the same picture, progressive
//   BM_ReadImage/jpeg_24mp_arithmetic   the same picture, arithmetic coded
//   BM_ReadImage/png_12mp               a 4000 x 3000 PNG
//
// Each read includes the check of the file's data before it is decoded.

#include "BenchHome.h"

#include "alarm/BannerCropStage.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

std::string gDir;

// A smooth picture with some grain, so that it codes to about as many bytes
// as a photo of its size.
std::uint8_t level(int x, int y, int channel) {
    const double wave = std::sin(x * (0.0031 + channel * 0.0007) + y * 0.0023 * (channel + 1)) +
                        std::cos(y * 0.0041 - x * 0.0013 * channel);
    const std::uint32_t h = (std::uint32_t(x) * 73856093u) ^ (std::uint32_t(y) * 19349663u) ^ (channel * 83492791u);
    const int grain = int((h >> 9) % 41) - 20;
    return std::uint8_t(std::clamp(int(128 + 55 * wave) + grain, 0, 255));
}

enum class Coding { Baseline, Progressive, Arithmetic };

std::string photoJpeg(int w, int h, Coding coding) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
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
    if (coding == Coding::Progressive) jpeg_simple_progression(&c);
    c.arith_code = coding == Coding::Arithmetic;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(std::size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) row[std::size_t(x) * 3 + ch] = level(x, y, ch);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

std::string photoPngPath(int w, int h, const std::string& path) {
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * w + x) * 4];
            for (int ch = 0; ch < 3; ++ch) p[ch] = level(x, y, ch);
            p[3] = 255;
        }
    platform::Image::fromRGBA(w, h, rgba.data()).writePng(path);
    return path;
}

std::string written(const std::string& name, const std::string& bytes) {
    const std::string path = gDir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void BM_ReadImage(benchmark::State& st, const std::string& path) {
    platform::ImageReadResult read;
    for (auto _ : st) read = alarms::readBannerImage(path);
    char label[96];
    std::snprintf(label, sizeof label, "%.1f MB -> %dx%d%s", std::filesystem::file_size(path) / 1e6,
                  read.image.pixelWidth(), read.image.pixelHeight(), read.failure ? " REFUSED" : "");
    st.SetLabel(label);
}

void registerReads() {
    struct File {
        const char* name;
        std::string path;
    };
    const std::vector<File> files = {
        {"jpeg_24mp", written("photo.jpg", photoJpeg(6000, 4000, Coding::Baseline))},
        {"jpeg_24mp_progressive", written("progressive.jpg", photoJpeg(6000, 4000, Coding::Progressive))},
        {"jpeg_24mp_arithmetic", written("arithmetic.jpg", photoJpeg(6000, 4000, Coding::Arithmetic))},
        {"png_12mp", photoPngPath(4000, 3000, gDir + "/photo.png")},
    };
    for (const File& f : files)
        benchmark::RegisterBenchmark((std::string("BM_ReadImage/") + f.name).c_str(), BM_ReadImage, f.path)
            ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string home = bench::useTemporaryHome(true);
    if (home.empty()) return 2;
    gDir = home;
    benchmark::Initialize(&argc, argv);
    const int rc = platform::runApplication(argc, argv, [] {
        platform::scheduler().asyncMain([] {
            registerReads();
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            platform::Application::shared().terminate();
        });
    });
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
