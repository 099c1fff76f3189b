#pragma once
// Whole-file helpers. Failures never throw: reads give nullopt, writes false.

#include <optional>
#include <string>
#include <vector>

namespace platform::files {

std::optional<std::string> read(const std::string& path);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// A regular file, or a symbolic link to one (not a folder, FIFO, device, ...).
bool isRegularFile(const std::string& path);
// Writes to a temporary file in the same folder, then renames it over `path`,
// so a reader never sees half a file. Does not create the folder.
bool writeAtomic(const std::string& path, const std::string& data);
bool remove(const std::string& path);
// Creates the folder and its missing parents. True when it exists afterwards.
bool createDirectories(const std::string& path);
// Names (not paths) of the entries of a folder; empty when it cannot be read.
std::vector<std::string> list(const std::string& dir);
bool copy(const std::string& from, const std::string& to);
// Copies a regular file (or what a link leads to) to a new file at `to`: the
// copy is written under a hidden temporary name in the same folder and then
// moved into place only if nothing is at `to` by then. On failure nothing is
// left behind and an existing entry at `to` is untouched.
bool copyToNewFile(const std::string& from, const std::string& to);

// The user's home folder ($HOME, else the password database).
std::string homeDir();

}  // namespace platform::files
