#include "platform/sys/Sound.h"

#include "platform/sys/Files.h"
#include "platform/sys/Scheduler.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace platform {

const char* const SYSTEM_SOUNDS_DIR = "/System/Library/Sounds";

namespace {

std::shared_ptr<SoundBackend> gBackend;
std::string gSystemSoundsDir;

// Known audio containers by their first bytes.
bool looksLikeAudio(const QByteArray& h) {
    auto at = [&](int off, const char* tag) {
        int n = int(std::strlen(tag));
        return h.size() >= off + n && std::memcmp(h.constData() + off, tag, n) == 0;
    };
    if (at(0, "RIFF") && at(8, "WAVE")) return true;
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC"))) return true;
    if (at(0, "caff")) return true;
    if (at(0, "ID3")) return true;
    if (at(4, "ftyp")) return true;  // MPEG-4 audio (m4a)
    if (at(0, "OggS") || at(0, "fLaC")) return true;
    if (h.size() >= 2 && uchar(h[0]) == 0xFF && (uchar(h[1]) & 0xE0) == 0xE0) return true;  // MPEG / ADTS frame sync
    return false;
}

class QtVoice : public SoundVoice {
public:
    explicit QtVoice(const std::string& path) {
        output_.setVolume(1.0f);
        player_.setAudioOutput(&output_);
        player_.setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia && finished_) finished_();
        });
    }
    void setVolume(float v) override { output_.setVolume(v); }
    void setLoops(bool loops) override { player_.setLoops(loops ? QMediaPlayer::Infinite : 1); }
    void play() override {
        player_.stop();
        player_.setPosition(0);
        player_.play();
    }
    void stop() override { player_.stop(); }
    bool isPlaying() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
    void setFinishedHandler(std::function<void()> handler) override { finished_ = std::move(handler); }

private:
    QAudioOutput output_;
    QMediaPlayer player_;
    std::function<void()> finished_;
};

class QtSoundBackend : public SoundBackend {
public:
    bool canOpen(const std::string& path) const override {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return false;
        return looksLikeAudio(f.read(16));
    }
    std::unique_ptr<SoundVoice> makeVoice(const std::string& path) override {
        if (!QCoreApplication::instance()) return nullptr;
        return std::make_unique<QtVoice>(path);
    }
};

}  // namespace

// ---- fake backend ---------------------------------------------------------

struct FakeSoundBackend::Shared {
    // Null once the backend is gone: a sound made by a replaced backend
    // (the test main installs a fresh one per test) still plays, unrecorded.
    FakeSoundBackend* owner = nullptr;
    std::vector<class FakeVoice*> voices;
};

class FakeVoice : public SoundVoice {
public:
    FakeVoice(std::shared_ptr<FakeSoundBackend::Shared> shared, std::string path)
        : shared_(std::move(shared)), path_(std::move(path)) {
        shared_->voices.push_back(this);
    }
    ~FakeVoice() override {
        auto& v = shared_->voices;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    void setVolume(float v) override { volume_ = v; }
    void setLoops(bool loops) override { loops_ = loops; }
    void play() override {
        playing_ = true;
        if (shared_->owner) shared_->owner->plays.push_back({path_, volume_, loops_});
    }
    void stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    void setFinishedHandler(std::function<void()> handler) override { finished_ = std::move(handler); }
    void finish() {
        if (loops_ || !playing_) return;
        playing_ = false;
        if (finished_) finished_();
    }

private:
    std::shared_ptr<FakeSoundBackend::Shared> shared_;
    std::string path_;
    float volume_ = 1.0f;
    bool loops_ = false;
    bool playing_ = false;
    std::function<void()> finished_;
};

FakeSoundBackend::FakeSoundBackend() : shared_(std::make_shared<Shared>()) { shared_->owner = this; }
FakeSoundBackend::~FakeSoundBackend() { shared_->owner = nullptr; }

bool FakeSoundBackend::canOpen(const std::string& path) const {
    if (!files::exists(path) || files::isDirectory(path)) return false;
    return std::find(unreadable.begin(), unreadable.end(), path) == unreadable.end();
}

std::unique_ptr<SoundVoice> FakeSoundBackend::makeVoice(const std::string& path) {
    return std::make_unique<FakeVoice>(shared_, path);
}

void FakeSoundBackend::finishAll() {
    // A finishing voice may let its sound go (on a later turn): walk a copy.
    const auto voices = shared_->voices;
    for (FakeVoice* v : voices) v->finish();
}

int FakeSoundBackend::playingCount() const {
    int n = 0;
    for (FakeVoice* v : shared_->voices) n += v->isPlaying() ? 1 : 0;
    return n;
}

// ---- selection ------------------------------------------------------------

std::shared_ptr<SoundBackend> makeQtSoundBackend() { return std::make_shared<QtSoundBackend>(); }

void setSoundBackend(std::shared_ptr<SoundBackend> backend) { gBackend = std::move(backend); }

SoundBackend& soundBackend() {
    if (!gBackend) gBackend = makeQtSoundBackend();
    return *gBackend;
}

std::string systemSoundsDir() { return gSystemSoundsDir.empty() ? SYSTEM_SOUNDS_DIR : gSystemSoundsDir; }

void setSystemSoundsDir(const std::string& dir) { gSystemSoundsDir = dir; }

// ---- Sound ----------------------------------------------------------------

namespace {

// The sounds that are playing, each held until it stops or ends. Never freed:
// a sound still playing at exit must not be torn down after the toolkit.
std::vector<std::shared_ptr<Sound>>& playingSounds() {
    static auto* sounds = new std::vector<std::shared_ptr<Sound>>();
    return *sounds;
}

}  // namespace

void Sound::holdWhilePlaying() {
    auto& all = playingSounds();
    for (const auto& s : all)
        if (s.get() == this) return;
    if (auto self = weak_from_this().lock()) all.push_back(std::move(self));
}

void Sound::releaseHold() {
    auto& all = playingSounds();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it->get() != this) continue;
        // Let go on a later turn: this may run inside the voice's own
        // notification, or be the last reference to this very sound.
        std::shared_ptr<Sound> last = std::move(*it);
        all.erase(it);
        scheduler().asyncMain([last] {});
        return;
    }
}

Sound::Sound(std::string path) : path_(std::move(path)) {}

std::shared_ptr<Sound> Sound::fromFile(const std::string& path) {
    // Only regular files (or links to them): opening a FIFO or a device
    // could block or never end.
    if (path.empty() || !files::isRegularFile(path) || !soundBackend().canOpen(path)) return nullptr;
    return std::make_shared<Sound>(path);
}

std::shared_ptr<Sound> Sound::named(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return nullptr;
    for (const char* ext : {".aiff", ".caf", ".wav"}) {
        std::string p = systemSoundsDir() + "/" + name + ext;
        if (files::exists(p)) return fromFile(p);
    }
    return nullptr;
}

void Sound::setVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    if (voice_) voice_->setVolume(volume_);
}

void Sound::setLoops(bool loops) {
    loops_ = loops;
    if (voice_) voice_->setLoops(loops_);
}

bool Sound::play() {
    if (!voice_) {
        voice_ = soundBackend().makeVoice(path_);
        if (!voice_) return false;
        voice_->setFinishedHandler([this] { releaseHold(); });
    }
    voice_->setVolume(volume_);
    voice_->setLoops(loops_);
    voice_->play();
    holdWhilePlaying();
    return true;
}

bool Sound::stop() {
    if (!voice_) return false;
    bool was = voice_->isPlaying();
    voice_->stop();
    releaseHold();
    return was;
}

bool Sound::isPlaying() const { return voice_ && voice_->isPlaying(); }

}  // namespace platform
