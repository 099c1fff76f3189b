// Application object, notifications, sounds, workspace, process activity,
// alerts and open panels.

#include "platform/sys/Files.h"
#include "platform/sys/Notifications.h"
#include "platform/sys/ProcessActivity.h"
#include "platform/sys/Sound.h"
#include "platform/sys/Workspace.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;

namespace {

// Stores each lifecycle callback as a string, in the order it arrives, so tests can compare the
// whole sequence. It does not override applicationShouldTerminateAfterLastWindowClosed, so checks
// on that method see the base class's answer.
struct RecordingDelegate : ApplicationDelegate {
    std::vector<std::string> calls;
    void applicationDidFinishLaunching() override { calls.push_back("launched"); }
    void applicationWillTerminate() override { calls.push_back("willTerminate"); }
    void applicationDidResignActive() override { calls.push_back("resigned"); }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
};

class ServicesTest : public ::testing::Test {
protected:
    // Application is one shared object for the process, so each test starts from resetForTesting
    // rather than from what the previous test left behind.
    void SetUp() override { Application::shared().resetForTesting(); }
    // Every hook a test may inject is put back here: the alert and open-panel presenters, the
    // sound backend, the system sounds folder and the workspace opener and file check. An empty
    // callable, nullptr or empty string each selects the default, so later tests don't run against
    // this test's fakes.
    void TearDown() override {
        Application::shared().resetForTesting();
        Alert::setPresenter({});
        OpenPanel::setPresenter({});
        setSoundBackend(nullptr);
        setSystemSoundsDir("");
        Workspace::shared().setOpener({});
        Workspace::shared().setFileExists({});
    }
};

}  // namespace

TEST_F(ServicesTest, ApplicationDelegateLifecycleAndTerminate) {
    auto d = std::make_shared<RecordingDelegate>();
    Application& app = Application::shared();
    app.setDelegate(d);
    app.setActivationPolicy(ActivationPolicy::Accessory);
    EXPECT_EQ(app.activationPolicy(), ActivationPolicy::Accessory);
    // delegateAs hands back the same shared_ptr that was set, typed as the subclass, so equality
    // with d holds.
    EXPECT_EQ(app.delegateAs<RecordingDelegate>(), d);
    EXPECT_FALSE(d->applicationShouldTerminateAfterLastWindowClosed());

    app.finishLaunching();
    app.lastWindowClosed();  // never quits on its own
    EXPECT_FALSE(app.isTerminated());

    int ended = 0;
    // The handler counts every terminate call, while the delegate records willTerminate only on
    // the first. Two calls therefore give ended == 2 but only one "willTerminate" entry.
    app.setTerminateHandler([&] { ++ended; });
    app.terminate();
    app.terminate();  // the delegate hears it once
    EXPECT_TRUE(app.isTerminated());
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"launched", "willTerminate"}));
}

// The application keeps only a weak reference to its delegate. Once the inner scope drops the last
// shared_ptr, delegate() is empty, and finishLaunching must then run without any callback.
TEST_F(ServicesTest, DelegateIsHeldWeakly) {
    Application& app = Application::shared();
    {
        auto d = std::make_shared<RecordingDelegate>();
        app.setDelegate(d);
        EXPECT_TRUE(app.delegate());
    }
    EXPECT_FALSE(app.delegate());
    app.finishLaunching();  // no delegate: nothing happens
}

// Observers and the delegate hear only real changes of the active state, while activationCount
// counts every activate call. The trace: active (reported true, count 1), repeat (count 2,
// silent), deactivate (reported false), observer removed, activate (count 3, delegate only).
// Together this gives {true, false}, a count of 3 and three delegate entries.
TEST_F(ServicesTest, ActivationObserversSeeChangesOnly) {
    Application& app = Application::shared();
    auto d = std::make_shared<RecordingDelegate>();
    app.setDelegate(d);
    std::vector<bool> seen;
    int id = app.addActivationObserver([&](bool a) { seen.push_back(a); });
    app.activate(true);
    app.activate(true);  // already active: counted, not reported again
    app.deactivate();
    app.removeActivationObserver(id);
    app.activate();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(app.activationCount(), 3);
    EXPECT_EQ(d->calls, (std::vector<std::string>{"active", "resigned", "active"}));
}

TEST_F(ServicesTest, BeepIsCountedAndSendActionCallsTheClosure) {
    Application& app = Application::shared();
    EXPECT_EQ(app.beepCount(), 0);
    app.beep();
    app.beep();
    EXPECT_EQ(app.beepCount(), 2);
    int hits = 0;
    EXPECT_TRUE(app.sendAction([&] { ++hits; }));
    // An empty closure returns false and runs nothing, so hits stays at the one call made by the
    // first sendAction.
    EXPECT_FALSE(app.sendAction({}));
    EXPECT_EQ(hits, 1);
}

TEST_F(ServicesTest, NotificationsAreRecordedWithDistinctIds) {
    auto sink = std::make_shared<RecordingNotificationSink>();
    auto& center = NotificationCenter::current();
    // The previous sink is saved and put back before any assertion, so the shared center is
    // restored even when a later ASSERT stops the test early.
    auto previous = center.sink();
    center.setSink(sink);
    bool granted = false;
    center.requestAuthorization([&](bool g) { granted = g; });
    // The authorization answer arrives through the test clock's pending work, so runPending must
    // run before granted is checked.
    testenv::clock().runPending();
    EXPECT_TRUE(granted);

    center.post("✅ 已启动", "正文");
    center.post("✅ 已启动", "正文");  // same texts: still two notifications
    center.add({"", "已重置", "所有设置已恢复默认", true});
    center.setSink(previous);

    ASSERT_EQ(sink->delivered.size(), 3u);
    EXPECT_EQ(sink->delivered[0].title, "✅ 已启动");
    EXPECT_EQ(sink->delivered[0].body, "正文");
    EXPECT_TRUE(sink->delivered[0].defaultSound);
    EXPECT_EQ(sink->delivered[2].title, "已重置");
    // Every delivered notification has a 36-character identifier, including the one passed to add.
    // The set ends with three entries, which shows that even the two posts with identical text got
    // different identifiers.
    std::set<std::string> ids;
    for (auto& n : sink->delivered) {
        EXPECT_EQ(n.identifier.size(), 36u);
        ids.insert(n.identifier);
    }
    EXPECT_EQ(ids.size(), 3u);
}

// A Sound keeps the voice it got from the backend that was installed when it was created. After
// that backend is replaced and the test drops its handle, play, isPlaying and stop still succeed.
// The new backend records no plays.
TEST_F(ServicesTest, ASoundOutlivingItsFakeBackendStillPlaysSafely) {
    std::string path = testenv::tempDir() + "/ding.wav";
    files::writeAtomic(path, "x");
    auto first = std::make_shared<FakeSoundBackend>();
    setSoundBackend(first);
    auto ding = Sound::fromFile(path);
    ASSERT_TRUE(ding);
    EXPECT_TRUE(ding->play());  // its voice comes from the first backend
    EXPECT_TRUE(ding->stop());
    // The next test's backend replaces this one while the sound lives on
    // (a process-long owner such as the alarm engine keeps its sounds).
    auto second = std::make_shared<FakeSoundBackend>();
    setSoundBackend(second);
    first.reset();
    EXPECT_TRUE(ding->play());
    EXPECT_TRUE(ding->isPlaying());
    EXPECT_TRUE(ding->stop());
    EXPECT_TRUE(second->plays.empty());
}

TEST_F(ServicesTest, SoundsFromFilesAndTheSystemFolder) {
    auto fake = std::make_shared<FakeSoundBackend>();
    setSoundBackend(fake);
    std::string dir = testenv::tempDir();
    setSystemSoundsDir(dir);
    files::writeAtomic(dir + "/Glass.aiff", "x");
    files::writeAtomic(dir + "/Ping.wav", "x");
    files::writeAtomic(dir + "/bad.caf", "x");
    // The fake treats bad.caf as unreadable, so the file exists on disk but cannot be loaded as a
    // sound.
    fake->unreadable.push_back(dir + "/bad.caf");

    // named looks a sound up by its bare name in the system sounds folder and adds the extension
    // it finds there. An unknown name, an empty name or an unreadable file each give nullptr.
    EXPECT_EQ(Sound::named("Nope"), nullptr);
    EXPECT_EQ(Sound::named(""), nullptr);
    EXPECT_EQ(Sound::named("bad"), nullptr);  // there, but not a sound
    EXPECT_EQ(Sound::fromFile(dir + "/missing.mp3"), nullptr);
    auto glass = Sound::named("Glass");
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->path(), dir + "/Glass.aiff");
    ASSERT_TRUE(Sound::named("Ping"));

    // Volume is clamped to at most 1, so 1.5 reads back as 1.0.
    glass->setVolume(1.5f);  // limited
    EXPECT_FLOAT_EQ(glass->volume(), 1.0f);
    EXPECT_FALSE(glass->isPlaying());
    // stop returns false when nothing is playing and true only when it actually stopped a voice.
    EXPECT_FALSE(glass->stop());
    EXPECT_TRUE(glass->play());
    EXPECT_TRUE(glass->isPlaying());
    // finishAll ends every non-looping voice, so the first play stops reporting as playing.
    fake->finishAll();
    EXPECT_FALSE(glass->isPlaying());  // ran out

    glass->setVolume(0.25f);
    glass->setLoops(true);
    // Volume and looping are captured at play time, so the second entry in plays holds 0.25 and
    // loops. Because it loops, finishAll leaves it running until stop.
    glass->play();
    fake->finishAll();
    EXPECT_TRUE(glass->isPlaying());  // looping: still going
    EXPECT_TRUE(glass->stop());
    EXPECT_EQ(fake->playingCount(), 0);
    ASSERT_EQ(fake->plays.size(), 2u);
    EXPECT_FLOAT_EQ(fake->plays[1].volume, 0.25f);
    EXPECT_TRUE(fake->plays[1].loops);
    EXPECT_EQ(systemSoundsDir(), dir);
    // An empty folder setting falls back to the built-in default path.
    setSystemSoundsDir("");
    EXPECT_EQ(systemSoundsDir(), "/System/Library/Sounds");
}

// The Qt backend decides whether it can open a file from the file's first bytes, not from its
// name. A .mp3 holding plain text is refused, as are an empty file and a path that was never
// written.
TEST_F(ServicesTest, QtBackendRecognisesAudioByItsHeader) {
    auto qt = makeQtSoundBackend();
    std::string dir = testenv::tempDir();
    struct Case {
        const char* name;
        std::string bytes;
        bool audio;
    } cases[] = {
        {"a.wav", std::string("RIFF\0\0\0\0WAVEfmt ", 16), true},
        {"a.aiff", std::string("FORM\0\0\0\0AIFFCOMM", 16), true},
        {"a.caf", "caff0001", true},
        {"a.mp3", "ID3\x03rest", true},
        {"a.m4a", std::string("\0\0\0\x20" "ftypM4A ", 12), true},
        {"a.aac", "\xFF\xF1\x50\x80", true},
        {"text.mp3", "hello world", false},
        {"empty.wav", "", false},
    };
    for (const auto& c : cases) {
        files::writeAtomic(dir + "/" + c.name, c.bytes);
        // The file name is streamed into the failure message, so a failing case can be identified.
        EXPECT_EQ(qt->canOpen(dir + "/" + c.name), c.audio) << c.name;
    }
    EXPECT_FALSE(qt->canOpen(dir + "/none.wav"));
}

// Opens go through the injected opener. Strings that are not usable URLs are refused before they
// reach it: free text, a scheme with no host, and the empty string. That is why only two entries
// are recorded.
TEST_F(ServicesTest, WorkspaceOpensThroughTheOpener) {
    RecordingOpener rec;
    Workspace& ws = Workspace::shared();
    ws.setOpener(rec.opener());
    EXPECT_TRUE(ws.openURL("https://example.com/a?b=1"));
    EXPECT_FALSE(ws.openURL("not a url"));
    EXPECT_FALSE(ws.openURL("https://"));
    EXPECT_FALSE(ws.openURL(""));
    EXPECT_TRUE(ws.openPath("/Applications/Utilities/Disk Utility.app"));
    EXPECT_FALSE(ws.openPath(""));
    ASSERT_EQ(rec.opened.size(), 2u);
    EXPECT_EQ(rec.opened[0], "https://example.com/a?b=1");
    // openPath turns a filesystem path into a file URL with the space percent-encoded, for example
    // "Disk Utility.app" becomes "Disk%20Utility.app".
    EXPECT_EQ(rec.opened[1], "file:///Applications/Utilities/Disk%20Utility.app");
    // The opener's own failure is passed back, so a well-formed URL still returns false.
    rec.result = false;
    EXPECT_FALSE(ws.openURL("https://example.com"));

    EXPECT_FALSE(ws.fileExists("/System/Applications/Utilities/Disk Utility.app"));
    // The injected check answers true only for this exact string; TearDown removes it again.
    ws.setFileExists([](const std::string& p) { return p == "/Applications/Utilities/Disk Utility.app"; });
    EXPECT_TRUE(ws.fileExists("/Applications/Utilities/Disk Utility.app"));
}

TEST_F(ServicesTest, ProcessActivityRecordsItsState) {
    // Counts are compared with the count taken before the call, since activities begun elsewhere
    // may still be open.
    int before = ProcessActivity::activeCount();
    auto t = ProcessActivity::beginActivity(ACTIVITY_USER_INITIATED_ALLOWING_IDLE_SYSTEM_SLEEP, "闹铃倒计时");
    ASSERT_EQ(ProcessActivity::activeCount(), before + 1);
    EXPECT_EQ(ProcessActivity::active().back().reason, "闹铃倒计时");
    EXPECT_EQ(ProcessActivity::active().back().options, 0x00EFFFFFu);
    // endActivity with a token that has already ended, or with nullptr, does nothing, so the count
    // returns to its starting value and stays there.
    ProcessActivity::endActivity(t);
    ProcessActivity::endActivity(t);  // twice: harmless
    ProcessActivity::endActivity(nullptr);
    EXPECT_EQ(ProcessActivity::activeCount(), before);
}

TEST_F(ServicesTest, AlertsAreAnsweredByTheScriptAndPauseDefaultTimers) {
    // The script replaces the alert presenter and uses its queued answers in order. Every alert
    // shown is recorded with its message, its buttons and whether the test clock's timers were
    // paused while it was up.
    auto script = ScriptedAlerts::install();
    script->answers = {ALERT_FIRST_BUTTON_RETURN};
    Alert a;
    a.alertStyle = AlertStyle::Warning;
    a.messageText = "重置整个软件？";
    a.informativeText = "此操作不可撤销。";
    a.addButton("重置");
    a.addButton("取消");
    EXPECT_EQ(a.runModal(), ALERT_FIRST_BUTTON_RETURN);
    EXPECT_EQ(a.runModal(), ALERT_SECOND_BUTTON_RETURN);  // queue empty: fallback
    ASSERT_EQ(script->shown.size(), 2u);
    EXPECT_EQ(script->shown[0].message, "重置整个软件？");
    EXPECT_EQ(script->shown[0].buttons, (std::vector<std::string>{"重置", "取消"}));
    EXPECT_TRUE(script->shown[0].timersPaused);
    // Once runModal returns, the clock has left modal mode, so paused timers can run again.
    EXPECT_FALSE(testenv::clock().inModal());

    // Without a script, the offscreen platform answers with the last button.
    Alert::setPresenter({});
    EXPECT_EQ(a.runModal(), ALERT_SECOND_BUTTON_RETURN);
}

// Three panels are begun before any answer is delivered. The queued answers then arrive together
// on runPending, one per panel, in the order the panels were begun.
TEST_F(ServicesTest, OpenPanelInjectionAndExtensionFilter) {
    auto script = ScriptedOpenPanels::install();
    std::string dir = testenv::tempDir();
    script->answers = {{dir + "/SONG.MP3"}, {dir + "/notes.txt"}, {}};
    std::vector<std::pair<ModalResponse, std::optional<std::string>>> got;
    for (int i = 0; i < 3; ++i) {
        auto panel = OpenPanel::make();
        panel->title = "选择闹铃音频文件";
        panel->allowedExtensions = {"mp3", "m4a", "wav", "aiff", "caf", "aac"};
        std::weak_ptr<OpenPanel> weak = panel;
        // The callback holds the panel only weakly; if the panel is gone when the answer arrives,
        // the URL is recorded as nullopt.
        panel->begin([&got, weak](ModalResponse r) {
            auto p = weak.lock();
            got.emplace_back(r, p ? p->url() : std::nullopt);
        });
        EXPECT_TRUE(got.empty());  // modeless: the answers come later
    }
    testenv::clock().runPending();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, ModalResponse::OK);
    // The extension filter ignores case, so SONG.MP3 passes for "mp3". notes.txt fails the filter
    // and the empty answer chooses nothing, so both report Cancel.
    EXPECT_EQ(got[0].second, dir + "/SONG.MP3");  // extension matched without case
    EXPECT_EQ(got[1].first, ModalResponse::Cancel);  // not an allowed type
    EXPECT_EQ(got[2].first, ModalResponse::Cancel);
    ASSERT_EQ(script->shown.size(), 3u);
    EXPECT_EQ(script->shown[0].title, "选择闹铃音频文件");
    EXPECT_TRUE(script->shown[0].canChooseFiles);
    EXPECT_FALSE(script->shown[0].canChooseDirectories);
    EXPECT_FALSE(script->shown[0].allowsMultipleSelection);
}
