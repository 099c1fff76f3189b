#pragma once
// Sounds: a file or a named system sound, played at a volume, optionally
// looped. Playback goes through a SoundBackend: Qt Multimedia in the app, a
// FakeSoundBackend in tests (records what played, never makes noise).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One playing voice of a backend.
class SoundVoice {
public:
    virtual ~SoundVoice() = default;
    virtual void setVolume(float v) = 0;  // 0...1
    virtual void setLoops(bool loops) = 0;
    virtual void play() = 0;  // from the start
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Called when a voice that does not loop has played to its end.
    virtual void setFinishedHandler(std::function<void()> handler) {}
};

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    // Whether the file can be read as a sound at all (checked up front so that
    // an unreadable file gives no Sound, as the callers expect).
    virtual bool canOpen(const std::string& path) const = 0;
    virtual std::unique_ptr<SoundVoice> makeVoice(const std::string& path) = 0;
};

// Qt Multimedia (QMediaPlayer + QAudioOutput). canOpen checks that the file is
// readable and starts like a known audio container (WAVE, AIFF, CAF, MP3,
// MPEG-4 audio, ADTS AAC).
std::shared_ptr<SoundBackend> makeQtSoundBackend();

// For tests: plays nothing; a voice "plays" until stopped (or, for a
// non-looping voice, until finishAll()). Every play is logged.
class FakeSoundBackend : public SoundBackend {
public:
    struct PlayRecord {
        std::string path;
        float volume;
        bool loops;
    };
    FakeSoundBackend();
    ~FakeSoundBackend() override;
    bool canOpen(const std::string& path) const override;
    std::unique_ptr<SoundVoice> makeVoice(const std::string& path) override;

    // Ends every non-looping voice, as if the sounds had run out.
    void finishAll();
    int playingCount() const;

    std::vector<PlayRecord> plays;  // one per play(), in order
    std::vector<std::string> unreadable;  // paths canOpen refuses (besides missing files)

private:
    friend class FakeVoice;
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

void setSoundBackend(std::shared_ptr<SoundBackend> backend);  // nullptr: back to Qt
SoundBackend& soundBackend();

// The system sounds folder. Absent on Linux; tests may point it elsewhere.
extern const char* const SYSTEM_SOUNDS_DIR;  // "/System/Library/Sounds"
std::string systemSoundsDir();
void setSystemSoundsDir(const std::string& dir);  // "" restores the default

// A sound that is playing keeps itself alive until it is stopped or has
// played to its end (as the original platform's sounds do), so its owner may
// let go of it while it plays.
class Sound : public std::enable_shared_from_this<Sound> {
public:
    // A sound read from a file; nullptr when the file cannot be read as a sound
    // or is not a regular file (a FIFO, device or folder is never opened).
    static std::shared_ptr<Sound> fromFile(const std::string& path);
    // The system sound of that name (name + ".aiff", ".caf" or ".wav" in the
    // system sounds folder); nullptr when there is none. A fresh object each time.
    static std::shared_ptr<Sound> named(const std::string& name);

    const std::string& path() const { return path_; }
    void setVolume(float v);  // limited to 0...1
    float volume() const { return volume_; }
    void setLoops(bool loops);
    bool loops() const { return loops_; }
    // Plays from the start (a playing sound is restarted). True when started.
    bool play();
    bool stop();
    bool isPlaying() const;

    explicit Sound(std::string path);

private:
    void holdWhilePlaying();
    void releaseHold();

    std::string path_;
    float volume_ = 1.0f;
    bool loops_ = false;
    std::unique_ptr<SoundVoice> voice_;
};

}  // namespace platform
