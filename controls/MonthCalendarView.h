#pragma once
// MonthCalendarView: the month calendar of the panel's right column, on which
// the user picks the first restart day.
//
// From the top: a navigation row ("‹", the month's title, "›"), a weekday
// header beginning with Sunday, and a grid of day cells that begins with the
// week holding the 1st of the displayed month and runs on into the following
// months (each later month gets a header row above the week holding its 1st)
// for as many weeks as fit `fillHeight`. Days before today are greyed and
// cannot be picked, today is ringed, the highlighted day is filled. A tap on a
// day from today on goes to `onSelectDate`; the view never moves its own
// highlight.
//
// The day cells also carry the countdown marquee (MarqueeMode, the range
// marqueeFrom...marqueeTo and a light running over it; see
// CalendarMarquee.cpp). The owner sets the marquee fields and calls
// refreshMarquee(); build() refreshes the marquee as its last step.
//
// build() lays the whole content out again, but keeps the views when only
// the highlight (or the marquee) changed. Create it with std::make_shared
// (its timer and tap targets hold it weakly). Main thread only.

#include "platform/sys/Scheduler.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class TextField;
}

namespace controls {

class MonthCalendarView : public platform::View {
public:
    enum class MarqueeMode { off, running, paused };

    // The marquee's palette (sRGB), made once on first use.
    struct Pal {
        static const platform::Color& bright();   // the lit cell's fill and glow
        static const platform::Color& base();     // unlit cells of the range from today on
        static const platform::Color& dim();      // unlit cells of the range before today
    };

    // One day cell of the grid, as build() laid it out.
    class DayCell {
    public:
        DayCell(double date, std::shared_ptr<platform::View> view, std::shared_ptr<platform::TextField> label,
                std::optional<platform::Color> baseBG, double baseBorderW,
                std::optional<platform::Color> baseBorderC, platform::Color baseText,
                platform::FontWeight baseWeight)
            : date(date), view(std::move(view)), label(std::move(label)), baseBG(baseBG),
              baseBorderW(baseBorderW), baseBorderC(baseBorderC), baseText(baseText), baseWeight(baseWeight) {}

        const double date;                                   // start of the cell's day
        const std::shared_ptr<platform::View> view;          // rounded background
        const std::shared_ptr<platform::TextField> label;    // the day number
        const std::optional<platform::Color> baseBG;
        const double baseBorderW;
        const std::optional<platform::Color> baseBorderC;
        const platform::Color baseText;
        const platform::FontWeight baseWeight;
        int idx = -1;                                        // position in the marquee range
    };

    explicit MonthCalendarView(const platform::Rect& frame = {});
    ~MonthCalendarView() override;

    // --- Fields -------------------------------------------------------------

    // The highlighted day (any instant of it). Every assignment runs
    // scheduleRebuild().
    const std::optional<double>& highlightDate() const { return highlightDate_; }
    void setHighlightDate(std::optional<double> date);
    // Any instant of the month whose first week opens the grid. Every
    // assignment runs scheduleRebuild().
    double displayMonth() const { return displayMonth_; }
    void setDisplayMonth(double date);
    // The owner's handler of a tapped day (given the day's start).
    std::function<void(double)> onSelectDate;
    // While true, the two assignments above do not rebuild.
    bool suppressRebuild = false;
    // The height the view is to fill; set before the first build().
    double fillHeight = 0;

    static constexpr double headH = 16;     // weekday header
    static constexpr double navH = 24;      // navigation row
    static constexpr double sepH = 18;      // month header row
    static constexpr double minCellH = 26;  // smallest week-row height
    static constexpr double maxCellH = 34;  // largest week-row height

    // The marquee's inputs; only refreshMarquee() applies them.
    MarqueeMode marqueeMode = MarqueeMode::off;
    std::optional<double> marqueeFrom;   // first day of the range
    std::optional<double> marqueeTo;     // last day of the range (the restart day)
    double marqueeAnchor;                // the instant running time is counted from
    double marqueeElapsed = 0;           // marquee time gathered before the anchor
    static constexpr double stepSeconds = 0.8;   // marquee time per cell
    static constexpr double TICK_INTERVAL = 1.0 / 24;

    // --- Operations ------------------------------------------------------------

    // Asks for a build() when the view has a superview and rebuilds are not
    // suppressed. The requests of one turn of the main loop give one build,
    // on the next turn; an explicit build() in between answers them.
    void scheduleRebuild();
    // The first instant of the month of `date` (the date itself when none
    // can be formed).
    static double startOfMonth(double date);
    static double startOfDay(double date);
    // year x 100 + month of `date`.
    static int monthKey(double date);
    // How many month header rows the row walk opens over `weeks` weeks from
    // `start`, with `firstKey` already seen.
    static int sepCount(int weeks, double start, int firstKey);
    // Lays the content out and sets the frame's height (keeping its origin
    // and width); refreshes the marquee last. When the grid is the last
    // build's (same width and fill height, same first week, same today) the
    // views stay and only the cells' looks change (new DayCells over the same
    // views where a look changed); otherwise the whole content is replaced.
    void build();

    // Marquee (CalendarMarquee.cpp).
    // Recomputes the range from the fields, recolours every cell, restarts the timer.
    void refreshMarquee();
    // The index in the range that should be lit now, or -1.
    int currentLitIndex() const;
    // Gives every cell its marquee look for the current index.
    void applyMarqueeColors();
    void restoreBase(DayCell& cell);
    void lightUp(DayCell& cell, double alpha = 1.0);
    void dimDown(DayCell& cell, bool past);
    // One animation step.
    void tick();
    // Stops the timer and starts it again when there is something to animate.
    void restartTicker();

    // The actions of a day's tap target, "‹" and "›".
    void cellTapped(int tag);
    void prevMonth();
    void nextMonth();

    void viewDidMoveToWindow() override;

    // --- Read-only views of the working state (for the owner's tests) ---------
    const std::vector<double>& tapDates() const { return tapDates_; }
    const std::vector<std::shared_ptr<DayCell>>& dayCells() const { return dayCells_; }
    const std::vector<std::shared_ptr<DayCell>>& marqueeCells() const { return marqueeCells_; }
    int litIndex() const { return litIndex_; }
    const std::shared_ptr<DayCell>& litCell() const { return litCell_; }
    bool hasTicker() const { return ticker_ != nullptr; }
    // The week rows of the last build and their height.
    int weekRows() const { return weekRows_; }
    double weekRowHeight() const { return weekRowHeight_; }
    // How many times build() ran.
    int buildCount() const { return buildCount_; }

private:
    // What the views of a build depend on, but the highlight.
    struct Grid {
        double width = -1;
        double fillHeight = 0;
        double start = 0;   // the Sunday that opens the grid
        int firstKey = 0;   // the displayed month
        double today = 0;
        friend bool operator==(const Grid&, const Grid&) = default;
    };

    // Gives the cells of the grid (which opens on `gridDay`) their base
    // looks for `highlight`.
    void restyleCells(const std::chrono::year_month_day& gridDay, std::optional<double> highlight);
    void stopTicker();

    std::optional<double> highlightDate_;
    double displayMonth_;
    std::vector<double> tapDates_;
    std::vector<std::shared_ptr<DayCell>> dayCells_;
    std::vector<std::shared_ptr<DayCell>> marqueeCells_;
    platform::TimerRef ticker_;
    int litIndex_ = -1;
    std::shared_ptr<DayCell> litCell_;
    int weekRows_ = 0;
    double weekRowHeight_ = 0;
    Grid grid_;
    double gridHeight_ = 0;   // the frame height the grid's build chose
    bool rebuildPending_ = false;
    int buildCount_ = 0;
};

}  // namespace controls
