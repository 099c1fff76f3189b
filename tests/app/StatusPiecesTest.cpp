// The pure pieces of the status item: marker text, icon, metrics title, tooltip.
#include "app/AppDelegate.h"
#include "app/StatusIcon.h"
#include "platform/sys/Dates.h"

#include <gtest/gtest.h>

using platform::nearlyEqual;
using platform::Rect;

namespace {

constexpr uint64_t GIB = 1024ull * 1024 * 1024;
constexpr uint64_t MIB = 1024ull * 1024;

}  // namespace

TEST(RunningMarker, UtcTextWithBlankSeparatedOffsetAndNoLineBreak) {
    double t = *platform::dates::parseIso("2026-05-01T08:30:00Z");
    EXPECT_EQ(app::runningMarkerText(t), "2026-05-01 08:30:00 +0000");
    // Fractions are dropped, and the text is UTC whatever the local zone.
    EXPECT_EQ(app::runningMarkerText(t + 59.9), "2026-05-01 08:30:59 +0000");
}

TEST(MonitorClockIcon, GeometryAt22Points) {
    auto g = app::monitorClockGeometry({22, 22});
    EXPECT_NEAR(g.lineWidth, 1.54, 1e-9);
    EXPECT_TRUE(nearlyEqual(g.monitor, Rect{1.76, 6.6, 18.48, 13.64}));
    EXPECT_NEAR(g.monitorRadius, 3.3264, 1e-9);
    EXPECT_NEAR(g.clockCenter.x, 11, 1e-9);
    EXPECT_NEAR(g.clockCenter.y, 13.42, 1e-9);
    EXPECT_NEAR(g.clockRadius, 3.6828, 1e-9);
    EXPECT_NEAR(g.clockLineWidth, 1.309, 1e-9);
    EXPECT_NEAR(g.hourHand, 2.283336, 1e-6);
    EXPECT_NEAR(g.minuteHand, 2.02554, 1e-6);
    EXPECT_NEAR(g.handLineWidth, 1.232, 1e-9);
    EXPECT_TRUE(nearlyEqual(g.stand, Rect{6.38, 6.5, 9.24, 1.1}));
    EXPECT_NEAR(g.standRadius, 0.55, 1e-9);
}

TEST(MonitorClockIcon, DrawnInTheOneColourItIsGiven) {
    platform::Color orange{1, 0.584, 0, 1};
    platform::Image icon = app::makeMonitorClockIcon(orange);
    ASSERT_EQ(icon.size(), (platform::Size{22, 22}));
    // Rows counted from the bottom: the monitor's left edge at x 1.76 (width
    // 1.54), its middle row at y 13.4; the stand at y 6.5...7.6.
    auto edge = icon.pixelColor(2, 13);
    EXPECT_GT(edge.a, 0.5);
    EXPECT_NEAR(edge.r, 1, 0.02);
    EXPECT_NEAR(edge.g, 0.584, 0.02);
    EXPECT_NEAR(edge.b, 0, 0.02);
    EXPECT_GT(icon.pixelColor(11, 6).a, 0.5);     // stand
    EXPECT_LT(icon.pixelColor(5, 13).a, 0.1);      // screen between edge and clock
    EXPECT_GT(icon.pixelColor(11, 15).a, 0.5);     // the hand pointing up
    EXPECT_LT(icon.pixelColor(11, 2).a, 0.05);     // nothing below the stand
    EXPECT_LT(icon.pixelColor(0, 21).a, 0.05);     // nor in the corners
}

// Asked again and again (every repaint of the status item), the icon is in
// the colour and size of each request.
TEST(MonitorClockIcon, EachRequestGetsItsOwnColourAndSize) {
    const platform::Color orange{1, 0.584, 0, 1}, white = platform::Color::white();
    struct Case {
        platform::Color color;
        platform::Size size;
    } cases[] = {{orange, {22, 22}}, {orange, {22, 22}}, {white, {22, 22}}, {white, {44, 44}}, {orange, {22, 22}}};
    for (const Case& c : cases) {
        platform::Image icon = app::makeMonitorClockIcon(c.color, c.size);
        EXPECT_EQ(icon.size(), c.size);
        // The monitor's left edge, at any size.
        auto edge = icon.pixelColor(int(c.size.width * 2 / 22), int(c.size.height * 13 / 22));
        EXPECT_NEAR(edge.r, c.color.r, 0.02);
        EXPECT_NEAR(edge.g, c.color.g, 0.02);
        EXPECT_NEAR(edge.b, c.color.b, 0.02);
    }
}

TEST(MenuMetricsTitle, ItemsInStoredOrderUnknownKeysSkipped) {
    monitor::SystemStats s;
    s.cpuUsage = 12.4;
    s.memTotal = 16 * GIB;
    s.memUsed = 16 * GIB - uint64_t(7.5 * GIB);
    s.diskTotal = 500 * GIB;
    s.diskUsed = 380 * GIB;
    s.netRx = 1.2 * MIB;
    s.netTx = 35 * 1024;
    using Keys = std::vector<std::string>;
    struct Case {
        std::optional<Keys> keys;
        std::string title;
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {Keys{}, ""},
        {Keys{"cpu", "mem", "disk", "net"}, "CPU可用88% · 内存可用7.5G · 磁盘可用120G · ↓1.2M ↑35K"},
        {Keys{"cpu", "net"}, "CPU可用88% · ↓1.2M ↑35K"},
        {Keys{"net", "cpu"}, "↓1.2M ↑35K · CPU可用88%"},
        {Keys{"gpu", "cpu", "bogus"}, "CPU可用88%"},
        {Keys{"bogus"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(app::menuMetricsTextFor(c.keys, s), c.title);
}

// A list another program wrote: each metric shows once, where it first
// appears, however often it is repeated.
TEST(MenuMetricsTitle, RepeatedKeysShowOnceWhereTheyFirstAppear) {
    monitor::SystemStats s;
    s.cpuUsage = 12.4;
    s.netRx = 1.2 * MIB;
    s.netTx = 35 * 1024;
    using Keys = std::vector<std::string>;
    Keys manyCpu(10000, "cpu");
    manyCpu.push_back("net");
    Keys manyUnknown;
    for (int i = 0; i < 10000; ++i) manyUnknown.push_back("k" + std::to_string(i));
    manyUnknown.push_back("net");
    struct Case {
        Keys keys;
        std::string title;
    };
    const Case cases[] = {
        {Keys{"cpu", "cpu"}, "CPU可用88%"},
        {Keys{"net", "cpu", "net", "cpu"}, "↓1.2M ↑35K · CPU可用88%"},
        {Keys{"cpu", "net", "cpu"}, "CPU可用88% · ↓1.2M ↑35K"},
        {Keys{"gpu", "net", "gpu", "bogus", "net"}, "↓1.2M ↑35K"},
        {manyCpu, "CPU可用88% · ↓1.2M ↑35K"},
        {manyUnknown, "↓1.2M ↑35K"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::menuMetricsTextFor(c.keys, s), c.title) << c.keys.size() << " keys";
}

TEST(MenuMetricsTitle, ZeroSampleAndInconsistentSamples) {
    std::vector<std::string> all{"cpu", "mem", "disk", "net"};
    // Right after start, before the first sample.
    EXPECT_EQ(app::menuMetricsTextFor(all, monitor::SystemStats{}),
              "CPU可用100% · 内存可用0M · 磁盘可用0M · ↓0 ↑0");
    monitor::SystemStats odd;
    odd.cpuUsage = 130;           // never a negative share
    odd.memTotal = 8 * GIB;
    odd.memUsed = 9 * GIB;        // used beyond total: nothing free
    odd.diskTotal = 10 * MIB;
    odd.diskUsed = 20 * MIB;
    odd.netRx = 1;                // one byte per second shows as nothing
    odd.netTx = 1.5;
    EXPECT_EQ(app::menuMetricsTextFor(all, odd), "CPU可用0% · 内存可用0M · 磁盘可用0M · ↓0 ↑2B");
}

TEST(StatusToolTip, PlanTextOrNotStarted) {
    core::AppState off;
    EXPECT_EQ(app::statusToolTip(off), "图克维 · 未启动");
    core::AppState on;
    on.enabled = true;
    on.nextRestartTarget = platform::dates::isoString(platform::now() + 12 * 86400 + 60);
    EXPECT_EQ(app::statusToolTip(on), "自动重启监测中 · 离下次重启还有 " + on.menuCountdownDesc() +
                                          " · 下次 " + on.nextRestartDesc());
    EXPECT_EQ(on.menuCountdownDesc(), "12天");
}
