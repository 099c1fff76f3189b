#pragma once
// SystemMonitorView: the system-monitor panel inside the popover. A status
// pill (coloured dot and health text), a one-line hint, four metric cells
// (CPU, memory, disk, network) with a value text and a thin bar each, a
// separator, the refresh-time label and three buttons (Disk Utility, memory
// purge, refresh). A click on a cell pins that metric to the menu-bar title.
//
// Sampling runs on the background queue; results come back to the main
// thread by value. The one fetcher of a view never runs two samples at once:
// a panel refresh asked for while a sample is under way waits for it (at most
// one waits), and a menu-bar request then starts nothing. Each background task
// holds the fetcher itself, so a sample under way never outlives its sampler.

#include "core/ControllerViews.h"
#include "monitor/MonitorStatus.h"
#include "monitor/SystemStats.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Geometry.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace core {
class PopoverController;
}
namespace platform {
class TextField;
class Button;
class ImageView;
class Box;
}  // namespace platform

namespace monitor {

// The metric keys, in metric order (position = metric index = cell tag).
inline const std::array<std::string, 4> METRIC_KEYS = {"cpu", "mem", "disk", "net"};
// The cell titles, in metric order.
inline const std::array<std::string, 4> METRIC_TITLES = {"CPU 使用率", "内存", "磁盘", "网络"};
// A sample stored this recently is fresh for the menu bar.
inline constexpr double MENU_STATS_MAX_AGE = 3.0;
// The panel's refresh interval while the popover is open.
inline constexpr double MONITOR_REFRESH_INTERVAL = 2.0;
// A bar moves to the width of a new sample over this many seconds.
inline constexpr double BAR_ANIMATION_SECONDS = 0.3;
// Network bar: the larger rate against this many bytes per second is full.
inline constexpr double NET_BAR_FULL_RATE = 12'500'000.0;
// Where Disk Utility is looked for, in this order.
inline constexpr const char* DISK_UTILITY_PATHS[] = {
    "/System/Applications/Utilities/Disk Utility.app",
    "/Applications/Utilities/Disk Utility.app",
};
// Below this width the panel lays its cells out in one column.
inline constexpr double MONITOR_NARROW_BELOW = 400.0;

// Every frame of the panel for one width, in its final place (the status
// pill's top on the view's top edge). Frames inside the pill and inside a
// cell are relative to it; the bar fill lies inside the track.
struct MonitorLayout {
    double width = 0;
    double height = 0;  // the view's height: 274 in one column, 182 in two
    bool narrow = false;
    int columns = 2;
    double rowStep = 38;
    double cellWidth = 0;   // C
    double valueWidth = 0;  // V
    double titleWidth = 0;  // T

    platform::Rect pill, dot, statusText;  // dot and text inside the pill
    platform::Rect hintSymbol, hintText;
    std::array<platform::Rect, 4> cells;
    platform::Rect cellTitle, cellValue, cellTrack, cellFill, cellClick;  // inside a cell
    platform::Rect separator, refreshLabel;
    // From the right edge inwards: Disk Utility, purge, refresh.
    std::array<platform::Rect, 3> buttons;

    static MonitorLayout forWidth(double width);
};

// What one metric row shows: the bar in percent (0...100 for the network,
// as sampled for the others) and the value text.
struct MetricRow {
    double barPercent = 0;
    std::string text;
};
std::array<MetricRow, 4> metricRows(const SystemStats& stats);

// The pinned list after a click on `key`: the key removed (every occurrence)
// when present, else appended; then in canonical order without unknown keys
// or repeats; nullopt (never an empty list) when nothing is left.
std::optional<std::vector<std::string>> toggledMenuMetrics(
    const std::optional<std::vector<std::string>>& current, const std::string& key);

class SystemMonitorView : public core::MonitorPanelView {
public:
    // The view's frame; a fetcher on this machine's sources, or the one given.
    explicit SystemMonitorView(const platform::Rect& frame,
                               std::shared_ptr<SystemStatsFetcher> sampler = nullptr);
    ~SystemMonitorView() override;

    // ---- Fields -----------------------------------------------------------
    const std::shared_ptr<SystemStatsFetcher> fetcher;
    platform::TimerRef timer;                                  // the 2 s refresh, while it runs
    std::vector<std::shared_ptr<platform::View>> bars;         // bar fills, metric order
    std::vector<std::shared_ptr<platform::TextField>> labels;  // value texts, metric order
    std::shared_ptr<platform::TextField> refreshLabel;
    std::shared_ptr<platform::View> statusPill;
    std::shared_ptr<platform::View> statusDot;
    std::shared_ptr<platform::TextField> statusText;
    std::vector<std::shared_ptr<platform::View>> metricCells;
    std::vector<std::shared_ptr<platform::TextField>> metricLabels;  // titles
    const std::array<std::string, 4> metricKeys = METRIC_KEYS;
    std::weak_ptr<core::PopoverController> hostController;
    bool built = false;
    std::optional<SystemStats> cachedStats;
    double cachedAt = -std::numeric_limits<double>::infinity();  // the distant past

    // The pinned keys of the host's state; empty without a host or a list.
    std::vector<std::string> enabledKeys() const;

    // ---- Formatters (pure; any thread) --------------------------------------
    // Bytes as "%.0fG" from 100 GiB, "%.1fG" from 1 GiB, else "%.0fM".
    static std::string fmtCap(uint64_t bytes);
    // "总<cap>·用<cap>·剩<cap>"; the free part is 0 when used exceeds total.
    static std::string triple(uint64_t total, uint64_t used);
    // Bytes per second: "%.1fM", "%.0fK", "%.0fB" above 1, else "0".
    static std::string fmtSpeed(double bytesPerSecond);

    // ---- Layout ---------------------------------------------------------------
    // Lays the panel out from scratch for the current width and sets the
    // view's height to fit; the content shows placeholders.
    void build() override;
    // Highlights the cells of the pinned metrics.
    void styleMetricCells();

    // ---- Actions ----------------------------------------------------------------
    void manualRefresh();
    // Pins or unpins the metric of the clicked cell (the sender's tag).
    void metricCellClicked(const platform::View& sender);
    void openDiskUtility();
    void purgeMemory();

    // ---- Refresh and the statistics cache -------------------------------------
    void startRefresh() override;
    void stopRefresh() override;
    // The cached sample (or the empty one) at once; starts a background
    // sample when the cache is missing or stale and none is under way.
    SystemStats statsForMenu();
    // Takes one background sample and shows it; when a sample is under way,
    // this one starts after it.
    void refresh();
    void applyStats(const SystemStats& stats, const std::pair<MonitorStatus, std::string>& status);

    // Whether a sample of this view's fetcher is under way (main thread).
    bool isSampling() const { return sampling_; }
    // Whether a panel refresh waits for the sample under way.
    bool hasPendingRefresh() const { return refreshPending_; }

private:
    enum class SampleFor { panel, menu };
    void startSample(SampleFor purpose);
    void sampleArrived(SampleFor purpose, const SystemStats& stats,
                       const std::optional<std::pair<MonitorStatus, std::string>>& status);
    void storeSample(const SystemStats& stats);
    bool cacheIsFresh() const;
    std::weak_ptr<SystemMonitorView> weakSelf();

    bool sampling_ = false;
    bool refreshPending_ = false;
};

}  // namespace monitor
