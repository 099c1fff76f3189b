#pragma once
// Benchmarks never touch the user's own work folder: each program runs with
// HOME set to a fresh temporary folder (and, when asked, on the offscreen
// platform, never a real display).

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace bench {

// The new home folder (the program removes it at its end), or the empty
// text when no temporary folder could be made.
inline std::string useTemporaryHome(bool offscreen) {
    std::string home = (std::filesystem::temp_directory_path() / "tockwell-bench-XXXXXX").string();
    if (!::mkdtemp(home.data())) return {};
    ::setenv("HOME", home.c_str(), 1);
    if (offscreen) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return home;
}

}  // namespace bench
