// The statistics cache, the serialised samples, the refresh timer and the
// panel's actions (pinning, purge, Disk Utility).

#include "MonitorFixture.h"

#include "support/UiHarness.h"


using namespace monitortest;
using monitor::SystemMonitorView;

namespace {

using MenuStats = MonitorTest;

// With nothing cached, the first menu request returns the empty sample at once and queues one
// background sample. The cache then counts as fresh while it is younger than 3 s. At exactly 3.0 s
// it is stale: the old sample is still returned, and one new sample is queued.
TEST_F(MenuStats, EmptySampleFirstThenTheCacheWithinThreeSeconds) {
    auto& clock = testenv::clock();
    auto view = makeView();
    view->build();  // the panel as the controller makes it

    // Nothing cached: the empty sample at once, and one sample started.
    clock.holdBackground(true);
    auto first = view->statsForMenu();
    EXPECT_EQ(first.memTotal, 0u);
    // The empty sample carries this placeholder thermal state alongside its zero memory figures.
    EXPECT_EQ(first.thermalState, "未知");
    EXPECT_EQ(clock.pendingBackground(), 1u);
    // While it runs, further requests start nothing (and get the empty sample).
    EXPECT_EQ(view->statsForMenu().memTotal, 0u);
    EXPECT_EQ(clock.pendingBackground(), 1u);
    clock.releaseBackground();
    EXPECT_EQ(samples(), 1);
    ASSERT_TRUE(view->cachedStats);
    // cachedAt is stamped when the sample lands. The clock has not moved since, so the exact
    // comparison holds.
    EXPECT_DOUBLE_EQ(view->cachedAt, platform::now());

    // Fresh for just under 3 s: the cached sample, nothing started.
    clock.advance(2.9);
    EXPECT_EQ(view->statsForMenu().memTotal, 16 * GIB);
    EXPECT_EQ(view->statsForMenu().memUsed, 6 * GIB);
    EXPECT_EQ(clock.pendingBackground(), 0u);
    EXPECT_EQ(samples(), 1);

    // 3.0 s old: stale. The old sample comes back, and one new one starts.
    clock.advance(0.1);
    // Doubling physical memory before the stale request shows which sample each call returns. The
    // stale call still answers 16 GiB, and 32 GiB appears only once the new sample has landed.
    host->physical = 32 * GIB;
    EXPECT_EQ(view->statsForMenu().memTotal, 16 * GIB);
    EXPECT_EQ(clock.pendingBackground(), 1u);
    EXPECT_EQ(view->statsForMenu().memTotal, 16 * GIB);  // in flight: nothing more
    EXPECT_EQ(clock.pendingBackground(), 1u);
    clock.releaseBackground();
    EXPECT_EQ(view->statsForMenu().memTotal, 32 * GIB);
    EXPECT_EQ(samples(), 2);
    // A menu sample renews the cache only: the panel keeps its placeholders.
    clock.advance(monitor::BAR_ANIMATION_SECONDS);
    // Index 0 is the CPU cell, 1 memory, 2 disk and 3 network, matching the keys the pinning
    // clicks store.
    ASSERT_EQ(view->labels.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(view->labels[i]->stringValue(), "--") << i;
        EXPECT_EQ(view->bars[i]->frame().width(), 0) << i;
    }
    EXPECT_EQ(view->statusText->stringValue(), "系统状态：正常");
    EXPECT_EQ(view->refreshLabel->stringValue(), "⏳ 正在刷新...");
}

// The second request must still start a sample after the wall clock jumps back an hour, so the
// cache's age is not made younger by a backward wall-clock change.
TEST_F(MenuStats, AWallClockSetBackDoesNotKeepTheSampleFresh) {
    auto& clock = testenv::clock();
    auto view = makeView();
    view->statsForMenu();
    clock.runPending();
    ASSERT_EQ(samples(), 1);
    clock.setWallClock(platform::now() - 3600);
    view->statsForMenu();
    clock.runPending();
    EXPECT_EQ(samples(), 2);
}

using Sampling = MonitorTest;

// Only one sample runs at a time. While one is in flight, a timer refresh, the refresh button and
// a menu request all start nothing. The refresh-type calls leave a single waiting refresh, so
// three requests yield exactly one follow-up sample.
TEST_F(Sampling, ARefreshDuringASampleWaitsForItAndAtMostOneWaits) {
    auto& clock = testenv::clock();
    auto view = makeView();
    view->build();
    clock.holdBackground(true);

    view->refresh();
    EXPECT_TRUE(view->isSampling());
    EXPECT_EQ(clock.pendingBackground(), 1u);
    // Timer tick, refresh button, menu request: none starts a second sample.
    view->refresh();
    view->manualRefresh();
    view->statsForMenu();
    EXPECT_EQ(clock.pendingBackground(), 1u);
    // The waiting refresh is a flag, not a count, so two extra requests still make one.
    EXPECT_TRUE(view->hasPendingRefresh());

    // The first sample lands; the waiting refresh starts right after it.
    clock.releaseBackground();
    EXPECT_EQ(samples(), 1);
    // The first sample updates the panel before the waiting refresh starts the second, so the
    // refreshing text is gone already.
    EXPECT_NE(view->refreshLabel->stringValue(), "⏳ 正在刷新...");
    EXPECT_FALSE(view->hasPendingRefresh());
    // The waiting refresh has become exactly one queued sample, which is why the flag is cleared.
    EXPECT_EQ(clock.pendingBackground(), 1u);
    clock.releaseBackground();
    EXPECT_EQ(samples(), 2);  // three requests folded into one
    EXPECT_FALSE(view->isSampling());
    EXPECT_EQ(clock.pendingBackground(), 0u);
}

// A sample started by a menu request also blocks a panel refresh. The refresh waits, then takes
// its own sample, which fills the panel.
TEST_F(Sampling, APanelRefreshWaitsForAMenuSample) {
    auto& clock = testenv::clock();
    auto view = makeView();
    view->build();
    clock.holdBackground(true);
    view->statsForMenu();
    view->refresh();
    EXPECT_EQ(clock.pendingBackground(), 1u);
    clock.releaseBackground();  // the menu sample, then the panel's
    clock.releaseBackground();
    EXPECT_EQ(samples(), 2);
    // From the fixture's figures, 16 GiB total with 6 GiB used leaves 10 GiB, shown to one decimal
    // place.
    EXPECT_EQ(view->labels[1]->stringValue(), "总16.0G·用6.0G·剩10.0G");
}

TEST_F(Sampling, TheSampleUnderWayKeepsTheFetcherWhenTheViewGoes) {
    auto& clock = testenv::clock();
    auto view = makeView();
    std::weak_ptr<monitor::SystemStatsFetcher> weakFetcher = fetcher;
    // With the fixture's reference dropped, only the view and the tasks it queues hold the
    // fetcher.
    fetcher.reset();  // the view (and its tasks) are the only owners now

    bool fetcherAliveMidSample = false;
    // The hook runs inside vmPageCounts, that is, in the middle of the sample. It drops the view
    // there and checks that the running task still keeps the fetcher alive.
    host->duringSample = [&] {
        view.reset();  // the view goes away while its sample runs
        fetcherAliveMidSample = !weakFetcher.expired();
    };
    clock.holdBackground(true);
    view->refresh();
    clock.releaseBackground();
    EXPECT_EQ(samples(), 1);
    EXPECT_TRUE(fetcherAliveMidSample);
    // The task's reference was the last one, so the fetcher goes when the task finishes.
    EXPECT_TRUE(weakFetcher.expired());  // released with the task
}

TEST_F(Sampling, ATaskWhoseViewIsGoneTakesNoSample) {
    auto& clock = testenv::clock();
    auto view = makeView();
    clock.holdBackground(true);
    view->refresh();
    view->statsForMenu();
    // The refresh task queued above runs only after the view has been reset, and it reads nothing
    // from the host, so samples stays 0.
    view.reset();
    clock.releaseBackground();
    EXPECT_EQ(samples(), 0);
}

using RefreshTimer = MonitorTest;

// The first start builds the panel's 12 subviews, queues an immediate sample and schedules one
// repeating 2 s timer. A second start samples again but reuses that timer. Stopping invalidates
// the timer and may be repeated.
TEST_F(RefreshTimer, StartBuildsOnceSamplesAtOnceAndKeepsOneTimer) {
    auto& clock = testenv::clock();
    auto view = makeView();
    EXPECT_TRUE(view->subviews().empty());
    view->startRefresh();
    EXPECT_TRUE(view->built);
    EXPECT_EQ(view->subviews().size(), 12u);
    ASSERT_TRUE(view->timer);
    clock.runPending();
    EXPECT_EQ(samples(), 1);

    // Every 2 s a refresh is queued on the main queue.
    clock.advance(2.0);
    EXPECT_EQ(samples(), 2);
    clock.advance(4.0);
    EXPECT_EQ(samples(), 4);

    // A second start samples at once but schedules no second timer.
    auto firstTimer = view->timer;
    view->startRefresh();
    clock.runPending();
    // This adds only the second start's immediate sample (5). Once the bars settle, the single
    // active timer is the first one.
    clock.advance(monitor::BAR_ANIMATION_SECONDS);  // the bars settle
    EXPECT_EQ(view->timer, firstTimer);
    EXPECT_EQ(clock.activeTimers(), 1u);
    EXPECT_EQ(samples(), 5);

    view->stopRefresh();
    EXPECT_FALSE(view->timer);
    EXPECT_FALSE(firstTimer->isValid());
    // Ten seconds would be five ticks if the timer were still live, so samples staying at 5 shows
    // none fired.
    clock.advance(10);
    EXPECT_EQ(samples(), 5);
    view->stopRefresh();  // harmless without a timer
}

TEST_F(RefreshTimer, TheTimerHoldsTheViewWeakly) {
    auto& clock = testenv::clock();
    auto view = makeView();
    std::weak_ptr<SystemMonitorView> weak = view;
    view->startRefresh();
    clock.runPending();
    // The timer does not keep the view alive. Dropping the only strong reference destroys it at
    // once, and the two later ticks take no sample.
    view.reset();
    EXPECT_TRUE(weak.expired());
    clock.advance(4);
    EXPECT_EQ(samples(), 1);
}

// Counts administrator runs and reports a cancelled dialog.
class FakeAdminCounter : public platform::admin::AdminExecutor {
public:
    int runs = 0;
    // Every call is counted and answered as cancelled, so a purge click ends there, with no
    // notification and no refresh.
    platform::admin::AdminResult run(const std::string&) override {
        ++runs;
        return {platform::admin::AdminOutcome::Cancelled, ""};
    }
};

// ---- Pinning ---------------------------------------------------------------------

class Pinning : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        // makeController creates the work folder for the state file. The controller must exist
        // before the view so hostController is set before build.
        controller = makeController();
        platform::Application::shared().setDelegate(delegate);
        view = makeView();
        view->hostController = controller;
        view->build();
    }
    // Hands the cell's last subview, its clickable button, straight to the click action, without
    // going through hit testing.
    void click(int index) { view->metricCellClicked(*cellButton(index)); }
    std::shared_ptr<platform::View> cellButton(int index) {
        return view->metricCells[size_t(index)]->subviews().back();
    }
    // A fresh AppState reloaded from disk shows what reached the state file, not the controller's
    // in-memory list.
    std::optional<std::vector<std::string>> saved() {
        core::AppState fromFile;
        fromFile.reload();
        return fromFile.menuMetrics;
    }

    std::shared_ptr<core::PopoverController> controller;
    std::shared_ptr<FakeDelegate> delegate = std::make_shared<FakeDelegate>();
    std::shared_ptr<SystemMonitorView> view;
};

// Pinning network and then CPU stores ["cpu","net"], so the list follows cell order, not click
// order. Each click repaints the icon once through the delegate. Unpinning both removes the key
// from the file instead of writing an empty array.
TEST_F(Pinning, CanonicalOrderSavedAndAbsentWhenEmpty) {
    using List = std::vector<std::string>;
    click(3);  // network
    click(0);  // CPU
    EXPECT_EQ(controller->state.menuMetrics, List({"cpu", "net"}));
    EXPECT_EQ(saved(), List({"cpu", "net"}));
    // Pinned cells get a border width of 1 and unpinned cells 0.
    EXPECT_EQ(view->metricCells[0]->borderWidth(), 1);
    EXPECT_EQ(view->metricCells[1]->borderWidth(), 0);
    EXPECT_EQ(delegate->repaints, 2);

    click(3);
    click(0);
    EXPECT_EQ(controller->state.menuMetrics, std::nullopt);  // absent, not []
    EXPECT_EQ(saved(), std::nullopt);
    auto text = platform::files::read(core::STATE_PATH());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("menuMetrics"), std::string::npos);
    EXPECT_EQ(view->metricCells[0]->borderWidth(), 0);
    EXPECT_EQ(delegate->repaints, 4);
}

TEST_F(Pinning, ClicksOnTheCellsAndButtonsReachTheirActions) {
    auto admin = std::make_shared<FakeAdminCounter>();
    platform::admin::setAdminExecutor(admin);
    platform::RecordingOpener opener;
    platform::Workspace::shared().setOpener(opener.opener());
    platform::Workspace::shared().setFileExists([](const std::string&) { return true; });

    // Hosting the view lets uitest::click go through hit testing, so clicks land on whatever sits
    // at a point rather than on a chosen button.
    uitest::host(*view);
    // A click anywhere on the network cell (here on its title) pins it.
    const auto& net = view->metricCells[3]->frame();
    uitest::click(*view, {net.x() + 10, net.maxY() - 6});
    EXPECT_EQ(controller->state.menuMetrics, std::vector<std::string>{"net"});
    EXPECT_EQ(delegate->repaints, 1);

    // Subviews 9, 10 and 11 are the Disk Utility, purge and refresh buttons. Every path is
    // reported as existing, so Disk Utility opens exactly one.
    const auto& subs = view->subviews();
    uitest::click(*view, subs[11]->frame().center());  // 刷新
    testenv::clock().runPending();
    EXPECT_EQ(samples(), 1);
    uitest::click(*view, subs[10]->frame().center());  // 清除内存
    EXPECT_EQ(admin->runs, 1);
    uitest::click(*view, subs[9]->frame().center());  // 磁盘管理
    EXPECT_EQ(opener.opened.size(), 1u);
}

// toggledMenuMetrics adds a missing key and removes every copy of a present one. It drops unknown
// keys and repeats, orders the result cpu, mem, disk, net, and returns nullopt when nothing is
// left. For example, {"disk","cpu","mem"} plus "net" gives cpu, mem, disk, net.
TEST_F(Pinning, UnknownKeysAndRepeatsDropOut) {
    using List = std::vector<std::string>;
    controller->state.menuMetrics = List{"net", "gpu", "net"};
    // From {"net","gpu","net"}, a click on CPU drops "gpu", folds the two "net" into one and puts
    // "cpu" first.
    click(0);
    EXPECT_EQ(controller->state.menuMetrics, List({"cpu", "net"}));

    // Removing takes out every occurrence, so a repeated key is unpinned at once.
    struct Case {
        std::optional<List> before;
        std::string key;
        std::optional<List> after;
    };
    const Case cases[] = {
        {std::nullopt, "disk", List{"disk"}},
        {List{}, "mem", List{"mem"}},
        {List{"net", "net"}, "net", std::nullopt},
        {List{"cpu", "mem", "cpu", "gpu", "cpu"}, "cpu", List{"mem"}},
        {List{"disk", "disk"}, "net", List{"disk", "net"}},
        {List{"disk", "cpu", "mem"}, "net", List{"cpu", "mem", "disk", "net"}},
        {List{"mem"}, "mem", std::nullopt},
        {List{"bogus"}, "cpu", List{"cpu"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(monitor::toggledMenuMetrics(c.before, c.key), c.after) << c.key;
}

// Another program stored one key many times: a click on its cell unpins it
// (off in the file, the cell no longer highlighted) and keeps the others.
TEST_F(Pinning, AKeyStoredManyTimesIsUnpinnedByOneClick) {
    using List = std::vector<std::string>;
    // Ten thousand copies of "cpu" plus "disk": one click removes every copy, leaving ["disk"]. A
    // second click adds "cpu" back ahead of "disk".
    List stored(10000, "cpu");
    stored.push_back("disk");
    controller->state.menuMetrics = stored;
    // The state was set directly, so the borders are restyled from it before the first click.
    view->styleMetricCells();
    EXPECT_EQ(view->metricCells[0]->borderWidth(), 1);
    click(0);
    EXPECT_EQ(controller->state.menuMetrics, List{"disk"});
    EXPECT_EQ(saved(), List{"disk"});
    EXPECT_EQ(view->metricCells[0]->borderWidth(), 0);
    EXPECT_EQ(view->metricCells[2]->borderWidth(), 1);
    click(0);
    EXPECT_EQ(controller->state.menuMetrics, List({"cpu", "disk"}));
}

TEST_F(Pinning, WithoutAHostOrAnAppDelegateLittleHappens) {
    // With no application delegate the pin is still stored, but nothing repaints.
    platform::Application::shared().resetForTesting();  // no application delegate
    click(2);
    EXPECT_EQ(controller->state.menuMetrics, std::vector<std::string>{"disk"});
    EXPECT_EQ(delegate->repaints, 0);

    controller.reset();  // the host is gone
    // After the controller is gone, the click leaves the memory cell unhighlighted, so the view's
    // hostController does not keep the controller alive.
    click(1);
    EXPECT_EQ(view->metricCells[1]->borderWidth(), 0);
}

// ---- Purge and Disk Utility ---------------------------------------------------------

class FakeAdmin : public platform::admin::AdminExecutor {
public:
    platform::admin::AdminResult result;
    std::vector<std::string> commands;
    // Records each command and returns whatever result the case preset.
    platform::admin::AdminResult run(const std::string& command) override {
        commands.push_back(command);
        return result;
    }
};

class Purge : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        platform::admin::setAdminExecutor(admin);
        controller = makeController();
        view = makeView();
        view->hostController = controller;
        view->build();
    }
    std::shared_ptr<FakeAdmin> admin = std::make_shared<FakeAdmin>();
    std::shared_ptr<core::PopoverController> controller;
    std::shared_ptr<SystemMonitorView> view;
};

// A purge runs "purge" through the admin executor. Success notifies and takes one refresh sample;
// a cancel stays silent. A failure notifies with its message, or with a fallback body when the
// message is empty. Every notification uses the default sound.
TEST_F(Purge, Outcomes) {
    using platform::admin::AdminOutcome;
    struct Case {
        AdminOutcome outcome;
        std::string message;
        std::string title;  // "" = no notification
        std::string body;
        bool refreshed;
    };
    const Case cases[] = {
        {AdminOutcome::Success, "", "✅ 已清除内存", "系统缓存与不活跃内存已释放", true},
        {AdminOutcome::Cancelled, "", "", "", false},
        {AdminOutcome::Failed, "purge: not permitted", "⚠️ 清除内存失败", "purge: not permitted", false},
        {AdminOutcome::Failed, "", "⚠️ 清除内存失败", "未知错误", false},
    };
    // The view is shared across cases, so the sample count accumulates, and only the success case
    // adds one.
    int expectedSamples = 0;
    for (const auto& c : cases) {
        notes->delivered.clear();
        admin->result = {c.outcome, c.message};
        view->purgeMemory();
        testenv::clock().runPending();
        EXPECT_EQ(admin->commands.back(), "purge");
        if (c.title.empty()) {
            EXPECT_TRUE(notes->delivered.empty()) << c.message;
        } else {
            ASSERT_EQ(notes->delivered.size(), 1u) << c.message;
            EXPECT_EQ(notes->delivered[0].title, c.title);
            EXPECT_EQ(notes->delivered[0].body, c.body);
            EXPECT_TRUE(notes->delivered[0].defaultSound);
        }
        if (c.refreshed) ++expectedSamples;
        EXPECT_EQ(samples(), expectedSamples) << c.message;
    }
}

// The command still runs once. With no controller, even a success delivers no notification and
// takes no sample.
TEST_F(Purge, WithoutAHostNothingIsReported) {
    admin->result = {platform::admin::AdminOutcome::Success, ""};
    controller.reset();
    view->purgeMemory();
    testenv::clock().runPending();
    EXPECT_EQ(admin->commands.size(), 1u);
    EXPECT_TRUE(notes->delivered.empty());
    EXPECT_EQ(samples(), 0);
}

using DiskUtility = MonitorTest;

// openDiskUtility asks for the system path first and falls back to /Applications. It opens the
// file URL of the first path that exists. When neither exists it asks about both, in that order,
// and opens nothing.
TEST_F(DiskUtility, OpensTheFirstPathThatExists) {
    const std::string system = "/System/Applications/Utilities/Disk Utility.app";
    const std::string apps = "/Applications/Utilities/Disk Utility.app";
    struct Case {
        std::vector<std::string> existing;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {{system, apps}, {platform::Workspace::fileURL(system)}},
        {{apps}, {platform::Workspace::fileURL(apps)}},
        {{}, {}},
    };
    auto view = makeView();
    for (const auto& c : cases) {
        platform::RecordingOpener opener;
        std::vector<std::string> asked;
        platform::Workspace::shared().setOpener(opener.opener());
        platform::Workspace::shared().setFileExists([&](const std::string& path) {
            asked.push_back(path);
            return std::find(c.existing.begin(), c.existing.end(), path) != c.existing.end();
        });
        view->openDiskUtility();
        EXPECT_EQ(opener.opened, c.opened);
        EXPECT_EQ(asked.front(), system);
        if (c.existing.empty()) {
            EXPECT_EQ(asked, (std::vector<std::string>{system, apps}));
        }
    }
    // Even when Disk Utility is found nowhere, no notification is delivered.
    EXPECT_TRUE(notes->delivered.empty());
}

}  // namespace
