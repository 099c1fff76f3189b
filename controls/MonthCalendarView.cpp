#include "controls/MonthCalendarView.h"

#include "platform/sys/Dates.h"
#include "platform/sys/Scheduler.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Fields.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>

namespace controls {

namespace dates = platform::dates;
using platform::Color;
using platform::FontWeight;
using platform::Rect;
using platform::SystemColor;
using platform::systemColor;

namespace {

// The longest and shortest grids the height search tries.
constexpr int MOST_WEEKS = 26;
constexpr int FEWEST_WEEKS = 3;
// A day cell is inset this much inside its column and row.
constexpr double CELL_INSET = 6;
constexpr double CELL_CORNER = 6;
constexpr double CELL_FONT_SIZE = 12;
constexpr double NAV_BUTTON_W = 28;
constexpr double NAV_BUTTON_H = 20;
// Month header rows: the separator line starts here.
constexpr double SEPARATOR_X = 74;
constexpr Color SELECTED_TEXT = Color::black();
const char* const WEEKDAY_TITLES[7] = {"日", "一", "二", "三", "四", "五", "六"};

// A local calendar day, for walking the grid without converting instants.
using Civil = std::chrono::year_month_day;

Civil civilOf(const dates::LocalDateTime& c) {
    return Civil{std::chrono::year{c.year}, std::chrono::month{static_cast<unsigned>(c.month)},
                 std::chrono::day{static_cast<unsigned>(c.day)}};
}

Civil plusDays(const Civil& d, int days) { return Civil{std::chrono::sys_days{d} + std::chrono::days{days}}; }

int keyOf(const Civil& d) { return static_cast<int>(d.year()) * 100 + static_cast<int>(static_cast<unsigned>(d.month())); }

bool isFirstOfMonth(const Civil& d) { return static_cast<unsigned>(d.day()) == 1; }

std::string monthTitle(int year, int month) { return std::to_string(year) + "年" + std::to_string(month) + "月"; }

// The row walk of build(): over `weeks` weeks from `start`, which weeks open
// a later month (its 1st lies in them, its key not seen before).
// titles[w] is the header of week w, or empty.
int walkHeaders(int weeks, const Civil& start, int firstKey, std::vector<std::string>* titles) {
    std::vector<int> seen{firstKey};
    int count = 0;
    for (int w = 0; w < weeks; ++w) {
        std::string title;
        for (int d = 0; d < 7; ++d) {
            const Civil day = plusDays(start, 7 * w + d);
            const int key = keyOf(day);
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
            seen.push_back(key);
            if (isFirstOfMonth(day))
                title = monthTitle(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())));
        }
        if (!title.empty()) ++count;
        if (titles) titles->push_back(std::move(title));
    }
    return count;
}

// System colours of the day cells. The fills are the quaternary label
// colour at the given alpha (which replaces its own).
Color quaternaryFill(double alpha) { return systemColor(SystemColor::QuaternaryLabel).withAlpha(alpha); }

struct CellLook {
    std::optional<Color> fill;
    double borderWidth = 0;
    std::optional<Color> borderColor;
    Color text;
    FontWeight weight = FontWeight::Regular;
};

CellLook lookOf(bool past, bool selected, bool isToday, bool inMonth) {
    if (past) return {quaternaryFill(0.35), 0, std::nullopt, systemColor(SystemColor::TertiaryLabel), FontWeight::Regular};
    // The label colour of the dark appearance is near white: the picked
    // day's number is black on it, or it could not be read.
    if (selected) return {systemColor(SystemColor::Label), 0, std::nullopt, SELECTED_TEXT, FontWeight::Bold};
    if (isToday)
        return {std::nullopt, 1.5, systemColor(SystemColor::SecondaryLabel),
                systemColor(inMonth ? SystemColor::Label : SystemColor::SecondaryLabel), FontWeight::Medium};
    if (inMonth) return {quaternaryFill(0.5), 0, std::nullopt, systemColor(SystemColor::Label), FontWeight::Regular};
    return {quaternaryFill(0.2), 0, std::nullopt, systemColor(SystemColor::SecondaryLabel), FontWeight::Regular};
}

double startOfMonthIn(const dates::Calendar& cal, double date) {
    const dates::LocalDateTime c = cal.components(date);
    return cal.instant(c.year, c.month, 1).value_or(date);
}

std::shared_ptr<platform::TextField> makeLabel(const std::string& text, const Rect& frame, double size,
                                               FontWeight weight, const Color& color,
                                               platform::TextAlignment alignment) {
    auto label = platform::TextField::label(text, frame);
    label->setFont(platform::Font::system(size, weight));
    label->setTextColor(color);
    label->setAlignment(alignment);
    return label;
}

}  // namespace

MonthCalendarView::MonthCalendarView(const Rect& frame)
    : View(frame), marqueeAnchor(platform::now()), displayMonth_(platform::now()) {}

MonthCalendarView::~MonthCalendarView() {
    if (ticker_) ticker_->invalidate();
}

void MonthCalendarView::setHighlightDate(std::optional<double> date) {
    highlightDate_ = date;
    scheduleRebuild();
}

void MonthCalendarView::setDisplayMonth(double date) {
    displayMonth_ = date;
    scheduleRebuild();
}

void MonthCalendarView::scheduleRebuild() {
    if (!superview() || suppressRebuild || rebuildPending_) return;
    // The requests of one turn of the main loop give one build, on the next
    // turn (or none, when an explicit build() came first).
    rebuildPending_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    platform::scheduler().asyncMain([weak] {
        auto v = weak.lock();
        if (!v) return;
        auto& cal = static_cast<MonthCalendarView&>(*v);
        if (!cal.rebuildPending_) return;
        cal.rebuildPending_ = false;
        if (cal.superview()) cal.build();
    });
}

double MonthCalendarView::startOfMonth(double date) { return startOfMonthIn(dates::Calendar::current(), date); }

double MonthCalendarView::startOfDay(double date) { return dates::Calendar::current().startOfDay(date); }

int MonthCalendarView::monthKey(double date) {
    const dates::LocalDateTime c = dates::Calendar::current().components(date);
    return c.year * 100 + c.month;
}

int MonthCalendarView::sepCount(int weeks, double start, int firstKey) {
    return walkHeaders(weeks, civilOf(dates::Calendar::current().components(start)), firstKey, nullptr);
}

void MonthCalendarView::build() {
    rebuildPending_ = false;
    ++buildCount_;

    // 2. Columns.
    const double W = bounds().width();
    const double c = std::floor(W / 7);

    // 3. Today, the month and the Sunday that opens the grid.
    const dates::Calendar cal = dates::Calendar::current();
    const double today = cal.startOfDay(platform::now());
    const double monthStart = startOfMonthIn(cal, displayMonth_);
    const dates::LocalDateTime monthParts = cal.components(monthStart);
    const int lead = cal.weekday(monthStart) - 1;
    const double gridStart = cal.addingDays(monthStart, -lead).value_or(monthStart);
    const Civil gridDay = civilOf(cal.components(gridStart));
    const int firstKey = monthParts.year * 100 + monthParts.month;

    // 9.
    const bool hasHighlight = highlightDate_.has_value();
    const double highlight = hasHighlight ? cal.startOfDay(*highlightDate_) : 0;

    // The grid of the last build, on the same day (a new highlight, a moved
    // restart day): the views stay, the frame keeps the height that build
    // chose, and the cells only take their new looks.
    const Grid grid{W, fillHeight, gridStart, firstKey, today};
    if (grid == grid_ && !dayCells_.empty()) {
        setFrameSize({frame().width(), gridHeight_});
        restyleCells(gridDay, hasHighlight ? std::optional(highlight) : std::nullopt);
        // 11.
        refreshMarquee();
        return;
    }

    // 4. The most weeks whose rows stay between minCellH and maxCellH.
    auto restFor = [&](int weeks) {
        return fillHeight - navH - headH - sepH * walkHeaders(weeks, gridDay, firstKey, nullptr);
    };
    int n = 0;
    double h = 0;
    for (int weeks = MOST_WEEKS; weeks >= FEWEST_WEEKS; --weeks) {
        const double rest = restFor(weeks);
        if (rest > 0 && rest / weeks >= minCellH && rest / weeks <= maxCellH) {
            n = weeks;
            h = rest / weeks;
            break;
        }
    }
    if (n == 0) {
        n = 4;
        h = std::min(std::max(restFor(4) / 4, minCellH), maxCellH);
    }
    weekRows_ = n;
    weekRowHeight_ = h;

    // 5. The content height; the frame keeps its origin and width.
    std::vector<std::string> titles;
    const int seps = walkHeaders(n, gridDay, firstKey, &titles);
    const double H = navH + headH + seps * sepH + n * h;
    setFrameSize({frame().width(), H});

    // 1. A new grid: nothing of the last build survives.
    removeAllSubviews();
    tapDates_.clear();
    dayCells_.clear();
    grid_ = grid;
    gridHeight_ = H;

    // 7. Navigation row.
    const double navY = H - navH + 1;
    auto weak = weak_from_this();
    auto prev = platform::Button::make(Rect{0, navY, NAV_BUTTON_W, NAV_BUTTON_H}, "‹", [weak] {
        if (auto v = weak.lock()) static_cast<MonthCalendarView&>(*v).prevMonth();
    });
    auto next = platform::Button::make(Rect{W - NAV_BUTTON_W, navY, NAV_BUTTON_W, NAV_BUTTON_H}, "›", [weak] {
        if (auto v = weak.lock()) static_cast<MonthCalendarView&>(*v).nextMonth();
    });
    for (const auto& b : {prev, next}) {
        b->setBezelStyle(platform::BezelStyle::Rounded);
        b->setControlSize(platform::ControlSize::Small);
    }
    // No paging back before the current month.
    prev->setEnabled(monthStart > startOfMonthIn(cal, platform::now()));
    addSubview(prev);
    addSubview(next);
    addSubview(makeLabel(monthTitle(monthParts.year, monthParts.month),
                         Rect{NAV_BUTTON_W, navY, W - 2 * NAV_BUTTON_W, NAV_BUTTON_H}, 12, FontWeight::Semibold,
                         systemColor(SystemColor::Label), platform::TextAlignment::Center));

    // 8. Weekday header, Sunday first.
    for (int i = 0; i < 7; ++i)
        addSubview(makeLabel(WEEKDAY_TITLES[i], Rect{i * c, H - navH - headH, c, headH}, 10, FontWeight::Regular,
                             systemColor(SystemColor::TertiaryLabel), platform::TextAlignment::Center));

    // 10. The rows from the top.
    const double cellW = std::max(0.0, c - CELL_INSET), cellH = std::max(0.0, h - CELL_INSET);
    double top = navH + headH;
    for (int k = 0; k < n; ++k) {
        if (!titles[k].empty()) {
            addSubview(makeLabel(titles[k], Rect{4, H - top - sepH, W - 8, sepH}, 10, FontWeight::Semibold,
                                 systemColor(SystemColor::TertiaryLabel), platform::TextAlignment::Left));
            addSubview(std::make_shared<platform::Box>(
                Rect{SEPARATOR_X, H - top - sepH / 2 - 0.5, W - SEPARATOR_X - 4, 1}, platform::BoxType::Separator));
            top += sepH;
        }
        for (int d = 0; d < 7; ++d) {
            const Civil day = plusDays(gridDay, 7 * k + d);
            const int y = static_cast<int>(day.year());
            const int m = static_cast<int>(static_cast<unsigned>(day.month()));
            const int dom = static_cast<int>(static_cast<unsigned>(day.day()));
            // Local midnight, or the first instant after a change that skips it.
            const double dayStart = cal.startOfDay(cal.instant(y, m, dom).value_or(gridStart));
            const bool past = dayStart < today;
            const bool isToday = dayStart == today;
            const bool selected = hasHighlight && highlight == dayStart && !past;
            const bool inMonth = y * 100 + m == firstKey;
            const CellLook look = lookOf(past, selected, isToday, inMonth);

            auto cell = std::make_shared<platform::View>(
                Rect{d * c + c / 2 - cellW / 2, H - top - h / 2 - cellH / 2, cellW, cellH});
            cell->setCornerRadius(CELL_CORNER);
            cell->setBackgroundColor(look.fill);
            cell->setBorderWidth(look.borderWidth);
            cell->setBorderColor(look.borderColor);
            auto label = makeLabel(std::to_string(dom), Rect{0, 0, cellW, cellH}, CELL_FONT_SIZE, look.weight,
                                   look.text, platform::TextAlignment::Center);
            cell->addSubview(label);
            dayCells_.push_back(std::make_shared<DayCell>(dayStart, cell, label, look.fill, look.borderWidth,
                                                          look.borderColor, look.text, look.weight));
            if (!past) {
                const int tag = static_cast<int>(tapDates_.size());
                tapDates_.push_back(dayStart);
                auto target = std::make_shared<platform::Button>(Rect{0, 0, cellW, cellH});
                target->setTitle("");
                target->setTransparent(true);
                target->setTag(tag);
                target->setAction([weak, tag] {
                    if (auto v = weak.lock()) static_cast<MonthCalendarView&>(*v).cellTapped(tag);
                });
                cell->addSubview(target);
            }
            addSubview(cell);
        }
        top += h;
    }

    // 11.
    refreshMarquee();
}

void MonthCalendarView::restyleCells(const std::chrono::year_month_day& gridDay, std::optional<double> highlight) {
    const double today = grid_.today;
    for (size_t i = 0; i < dayCells_.size(); ++i) {
        const std::shared_ptr<DayCell>& old = dayCells_[i];
        const bool past = old->date < today;
        const bool selected = highlight == old->date && !past;
        const bool inMonth = keyOf(plusDays(gridDay, static_cast<int>(i))) == grid_.firstKey;
        const CellLook look = lookOf(past, selected, old->date == today, inMonth);
        if (look.fill == old->baseBG && look.borderWidth == old->baseBorderW && look.borderColor == old->baseBorderC &&
            look.text == old->baseText && look.weight == old->baseWeight)
            continue;
        // A cell's base look is fixed when it is made: a new cell over the same views.
        dayCells_[i] = std::make_shared<DayCell>(old->date, old->view, old->label, look.fill, look.borderWidth,
                                                 look.borderColor, look.text, look.weight);
    }
}

void MonthCalendarView::cellTapped(int tag) {
    if (tag < 0 || tag >= static_cast<int>(tapDates_.size())) return;
    if (onSelectDate) onSelectDate(tapDates_[static_cast<size_t>(tag)]);
}

void MonthCalendarView::prevMonth() {
    // Never before the current month. "‹" is disabled there, but only from the
    // next build on: clicks that arrive before it (one turn of a busy loop, a
    // fast double click) still reach an enabled button.
    const dates::Calendar cal = dates::Calendar::current();
    if (startOfMonthIn(cal, displayMonth_) <= startOfMonthIn(cal, platform::now())) return;
    if (auto d = cal.addingMonths(displayMonth_, -1)) setDisplayMonth(*d);
}

void MonthCalendarView::nextMonth() {
    if (auto d = dates::Calendar::current().addingMonths(displayMonth_, 1)) setDisplayMonth(*d);
}

}  // namespace controls
