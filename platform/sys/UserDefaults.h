#pragma once
// A user-defaults domain: a few named values kept for other programs (the
// check script) in an XML property list, "<home>/Library/Preferences/<domain>.plist".
// Every change is written to the file at once.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sys/PropertyList.h"

namespace platform {

class UserDefaults {
public:
    // The domain, or none when its name cannot be a file name (empty, ".",
    // "..", or holding a "/"). The folder is created on the first write.
    static std::optional<UserDefaults> open(const std::string& domain);

    const std::string& domain() const { return domain_; }
    // The property-list file of the domain.
    const std::string& path() const { return path_; }

    // Store a value; false when the file could not be written. Other keys in
    // the file are kept.
    bool setInteger(const std::string& key, int64_t value);
    bool setString(const std::string& key, const std::string& value);
    bool remove(const std::string& key);

    std::optional<int64_t> integer(const std::string& key) const;
    std::optional<std::string> string(const std::string& key) const;

private:
    UserDefaults(std::string domain, std::string path);
    bool store(const std::string& key, std::optional<plist::Value> value);
    plist::Dictionary load() const;

    std::string domain_;
    std::string path_;
};

// "<home>/Library/Preferences".
std::string preferencesDir();

}  // namespace platform
