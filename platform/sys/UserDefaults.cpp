/*
 * Keeps a domain's values in one property-list file under the preferences folder. Every read loads
 * the whole file again, and every change rewrites it. open() turns away names that could lead
 * outside that folder and builds the path. Each setter and remove go through store(), which loads
 * the dictionary, edits one key, creates the folder and writes the file atomically. The getters
 * answer only when the stored value has the type asked for.
 */
#include "platform/sys/UserDefaults.h"

#include "platform/sys/Files.h"

namespace platform {

std::string preferencesDir() { return files::homeDir() + "/Library/Preferences"; }

std::optional<UserDefaults> UserDefaults::open(const std::string& domain) {
    if (domain.empty() || domain == "." || domain == ".." ||
        domain.find('/') != std::string::npos || domain.find('\0') != std::string::npos)
        return std::nullopt;
    return UserDefaults(domain, preferencesDir() + "/" + domain + ".plist");
}

UserDefaults::UserDefaults(std::string domain, std::string path)
    : domain_(std::move(domain)), path_(std::move(path)) {}

plist::Dictionary UserDefaults::load() const {
    auto data = files::read(path_);
    if (!data) return {};
    // A missing file and a file that fails to parse both read as an empty dictionary, so the next
    // store writes a file holding only the key it sets.
    return plist::parseDictionary(*data).value_or(plist::Dictionary{});
}

bool UserDefaults::store(const std::string& key, std::optional<plist::Value> value) {
    auto dict = load();
    if (value)
        dict[key] = std::move(*value);
    else
        dict.erase(key);
    // The folder is the path up to its last slash; with no slash, no folder is created and the
    // write is tried as it stands.
    auto slash = path_.rfind('/');
    if (slash != std::string::npos) files::createDirectories(path_.substr(0, slash));
    return files::writeAtomic(path_, plist::writeDictionary(dict));
}

bool UserDefaults::setInteger(const std::string& key, int64_t value) {
    return store(key, plist::Value{value});
}

bool UserDefaults::setString(const std::string& key, const std::string& value) {
    return store(key, plist::Value{value});
}

bool UserDefaults::remove(const std::string& key) { return store(key, std::nullopt); }

std::optional<int64_t> UserDefaults::integer(const std::string& key) const {
    auto dict = load();
    auto it = dict.find(key);
    if (it == dict.end()) return std::nullopt;
    // A key that holds another type, such as a string where an integer is asked for, reads as
    // absent.
    if (auto i = std::get_if<int64_t>(&it->second)) return *i;
    return std::nullopt;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    auto dict = load();
    auto it = dict.find(key);
    if (it == dict.end()) return std::nullopt;
    if (auto s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

}  // namespace platform
