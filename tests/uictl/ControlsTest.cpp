// Controls act on the user's gestures and never on values set in code.

#include "platform/ui/Application.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Fields.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

using namespace platform;

namespace {

// A window holding the views under test; keeps them alive.
struct Stage {
    // The member initialiser builds the window before the constructor body brings it to the front,
    // so every view added later goes into a window that is already ordered in.
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{100, 100, 400, 300}, WINDOW_STYLE_TITLED);
    // add hands back the same pointer it was given, typed as the caller's type, so a test can add
    // a Button or Slider and keep it in one expression.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> v) {
        window->contentView()->addSubview(v);
        return v;
    }
    Stage() { window->orderFront(); }
};

// Sends a press and then a release straight to the widget, then runs pending events so any action
// the key caused has run before the caller checks its counters; text stays empty for keys such as
// Return.
void key(QWidget* w, int k, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
    uitest::processEvents();
}

void type(QLineEdit* e, const std::string& s) {
    // A character below 128 is sent with its upper-case code as the key, which matches Qt's
    // numbering of letter and digit keys ('a' gives Qt::Key_A, '2' gives Qt::Key_2); any other
    // character goes with key 0 and only its text.
    for (QChar c : QString::fromStdString(s)) key(e, c.unicode() < 128 ? c.toUpper().unicode() : 0, QString(c));
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { Application::shared().resetForTesting(); }
};

}  // namespace

TEST_F(ControlsTest, ButtonFiresOnClickReleasedInsideOnly) {
    Stage s;
    int hits = 0;
    auto b = s.add(Button::make({10, 10, 100, 28}, "开始", [&] { ++hits; }));
    b->setTitle("暂停");  // code: nothing
    b->setHighlighted(true);
    // setTitle and setHighlighted are changes made in code, so the count must still be 0 here.
    EXPECT_EQ(hits, 0);
    // (50,14) is inside the 100×28 frame, so the press and the release both land on the button and
    // the action runs once.
    uitest::click(*b, {50, 14});
    EXPECT_EQ(hits, 1);
    // Pressed inside, released outside: no action.
    uitest::mouseDown(*b, {50, 14});
    // x=150 is past the button's width of 100, so the release happens outside it.
    uitest::mouseMove(*b, {150, 14});
    uitest::mouseUp(*b, {150, 14});
    EXPECT_EQ(hits, 1);
    // A disabled button ignores the same click.
    b->setEnabled(false);
    uitest::click(*b, {50, 14});
    EXPECT_EQ(hits, 1);
    // The sender form of the action.
    b->setEnabled(true);
    Control* sender = nullptr;
    // This form of the callback receives the control, and the click must pass the button itself as
    // the sender.
    b->setAction([&](Control& c) { sender = &c; });
    uitest::click(*b, {50, 14});
    EXPECT_EQ(sender, b.get());
}

TEST_F(ControlsTest, ButtonActingOnLeftAndRightMouseDown) {
    Stage s;
    int hits = 0;
    auto b = s.add(Button::make({10, 10, 60, 24}, "●", [&] { ++hits; }));
    // With this mask the action fires on the press of either mouse button, and the release that
    // follows adds nothing.
    b->sendActionOn(EVENT_MASK_LEFT_MOUSE_DOWN | EVENT_MASK_RIGHT_MOUSE_DOWN);
    uitest::mouseDown(*b, {5, 5});
    EXPECT_EQ(hits, 1);  // on the press, not the release
    uitest::mouseUp(*b, {5, 5});
    EXPECT_EQ(hits, 1);
    uitest::click(*b, {5, 5}, MouseButton::Right);
    EXPECT_EQ(hits, 2);
    // A plain button ignores the right button.
    auto plain = s.add(Button::make({100, 10, 60, 24}, "x", [&] { hits += 10; }));
    // Without sendActionOn the right button does nothing, so hits stays 2 and does not become 12.
    uitest::click(*plain, {5, 5}, MouseButton::Right);
    EXPECT_EQ(hits, 2);
}

TEST_F(ControlsTest, ReturnPressesTheKeyButtonUnlessAFieldConsumesIt) {
    Stage s;
    int pressed = 0, fieldActions = 0, ended = 0;
    auto b = s.add(Button::make({10, 10, 100, 28}, "应用", [&] { ++pressed; }));
    // With Return as its key equivalent, this button is pressed when a Return reaches the window.
    b->setKeyEquivalent("\r");
    auto plainField = s.add(std::make_shared<TextField>(Rect{10, 100, 120, 22}));
    auto actionField = s.add(std::make_shared<TextField>(Rect{10, 140, 120, 22}));
    actionField->setAction([&] { ++fieldActions; });
    actionField->onEndEditing = [&](TextField&) { ++ended; };
    uitest::host(*b);

    // plainField has no action, so its Return passes on to the window and presses the key button.
    key(plainField->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(pressed, 1);  // no action on the field: Return goes to the window
    // actionField has an action, so it takes the Return: its action runs and editing ends, but the
    // button is not pressed.
    key(actionField->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(pressed, 1);  // consumed by the field
    EXPECT_EQ(fieldActions, 1);
    EXPECT_EQ(ended, 1);
    // A disabled key button is not pressed by Return either.
    b->setEnabled(false);
    key(plainField->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
}

TEST_F(ControlsTest, TextFieldReportsTypingButNotCodeChanges) {
    Stage s;
    auto f = s.add(std::make_shared<TextField>(Rect{10, 10, 120, 22}));
    // The placeholder is not a value, and the field stays empty until setStringValue.
    f->setPlaceholderString("25");
    std::vector<std::string> seen;
    f->onTextChange = [&](TextField& t) { seen.push_back(t.stringValue()); };
    // Setting "1" from code reports nothing; typing "2" afterwards appends to it, so the only
    // report is "12" and intValue reads 12.
    f->setStringValue("1");
    EXPECT_TRUE(seen.empty());
    type(f->lineEdit(), "2");
    EXPECT_EQ(seen, (std::vector<std::string>{"12"}));
    EXPECT_EQ(f->intValue(), 12);

    auto label = s.add(TextField::label("未设定", {10, 60, 120, 18}));
    EXPECT_FALSE(label->isEditable());
    EXPECT_EQ(label->lineEdit(), nullptr);
    // doubleValue takes the leading number and gives 0 when there is none: "12abc" gives 12, and
    // "abc" and "" give 0; "inf" is expected to read as 0, not as infinity.
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"75", 75}, {"2.5", 2.5}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-3", -3}, {"inf", 0}};
    for (const auto& c : cases) {
        f->setStringValue(c.text);
        EXPECT_DOUBLE_EQ(f->doubleValue(), c.value) << c.text;
    }
}

TEST_F(ControlsTest, SwitchAndSegmentedControlAndStepper) {
    Stage s;
    int sw = 0, seg = 0, step = 0;
    auto toggle = s.add(std::make_shared<Switch>(Rect{10, 10, 46, 20}));
    toggle->setAction([&] { ++sw; });
    // setOn from code fires nothing; the click in the middle of the 46×20 switch turns it from on
    // to off and fires once.
    toggle->setOn(true);
    EXPECT_EQ(sw, 0);
    uitest::click(*toggle, {23, 10});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(sw, 1);

    auto ratios = s.add(SegmentedControl::make({10, 50, 250, 24}, {"6:1", "4:1", "3:1", "2:1", "16:9"}));
    ratios->setToolTip("提示框按 6:1 显示", 0);
    ratios->setToolTip("提示框按 16:9 显示", 4);
    ratios->setAction([&] { ++seg; });
    // setSelectedSegment from code fires nothing.
    ratios->setSelectedSegment(2);
    EXPECT_EQ(seg, 0);
    // x=240 of a control 250 wide lies in the last of the five segments, index 4.
    uitest::click(*ratios, {240, 12});
    EXPECT_EQ(ratios->selectedSegment(), 4);
    EXPECT_EQ(seg, 1);
    EXPECT_EQ(ratios->toolTip(4), "提示框按 16:9 显示");
    // Segment 1 has no tooltip set, so it reads as empty.
    EXPECT_EQ(ratios->toolTip(1), "");
    uitest::mouseMove(*ratios, {5, 12});
    // Hovering over segment 0 sets the view's own tooltip, read through View::toolTip, to segment
    // 0's text.
    EXPECT_EQ(ratios->View::toolTip(), "提示框按 6:1 显示");

    auto gap = s.add(std::make_shared<Stepper>(Rect{300, 10, 19, 20}));
    gap->setMinValue(0);
    gap->setMaxValue(60);
    gap->setAction([&] { ++step; });
    // 59.5 is set silently; the first step up is capped by the maximum at 60, and a second up
    // click at 60 changes nothing and fires nothing.
    gap->setDoubleValue(59.5);
    EXPECT_EQ(step, 0);
    uitest::click(*gap, {9, 18});  // upper half
    EXPECT_DOUBLE_EQ(gap->doubleValue(), 60);
    EXPECT_EQ(step, 1);
    uitest::click(*gap, {9, 18});  // at the maximum: no change, no action
    EXPECT_EQ(step, 1);
    // y=2 lies in the lower half of the stepper, which is 20 high; one step down from 60 gives 59.
    uitest::click(*gap, {9, 2});
    EXPECT_DOUBLE_EQ(gap->doubleValue(), 59);
    EXPECT_EQ(step, 2);
}

TEST_F(ControlsTest, SliderContinuousAndOnRelease) {
    Stage s;
    int cont = 0, once = 0;
    auto a = s.add(Slider::make({10, 10, 200, 24}, 0, 47, 24));
    // 25 tick marks over 0…47 give 24 gaps of 47/24 ≈ 1.958 each.
    a->setNumberOfTickMarks(25);
    a->setAction([&] { ++cont; });
    auto b = s.add(Slider::make({10, 60, 200, 20}, 0, 1, 0.5));
    // Because b is not continuous, it acts once at the end of a gesture instead of on every move.
    b->setContinuous(false);
    b->setControlSize(ControlSize::Small);
    b->setAction([&] { ++once; });

    a->setDoubleValue(100);  // limited, silent
    EXPECT_DOUBLE_EQ(a->doubleValue(), 47);
    EXPECT_EQ(cont, 0);
    // The drag goes in 4 moves from the knob at 47 to where 10 sits, and a continuous slider acts
    // on at least 3 of them; on a track 200 points wide one point is worth about 47/200 ≈ 0.24,
    // hence the 0.3 tolerance.
    uitest::drag(*a, {a->knobCenterX(47), 16}, {a->knobCenterX(10), 16}, 4);
    EXPECT_GE(cont, 3);
    EXPECT_NEAR(a->doubleValue(), 10, 0.3);  // within a pixel

    // b gets the same 4-move drag but only one action, at the release; its range of 1 makes a
    // point worth about 0.005, inside 0.01.
    uitest::drag(*b, {b->knobCenterX(0.5), 10}, {b->knobCenterX(0.9), 10}, 4);
    EXPECT_EQ(once, 1);
    EXPECT_NEAR(b->doubleValue(), 0.9, 0.01);
    // A click on the track jumps there.
    uitest::click(*b, {b->knobCenterX(0.1), 10});
    EXPECT_EQ(once, 2);
    EXPECT_NEAR(b->doubleValue(), 0.1, 0.01);
    // Ticks spread over the range.
    EXPECT_DOUBLE_EQ(a->tickMarkValue(0), 0);
    EXPECT_DOUBLE_EQ(a->tickMarkValue(24), 47);
    // 10 / 1.958 ≈ 5.1, so the nearest tick is number 5, at 47 × 5 / 24 ≈ 9.79.
    EXPECT_DOUBLE_EQ(a->closestTickMarkValue(10), 47.0 * 5 / 24);
}

// Moves that arrive together (a fast drag, a flood of input) give the
// action once, at the last of them, when the loop comes round; a release
// before that acts at its own place and leaves nothing for later.
TEST_F(ControlsTest, SliderMovesOfOneTurnActOnceAtTheLast) {
    Stage s;
    std::vector<double> acted;
    auto a = s.add(Slider::make({10, 10, 200, 24}, 0, 100, 50));
    a->setAction([&] { acted.push_back(a->doubleValue()); });
    const double y = 12;
    uitest::mouseDown(*a, {a->knobCenterX(50), y});
    // All three moves are queued before the event loop turns, so nothing has acted yet.
    uitest::queuedMoves(*a, {{a->knobCenterX(60), y}, {a->knobCenterX(70), y}, {a->knobCenterX(80), y}});
    EXPECT_TRUE(acted.empty());
    // One turn of the loop runs the action once, with the value of the last queued move, 80.
    uitest::processEvents();
    ASSERT_EQ(acted.size(), 1u);
    EXPECT_NEAR(acted[0], 80, 0.5);
    // One move per turn: each acts.
    uitest::mouseMove(*a, {a->knobCenterX(30), y});
    uitest::mouseMove(*a, {a->knobCenterX(20), y});
    ASSERT_EQ(acted.size(), 3u);
    EXPECT_NEAR(acted[1], 30, 0.5);
    EXPECT_NEAR(acted[2], 20, 0.5);
    // Released, and pressed on the knob again, before the loop came round to
    // the last move: the release acts where it is, the move is gone.
    uitest::queuedMoves(*a, {{a->knobCenterX(40), y}});
    MouseEvent e;
    e.location = {a->knobCenterX(90), y};
    // The direct mouseUp acts at 90 and drops the queued move, so the loop turn that follows adds
    // one action at 90 and none at 40.
    a->mouseUp(e);
    e.location = {a->knobCenterX(90), y};
    a->mouseDown(e);
    uitest::processEvents();
    ASSERT_EQ(acted.size(), 4u);
    EXPECT_NEAR(acted[3], 90, 0.5);
    uitest::mouseUp(*a, {a->knobCenterX(90), y});   // the gesture ends for the window system too
    EXPECT_NEAR(a->doubleValue(), 90, 0.5);
}

TEST_F(ControlsTest, PopUpTitlesTagsAndDuplicates) {
    Stage s;
    int acts = 0;
    auto p = s.add(std::make_shared<PopUpButton>(Rect{10, 10, 150, 22}));
    p->setAction([&] { ++acts; });
    p->addItems({"Basso", "Glass", "Ping"});
    p->addSeparator();
    p->addItem("mine");
    p->addItem("Glass");  // an imported "Glass" replaces the system one
    // The separator is listed with an empty title, and "Glass" now appears only once, at the end
    // after "mine".
    EXPECT_EQ(p->itemTitles(), (std::vector<std::string>{"Basso", "Ping", "", "mine", "Glass"}));
    EXPECT_EQ(p->indexOfSelectedItem(), 0);  // the first item shows
    EXPECT_TRUE(p->selectItemWithTitle("mine"));
    // A failed title search returns false and keeps the current selection, so "mine" is still
    // selected.
    EXPECT_FALSE(p->selectItemWithTitle("Nope"));
    EXPECT_EQ(p->titleOfSelectedItem(), "mine");
    p->selectItem(2);  // a separator cannot be selected
    // Asking for the separator leaves nothing selected: the index is −1 and the title is empty.
    EXPECT_EQ(p->indexOfSelectedItem(), -1);
    EXPECT_EQ(p->titleOfSelectedItem(), "");
    // None of these selections made in code fire the action.
    EXPECT_EQ(acts, 0);

    auto sleep = s.add(std::make_shared<PopUpButton>(Rect{10, 60, 150, 22}));
    const std::pair<const char*, int> presets[] = {{"跟随系统", -1}, {"永不", 0}, {"1 分钟", 1}, {"5 分钟", 5}};
    for (auto& [title, tag] : presets) {
        sleep->addItem(title);
        // lastItem is the item just added, so each preset gets its tag straight after it is added.
        sleep->lastItem()->tag = tag;
    }
    EXPECT_TRUE(sleep->selectItemWithTag(5));
    EXPECT_EQ(sleep->titleOfSelectedItem(), "5 分钟");
    // A tag that is not found clears the selection, unlike the failed title search above, which
    // kept "mine".
    EXPECT_FALSE(sleep->selectItemWithTag(45));
    EXPECT_EQ(sleep->indexOfSelectedItem(), -1);
    // With nothing selected, selectedTag gives −1, the same number as the first preset's tag; it
    // is the index check above that shows no item is chosen.
    EXPECT_EQ(sleep->selectedTag(), -1);

    // A click opens the menu; userSelect stands for the user's choice, closes the menu and fires
    // the action once.
    uitest::click(*p, {20, 11});
    EXPECT_TRUE(p->isMenuOpen());
    p->userSelect(1);
    EXPECT_FALSE(p->isMenuOpen());
    EXPECT_EQ(p->titleOfSelectedItem(), "Ping");
    EXPECT_EQ(acts, 1);
    // Choosing the separator changes nothing and fires nothing.
    p->userSelect(2);  // the separator: nothing
    EXPECT_EQ(acts, 1);
    // An emptied pop-up has no selection.
    p->removeAllItems();
    EXPECT_EQ(p->numberOfItems(), 0);
    EXPECT_EQ(p->indexOfSelectedItem(), -1);
}

TEST_F(ControlsTest, ColorWellsShareThePanelOneActiveAtATime) {
    Stage s;
    auto a = s.add(std::make_shared<ColorWell>(Rect{10, 10, 46, 22}));
    auto b = s.add(std::make_shared<ColorWell>(Rect{70, 10, 46, 22}));
    int actsA = 0, actsB = 0, notes = 0;
    a->setAction([&] { ++actsA; });
    b->setAction([&] { ++actsB; });
    // The observer counts colour changes the user makes in the shared panel; its handle is kept so
    // it can be removed at the end.
    int obs = ColorPanel::shared().addColorChangeObserver([&](const Color&) { ++notes; });
    a->setColor(Color(1, 0, 0));
    EXPECT_EQ(actsA, 0);

    // Clicking a well makes it active, shows the shared panel and loads the well's colour into it.
    uitest::click(*a, {20, 11});
    EXPECT_TRUE(a->isActive());
    EXPECT_TRUE(ColorPanel::shared().isVisible());
    EXPECT_EQ(ColorPanel::shared().color(), Color(1, 0, 0));
    // Clicking a second well takes the panel over, so only one well is active at a time.
    uitest::click(*b, {20, 11});
    EXPECT_FALSE(a->isActive());
    EXPECT_TRUE(b->isActive());

    ColorPanel::shared().setShowsAlpha(false);
    // The user's pick goes only to the active well b, and with the alpha control hidden its 0.5
    // opacity becomes 1; the observer hears of it once.
    ColorPanel::shared().userPicked(Color(0, 0, 1, 0.5));
    EXPECT_EQ(b->color(), Color(0, 0, 1, 1));  // no opacity without the alpha control
    EXPECT_EQ(actsB, 1);
    EXPECT_EQ(actsA, 0);
    EXPECT_EQ(notes, 1);
    ColorPanel::shared().setColor(Color(0, 1, 0));  // code: silent
    EXPECT_EQ(notes, 1);
    uitest::click(*b, {20, 11});  // a click on the active well lets go
    EXPECT_FALSE(b->isActive());
    // The panel and its observers are shared, so the test removes its observer and closes the
    // panel before it ends.
    ColorPanel::shared().removeColorChangeObserver(obs);
    ColorPanel::shared().close();
}
