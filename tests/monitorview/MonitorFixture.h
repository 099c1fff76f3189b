#pragma once
// A monitor view over a fetcher with exact figures, a recording notification
// sink, and the platform seams put back after each test.

#include "core/Paths.h"
#include "core/PopoverController.h"
#include "monitor/SystemMonitorView.h"
#include "platform/sys/AdminCommand.h"
#include "platform/sys/Files.h"
#include "platform/sys/Notifications.h"
#include "platform/sys/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fields.h"
#include "stats/Fakes.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace monitortest {

constexpr uint64_t GIB = 1ull << 30;

// Memory: 6 GiB used of 16 GiB. Disk: 500 GiB, 100,000,000 blocks of 4096 used.
inline void setFigures(statstest::FakeHost& host) {
    host.ticks = std::vector<platform::ProcessorTicks>{{100, 50, 850, 0}};
    host.pages = platform::VmPageCounts{1'000'000, 372'864, 200'000, 4096};
    host.physical = 16 * GIB;
    host.volume = platform::VolumeBlocks{4096, 131'072'000, 31'072'000};
    host.links = std::vector<platform::LinkByteCounters>{{1000, 2000}};
}

// A host that can run a hook in the middle of a sample.
class HookedHost : public statstest::FakeHost {
public:
    std::function<void()> duringSample;
    std::optional<platform::VmPageCounts> vmPageCounts() override {
        if (duringSample) duringSample();
        return FakeHost::vmPageCounts();
    }
};

// The application delegate as the monitor reaches it.
class FakeDelegate : public platform::ApplicationDelegate, public core::AppDelegateApi {
public:
    int repaints = 0;
    void updateIcon() override { ++repaints; }
    void quitAll() override {}
};

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        setFigures(*host);
        smc->hasService = false;
        fetcher = std::make_shared<monitor::SystemStatsFetcher>(
            monitor::SystemStatsSources{host, runner.runner(), smc});
        previousSink = platform::NotificationCenter::current().sink();
        platform::NotificationCenter::current().setSink(notes);
    }
    void TearDown() override {
        platform::NotificationCenter::current().setSink(previousSink);
        platform::Workspace::shared().setOpener({});
        platform::Workspace::shared().setFileExists({});
        platform::admin::setAdminExecutor(nullptr);
        platform::Application::shared().resetForTesting();
    }

    std::shared_ptr<monitor::SystemMonitorView> makeView(double width = 520) {
        return std::make_shared<monitor::SystemMonitorView>(platform::Rect(0, 0, width, 200), fetcher);
    }
    // A controller whose state file lives in the temporary HOME's work folder.
    static std::shared_ptr<core::PopoverController> makeController() {
        platform::files::createDirectories(core::WORK_DIR());
        return std::make_shared<core::PopoverController>();
    }
    // Samples taken so far by the fetcher (one processor read each).
    int samples() const { return int(std::count(host->log->begin(), host->log->end(), "ticks")); }

    std::shared_ptr<HookedHost> host = std::make_shared<HookedHost>();
    statstest::FakeRunner runner;
    std::shared_ptr<statstest::FakeSmc> smc = std::make_shared<statstest::FakeSmc>();
    std::shared_ptr<monitor::SystemStatsFetcher> fetcher;
    std::shared_ptr<platform::RecordingNotificationSink> notes =
        std::make_shared<platform::RecordingNotificationSink>();
    std::shared_ptr<platform::NotificationSink> previousSink;
};

}  // namespace monitortest
