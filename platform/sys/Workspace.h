#pragma once
// The workspace: opening a web page, a file or an application with the
// desktop's default handler (xdg-open on Linux, started detached with the
// target as its one argument, never through a shell). Injectable for tests.

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Workspace {
public:
    static Workspace& shared();

    // Opens an absolute URL ("https://...", "file:///..."). False when the
    // text does not form a URL with a scheme, or the opener refused it.
    bool openURL(const std::string& url);
    // Opens a file or an application bundle path (as a file URL). False when
    // the path is empty or the opener refused it.
    bool openPath(const std::string& path);
    // Whether something exists at an application path.
    bool fileExists(const std::string& path) const;

    // Injection: the opener receives the URL text to open and says whether it
    // was handed over. The default starts xdg-open detached.
    using Opener = std::function<bool(const std::string& url)>;
    void setOpener(Opener opener);  // empty: back to xdg-open
    void setFileExists(std::function<bool(const std::string& path)> exists);  // empty: the real file system

    // Whether a text forms an absolute URL (scheme and, for http(s), a host).
    static bool isValidURL(const std::string& url);
    // A file URL for an absolute path ("file:///..." with escaping).
    static std::string fileURL(const std::string& path);

private:
    Workspace() = default;
    Opener opener_;
    std::function<bool(const std::string&)> exists_;
};

// A recording opener for tests: remembers every URL, answers `result`.
struct RecordingOpener {
    std::vector<std::string> opened;
    bool result = true;
    Workspace::Opener opener() {
        return [this](const std::string& url) {
            opened.push_back(url);
            return result;
        };
    }
};

}  // namespace platform
