/*
 * Builds the system-monitor panel and keeps it current. A fetcher samples on a background task,
 * and the main thread stores each sample and restyles the status pill, the four value labels and
 * the animated bars. Only one sample runs at a time, and requests made during it fold into one
 * follow-up. The same cache serves the menu bar while it is younger than MENU_STATS_MAX_AGE.
 * Clicking a cell toggles its key in the host state's menuMetrics, which is saved before the
 * pinned cells are restyled.
 */
#include "monitor/SystemMonitorView.h"

#include "core/PopoverController.h"
#include "monitor/AdminCommand.h"
#include "platform/sys/Dates.h"
#include "platform/sys/Workspace.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Fields.h"
#include "platform/ui/Font.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace monitor {

// ---------------------------------------------------------------------------
// Formatters

namespace {

template <class... Args>
std::string format(const char* fmt, Args... args) {
    // Measures the length first, then writes into a string of that length plus the terminator,
    // which is cut off afterwards. A formatting error or an empty result gives "".
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    if (n <= 0) return {};
    std::string out(size_t(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), fmt, args...);
    out.resize(size_t(n));
    return out;
}

// printf's "%.<precision>f" as in the "C" locale. The toolkit applies the
// environment's locale at start-up, and snprintf would then write "1,5G"
// under a locale whose decimal mark is a comma; to_chars ignores the locale.
std::string fixed(double value, int precision) {
    char buf[512];  // room for any double in fixed notation with one decimal
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    if (ec != std::errc()) return {};
    return std::string(buf, end);
}

constexpr double GIB = 1073741824.0;  // 2^30
constexpr double MIB = 1048576.0;     // 2^20

}  // namespace

// Example: 1.5 GiB gives "1.5G", 150 GiB gives "150G" and 512 MiB gives "512M". A value just under
// 1 GiB can round up to "1024M".
std::string SystemMonitorView::fmtCap(uint64_t bytes) {
    const double g = double(bytes) / GIB;
    if (g >= 100) return fixed(g, 0) + "G";
    if (g >= 1) return fixed(g, 1) + "G";
    return fixed(double(bytes) / MIB, 0) + "M";
}

std::string SystemMonitorView::triple(uint64_t total, uint64_t used) {
    // Used beyond total shows free as 0 rather than wrapping around.
    const uint64_t free = used > total ? 0 : total - used;
    return "总" + fmtCap(total) + "·用" + fmtCap(used) + "·剩" + fmtCap(free);
}

// Takes bytes per second. Example: 2048 gives "2K", 1.5 MiB gives "1.5M" and 500 gives "500B"; 1
// or less gives "0".
std::string SystemMonitorView::fmtSpeed(double x) {
    if (x >= MIB) return fixed(x / MIB, 1) + "M";
    if (x >= 1024) return fixed(x / 1024, 0) + "K";
    if (x > 1) return fixed(x, 0) + "B";
    return "0";  // also for a rate that is not a number
}

// ---------------------------------------------------------------------------
// Layout

MonitorLayout MonitorLayout::forWidth(double W) {
    using platform::Rect;
    // Coordinates grow upward from a working top edge at 1000. Example with two columns and W =
    // 300: C = (300 - 8 - 16) / 2 = 138, V = max(min(85.56, 78), 120) = 120, and T = 138 - 120 - 6
    // = 12.
    MonitorLayout l;
    l.width = W;
    l.narrow = W < MONITOR_NARROW_BELOW;
    l.columns = l.narrow ? 1 : 2;
    l.rowStep = l.narrow ? 36 : 38;
    const double C = (W - 8 - (l.columns - 1) * 16) / l.columns;
    // V never drops below 120, so in small cells the title width T absorbs the shortfall.
    const double V = std::max(std::min(0.62 * C, C - 60), 120.0);
    const double T = C - V - 6;
    l.cellWidth = C;
    l.valueWidth = V;
    l.titleWidth = T;

    // Placed against a working top edge at 1000, shifted down at the end.
    Rect pill(4, 976, W - 8, 24);
    l.dot = Rect(8, 7, 10, 10);
    l.statusText = Rect(24, 5, pill.width() - 32, 14);
    Rect hintSymbol(4, 951, 15, 15);
    Rect hintText(24, 952, W - 28, 15);

    double R = 942;
    std::array<Rect, 4> cells;
    // A row ends after the last column and after the fourth cell, so R finishes one rowStep below
    // the last row. With two columns it drops twice; with one column it drops four times.
    for (int i = 0; i < 4; ++i) {
        const int column = i % l.columns;
        cells[i] = Rect(4 + column * (C + 16), R - 30, C, 30);
        if (i == 3 || column == l.columns - 1) R -= l.rowStep;
    }
    // Cell parts are in the cell's own coordinates and are not shifted below.
    l.cellTitle = Rect(6, 16, T, 12);
    l.cellValue = Rect(T, 16, V, 12);
    l.cellTrack = Rect(6, 4, C - 12, 7);
    l.cellFill = Rect(0, 0, 0, 7);
    l.cellClick = Rect(0, 0, C, 30);

    Rect separator(0, R - 4, W, 1);
    const double L = R - 4 - (l.narrow ? 18 : 20);
    Rect refreshLabel(4, L, l.narrow ? W - 8 : W - 204, 16);
    // Narrow panels put the buttons on a row of their own, 22 points under the refresh label. Wide
    // panels share the label's row, which is why the label is made shorter there.
    const double B = l.narrow ? L - 22 : L;
    const double widths[3] = {l.narrow ? 70.0 : 60.0, l.narrow ? 70.0 : 60.0, l.narrow ? 48.0 : 44.0};
    std::array<Rect, 3> buttons;
    double right = W - 4;
    // Buttons are placed right to left, 6 points apart, so buttons[0] is the rightmost.
    for (int k = 0; k < 3; ++k) {
        buttons[k] = Rect(right - widths[k], B - 2, widths[k], 18);
        right = buttons[k].x() - 6;
    }

    l.height = 1000 - B + (l.narrow ? 24 : 20) + 4;
    // The shift maps the working top edge 1000 onto the height, so every frame keeps its distance
    // from the top.
    const double shift = l.height - 1000;
    auto place = [shift](Rect r) { return Rect(r.x(), r.y() + shift, r.width(), r.height()); };
    l.pill = place(pill);
    l.hintSymbol = place(hintSymbol);
    l.hintText = place(hintText);
    for (int i = 0; i < 4; ++i) l.cells[i] = place(cells[i]);
    l.separator = place(separator);
    l.refreshLabel = place(refreshLabel);
    for (int k = 0; k < 3; ++k) l.buttons[k] = place(buttons[k]);
    return l;
}

// ---------------------------------------------------------------------------
// Rows and pinning

std::array<MetricRow, 4> metricRows(const SystemStats& s) {
    // The network bar is the larger of the two rates as a share of NET_BAR_FULL_RATE, clamped to
    // 0..100. The CPU text clamps the remaining share at 0.
    std::array<MetricRow, 4> rows;
    rows[0] = {s.cpuUsage,
               "总100%·用" + fixed(s.cpuUsage, 1) + "%·剩" + fixed(std::max(100 - s.cpuUsage, 0.0), 1) + "%"};
    rows[1] = {s.memUsage(), SystemMonitorView::triple(s.memTotal, s.memUsed)};
    rows[2] = {s.diskUsage(), SystemMonitorView::triple(s.diskTotal, s.diskUsed)};
    const double net = std::min(std::max(std::max(s.netRx, s.netTx) / NET_BAR_FULL_RATE * 100, 0.0), 100.0);
    rows[3] = {net, "↓" + SystemMonitorView::fmtSpeed(s.netRx) + " ↑" + SystemMonitorView::fmtSpeed(s.netTx)};
    return rows;
}

std::optional<std::vector<std::string>> toggledMenuMetrics(
    const std::optional<std::vector<std::string>>& current, const std::string& key) {
    // Removes every copy of key, or appends it when it is absent. The list is then rebuilt by
    // taking each entry of METRIC_KEYS that appears in it, in METRIC_KEYS order, so unknown keys
    // drop out. An empty result becomes none.
    std::vector<std::string> list = current.value_or(std::vector<std::string>{});
    // Off means off: a key another program stored more than once goes with
    // all its repeats, or the cell would stay pinned.
    const auto kept = std::remove(list.begin(), list.end(), key);
    if (kept != list.end())
        list.erase(kept, list.end());
    else
        list.push_back(key);
    std::vector<std::string> canonical;
    for (const auto& k : METRIC_KEYS)
        if (std::find(list.begin(), list.end(), k) != list.end()) canonical.push_back(k);
    if (canonical.empty()) return std::nullopt;
    return canonical;
}

// ---------------------------------------------------------------------------
// The view

SystemMonitorView::SystemMonitorView(const platform::Rect& frame,
                                     std::shared_ptr<SystemStatsFetcher> sampler)
    : core::MonitorPanelView(frame),
      fetcher(sampler ? std::move(sampler) : std::make_shared<SystemStatsFetcher>()) {}

// Stops the repeating timer so it no longer fires for this view.
SystemMonitorView::~SystemMonitorView() {
    if (timer) timer->invalidate();
}

// Needs the view to be owned by a shared_ptr; otherwise shared_from_this throws.
std::weak_ptr<SystemMonitorView> SystemMonitorView::weakSelf() {
    return std::static_pointer_cast<SystemMonitorView>(shared_from_this());
}

// Empty when the host is gone or has no menuMetrics.
std::vector<std::string> SystemMonitorView::enabledKeys() const {
    auto host = hostController.lock();
    if (!host || !host->state.menuMetrics) return {};
    return *host->state.menuMetrics;
}

// ---- Refresh ------------------------------------------------------------------

void SystemMonitorView::startRefresh() {
    // Subviews are built on the first start only; later starts just refresh.
    if (!built) {
        build();
        built = true;
    }
    refresh();
    if (!timer) {
        std::weak_ptr<SystemMonitorView> weak = weakSelf();
        // The tick only posts a refresh to the main thread. The weak capture lets the view go away
        // while the timer still exists.
        timer = platform::scheduler().scheduleRepeating(MONITOR_REFRESH_INTERVAL, [weak] {
            platform::scheduler().asyncMain([weak] {
                if (auto self = weak.lock()) self->refresh();
            });
        });
    }
}

void SystemMonitorView::stopRefresh() {
    // Does nothing when there is no timer; a later startRefresh schedules a new one.
    if (!timer) return;
    timer->invalidate();
    timer.reset();
}

void SystemMonitorView::manualRefresh() { refresh(); }

void SystemMonitorView::refresh() {
    // The pending refresh runs from sampleArrived once the current sample lands.
    if (sampling_) {
        refreshPending_ = true;  // one waits; more requests fold into it
        return;
    }
    startSample(SampleFor::panel);
}

bool SystemMonitorView::cacheIsFresh() const {
    // A wall clock set back must not keep an old sample "fresh" for as long
    // as the clock was moved.
    const double age = platform::now() - cachedAt;
    // A clock moved back gives a negative age, which counts as stale, as does an age of
    // MENU_STATS_MAX_AGE or more.
    return cachedStats && age >= 0 && age < MENU_STATS_MAX_AGE;
}

SystemStats SystemMonitorView::statsForMenu() {
    // A stale or missing cache is returned as it stands, or as an empty SystemStats. The new
    // sample only reaches the cache for a later call.
    if (cacheIsFresh()) return *cachedStats;
    // A sample under way renews the cache; starting another would overlap it.
    if (!sampling_) startSample(SampleFor::menu);
    return cachedStats.value_or(SystemStats{});
}

void SystemMonitorView::startSample(SampleFor purpose) {
    // Set before the task is posted, and cleared only in sampleArrived on the main thread.
    sampling_ = true;
    std::weak_ptr<SystemMonitorView> weak = weakSelf();
    // The task owns the fetcher with the view: should the view go away while
    // the sample runs, the fetcher lives until the sample is done.
    platform::scheduler().asyncBackground([weak, sampler = fetcher, purpose] {
        if (weak.expired()) return;  // the view is gone: no sample
        SystemStats stats = sampler->fetch();
        std::optional<std::pair<MonitorStatus, std::string>> status;
        // The status is worked out on the background thread, and only for panel samples.
        if (purpose == SampleFor::panel) status = computeMonitorStatus(stats);
        platform::scheduler().asyncMain([weak, purpose, stats, status] {
            if (auto self = weak.lock()) self->sampleArrived(purpose, stats, status);
        });
    });
}

void SystemMonitorView::sampleArrived(SampleFor purpose, const SystemStats& stats,
                                      const std::optional<std::pair<MonitorStatus, std::string>>& status) {
    // Cleared first, so that the follow-up refresh below can start a new sample.
    sampling_ = false;
    // A menu sample, or a panel sample without a status, only updates the cache.
    if (purpose == SampleFor::panel && status)
        applyStats(stats, *status);
    else
        storeSample(stats);
    if (refreshPending_) {
        refreshPending_ = false;
        refresh();
    }
}

void SystemMonitorView::storeSample(const SystemStats& stats) {
    cachedStats = stats;
    cachedAt = platform::now();
}

// ---- Layout and look ----------------------------------------------------------

namespace {

using platform::Color;
using platform::Font;
using platform::FontWeight;
using platform::Rect;
using platform::SystemColor;
using platform::systemColor;

// A layer-backed plain view with a corner radius and a background.
std::shared_ptr<platform::View> makeLayerView(const Rect& frame, double radius, std::optional<Color> background) {
    auto v = std::make_shared<platform::View>(frame);
    v->setCornerRadius(radius);
    v->setBackgroundColor(background);
    return v;
}

// A label (non-editable, no bezel, no background) with a font and a colour.
std::shared_ptr<platform::TextField> makeLabel(const std::string& text, const Rect& frame, const Font& font,
                                               const Color& color) {
    auto label = platform::TextField::label(text, frame);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

// A button of the rounded bezel style in the small size.
std::shared_ptr<platform::Button> makePanelButton(const std::string& title, const Rect& frame,
                                                  std::function<void()> action) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setTitle(title);
    button->setBezelStyle(platform::BezelStyle::Rounded);
    button->setControlSize(platform::ControlSize::Small);
    button->setAction(std::move(action));
    return button;
}

}  // namespace

void SystemMonitorView::build() {
    // Frames come from the width of the current bounds.
    const auto layout = MonitorLayout::forWidth(bounds().width());
    std::weak_ptr<SystemMonitorView> weak = weakSelf();
    // Actions capture the view weakly.
    auto send = [weak](void (SystemMonitorView::*method)()) {
        return [weak, method] {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };

    // Starts from nothing, so that index i of bars, labels, metricCells and metricLabels always
    // names the same cell.
    removeAllSubviews();
    bars.clear();
    labels.clear();
    metricCells.clear();
    metricLabels.clear();

    // Status pill with its dot and text.
    statusPill = makeLayerView(layout.pill, 6, MONITOR_GREEN.withAlpha(0.15));
    statusDot = makeLayerView(layout.dot, 5, MONITOR_GREEN);
    statusPill->addSubview(statusDot);
    statusText = makeLabel("系统状态：正常", layout.statusText, Font::system(11, FontWeight::Semibold), MONITOR_GREEN);
    statusText->setLineBreakMode(platform::LineBreakMode::Clipping);  // one line, no wrapping
    statusPill->addSubview(statusText);
    addSubview(statusPill);

    // Hint: the menu-bar symbol and one line of text.
    auto symbol = std::make_shared<platform::ImageView>(layout.hintSymbol);
    symbol->setImage(platform::symbolImage("menubar.rectangle", 15));
    symbol->setContentTintColor(systemColor(SystemColor::TertiaryLabel));
    symbol->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
    addSubview(symbol);
    addSubview(makeLabel("点指标可显示到菜单栏（再点取消）", layout.hintText, Font::system(10),
                         systemColor(SystemColor::TertiaryLabel)));

    // The four metric cells.
    for (int i = 0; i < 4; ++i) {
        auto cell = makeLayerView(layout.cells[size_t(i)], 7, std::nullopt);
        auto title = makeLabel(METRIC_TITLES[size_t(i)], layout.cellTitle, Font::system(9.5),
                               systemColor(SystemColor::Label));
        cell->addSubview(title);
        metricLabels.push_back(title);
        auto value = makeLabel("--", layout.cellValue, Font::monospacedDigitSystem(9.5, FontWeight::Semibold),
                               MONITOR_BAR_COLOR);
        value->setAlignment(platform::TextAlignment::Right);
        cell->addSubview(value);
        labels.push_back(value);
        auto track = makeLayerView(layout.cellTrack, 3.5, systemColor(SystemColor::TertiaryLabel).withAlpha(0.2));
        cell->addSubview(track);
        auto fill = makeLayerView(layout.cellFill, 3.5, MONITOR_BAR_COLOR);
        track->addSubview(fill);
        bars.push_back(fill);
        // Covers the whole cell and so takes every click on it.
        auto click = std::make_shared<platform::Button>(layout.cellClick);
        click->setTitle("");
        click->setTransparent(true);
        // The tag is the cell index, which metricCellClicked maps to metricKeys.
        click->setTag(i);
        click->setAction([weak](platform::Control& sender) {
            if (auto self = weak.lock()) self->metricCellClicked(sender);
        });
        cell->addSubview(click);
        addSubview(cell);
        metricCells.push_back(cell);
    }
    styleMetricCells();

    addSubview(std::make_shared<platform::Box>(layout.separator, platform::BoxType::Separator));

    refreshLabel = makeLabel("⏳ 正在刷新...", layout.refreshLabel, Font::system(9),
                             systemColor(SystemColor::SecondaryLabel));
    addSubview(refreshLabel);

    addSubview(makePanelButton("磁盘管理", layout.buttons[0], send(&SystemMonitorView::openDiskUtility)));
    addSubview(makePanelButton("清除内存", layout.buttons[1], send(&SystemMonitorView::purgeMemory)));
    addSubview(makePanelButton("刷新", layout.buttons[2], send(&SystemMonitorView::manualRefresh)));

    // Keeps the width and takes the layout's height.
    setFrameSize({frame().width(), layout.height});
}

// Cell i is pinned when metricKeys[i] is among the host's menuMetrics. Pinned cells get a tinted
// background, a 1-point border and the primary label colour; the others are cleared and dimmed.
void SystemMonitorView::styleMetricCells() {
    const auto keys = enabledKeys();
    for (size_t i = 0; i < metricCells.size() && i < metricKeys.size(); ++i) {
        const bool pinned = std::find(keys.begin(), keys.end(), metricKeys[i]) != keys.end();
        auto& cell = metricCells[i];
        cell->setBackgroundColor(pinned ? MONITOR_BAR_COLOR.withAlpha(0.13) : Color::clear());
        cell->setBorderWidth(pinned ? 1 : 0);
        cell->setBorderColor(MONITOR_BAR_COLOR.withAlpha(0.55));
        if (i < metricLabels.size())
            metricLabels[i]->setTextColor(systemColor(pinned ? SystemColor::Label : SystemColor::SecondaryLabel));
    }
}

// Runs on the main thread from sampleArrived. It stores the sample, restyles the pins, recolours
// the status pill and moves each bar.
void SystemMonitorView::applyStats(const SystemStats& stats, const std::pair<MonitorStatus, std::string>& status) {
    storeSample(stats);
    styleMetricCells();

    if (statusPill) {
        const Color color = monitorStatusColor(status.first);
        statusPill->setBackgroundColor(color.withAlpha(0.15));
        if (statusDot) statusDot->setBackgroundColor(color);
        if (statusText) {
            statusText->setTextColor(color);
            statusText->setStringValue("系统状态：" + status.second);
        }
    }

    const auto rows = metricRows(stats);
    // Keeps the loop within the vectors, which are empty until build has run.
    const size_t count = std::min<size_t>({bars.size(), labels.size(), 4});
    for (size_t i = 0; i < count; ++i) {
        labels[i]->setStringValue(rows[i].text);
        labels[i]->setTextColor(MONITOR_BAR_COLOR);
        auto& bar = bars[i];
        const double trackWidth = bar->superview() ? bar->superview()->bounds().width() : 0;
        // Example: 50 % on a 126-point track gives 63 points; more than 100 % stops at the track
        // width.
        const double target = std::min(rows[i].barPercent / 100 * trackWidth, trackWidth);
        // Origin and height stay; the width moves over BAR_ANIMATION_SECONDS.
        const Rect from = bar->frame();
        platform::animateFrame(bar, Rect(from.x(), from.y(), target, from.height()), BAR_ANIMATION_SECONDS);
        bar->setBackgroundColor(MONITOR_BAR_COLOR);
    }

    if (refreshLabel) {
        const auto t = platform::dates::Calendar::current().components(platform::now());
        // The time of this update in the current calendar, as hh:mm:ss.
        refreshLabel->setStringValue(format("✅ 已刷新 · %02d:%02d:%02d", t.hour, t.minute, t.second));
    }
}

// ---- Actions ------------------------------------------------------------------

void SystemMonitorView::metricCellClicked(const platform::View& sender) {
    auto host = hostController.lock();
    if (!host) return;
    const int tag = sender.tag();
    // Tags outside metricKeys, such as from a sender that is not a cell, are ignored.
    if (tag < 0 || tag >= int(metricKeys.size())) return;
    // Saves before restyling, then lets the app delegate redraw the menu-bar icon from the new
    // list.
    host->state.menuMetrics = toggledMenuMetrics(host->state.menuMetrics, metricKeys[size_t(tag)]);
    host->state.save();
    styleMetricCells();
    if (auto delegate = core::currentAppDelegate()) delegate->updateIcon();
}

void SystemMonitorView::purgeMemory() {
    std::weak_ptr<SystemMonitorView> weak = weakSelf();
    // The completion runs before runAdminCommand returns, and it still reaches the view and the
    // host only through weak pointers.
    runAdminCommand("purge", [weak](bool ok, const std::string& message) {
        auto self = weak.lock();
        if (!self) return;
        auto host = self->hostController.lock();
        if (!host) return;
        if (ok) {
            host->notify("✅ 已清除内存", "系统缓存与不活跃内存已释放");
            self->refresh();
        } else if (message != ADMIN_CANCELLED) {
            host->notify("⚠️ 清除内存失败", message);
        }
    });
}

void SystemMonitorView::openDiskUtility() {
    auto& workspace = platform::Workspace::shared();
    // The first path that exists is opened; when none exists, nothing happens.
    for (const char* path : DISK_UTILITY_PATHS) {
        if (workspace.fileExists(path)) {
            workspace.openPath(path);
            return;
        }
    }
}

}  // namespace monitor
