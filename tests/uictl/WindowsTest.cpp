// Windows, popover, status item, screens and event monitors.

#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/Popover.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusItem.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace platform;

namespace {

// windowShouldClose returns allowClose, and willClose counts how many times the window actually
// closed.
struct RecordingWindowDelegate : WindowDelegate {
    int willClose = 0;
    bool allowClose = true;
    bool windowShouldClose(Window&) override { return allowClose; }
    void windowWillClose(Window&) override { ++willClose; }
};

// Logs each callback as a string. popoverShouldClose answers with allow, so a test can refuse a
// close that has to ask first.
struct RecordingPopoverDelegate : PopoverDelegate {
    std::vector<std::string> calls;
    bool allow = true;
    bool popoverShouldClose(Popover&) override {
        calls.push_back("should");
        return allow;
    }
    void popoverDidShow(Popover&) override { calls.push_back("shown"); }
    void popoverDidClose(Popover&) override { calls.push_back("closed"); }
};

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override { Application::shared().resetForTesting(); }
    void TearDown() override {
        // nullopt brings back the platform's real screens after tests that set their own.
        Screen::setScreensForTesting(std::nullopt);
        // The loop walks a copy of the item list because removeStatusItem changes the list it
        // would otherwise be iterating.
        for (auto& it : std::vector(StatusBar::system().items())) StatusBar::system().removeStatusItem(it);
    }
};

}  // namespace

// Window frames use bottom-left screen coordinates, while Qt geometry counts from the top. A frame
// at y 50 with height 120 therefore lands at Qt y = H − 170. The content view always sits at the
// origin with the window's size.
TEST_F(WindowsTest, FramesAreBottomLeftScreenCoordinates) {
    auto screen = Screen::main();
    ASSERT_TRUE(screen);  // the offscreen platform has one screen
    const double H = screen->frame.height();
    auto w = std::make_shared<Panel>(Rect{100, 50, 200, 120}, WINDOW_STYLE_BORDERLESS);
    w->orderFrontRegardless();
    EXPECT_TRUE(w->isVisible());
    QRect g = w->qtWidget()->geometry();
    EXPECT_EQ(g.x(), 100);
    EXPECT_EQ(g.y(), int(H - 50 - 120));  // Qt counts from the top
    EXPECT_EQ(w->contentView()->frame(), (Rect{0, 0, 200, 120}));

    w->setFrame({10, 20, 300, 80});
    EXPECT_EQ(w->contentView()->frame(), (Rect{0, 0, 300, 80}));
    // Converting to screen coordinates adds the window origin {10, 20}, so {5, 5} becomes {15,
    // 25}. Converting from the screen subtracts that origin again.
    EXPECT_EQ(w->convertPointToScreen({5, 5}), (Point{15, 25}));
    EXPECT_EQ(w->convertRectFromScreen({15, 25, 1, 1}), (Rect{5, 5, 1, 1}));

    // center puts the window at the horizontal middle of the visible frame and a little above its
    // vertical middle, without its top passing the visible top.
    w->center();
    const Rect vf = screen->visibleFrame;
    EXPECT_NEAR(w->frame().midX(), vf.midX(), 1);
    EXPECT_GT(w->frame().midY(), vf.midY());  // a little above the middle
    EXPECT_LE(w->frame().maxY(), vf.maxY());
}

// orderedWindows sorts by level first and by recency second. The maximum-level panel comes first
// and the floating one second. The normal window comes last even though it was brought to the
// front last.
TEST_F(WindowsTest, LevelsKeyAndCloseDelegate) {
    auto normal = std::make_shared<Window>(Rect{0, 0, 100, 100}, WINDOW_STYLE_TITLED | WINDOW_STYLE_CLOSABLE);
    auto floating = std::make_shared<Panel>(Rect{0, 0, 100, 100}, WINDOW_STYLE_TITLED);
    floating->setLevel(WINDOW_LEVEL_FLOATING);
    auto top = std::make_shared<Panel>(Rect{0, 0, 100, 100}, WINDOW_STYLE_BORDERLESS);
    top->setLevel(WINDOW_LEVEL_MAXIMUM);
    top->setCollectionBehavior(COLLECTION_CAN_JOIN_ALL_SPACES | COLLECTION_FULL_SCREEN_AUXILIARY);
    // The two collection flags are stored as their combined bitwise OR.
    EXPECT_EQ(top->collectionBehavior(), 0x101u);
    top->orderFrontRegardless();
    floating->orderFront();
    normal->makeKeyAndOrderFront();
    auto order = Window::orderedWindows();
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], top);
    EXPECT_EQ(order[1], floating);
    EXPECT_EQ(order[2], normal);  // ordered front last, yet below the higher levels

    EXPECT_TRUE(normal->isKeyWindow());
    // A borderless panel cannot become key, so makeKey leaves it not key.
    EXPECT_FALSE(top->canBecomeKey());  // borderless
    top->makeKey();
    EXPECT_FALSE(top->isKeyWindow());

    auto d = std::make_shared<RecordingWindowDelegate>();
    normal->setDelegate(d);
    d->allowClose = false;
    // performClose asks the delegate, and here it refuses, so the window stays visible and no
    // close is recorded. close skips the question and notifies willClose once.
    normal->performClose();
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(d->willClose, 0);
    normal->close();  // close does not ask
    EXPECT_FALSE(normal->isVisible());
    EXPECT_EQ(d->willClose, 1);
    EXPECT_FALSE(Application::shared().isTerminated());  // the last window closing ends nothing
}

// Panels hide when the application deactivates unless setHidesOnDeactivate(false) was called. A
// panel hidden this way comes back when the application is activated again.
TEST_F(WindowsTest, PanelsHideOnDeactivationUnlessTold) {
    auto hides = std::make_shared<Panel>(Rect{0, 0, 50, 50}, WINDOW_STYLE_TITLED);
    auto stays = std::make_shared<Panel>(Rect{0, 0, 50, 50}, WINDOW_STYLE_TITLED);
    stays->setHidesOnDeactivate(false);
    Application::shared().activate();
    hides->orderFront();
    stays->orderFront();
    Application::shared().deactivate();
    EXPECT_FALSE(hides->isVisible());
    EXPECT_TRUE(stays->isVisible());
    Application::shared().activate();
    EXPECT_TRUE(hides->isVisible());
}

TEST_F(WindowsTest, ScreensCanBeAbsent) {
    // An empty screen list leaves Screen::main empty. Each Screen is built from its frame and then
    // its visible frame, so here the visible height is 875.
    Screen::setScreensForTesting(std::vector<Screen>{});
    EXPECT_FALSE(Screen::main());
    Screen::setScreensForTesting(std::vector<Screen>{{{0, 0, 1440, 900}, {0, 0, 1440, 875}}});
    ASSERT_TRUE(Screen::main());
    EXPECT_EQ(Screen::main()->visibleFrame.height(), 875);
}

TEST_F(WindowsTest, StatusItemActsOnMouseDownAndSitsTopRight) {
    auto item = StatusBar::system().statusItem(STATUS_ITEM_VARIABLE_LENGTH);
    auto button = item->button();
    int hits = 0;
    // With the action bound to mouse-down masks, the action fires on press and not on release. One
    // left press and one right press therefore give two hits.
    button->sendActionOn(EVENT_MASK_LEFT_MOUSE_DOWN | EVENT_MASK_RIGHT_MOUSE_DOWN);
    button->setAction([&] { ++hits; });
    // The width is read before the image and title are set, so the later comparison shows the item
    // grew to fit its content.
    const double bare = item->window()->frame().width();
    button->setImage(Image::draw({22, 22}, [](DrawContext& ctx) { ctx.fillRect({4, 4, 14, 14}, Color::black()); })
                         .withTemplate(true));
    button->setAttributedTitle(AttributedString("12天", TextAttributes(Font::monospacedDigitSystem(11), Color::white())));
    button->setToolTip("图克维 · 未启动");
    EXPECT_GT(item->window()->frame().width(), bare);  // sized to its content
    EXPECT_FALSE(item->window()->isVisible());          // offscreen: never shown

    auto screen = Screen::main();
    ASSERT_TRUE(screen);
    Rect f = item->window()->frame();
    // The item's window sits with its right edge 8 points inside the screen's right edge and its
    // top 2 points below the screen's top.
    EXPECT_NEAR(f.maxX(), screen->frame.maxX() - 8, 1e-9);
    EXPECT_NEAR(f.maxY(), screen->frame.maxY() - 2, 1e-9);
    EXPECT_EQ(button->window(), item->window().get());

    uitest::mouseDown(*button, {5, 5});
    EXPECT_EQ(hits, 1);
    uitest::mouseUp(*button, {5, 5});
    uitest::mouseDown(*button, {5, 5}, MouseButton::Right);
    uitest::mouseUp(*button, {5, 5}, MouseButton::Right);
    EXPECT_EQ(hits, 2);
    button->setHighlighted(true);
    EXPECT_TRUE(button->isHighlighted());
}

// However long its title, the item stays at the top right of the screen, no
// wider than the screen: its image whole at the left, its title whole or cut
// at its end.
TEST_F(WindowsTest, StatusItemStaysOnTheScreenAndShortensItsTitleAtItsEnd) {
    // A 400-by-300 screen is small enough that titles with 200 or 3000 repeats overflow, while 1
    // repeat fits.
    const Rect screen{0, 0, 400, 300};
    Screen::setScreensForTesting(std::vector<Screen>{{screen, {0, 0, 400, 280}}});
    auto item = StatusBar::system().statusItem(STATUS_ITEM_VARIABLE_LENGTH);
    auto button = item->button();
    const Color magenta{1, 0, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    button->setImage(Image::draw({22, 22}, [&](DrawContext& ctx) { ctx.fillRect({2, 2, 18, 18}, magenta); }));
    // The title's beginning in red, its middle in green and its end in blue.
    auto title = [&](int middleRepeats) {
        const Font font = Font::monospacedDigitSystem(11);
        AttributedString t("CPU可用88%", TextAttributes(font, red));
        std::string middle;
        for (int i = 0; i < middleRepeats; ++i) middle += " · CPU可用88%";
        t.append(middle + " · ", TextAttributes(font, green));
        t.append("END", TextAttributes(font, blue));
        return t;
    };
    // hasColour scans the columns from fromX up to, but not including, toX, clamped to the image
    // width. It reports true for any nearly opaque pixel within 0.25 of the colour on each
    // channel.
    auto hasColour = [](const Image& img, double fromX, double toX, const Color& c) {
        for (int x = std::max(0, int(fromX)); x < std::min(img.pixelWidth(), int(toX)); ++x)
            for (int y = 0; y < img.pixelHeight(); ++y) {
                const Color p = img.pixelColor(x, y);
                if (p.a > 0.9 && std::abs(p.r - c.r) < 0.25 && std::abs(p.g - c.g) < 0.25 && std::abs(p.b - c.b) < 0.25)
                    return true;
            }
        return false;
    };
    struct Case {
        int middleRepeats;
        bool whole;
    };
    // The three cases are: one repeat fits whole, so blue END shows; 200 and 3000 repeats are cut,
    // so END is missing and the width is held to the screen width minus 8.
    for (const Case c : {Case{1, true}, Case{200, false}, Case{3000, false}}) {
        button->setAttributedTitle(title(c.middleRepeats));
        const Rect f = item->window()->frame();
        EXPECT_NEAR(f.maxX(), screen.maxX() - 8, 1e-9) << c.middleRepeats;
        EXPECT_NEAR(f.maxY(), screen.maxY() - 2, 1e-9) << c.middleRepeats;
        EXPECT_GE(f.minX(), screen.minX()) << c.middleRepeats;
        EXPECT_EQ(button->frame(), (Rect{0, 0, f.width(), f.height()}));
        const Image shot = button->snapshot();
        uitest::snapshot(*button, "status_item_title_" + std::to_string(c.middleRepeats));
        // The snapshot is one pixel per point, so its width equals the frame width.
        ASSERT_EQ(shot.pixelWidth(), int(f.width()));
        const double w = f.width();
        // The image stays whole in the leftmost 26 points, and the red start of the title follows
        // it before x 120, however long the title is.
        EXPECT_TRUE(hasColour(shot, 0, 26, magenta)) << c.middleRepeats << ": the image at the left";
        EXPECT_TRUE(hasColour(shot, 26, 120, red)) << c.middleRepeats << ": the title's beginning";
        EXPECT_EQ(hasColour(shot, 0, w, blue), c.whole) << c.middleRepeats << ": the title's end";
        if (!c.whole) {
            EXPECT_NEAR(w, screen.width() - 8, 1) << c.middleRepeats;
            // Cut at its end: the title runs up to the right edge.
            EXPECT_TRUE(hasColour(shot, w - 30, w, green)) << c.middleRepeats;
        }
    }
}

TEST_F(WindowsTest, PopoverBehavioursAndDelegate) {
    auto item = StatusBar::system().statusItem();
    auto button = item->button();
    auto pop = std::make_shared<Popover>();
    auto d = std::make_shared<RecordingPopoverDelegate>();
    pop->setDelegate(d);
    auto content = std::make_shared<View>(Rect{0, 0, 300, 200});
    pop->setContentView(content);
    pop->setContentSize({300, 200});
    pop->setBehavior(PopoverBehavior::Transient);
    Application::shared().activate();
    // The popover is shown below the status button's bounds. Its window is placed so that its top
    // lies Popover::GAP below the bottom of the item's window, and it is kept inside the visible
    // frame.
    pop->show(button->bounds(), *button, RectEdge::MinY);
    ASSERT_TRUE(pop->isShown());
    ASSERT_TRUE(pop->window());
    EXPECT_TRUE(pop->window()->isVisible());
    EXPECT_EQ(content->window(), pop->window().get());
    // Below the status button, centred on it (kept on the screen).
    Rect anchor = item->window()->frame();
    Rect pf = pop->window()->frame();
    EXPECT_NEAR(pf.maxY(), anchor.minY() - Popover::GAP, 1e-9);
    EXPECT_EQ(pf.size, (Size{300, 200}));
    EXPECT_LE(pf.maxX(), Screen::main()->visibleFrame.maxX());

    // The content size changes keep the top edge.
    pop->setContentSize({300, 260});
    // Growing the content from 200 to 260 keeps maxY fixed, so the window extends downward and the
    // content view takes the new size.
    EXPECT_NEAR(pop->window()->frame().maxY(), pf.maxY(), 1e-9);
    EXPECT_EQ(content->frame().size, (Size{300, 260}));

    // Transient: deactivation closes it, and the delegate hears of it.
    Application::shared().deactivate();
    EXPECT_FALSE(pop->isShown());
    EXPECT_FALSE(pop->window()->isVisible());
    // A transient popover closes on deactivation without calling popoverShouldClose, so the log
    // holds only "shown" and "closed".
    EXPECT_EQ(d->calls, (std::vector<std::string>{"shown", "closed"}));

    // Application-defined: stays through a deactivation.
    d->calls.clear();
    pop->setBehavior(PopoverBehavior::ApplicationDefined);
    Application::shared().activate();
    pop->show(button->bounds(), *button);
    Application::shared().deactivate();
    EXPECT_TRUE(pop->isShown());
    // performClose asks; close does not.
    d->allow = false;
    pop->performClose();
    EXPECT_TRUE(pop->isShown());
    pop->close();
    EXPECT_FALSE(pop->isShown());
    EXPECT_EQ(d->calls, (std::vector<std::string>{"shown", "should", "closed"}));
    // close on a popover that is already closed sends no second "closed".
    pop->close();  // closed already: no second call
    EXPECT_EQ(d->calls.size(), 3u);
}

// A semitransient popover stays open for clicks on its anchor. A click on another view in the
// anchor's window closes it.
TEST_F(WindowsTest, SemitransientClosesOnClicksInTheAnchorWindow) {
    auto host = std::make_shared<Window>(Rect{50, 50, 300, 100}, WINDOW_STYLE_TITLED);
    auto anchor = std::make_shared<Button>(Rect{10, 10, 40, 20});
    auto other = std::make_shared<Button>(Rect{200, 10, 40, 20});
    host->contentView()->addSubview(anchor);
    host->contentView()->addSubview(other);
    host->orderFront();
    auto pop = std::make_shared<Popover>();
    pop->setContentView(std::make_shared<View>(Rect{0, 0, 100, 60}));
    pop->setBehavior(PopoverBehavior::Semitransient);
    pop->show(anchor->bounds(), *anchor);
    uitest::click(*anchor, {5, 5});
    EXPECT_TRUE(pop->isShown());
    uitest::click(*other, {5, 5});
    EXPECT_FALSE(pop->isShown());
}

TEST_F(WindowsTest, MonitorsSeeMouseDownsAndDeactivation) {
    auto w = std::make_shared<Window>(Rect{40, 60, 200, 100}, WINDOW_STYLE_TITLED);
    int hits = 0;
    auto b = std::make_shared<Button>(Rect{10, 10, 50, 30});
    b->setAction([&] { ++hits; });
    w->contentView()->addSubview(b);
    w->orderFront();

    std::vector<MonitorEvent> local, global;
    bool pass = true;
    // A local monitor sees mouse-downs in the application's windows, and its return value decides
    // whether the event continues to the target. Returning false swallows the event.
    auto l = EventMonitor::addLocal(EVENT_MASK_LEFT_MOUSE_DOWN | EVENT_MASK_RIGHT_MOUSE_DOWN,
                                    [&](const MonitorEvent& e) {
                                        local.push_back(e);
                                        return pass;
                                    });
    auto g = EventMonitor::addGlobal(EVENT_MASK_LEFT_MOUSE_DOWN | EVENT_MASK_RIGHT_MOUSE_DOWN,
                                     [&](const MonitorEvent& e) { global.push_back(e); });
    uitest::click(*b, {5, 5});
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].window, w);
    // The button sits at {10, 10}, so a click at {5, 5} inside it is {15, 15} in the window.
    // Adding the window origin {40, 60} gives the screen location {55, 75}.
    EXPECT_EQ(local[0].locationInWindow, (Point{15, 15}));
    EXPECT_EQ(local[0].screenLocation(), (Point{55, 75}));
    EXPECT_EQ(hits, 1);  // passed on
    uitest::click(*b, {5, 5}, MouseButton::Right);
    EXPECT_EQ(local.size(), 2u);
    EXPECT_EQ(local[1].button, MouseButton::Right);

    pass = false;  // swallowed: the button never sees it
    uitest::click(*b, {5, 5});
    EXPECT_EQ(hits, 1);

    // The global monitor hears deactivation as an event with no window and a screen location
    // outside this window.
    Application::shared().activate();
    Application::shared().deactivate();
    ASSERT_EQ(global.size(), 1u);
    EXPECT_TRUE(global[0].fromDeactivation);
    EXPECT_FALSE(global[0].window);
    EXPECT_FALSE(w->frame().contains(global[0].screenLocation()));
    EventMonitor::remove(l);
    EventMonitor::remove(g);
    uitest::click(*b, {5, 5});
    // The swallowed click was the third local event. After removal the monitor hears nothing more,
    // so the count stays at 3.
    EXPECT_EQ(local.size(), 3u);
}

TEST_F(WindowsTest, ShadowSettingReachesTheQtWindow) {
    auto w = std::make_shared<Panel>(Rect{0, 0, 50, 50}, WINDOW_STYLE_BORDERLESS);
    EXPECT_TRUE(w->hasShadow());
    // A window has a shadow by default, so the no-shadow hint is off until setHasShadow(false).
    EXPECT_FALSE(w->qtWidget()->windowFlags() & Qt::NoDropShadowWindowHint);
    w->setHasShadow(false);
    EXPECT_TRUE(w->qtWidget()->windowFlags() & Qt::NoDropShadowWindowHint);
    // Changing the level rebuilds the Qt window flags, and the shadow setting must be carried into
    // the rebuilt flags.
    w->setLevel(WINDOW_LEVEL_FLOATING);  // re-applying the flags keeps it
    EXPECT_TRUE(w->qtWidget()->windowFlags() & Qt::NoDropShadowWindowHint);
    w->setHasShadow(true);
    EXPECT_FALSE(w->qtWidget()->windowFlags() & Qt::NoDropShadowWindowHint);
    // The status strip asks for none.
    auto item = StatusBar::system().statusItem();
    EXPECT_TRUE(item->window()->qtWidget()->windowFlags() & Qt::NoDropShadowWindowHint);
}

// When an earlier monitor removes a later one while handling an event, the removed monitor is
// skipped for that same event. This holds for local and global monitors alike.
TEST_F(WindowsTest, AMonitorRemovedByAnEarlierOneHearsNothingMore) {
    auto w = std::make_shared<Window>(Rect{40, 60, 200, 100}, WINDOW_STYLE_TITLED);
    auto b = std::make_shared<Button>(Rect{10, 10, 50, 30});
    w->contentView()->addSubview(b);
    w->orderFront();
    int localLater = 0, globalLater = 0;
    // The tokens are declared before the monitors are added so the lambdas can capture them by
    // reference and see the values assigned later.
    EventMonitor::Token later = 0, globalSecond = 0;
    auto first = EventMonitor::addLocal(EVENT_MASK_LEFT_MOUSE_DOWN, [&](const MonitorEvent&) {
        EventMonitor::remove(later);
        return true;
    });
    later = EventMonitor::addLocal(EVENT_MASK_LEFT_MOUSE_DOWN, [&](const MonitorEvent&) {
        ++localLater;
        return true;
    });
    auto globalFirst = EventMonitor::addGlobal(EVENT_MASK_LEFT_MOUSE_DOWN,
                                               [&](const MonitorEvent&) { EventMonitor::remove(globalSecond); });
    globalSecond = EventMonitor::addGlobal(EVENT_MASK_LEFT_MOUSE_DOWN, [&](const MonitorEvent&) { ++globalLater; });
    uitest::click(*b, {5, 5});
    Application::shared().activate();
    Application::shared().deactivate();
    EXPECT_EQ(localLater, 0);
    EXPECT_EQ(globalLater, 0);
    // The monitors are process-wide, so the remaining ones are removed so they don't act during
    // later tests.
    EventMonitor::remove(first);
    EventMonitor::remove(globalFirst);
}
