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

// Whether a symbolic link stands at `path` (the link itself, whatever it
// points to, or whether it points anywhere).
bool isSymbolicLink(const std::string& path);
// Removes what stands at `path`: a file, a link (never what it points to) or a
// folder with everything in it (links inside are removed, not followed).
// True when something was removed.
bool removeAll(const std::string& path);

// The user's home folder ($HOME, else the password database).
std::string homeDir();

}  // namespace platform::files
