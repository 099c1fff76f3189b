#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Fields.h"
#include "platform/ui/View.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <vector>

using namespace platform;

namespace {

// A view that records what reaches it.
class Recorder : public View {
public:
    using View::View;
    bool takeDown = true;
    std::vector<MouseEvent> downs, ups, drags, scrolls;
    int entered = 0, exited = 0, movedToWindow = 0;
    void mouseDown(const MouseEvent& e) override {
        if (!takeDown) return View::mouseDown(e);
        downs.push_back(e);
    }
    void mouseUp(const MouseEvent& e) override { ups.push_back(e); }
    void mouseDragged(const MouseEvent& e) override { drags.push_back(e); }
    void scrollWheel(const MouseEvent& e) override { scrolls.push_back(e); }
    void mouseEntered(const MouseEvent&) override { ++entered; }
    void mouseExited(const MouseEvent&) override { ++exited; }
};

QRect qtGeometry(const View& v) { return v.qtWidget()->geometry(); }

}  // namespace

TEST(ViewGeometry, FramesAreBottomLeftAndKeepTheirBottomDistance) {
    auto parent = std::make_shared<View>(Rect(0, 0, 200, 100));
    auto child = std::make_shared<View>(Rect(10, 20, 30, 40));
    parent->addSubview(child);
    EXPECT_EQ(child->superview(), parent.get());
    // Qt's top-left geometry: top = 100 - (20 + 40) = 40.
    EXPECT_EQ(qtGeometry(*child), QRect(10, 40, 30, 40));

    parent->setFrameSize({200, 150});
    EXPECT_EQ(child->frame(), Rect(10, 20, 30, 40));       // unchanged in our space
    EXPECT_EQ(qtGeometry(*child), QRect(10, 90, 30, 40));  // same distance from the bottom

    // Fractional frames keep doubles; only the widget is rounded.
    child->setFrame({10.4, 20.6, 30.2, 40.0});
    EXPECT_DOUBLE_EQ(child->frame().x(), 10.4);
    EXPECT_EQ(qtGeometry(*child).left(), 10);
}

TEST(ViewGeometry, AutoresizingMasks) {
    struct Case {
        unsigned mask;
        Rect expected;
    };
    // Parent 200x100 grows to 300x160; child starts at (10, 20, 50, 30).
    const Case cases[] = {
        {RESIZE_NONE, {10, 20, 50, 30}},
        {RESIZE_WIDTH, {110, 20, 150, 30}},
        {RESIZE_WIDTH_AND_HEIGHT, {10, 20, 150, 90}},
        {RESIZE_MIN_Y_MARGIN, {10, 80, 50, 30}},              // keeps the top distance
        {RESIZE_MIN_X_MARGIN | RESIZE_MAX_Y_MARGIN, {110, 20, 50, 30}},
    };
    for (const auto& c : cases) {
        auto parent = std::make_shared<View>(Rect(0, 0, 200, 100));
        auto child = std::make_shared<View>(Rect(10, 20, 50, 30));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrameSize({300, 160});
        Rect want = c.expected;
        if (c.mask == RESIZE_WIDTH) want = {10, 20, 150, 30};
        EXPECT_TRUE(nearlyEqual(child->frame(), want)) << "mask " << c.mask << " got " << child->frame().x() << ","
                                                       << child->frame().y() << "," << child->frame().width() << ","
                                                       << child->frame().height();
    }
}

TEST(ViewGeometry, ConversionBetweenViewsAndWindow) {
    auto root = std::make_shared<View>(Rect(0, 0, 400, 300));
    auto a = std::make_shared<View>(Rect(50, 60, 100, 100));
    auto b = std::make_shared<View>(Rect(5, 7, 20, 20));
    root->addSubview(a);
    a->addSubview(b);
    EXPECT_EQ(b->convertToWindow(Point(1, 2)), Point(56, 69));
    EXPECT_EQ(b->convertFromWindow(Point(56, 69)), Point(1, 2));
    EXPECT_EQ(a->convert(Point(1, 2), b.get()), Point(6, 9));
    EXPECT_EQ(b->convertTo(Rect(0, 0, 3, 4), root.get()), Rect(55, 67, 3, 4));
}

TEST(ViewHierarchy, OrderingRemovalAndTags) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto a = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto b = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto c = std::make_shared<View>(Rect(0, 0, 10, 10));
    c->setTag(7);
    root->addSubview(a);
    root->addSubview(b);
    root->addSubview(c, Ordering::Below, b.get());
    ASSERT_EQ(root->subviews().size(), 3u);
    EXPECT_EQ(root->subviews()[1].get(), c.get());
    EXPECT_EQ(root->viewWithTag(7), c.get());
    // Adding an ancestor to its descendant is refused.
    a->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);
    b->removeFromSuperview();
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(root->subviews().size(), 2u);
    root->removeAllSubviews();
    EXPECT_TRUE(root->subviews().empty());
    EXPECT_EQ(a->superview(), nullptr);
    // A survivor can be added again.
    root->addSubview(a);
    EXPECT_EQ(a->superview(), root.get());
}

// A panel rebuilt again and again (as the popover's panel is on every change)
// makes its 150 views and their widgets anew and leaves none of the old ones
// behind: a rebuild costs one build, whatever came before it. (The time of a
// panel's rebuild is measured in bench/app_bench.cpp.)
TEST(ViewHierarchy, RebuildingAPanelOf150ViewsLeavesNothingBehind) {
    auto panel = std::make_shared<View>(Rect(0, 0, 820, 1000));
    uitest::host(*panel);
    auto build = [&] {
        for (int i = 0; i < 150; ++i) {
            auto v = std::make_shared<View>(Rect(10 + (i % 10) * 80, 10 + (i / 10) * 60, 70, 50));
            v->setBackgroundColor(Color(0.2, 0.3, 0.4, 0.5));
            v->setCornerRadius(6);
            v->setToolTip("提示");
            panel->addSubview(v);
        }
    };
    auto childWidgets = [&] {
        return panel->qtWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size();
    };
    build();
    uitest::processEvents();
    const auto widgetsAfterOneBuild = QApplication::allWidgets().size();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::weak_ptr<View>> old;
        for (const auto& v : panel->subviews()) old.push_back(v);
        panel->removeAllSubviews();
        build();
        uitest::processEvents();
        const auto alive = std::count_if(old.begin(), old.end(), [](const auto& w) { return !w.expired(); });
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(panel->subviews().size(), 150u);
        EXPECT_EQ(childWidgets(), 150);
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsAfterOneBuild);
    }
}

TEST(ViewEvents, HitTestingPicksTheTopmostVisibleView) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto low = std::make_shared<View>(Rect(10, 10, 50, 50));
    auto high = std::make_shared<View>(Rect(30, 30, 50, 50));
    root->addSubview(low);
    root->addSubview(high);
    EXPECT_EQ(root->hitTest({40, 40}), high.get());
    EXPECT_EQ(root->hitTest({15, 15}), low.get());
    EXPECT_EQ(root->hitTest({5, 95}), root.get());
    EXPECT_EQ(root->hitTest({100, 50}), nullptr);   // right edge is outside
    high->setHidden(true);
    EXPECT_EQ(root->hitTest({40, 40}), low.get());
    low->setIgnoresMouseEvents(true);
    EXPECT_EQ(root->hitTest({40, 40}), root.get());
}

TEST(ViewEvents, ClicksArriveInViewCoordinatesAndPassOnWhenNotTaken) {
    auto root = std::make_shared<Recorder>(Rect(0, 0, 200, 100));
    auto child = std::make_shared<Recorder>(Rect(50, 10, 40, 30));
    root->addSubview(child);

    uitest::click(*child, {5, 6});
    ASSERT_EQ(child->downs.size(), 1u);
    EXPECT_EQ(child->downs[0].location, Point(5, 6));
    EXPECT_EQ(child->downs[0].locationInWindow, Point(55, 16));
    EXPECT_EQ(child->downs[0].clickCount, 1);
    ASSERT_EQ(child->ups.size(), 1u);
    EXPECT_TRUE(root->downs.empty());

    // A view that does not take the click passes it to its superview.
    child->takeDown = false;
    uitest::click(*child, {5, 6});
    ASSERT_EQ(root->downs.size(), 1u);
    EXPECT_EQ(root->downs[0].location, Point(55, 16));
    // As on the original platform the release goes to the view under the
    // press first (the child records it; one that did not would pass it on).
    EXPECT_EQ(child->ups.size(), 2u);
}

TEST(ViewEvents, DoubleClickCountsAndDragsGoToThePressedView) {
    auto root = std::make_shared<Recorder>(Rect(0, 0, 200, 100));
    auto child = std::make_shared<Recorder>(Rect(0, 0, 100, 100));
    root->addSubview(child);
    uitest::doubleClick(*child, {20, 20});
    ASSERT_EQ(child->downs.size(), 2u);
    EXPECT_EQ(child->downs[0].clickCount, 1);
    EXPECT_EQ(child->downs[1].clickCount, 2);

    uitest::drag(*child, {10, 10}, {150, 90}, 2);   // ends outside the child
    ASSERT_GE(child->drags.size(), 2u);
    EXPECT_EQ(child->drags.back().location, Point(150, 90));
    EXPECT_TRUE(root->drags.empty());
    EXPECT_EQ(child->ups.back().location, Point(150, 90));
}

TEST(ViewEvents, TrackingAreasReportEnterAndExit) {
    auto root = std::make_shared<Recorder>(Rect(0, 0, 200, 100));
    auto child = std::make_shared<Recorder>(Rect(20, 20, 50, 50));
    child->addTrackingArea({}, TRACK_ENTERED_EXITED | TRACK_IN_VISIBLE_RECT);
    root->addSubview(child);
    uitest::mouseMove(*root, {5, 5});
    EXPECT_EQ(child->entered, 0);
    uitest::mouseMove(*root, {30, 30});
    EXPECT_EQ(child->entered, 1);
    uitest::mouseMove(*root, {150, 30});
    EXPECT_EQ(child->exited, 1);
}

TEST(ViewEvents, ScrollWheelPreciseAndLineDeltas) {
    auto root = std::make_shared<Recorder>(Rect(0, 0, 200, 100));
    uitest::scroll(*root, {10, 10}, 0, 1, false);
    uitest::scroll(*root, {10, 10}, 0, -24, true);
    ASSERT_EQ(root->scrolls.size(), 2u);
    EXPECT_FALSE(root->scrolls[0].hasPreciseScrollingDeltas);
    EXPECT_DOUBLE_EQ(root->scrolls[0].scrollingDeltaY, 1.0);
    EXPECT_TRUE(root->scrolls[1].hasPreciseScrollingDeltas);
    EXPECT_DOUBLE_EQ(root->scrolls[1].scrollingDeltaY, -24.0);
    EXPECT_EQ(root->scrolls[0].location, Point(10, 10));
}

TEST(ViewLayer, LayerPropertiesArePaintedAndReadable) {
    auto root = std::make_shared<View>(Rect(0, 0, 60, 40));
    auto box = std::make_shared<View>(Rect(10, 5, 20, 10));
    box->setBackgroundColor(Color(1, 0, 0, 1));
    box->setBorderWidth(2);
    box->setBorderColor(Color(0, 0, 1, 1));
    root->addSubview(box);
    EXPECT_EQ(box->borderWidth(), 2);
    Image img = root->snapshot();
    ASSERT_EQ(img.pixelWidth(), 60);
    // Pixel rows count from the bottom: (20, 10) lies inside the red fill.
    Color inside = img.pixelColor(20, 10);
    EXPECT_NEAR(inside.r, 1, 0.01);
    EXPECT_NEAR(inside.b, 0, 0.01);
    Color border = img.pixelColor(10, 10);
    EXPECT_NEAR(border.b, 1, 0.01);
    EXPECT_NEAR(img.pixelColor(5, 5).a, 0, 0.01);
}

// Restyling many views with what most of them have already (a calendar's
// cells) repaints only those whose look changes.
TEST(ViewLayer, SettingWhatAViewHasAlreadyAsksForNoRepaint) {
    auto root = std::make_shared<View>(Rect(0, 0, 200, 100));
    auto box = std::make_shared<View>(Rect(10, 10, 30, 20));
    box->setBackgroundColor(Color(1, 0, 0));
    box->setBorderColor(Color(0, 0, 1));
    box->setBorderWidth(1.5);
    box->setCornerRadius(6);
    box->setShadowColor(Color(0, 0, 1));
    box->setShadowRadius(7);
    box->setShadowOffset({0, 0});
    auto label = TextField::label("12", Rect(50, 10, 40, 20));
    label->setTextColor(Color(0.5, 0.5, 0.5));
    label->setFont(Font::system(12, FontWeight::Bold));
    auto button = std::make_shared<Button>(Rect(100, 10, 40, 20));
    auto dot = [](const Color& c) {
        return Image::draw(Size(8, 8), [&](DrawContext& ctx) { ctx.fillRect({0, 0, 8, 8}, c); });
    };
    button->setImage(dot(Color(1, 1, 1)));
    for (const auto& v : std::vector<std::shared_ptr<View>>{box, label, button}) root->addSubview(v);
    struct Case {
        const char* what;
        View& view;
        std::function<void()> same, other;
    } cases[] = {
        {"fill", *box, [&] { box->setBackgroundColor(Color(1, 0, 0)); }, [&] { box->setBackgroundColor(Color(0, 1, 0)); }},
        {"border colour", *box, [&] { box->setBorderColor(Color(0, 0, 1)); }, [&] { box->setBorderColor(std::nullopt); }},
        {"border width", *box, [&] { box->setBorderWidth(1.5); }, [&] { box->setBorderWidth(0); }},
        {"corner", *box, [&] { box->setCornerRadius(6); }, [&] { box->setCornerRadius(3); }},
        {"clipping", *box, [&] { box->setMasksToBounds(false); }, [&] { box->setMasksToBounds(true); }},
        {"text", *label, [&] { label->setStringValue("12"); }, [&] { label->setStringValue("13"); }},
        {"text colour", *label, [&] { label->setTextColor(Color(0.5, 0.5, 0.5)); },
         [&] { label->setTextColor(Color(1, 1, 1)); }},
        {"font", *label, [&] { label->setFont(Font::system(12, FontWeight::Bold)); },
         [&] { label->setFont(Font::system(12, FontWeight::Medium)); }},
        {"picture", *button, [&] { button->setImage(dot(Color(1, 1, 1))); },
         [&] { button->setImage(dot(Color(1, 0, 1))); }},
        // The same pixels as a template: drawn in the tint, not in their colours.
        {"template flag", *button, [&] { button->setImage(dot(Color(1, 0, 1))); },
         [&] { button->setImage(dot(Color(1, 0, 1)).withTemplate(true)); }},
        // The same words, but the colours and fonts of a styled text go.
        {"plain text after styled", *label, [&] { label->setStringValue("13"); },
         [&] {
             label->setAttributedStringValue(
                 AttributedString("13", TextAttributes(Font::system(14, FontWeight::Heavy), Color(1, 0, 0))));
             uitest::processEvents();
             label->setStringValue("13");
         }},
    };
    uitest::host(*root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::processEvents();
        ASSERT_FALSE(c.view.needsDisplay());
        c.same();
        EXPECT_FALSE(c.view.needsDisplay());
        c.other();
        EXPECT_TRUE(c.view.needsDisplay());
    }
    // A glowing view's shadow belongs to its superview's painting.
    box->setShadowOpacity(0.75);
    uitest::processEvents();
    box->setShadowColor(Color(0, 0, 1));
    box->setShadowRadius(7);
    box->setShadowOffset({0, 0});
    EXPECT_FALSE(root->needsDisplay());
    box->setShadowRadius(9);
    EXPECT_TRUE(root->needsDisplay());
}

// A control's font follows its control size until one is set, and from then
// on stays, even one equal to the size's default.
TEST(ViewLayer, AFontSetOnAControlOutlivesAControlSizeChange) {
    struct Case {
        const char* what;
        std::optional<Font> set;
        Font shown;   // after going small
    } cases[] = {
        {"none set", std::nullopt, Font::system(11)},
        {"the default set", Font::system(13), Font::system(13)},
        {"another set", Font::system(12, FontWeight::Bold), Font::system(12, FontWeight::Bold)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto button = std::make_shared<Button>(Rect(0, 0, 80, 24));
        if (c.set) button->setFont(*c.set);
        button->setControlSize(ControlSize::Small);
        EXPECT_EQ(button->font().pointSize(), c.shown.pointSize());
        EXPECT_EQ(button->font().weight(), c.shown.weight());
    }
}

namespace {

// Rebuilds its owner from inside its own click, as the panels do.
class RebuildOnClick : public View {
public:
    using View::View;
    int* clicks = nullptr;
    void mouseDown(const MouseEvent&) override {
        ++*clicks;
        View* owner = superview();
        owner->removeAllSubviews();   // destroys this view while its event runs
        auto fresh = std::make_shared<RebuildOnClick>(Rect(0, 0, 50, 50));
        fresh->clicks = clicks;
        owner->addSubview(fresh);
    }
};

class HandArea : public View {
public:
    using View::View;
    int windowMoves = 0;
    void resetCursorRects() override { addCursorRect(bounds(), Cursor::PointingHand); }
    void viewDidMoveToWindow() override { ++windowMoves; }
    bool acceptsFirstMouse() const override { return true; }
};

}  // namespace

TEST(ViewEvents, AViewRemovedDuringItsOwnClickIsSafe) {
    int clicks = 0;
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto first = std::make_shared<RebuildOnClick>(Rect(0, 0, 50, 50));
    first->clicks = &clicks;
    root->addSubview(first);
    first.reset();
    View* target = root->subviews()[0].get();
    uitest::click(*target, {10, 10});
    uitest::click(*root->subviews()[0], {10, 10});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(root->subviews().size(), 1u);
}

TEST(ViewEvents, PointingHandCursorAndWindowHook) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto area = std::make_shared<HandArea>(Rect(10, 10, 40, 30));
    root->addSubview(area);
    EXPECT_EQ(area->cursorAt({5, 5}), Cursor::PointingHand);
    EXPECT_EQ(area->cursorAt({45, 5}), Cursor::Arrow);
    EXPECT_EQ(area->qtWidget()->cursor().shape(), Qt::PointingHandCursor);
    // Growing keeps the hand over the whole bounds.
    area->setFrameSize({60, 30});
    EXPECT_EQ(area->cursorAt({55, 5}), Cursor::PointingHand);
    EXPECT_TRUE(area->acceptsFirstMouse());

    // The moved-to-window hook follows the root's host window.
    int token = 0;
    auto* fakeWindow = reinterpret_cast<Window*>(&token);
    EXPECT_EQ(area->window(), nullptr);
    root->setHostWindow(fakeWindow);
    EXPECT_EQ(area->window(), fakeWindow);
    EXPECT_EQ(area->windowMoves, 1);
    area->removeFromSuperview();
    EXPECT_EQ(area->window(), nullptr);
    EXPECT_EQ(area->windowMoves, 2);
    root->addSubview(area);
    EXPECT_EQ(area->windowMoves, 3);
    root->removeAllSubviews();
    EXPECT_EQ(area->windowMoves, 4);
    root->setHostWindow(nullptr);
}

// A quit signal that comes while the window system hands over a backlog of
// input (a drag flooding in) is acted upon at the next event, not once the
// whole backlog has been worked through.
TEST(ViewEvents, AQuitSignalIsActedUponAheadOfQueuedInput) {
    installQuitSignals();
    int handledAtQuit = -1;
    auto root = std::make_shared<Recorder>(Rect(0, 0, 200, 100));
    Application::shared().setTerminateHandler([&] { handledAtQuit = int(root->drags.size()); });
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        handledAtQuit = -1;
        root->drags.clear();
        uitest::mouseDown(*root, {10, 50});
        std::vector<Point> backlog;
        for (int i = 1; i <= 40; ++i) backlog.push_back({10.0 + i * 4, 50});
        // The signal arrives once the first of the queued moves has been handled.
        uitest::queuedMoves(*root, {backlog.front()});
        ::raise(sig);
        uitest::queuedMoves(*root, std::vector<Point>(backlog.begin() + 1, backlog.end()));
        uitest::processEvents();
        EXPECT_EQ(handledAtQuit, 1);
        EXPECT_EQ(root->drags.size(), backlog.size());   // the loop goes on (the test ends no loop)
        uitest::mouseUp(*root, backlog.back());
        Application::shared().resetForTesting();
        Application::shared().setTerminateHandler([&] { handledAtQuit = int(root->drags.size()); });
    }
    Application::shared().resetForTesting();
    // This test program ends on these signals as any other does.
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::signal(sig, SIG_DFL);
}
