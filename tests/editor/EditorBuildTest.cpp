// The banner editor's lifetime and construction: one editor at a time, the
// popover's behaviour while it is open, the font faces, the ratio snapping,
// the stage and panel heights, and every control's first value from the
// saved state.

#include "EditorFixture.h"

#include "alarm/AlarmManager.h"
#include "core/ColorText.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace editortest;
using platform::Color;
using platform::PopoverBehavior;
using platform::Rect;

// ---- Heights and ratios -------------------------------------------------------------------

TEST(EditorGeometry, StageAndContentHeightsForEachRatio) {
    // Each row pairs a ratio with the stage height and the window's content height; the stage is
    // 480 wide, so 6 gives 480/6 = 80 and 16:9 gives 480 × 9/16 = 270.
    struct Case {
        double ratio, stage, content;
    } cases[] = {
        {6, 80, 328},   {4, 120, 368},  {3, 160, 408},  {2, 240, 488}, {16.0 / 9, 270, 518},
        {1.05, 457, 705}, {0.5, 457, 705}, {0, 457, 705}, {7.5, 64, 312}, {9, 64, 312},
    };
    // The rows keep the stage height within 64..457: ratios 1.05, 0.5 and 0 all stop at 457, while
    // 7.5 (480/7.5 = 64) and 9 (53.3) both give 64. Content is the stage plus 248 in every row,
    // e.g. 80 + 248 = 328.
    for (const auto& c : cases) {
        // SCOPED_TRACE tags any failure with the ratio of its row.
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(AlarmBackgroundWindow::stageHeight(c.ratio), c.stage);
        EXPECT_EQ(AlarmBackgroundWindow::contentHeight(c.stage), c.content);
    }
}

TEST(EditorGeometry, AStoredRatioSnapsToAListedOneOrSix) {
    // stored is the ratio as saved, empty when none was saved; ratio is what the editor should
    // use.
    struct Case {
        std::optional<double> stored;
        double ratio;
    } cases[] = {
        {std::nullopt, 6}, {6, 6},       {6.005, 6}, {5, 6},    {4.009, 4},      {3, 3},
        {2, 2},            {1.78, 16.0 / 9}, {1.5, 6}, {-4, 6}, {std::numeric_limits<double>::quiet_NaN(), 6},
    };
    // Values near a listed ratio snap to it: 6.005 to 6, 4.009 to 4, and 1.78 to 16/9 ≈ 1.7778.
    // Unlisted ones such as 5 or 1.5, negatives, NaN and an empty value all give 6.
    for (const auto& c : cases) {
        // An empty value is traced as -1, so every row gets a label.
        SCOPED_TRACE(c.stored.value_or(-1));
        EXPECT_DOUBLE_EQ(AlarmBackgroundWindow::snappedRatio(c.stored), c.ratio);
    }
}

TEST(EditorGeometry, RatioTitles) {
    struct Case {
        double ratio;
        const char* title;
    } cases[] = {{6, "6:1"}, {4.005, "4:1"}, {3, "3:1"}, {2, "2:1"}, {1.78, "16:9"}, {5, "5.00:1"}, {1.5, "1.50:1"}};
    // Listed ratios get their short title after snapping, so 4.005 reads 4:1 and 1.78 reads 16:9;
    // any other ratio is written with two decimals, so 5 becomes "5.00:1".
    for (const auto& c : cases) EXPECT_EQ(AlarmBackgroundWindow::ratioTitle(c.ratio), c.title) << c.ratio;
}

TEST(EditorGeometry, FontOptionsStartWithTheSystemFaceAndSkipHiddenFamilies) {
    using O = AlarmBackgroundWindow::FontOption;
    // Even with no families, the list keeps the system face first; its empty name stands for the
    // system bold font.
    EXPECT_EQ(AlarmBackgroundWindow::fontOptionsFor({}), (std::vector<O>{{"系统默认（系统粗体）", ""}}));
    // Families that start with a dot are dropped, while a dot inside a name is kept. The rest keep
    // their given order, with label and name equal.
    EXPECT_EQ(AlarmBackgroundWindow::fontOptionsFor({"Zed", ".Hidden", "Abc", ".LastResort", "Mid.Dot"}),
              (std::vector<O>{{"系统默认（系统粗体）", ""}, {"Zed", "Zed"}, {"Abc", "Abc"}, {"Mid.Dot", "Mid.Dot"}}));
    // The installed families, in the font manager's order.
    const auto options = AlarmBackgroundWindow::FONT_OPTIONS();
    const auto families = platform::Font::availableFamilies();
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.front(), (O{"系统默认（系统粗体）", ""}));
    // The live list must be exactly what fontOptionsFor makes of the installed families, so both
    // follow one filtering rule.
    EXPECT_EQ(options, AlarmBackgroundWindow::fontOptionsFor(families));
    // Needs at least one visible installed family in the test environment.
    EXPECT_GT(options.size(), 1u);
}

// ---- One editor, and the popover while it is open --------------------------------------------

TEST_F(EditorTest, OneEditorAtATimeBroughtToTheFrontWithItsEditsKept) {
    // Before the first present, there is neither an open flag nor a shared instance.
    EXPECT_FALSE(AlarmBackgroundWindow::isOpen());
    EXPECT_FALSE(AlarmBackgroundWindow::shared());
    auto first = open();
    ASSERT_TRUE(first);
    EXPECT_TRUE(AlarmBackgroundWindow::isOpen());
    EXPECT_TRUE(first->window->isVisible());
    EXPECT_TRUE(first->window->isKeyWindow());
    EXPECT_EQ(first->window->title(), "闹铃提示框背景");
    // Centred on the screen's visible area.
    EXPECT_NEAR(first->window->frame().midX(), 720, 0.5);

    // A value changed before hiding must survive, which proves the next present reuses the same
    // instance instead of building a new one.
    first->fontSlider->setDoubleValue(30);
    first->window->orderOut();  // behind, or hidden
    // isOpen follows visibility, so ordering out clears it while shared() still returns the
    // editor.
    EXPECT_FALSE(AlarmBackgroundWindow::isOpen());
    AlarmBackgroundWindow::present(controller());
    EXPECT_EQ(AlarmBackgroundWindow::shared(), first);
    EXPECT_TRUE(first->window->isVisible());
    EXPECT_TRUE(first->window->isKeyWindow());
    EXPECT_EQ(first->fontSlider->doubleValue(), 30);

    // The close button ends the editor: afterwards both isOpen and shared() report nothing.
    first->window->performClose();  // the close button
    EXPECT_FALSE(AlarmBackgroundWindow::isOpen());
    EXPECT_FALSE(AlarmBackgroundWindow::shared());
    // Let go once the close is done; a new present builds a fresh editor.
    std::weak_ptr<AlarmBackgroundWindow> gone = first;
    first.reset();
    testenv::clock().runPending();
    EXPECT_TRUE(gone.expired());
    auto second = open();
    // A fresh editor reads the saved state again, so the unsaved 30 is gone and the default 16
    // shows.
    EXPECT_EQ(second->fontSlider->doubleValue(), 16);
}

TEST_F(EditorTest, ThePopoverIsApplicationDefinedWhileTheEditorIsOpenAndRestoredAfter) {
    // Both starting behaviours are tried, so the restore cannot pass by matching one fixed value.
    for (PopoverBehavior before : {PopoverBehavior::Transient, PopoverBehavior::Semitransient}) {
        popover()->setBehavior(before);
        auto editor = open();
        // The editor records the popover's earlier behaviour in prevBehavior before switching to
        // ApplicationDefined, and closeWindow puts that value back.
        EXPECT_EQ(editor->prevBehavior, before);
        EXPECT_EQ(popover()->behavior(), PopoverBehavior::ApplicationDefined);
        editor->closeWindow();
        EXPECT_EQ(popover()->behavior(), before);
        // closeEditor drops the instance, so the next round opens a new editor that records the
        // newly set behaviour.
        closeEditor();
    }
}

TEST_F(EditorTest, OutsideClicksLeaveThePopoverOpenWhileTheEditorIsShown) {
    openPopover();
    auto editor = open();
    // A desktop click has no window. While the editor is shown, neither such a click nor a click
    // inside the editor closes the popover.
    platform::MonitorEvent click;  // on the desktop, far from both windows
    click.locationInWindow = {5, 5};
    delegate->handleOutsideClick(click);
    EXPECT_TRUE(popover()->isShown());
    // A click inside the editor's panel: the popover stays too.
    platform::MonitorEvent inEditor;
    inEditor.window = editor->window;
    inEditor.locationInWindow = {270, 100};
    delegate->handleOutsideClick(inEditor);
    EXPECT_TRUE(popover()->isShown());

    // Once the editor is closed, the same desktop click dismisses the popover as usual.
    editor->closeWindow();
    delegate->handleOutsideClick(click);
    EXPECT_FALSE(popover()->isShown());
}

TEST_F(EditorTest, TheEditorAndItsColourPanelStandInFrontOfThePopover) {
    openPopover();
    auto e = open();
    // The editor must rank above the popover both by window level and in the front-to-back order.
    const int popoverLevel = popover()->window()->level();
    EXPECT_GT(e->window->level(), popoverLevel);
    EXPECT_GE(e->window->level(), platform::WINDOW_LEVEL_FLOATING);
    auto front = platform::Window::orderedWindows();
    // at gives a window's position in the front-to-back list; a smaller index means nearer the
    // front.
    auto at = [&](const platform::Window* w) {
        return std::find_if(front.begin(), front.end(), [&](auto& x) { return x.get() == w; }) - front.begin();
    };
    EXPECT_LT(at(e->window.get()), at(popover()->window().get()));

    // A colour well of the editor brings the colour panel in front of both.
    paneltest::clickMiddle(*e->fontColorWell);
    auto colours = platform::ColorPanel::shared().window();
    ASSERT_TRUE(colours);
    EXPECT_TRUE(colours->isVisible());
    EXPECT_GT(colours->level(), e->window->level());
    EXPECT_FALSE(colours->frame().intersects(e->window->frame()));  // beside it, not over it
    EXPECT_EQ(colours->frame().maxX(), e->window->frame().minX() - 12);
    // The order is read again because the panel opened after the first snapshot.
    front = platform::Window::orderedWindows();
    EXPECT_LT(at(colours.get()), at(e->window.get()));
    // Deactivating the well and closing the panel keeps the shared panel out of later tests.
    e->fontColorWell->deactivate();
    platform::ColorPanel::shared().close();
}

TEST_F(EditorTest, ClosingWithoutApplySavesNothing) {
    // 22 is saved first, so the check can tell the stored size apart from the slider's 40.
    auto editor = openWith([](core::AppState& s) { s.alarmTextSize = 22; });
    const std::string before = apptest::readFile(core::STATE_PATH());
    editor->fontSlider->setDoubleValue(40);
    // sendAction fires the slider as a user drag would. Together with the pad move, this changes
    // only the editor, not the file or the controller state.
    editor->fontSlider->sendAction();
    editor->posPad->setPos(1, 1);
    editor->window->performClose();
    EXPECT_EQ(apptest::readFile(core::STATE_PATH()), before);
    EXPECT_EQ(controller()->state.alarmTextSize, 22);
}

TEST_F(EditorTest, ColourPanelChangesReachOnlyAnOpenEditor) {
    auto editor = open();
    // Any pick refreshes the preview, with or without a well of the editor active.
    controller()->state.alarmMessage = "喝水";
    // A pick rebuilds the preview from the controller's current message. After closing, a new
    // message and a new pick leave the old title, so the closed editor no longer follows picks.
    platform::ColorPanel::shared().userPicked(Color(0, 0.5, 0));
    EXPECT_EQ(editor->stage->previewTitle(), "喝水");
    editor->closeWindow();
    controller()->state.alarmMessage = "开会";
    platform::ColorPanel::shared().userPicked(Color(0.5, 0, 0));
    EXPECT_EQ(editor->stage->previewTitle(), "喝水");
    platform::ColorPanel::shared().close();
}

// ---- Construction ---------------------------------------------------------------------------

TEST_F(EditorTest, WithoutAHostTheDefaultsShowAndThePopoverIsLeftAlone) {
    popover()->setBehavior(PopoverBehavior::Semitransient);
    // With no controller, the editor still opens on built-in defaults and leaves the popover's
    // behaviour alone; it stays Semitransient now and after closing.
    AlarmBackgroundWindow::present(nullptr);
    auto e = AlarmBackgroundWindow::shared();
    ASSERT_TRUE(e);
    EXPECT_EQ(popover()->behavior(), PopoverBehavior::Semitransient);
    // The default ratio 6 selects the first segment and gives a 480 × 80 stage in a 540 × 328
    // window.
    EXPECT_EQ(e->curRatio, 6);
    EXPECT_EQ(e->seg->selectedSegment(), 0);
    EXPECT_EQ(e->stage->frame(), (Rect{30, 58, 480, 80}));
    EXPECT_EQ(e->root->frame().size, (platform::Size{540, 328}));
    EXPECT_EQ(e->window->frame().size, (platform::Size{540, 328}));
    EXPECT_EQ(e->fontSlider->doubleValue(), 16);
    EXPECT_EQ(e->strokeSlider->doubleValue(), 0);
    EXPECT_EQ(e->fontColorWell->color(), Color::white());
    EXPECT_EQ(e->strokeColorWell->color(), Color::black());
    EXPECT_EQ(e->subColorWell->color(), Color::white());
    EXPECT_EQ(e->fontFacePopup->indexOfSelectedItem(), 0);
    EXPECT_EQ(e->fontFacePopup->titleOfSelectedItem(), "系统默认（系统粗体）");
    EXPECT_EQ(e->posPad->posX(), 0);
    EXPECT_EQ(e->posPad->posY(), 0);
    EXPECT_EQ(e->stage->bgColor(), core::ALARM_BG_DEFAULT);
    EXPECT_EQ(e->colorWell->color(), core::ALARM_BG_DEFAULT);
    EXPECT_FALSE(e->stage->hasImage());
    // When nothing was saved, neither the gap nor the sub colour counts as the user's own.
    EXPECT_FALSE(e->subGapTouched);
    EXPECT_FALSE(e->subColorTouched);
    EXPECT_EQ(e->stage->previewTitle(), "⏰ 时间已经到了");
    e->closeWindow();
    EXPECT_EQ(popover()->behavior(), PopoverBehavior::Semitransient);
}

TEST_F(EditorTest, EveryControlIsBuiltWithItsTextsAndPlaces) {
    auto e = open();
    // 328 is the content height for the default ratio 6. The upper controls sit at fixed offsets
    // below this top edge, while the stage and the bottom row keep fixed y values.
    const double H = 328;
    EXPECT_EQ(e->titleLabel->stringValue(), "🖼 提示框背景与文字（比例、字号与到点弹框一致）");
    EXPECT_EQ(e->titleLabel->frame(), (Rect{30, H - 36, 480, 22}));
    EXPECT_EQ(e->ratioLabel->stringValue(), "尺寸比例");
    EXPECT_EQ(e->seg->frame(), (Rect{90, H - 66, 270, 24}));
    ASSERT_EQ(e->seg->segmentCount(), 5);
    const char* labels[] = {"6:1", "4:1", "3:1", "2:1", "16:9"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(e->seg->label(i), labels[i]);
        // Each segment's tooltip embeds its label, so the five tooltips differ only in the ratio.
        EXPECT_EQ(e->seg->toolTip(i), std::string("提示框按 ") + labels[i] + " 显示；按此比例上传图片最吻合");
    }
    EXPECT_EQ(e->recLabel->stringValue(), "建议 1200×200");
    EXPECT_EQ(e->recLabel->frame(), (Rect{370, H - 62, 140, 16}));
    EXPECT_EQ(e->fontFaceLabel->stringValue(), "字体");
    EXPECT_EQ(e->fontFacePopup->frame(), (Rect{66, H - 96, 290, 22}));
    EXPECT_EQ(e->fontLabel->stringValue(), "字号");
    EXPECT_EQ(e->fontSlider->frame(), (Rect{66, H - 120, 186, 16}));
    EXPECT_EQ(e->fontSlider->minValue(), 8);
    // A continuous slider reports while it is dragged, not only on release.
    EXPECT_TRUE(e->fontSlider->isContinuous());
    EXPECT_EQ(e->fontValue->stringValue(), "16 pt");
    EXPECT_EQ(e->fontColorLabel->stringValue(), "字体色");
    EXPECT_EQ(e->fontColorWell->frame(), (Rect{358, H - 122, 46, 22}));
    EXPECT_EQ(e->fontColorWell->toolTip(), "点开用色轮挑字体颜色");
    EXPECT_EQ(e->strokeLabel->stringValue(), "边框");
    EXPECT_EQ(e->strokeSlider->maxValue(), 50);
    EXPECT_EQ(e->strokeSlider->toolTip(), "文字描边粗细；拖到 0 = 无边框");
    // A zero stroke is shown as the word for none, not as 0.
    EXPECT_EQ(e->strokeValue->stringValue(), "无");
    EXPECT_EQ(e->strokeColorLabel->stringValue(), "边框色");
    EXPECT_EQ(e->strokeColorWell->frame(), (Rect{358, H - 148, 46, 22}));
    EXPECT_EQ(e->subGapLabel->stringValue(), "提醒间距");
    EXPECT_EQ(e->subGapField->frame(), (Rect{90, H - 174, 48, 20}));
    // The gap can be typed into the field as well as stepped; the stepper stops at 0 and 60
    // instead of wrapping.
    EXPECT_TRUE(e->subGapField->isEditable());
    EXPECT_EQ(e->subGapStepper->frame(), (Rect{140, H - 174, 19, 20}));
    EXPECT_EQ(e->subGapStepper->minValue(), 0);
    EXPECT_EQ(e->subGapStepper->maxValue(), 60);
    EXPECT_FALSE(e->subGapStepper->valueWraps());
    EXPECT_EQ(e->subColorLabel->stringValue(), "提醒字色");
    EXPECT_EQ(e->subColorWell->frame(), (Rect{358, H - 174, 46, 22}));
    EXPECT_EQ(e->posPad->frame(), (Rect{436, H - 172, 74, 74}));
    EXPECT_EQ(e->stage->frame(), (Rect{30, 58, 480, 80}));
    EXPECT_EQ(e->colorWell->frame(), (Rect{276, 20, 72, 24}));
    EXPECT_EQ(e->colorWell->toolTip(), "点开用色轮挑背景色");
    EXPECT_EQ(e->applyBtn->frame(), (Rect{420, 18, 90, 28}));
    EXPECT_EQ(e->applyBtn->attributedTitle().string(), "应用");
    // Return is the apply button's key equivalent.
    EXPECT_EQ(e->applyBtn->keyEquivalent(), "\r");
    // The picker and reset buttons are found in the view tree by title, and the background label
    // by its text, which must appear exactly once.
    auto pick = paneltest::button(*e->root, "🖼 选择图片");
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->frame(), (Rect{30, 18, 100, 28}));
    auto reset = paneltest::button(*e->root, "↩︎ 重置");
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->frame(), (Rect{136, 18, 76, 28}));
    EXPECT_EQ(reset->toolTip(), "清除已选背景图，恢复纯色背景");
    auto bg = paneltest::labels(*e->root, "背景色：");
    ASSERT_EQ(bg.size(), 1u);
    EXPECT_EQ(bg[0]->frame(), (Rect{222, 24, 52, 16}));
    // The font pop-up: one item per offered face, each in its own face.
    const auto options = AlarmBackgroundWindow::FONT_OPTIONS();
    // Each menu item carries the face name as its represented object and a 13-point sample in its
    // own face, matching resolveAlarmFont for that name.
    ASSERT_EQ(e->fontFacePopup->numberOfItems(), int(options.size()));
    for (size_t i = 0; i < options.size(); ++i) {
        const platform::MenuItem* item = e->fontFacePopup->item(int(i));
        EXPECT_EQ(item->title, options[i].label);
        EXPECT_EQ(item->representedObject, options[i].name);
        ASSERT_TRUE(item->attributedTitle);
        EXPECT_EQ(item->attributedTitle->runs().front().attributes.font,
                  alarms::resolveAlarmFont(options[i].name, 13));
    }
}

TEST_F(EditorTest, TheStoredRatioPicksTheSegmentAndTheHeights) {
    struct Case {
        double stored;
        int segment;
        double stage, content;
    } cases[] = {{1.78, 4, 270, 518}, {5, 0, 80, 328}, {6.005, 0, 80, 328}, {2, 3, 240, 488}, {4, 1, 120, 368}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        auto e = openWith([&](core::AppState& s) { s.alarmBgRatio = c.stored; });
        EXPECT_EQ(e->seg->selectedSegment(), c.segment);
        EXPECT_EQ(e->stage->frame(), (Rect{30, 58, 480, c.stage}));
        EXPECT_EQ(e->window->frame().height(), c.content);
        // The title stays 36 points below the top, whatever window height the ratio brings.
        EXPECT_EQ(e->titleLabel->frame().y(), c.content - 36);
        // closeEditor clears the instance, so each row opens a freshly built editor.
        closeEditor();
    }
}

TEST_F(EditorTest, StoredGapsAreClampedShownRoundedAndCountAsTheUsers) {
    struct Case {
        std::optional<double> stored;
        const char* field;
        double stepper;
        bool touched;
    } cases[] = {
        {75.0, "60", 60, true}, {-3.0, "0", 0, true}, {2.5, "3", 2.5, true}, {12.5, "13", 12.5, true},
        {std::nullopt, "8", 8, false},  // the automatic gap for 16 points
        {std::numeric_limits<double>::infinity(), "60", 60, true},
        {std::numeric_limits<double>::quiet_NaN(), "8", 8, false},  // automatic, as on the banner
    };
    // Stored gaps are clamped to 0..60 and count as the user's. The field shows the rounded number
    // while the stepper keeps the exact one, so 2.5 reads "3" but steps from 2.5. Infinity clamps
    // to 60, while NaN is treated like no value: the automatic 8 for 16-point text, not marked as
    // touched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto e = openWith([&](core::AppState& s) { s.alarmSubGap = c.stored; });
        EXPECT_EQ(e->subGapTouched, c.touched);
        EXPECT_EQ(e->subGapField->stringValue(), c.field);
        EXPECT_DOUBLE_EQ(e->subGapStepper->doubleValue(), c.stepper);
        closeEditor();
    }
}

TEST_F(EditorTest, StoredColoursFontAndPositionAreShown) {
    auto e = openWith([](core::AppState& s) {
        s.alarmTextColorHex = "#FFCC00";
        s.alarmTextStrokeColorHex = "#112233";
        s.alarmBgColorHex = "#204060";
        s.alarmSubColorHex = "#34C759";
        s.alarmTextSize = 30;
        s.alarmTextStroke = 2.5;
        // Positions are clamped to -1..1, so 1.7 shows as 1 and -5 as -1.
        s.alarmTextPosX = 1.7;
        s.alarmTextPosY = -5;
        s.alarmTextFont = "DejaVu Sans";
    });
    EXPECT_EQ(core::hexString(e->fontColorWell->color()), "#FFCC00");
    EXPECT_EQ(core::hexString(e->strokeColorWell->color()), "#112233");
    EXPECT_EQ(core::hexString(e->colorWell->color()), "#204060");
    EXPECT_EQ(core::hexString(e->stage->bgColor()), "#204060");
    EXPECT_EQ(core::hexString(e->subColorWell->color()), "#34C759");
    // A readable stored sub colour counts as the user's choice.
    EXPECT_TRUE(e->subColorTouched);
    EXPECT_EQ(e->fontSlider->doubleValue(), 30);
    EXPECT_EQ(e->strokeSlider->doubleValue(), 2.5);
    // A fractional stroke is written with its decimal, as "2.5".
    EXPECT_EQ(e->strokeValue->stringValue(), "2.5");
    EXPECT_EQ(e->posPad->posX(), 1);
    EXPECT_EQ(e->posPad->posY(), -1);
    EXPECT_EQ(e->fontFacePopup->titleOfSelectedItem(), "DejaVu Sans");
    // The chosen face also reaches the stage preview by name.
    EXPECT_EQ(e->stage->previewFontName(), std::optional<std::string>("DejaVu Sans"));
}

TEST_F(EditorTest, StoredNumbersBeyondTheControlsOpenThemAtTheirNearestEnds) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double INF = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::optional<double> ratio, size, stroke, pos;
        int segment;  // 0: 6:1
        // sizeAtMax compares against the slider's own maximum, which this test does not pin to a
        // number; sizeValue is read only when sizeAtMax is false.
        bool sizeAtMax;
        double sizeValue, strokeValue, posValue;
    } cases[] = {
        {"beyond", 1.5, 150, 70, 3, 0, true, 0, 50, 1},
        {"far beyond", 5000, 1e6, 1e6, -1e9, 0, true, 0, 50, -1},
        {"endless", INF, INF, INF, -INF, 0, true, 0, 50, -1},
        {"not numbers", NaN, NaN, NaN, NaN, 0, false, 8, 0, 0},
    };
    // Each value beyond a control opens at that control's nearest end: an unlisted ratio goes to
    // 6:1, the size to the slider maximum, the stroke to 50, and positions to ±1. NaN falls to
    // size 8 (the slider minimum), stroke 0 and position 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = openWith([&](core::AppState& s) {
            s.alarmBgRatio = c.ratio;
            s.alarmTextSize = c.size;
            s.alarmTextStroke = c.stroke;
            s.alarmTextPosX = c.pos;
            s.alarmTextPosY = c.pos;
        });
        EXPECT_EQ(e->seg->selectedSegment(), c.segment);
        const double size = e->fontSlider->doubleValue();
        EXPECT_EQ(size, c.sizeAtMax ? e->fontSlider->maxValue() : c.sizeValue);
        EXPECT_EQ(e->strokeSlider->doubleValue(), c.strokeValue);
        EXPECT_EQ(e->posPad->posX(), c.posValue);
        EXPECT_EQ(e->posPad->posY(), c.posValue);
        // The preview is laid out from finite numbers.
        EXPECT_TRUE(std::isfinite(e->stage->previewFont()));
        EXPECT_TRUE(std::isfinite(e->stage->previewStroke()));
        EXPECT_FALSE(e->stage->snapshot().isNull());
        closeEditor();
    }
}

TEST_F(EditorTest, UnusableStoredSettingsFallBackSilently) {
    auto e = openWith([](core::AppState& s) {
        // A five-digit hex is not a colour, so the sub colour is left untouched and follows the
        // text colour instead.
        s.alarmSubColorHex = "#34C75";    // five digits
        s.alarmTextColorHex = "#00FF00";
        s.alarmTextFont = "No Such Font Family";
        s.alarmBgColorHex = "not a colour";
    });
    EXPECT_FALSE(e->subColorTouched);
    EXPECT_EQ(core::hexString(e->subColorWell->color()), "#00FF00");  // follows the text
    // An unknown family selects the system face at index 0, and an unreadable background colour
    // falls back to the default.
    EXPECT_EQ(e->fontFacePopup->indexOfSelectedItem(), 0);
    EXPECT_EQ(e->colorWell->color(), core::ALARM_BG_DEFAULT);
}

TEST_F(EditorTest, TheStoredImageAndCropAreRestoredOnTheStage) {
    // The stored image is 1600 × 1200 and the stage 480 × 80. Crop values read as fractions of the
    // image then give scales that can be traced by hand.
    storeImage(landscape(1600, 1200));
    struct Case {
        std::optional<std::vector<double>> crop;
        std::optional<int64_t> mode;
        double scale;  // expected
    } cases[] = {
        {std::vector<double>{0.25, 0.25, 0.5, 0.5}, std::nullopt, 0.6},   // no mode stored: cover
        {std::vector<double>{0.25, 0.25, 0.5, 0.5}, 7, 0.6},              // any mode but 1: cover
        {std::vector<double>{0.25, 0.25, 0.5, 0.5}, 1, 80.0 / 600},        // contain
        {std::vector<double>{0, 0.5, 0.5, 1.0 / 9}, 1, 0.6},              // a 6:1 crop fits either way
        {std::vector<double>{0.25, 0.25, 0.5}, 0, 0.3},                    // three values: cover-fitted
        {std::vector<double>{0.25, 0.25, 0.0005, 0.5}, 0, 0.3},            // too thin
        {std::vector<double>{0.25, 0.25, 0.5, std::numeric_limits<double>::infinity()}, 0, 0.3},
        {std::vector<double>{1.5, 0.25, 0.5, 0.5}, 0, 0.3},                // beyond the image
    };
    // For crop 0.25, 0.25, 0.5, 0.5 the region is 800 × 600. Cover takes the larger of 480/800 =
    // 0.6 and 80/600; contain takes the smaller, 80/600. The 6:1 crop, 800 × 133.3, gives 0.6
    // either way. Crops with three values, too thin a width, an infinity or an origin past the
    // image are dropped, and the whole image is cover-fitted: max(480/1600, 80/1200) = 0.3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        auto e = openWith([&](core::AppState& s) {
            s.alarmBgImage = "alarm_bg.jpg";
            s.alarmBgCrop = c.crop;
            s.alarmBgMode = c.mode;
        });
        ASSERT_TRUE(e->stage->hasImage());
        EXPECT_NEAR(e->stage->imgScale(), c.scale, 1e-9);
        auto info = e->stage->cropInfo();
        ASSERT_TRUE(info);
        // Whatever crop was stored, the crop reported back holds only finite values.
        for (double v : info->crop) EXPECT_TRUE(std::isfinite(v));
        closeEditor();
    }
}

TEST_F(EditorTest, AMissingUnreadableOrForeignImageFileShowsNoImage) {
    // Three ways an image name can fail: the file was removed, the file holds text, or the name
    // leads outside the image folder.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"alarm_bg.jpg", [] {}},  // deleted
        {"alarm_bg.jpg",
         [] {
             platform::files::createDirectories(core::ALARM_BG_DIR());
             platform::files::writeAtomic(core::ALARM_BG_DIR() + "/alarm_bg.jpg", "not an image");
         }},
        {"../auto_restart_state.json", [] {}},  // a name leading out of the folder
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        // The folder is wiped before each case, so one case's file cannot serve another.
        platform::files::removeAll(core::ALARM_BG_DIR());
        prepare();
        auto e = openWith([&](core::AppState& s) {
            s.alarmBgImage = name;
            s.alarmBgCrop = std::vector<double>{0.1, 0.1, 0.5, 0.5};
        });
        // A failed load leaves no image and no crop info, even though a valid crop was stored.
        EXPECT_FALSE(e->stage->hasImage());
        EXPECT_FALSE(e->stage->cropInfo());
        closeEditor();
    }
}
