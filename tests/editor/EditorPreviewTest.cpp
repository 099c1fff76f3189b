// The banner editor's live preview: the message it shows, the size limit, the
// read-outs, the automatic and the user's gap, the sub line's colour, the
// colour panel, the ratio change and its layout.

#include "EditorFixture.h"

#include "alarm/AlarmManager.h"
#include "core/ColorText.h"
#include "platform/ui/ColorWell.h"
#include "support/UiHarness.h"

#include <cmath>

using namespace editortest;
using platform::Color;
using platform::Rect;

namespace {

// Sets the slider as a drag of the user would and tells the editor.
void slide(platform::Slider& s, double v) {
    s.setDoubleValue(v);
    s.sendAction();
}

const std::string LONG_MESSAGE =
    "会议十分钟后开始：请带上笔记本电脑、充电器和上周的季度报告，先去三楼茶水间接一杯水，"
    "再到 402 会议室签到，别忘了把手机调成静音。";

}  // namespace

class EditorPreview : public EditorTest {
protected:
    // The panel's message field as the user is typing it.
    void typeMessage(const std::string& text) {
        auto p = panel();
        ASSERT_TRUE(p->alarmMessageField);
        p->alarmMessageField->setStringValue(text);
    }
};

TEST_F(EditorPreview, ThePreviewShowsTheLiveMessageElseTheSavedOneElseTheDefaultTitle) {
    // A pasted list longer than any banner shows: the preview takes the
    // banner's title of it, its last lines, not the whole list.
    std::string list;
    for (int i = 1; i <= 300; ++i) list += "第" + std::to_string(i) + "行提醒\n";
    list += "最后一行：该喝水了";
    const std::string listTitle = alarms::bannerTitle(list);
    ASSERT_LT(listTitle.size(), list.size() / 4);
    struct Case {
        std::string live;
        std::optional<std::string> saved;
        std::string message;  // as the editor reads it
        std::string title;
    } cases[] = {
        {"", std::nullopt, "", "⏰ 时间已经到了"},
        {"  \n ", std::nullopt, "", "⏰ 时间已经到了"},
        {"  开会  ", std::nullopt, "开会", "开会"},
        {"", std::string(" 喝水 "), "喝水", "喝水"},
        {"开会", std::string("喝水"), "开会", "开会"},
        {list + "\n", std::nullopt, list, listTitle},
        {"", list, list, listTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.substr(c.title.size() > 40 ? c.title.size() - 40 : 0));
        controller()->state.alarmMessage = c.saved;
        typeMessage(c.live);
        auto e = open();
        EXPECT_EQ(e->currentMessage(), c.message);
        EXPECT_EQ(e->stage->previewTitle(), c.title);
        EXPECT_EQ(e->stage->previewSub(), "已计时 25:00 · 点击此框关闭提示并停止铃声");
        closeEditor();
    }
}

TEST_F(EditorPreview, WithoutItsHostThePreviewShowsTheDefaultTitle) {
    auto other = std::make_shared<core::PopoverController>();
    other->state.alarmMessage = "喝水";
    AlarmBackgroundWindow::present(other);
    auto e = AlarmBackgroundWindow::shared();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->stage->previewTitle(), "喝水");
    other.reset();
    e->textStyleChanged();
    EXPECT_EQ(e->stage->previewTitle(), "⏰ 时间已经到了");
}

TEST_F(EditorPreview, ThePreviewIsTheRealBannerScaledToTheStage) {
    typeMessage("午休结束");
    auto e = openWith([](core::AppState& s) {
        s.alarmTextColorHex = "#FFCC00";
        s.alarmTextStrokeColorHex = "#102030";
    });
    slide(*e->fontSlider, 40);
    slide(*e->strokeSlider, 3);
    const auto banner = alarms::AlarmManager::layout("午休结束", 6, 40);
    const double k = 480 / banner.size.width;
    EXPECT_DOUBLE_EQ(e->stage->previewFont(), banner.font * k);
    EXPECT_DOUBLE_EQ(e->stage->previewStroke(), 3 * k);
    EXPECT_EQ(core::hexString(e->stage->previewColor()), "#FFCC00");
    EXPECT_EQ(core::hexString(e->stage->previewStrokeColor()), "#102030");
    EXPECT_TRUE(e->stage->previewShowsIcon());

    // The font face and the text position reach the stage.
    const int dejavu = e->fontFacePopup->indexOfItem("DejaVu Sans");
    ASSERT_GE(dejavu, 0);
    e->fontFacePopup->userSelect(dejavu);
    EXPECT_EQ(e->stage->previewFontName(), std::optional<std::string>("DejaVu Sans"));
    e->posPad->handleClick({37 - 30, 37});  // left outer arrow
    EXPECT_EQ(e->stage->previewPosX(), -1);
    EXPECT_EQ(e->stage->previewPosY(), 0);

    // A message that fills the widest banner leaves no room for the icon.
    typeMessage(LONG_MESSAGE);
    e->textStyleChanged();
    EXPECT_FALSE(e->stage->previewShowsIcon());
}

TEST_F(EditorPreview, TheSizeReadOutShowsTheFittedSizeAndTheSliderStopsAtTheLargest) {
    struct Case {
        std::string message;
        double ratio;
    } cases[] = {{"", 6}, {"午休结束", 3}, {LONG_MESSAGE, 6}, {std::string(40, 'W') + LONG_MESSAGE + LONG_MESSAGE, 6},
                 {"", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 12) + " " + std::to_string(c.ratio));
        typeMessage(c.message);
        auto e = openWith([&](core::AppState& s) { s.alarmBgRatio = c.ratio; });
        const double largest = alarms::AlarmManager::maxTextSize(c.message, c.ratio);
        const double limit = std::clamp(std::round(largest), 9.0, 100.0);
        EXPECT_EQ(e->fontSlider->maxValue(), limit);
        EXPECT_GE(e->fontSlider->doubleValue(), 8);
        EXPECT_LE(e->fontSlider->doubleValue(), limit);
        char tip[64];
        std::snprintf(tip, sizeof tip, "最大 %.0f pt（拖到最右顶满画面）", limit);
        EXPECT_EQ(e->fontSlider->toolTip(), tip);
        // Dragged to the right end: the banner's size for that wish.
        slide(*e->fontSlider, e->fontSlider->maxValue());
        const double fitted = alarms::AlarmManager::layout(c.message, c.ratio, e->fontSlider->doubleValue()).font;
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.0f pt", fitted);
        EXPECT_EQ(e->fontValue->stringValue(), shown);
        closeEditor();
    }
}

TEST_F(EditorPreview, TheOutlineReadOut) {
    auto e = open();
    struct Case {
        double v;
        const char* shown;
    } cases[] = {{0, "无"}, {0.04, "无"}, {0.06, "0.1"}, {3, "3.0"}, {12.34, "12.3"}, {50, "50.0"}};
    for (const auto& c : cases) {
        slide(*e->strokeSlider, c.v);
        EXPECT_EQ(e->strokeValue->stringValue(), c.shown) << c.v;
    }
}

TEST_F(EditorPreview, TheGapFollowsTheFittedSizeUntilTheUserSetsIt) {
    auto e = openWith([](core::AppState& s) { s.alarmBgRatio = 2; });
    struct Case {
        double size;
        const char* gap;
    } cases[] = {{16, "8"}, {30, "8"}, {35, "8"}, {37, "9"}, {39, "9"}, {42, "10"}, {60, "10"}};
    for (const auto& c : cases) {
        slide(*e->fontSlider, c.size);
        EXPECT_EQ(e->subGapField->stringValue(), c.gap) << c.size;
        EXPECT_EQ(e->subGapStepper->doubleValue(), std::atof(c.gap));
        EXPECT_FALSE(e->stage->previewSubGap());
    }
    // The stepper: the user's gap from now on, through later size changes.
    e->subGapStepper->setDoubleValue(12);
    e->subGapStepper->sendAction();
    EXPECT_TRUE(e->subGapTouched);
    EXPECT_EQ(e->subGapField->stringValue(), "12");
    slide(*e->fontSlider, 16);
    EXPECT_EQ(e->subGapField->stringValue(), "12");
    EXPECT_EQ(e->stage->previewSubGap(), std::optional<double>(12));
}

TEST_F(EditorPreview, ATypedGapMovesTheStepperClampedKeepsTheTypedTextAndIsStoredClamped) {
    struct Case {
        const char* typed;
        double stepper;
    } cases[] = {{"75", 60}, {"14", 14}, {"-5", 0}, {"abc", 0}, {"7.5", 7.5}};
    const auto automaticGap = [](core::AppState& s) { s.alarmSubGap.reset(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto e = openWith(automaticGap);
        e->subGapField->setStringValue(c.typed);
        e->controlTextDidChange(*e->subGapField);
        EXPECT_TRUE(e->subGapTouched);
        EXPECT_EQ(e->subGapStepper->doubleValue(), c.stepper);
        EXPECT_EQ(e->subGapField->stringValue(), c.typed);
        EXPECT_EQ(e->stage->previewSubGap(), std::optional<double>(c.stepper));
        // Apply stores the gap as the stepper shows it, not as typed.
        e->applyAndClose();
        testenv::clock().runPending();
        EXPECT_EQ(savedState().alarmSubGap, std::optional<double>(c.stepper));
    }
    // Another field's change is not the gap's.
    auto e = openWith(automaticGap);
    auto other = std::make_shared<platform::TextField>();
    other->setStringValue("30");
    e->controlTextDidChange(*other);
    EXPECT_FALSE(e->subGapTouched);
    EXPECT_EQ(e->subGapField->stringValue(), "8");
    // Return in the field takes the stepper's (clamped) value into the text.
    e->subGapField->setStringValue("75");
    e->controlTextDidChange(*e->subGapField);
    e->subGapField->sendAction();
    EXPECT_EQ(e->subGapField->stringValue(), "60");
}

TEST_F(EditorPreview, TheSubLineColourMirrorsTheTextColourUntilTouched) {
    auto e = open();
    e->fontColorWell->setColor(Color(1, 0, 0));
    e->fontColorWell->sendAction();
    EXPECT_EQ(e->subColorWell->color(), Color(1, 0, 0));
    EXPECT_FALSE(e->stage->previewSubColor());

    // Picked in the colour panel while the sub line's well is active: touched.
    e->subColorWell->activate(true);
    platform::ColorPanel::shared().userPicked(Color(0, 1, 0));
    EXPECT_TRUE(e->subColorTouched);
    EXPECT_EQ(e->stage->previewSubColor(), std::optional<Color>(Color(0, 1, 0)));
    e->subColorWell->deactivate();

    e->fontColorWell->setColor(Color(0, 0, 1));
    e->fontColorWell->sendAction();
    EXPECT_EQ(e->subColorWell->color(), Color(0, 1, 0));
    EXPECT_EQ(e->stage->previewColor(), Color(0, 0, 1));
    platform::ColorPanel::shared().close();
}

TEST_F(EditorPreview, TheColourPanelFeedsTheActiveWell) {
    auto e = open();
    struct Case {
        std::shared_ptr<alarms::WheelColorWell> AlarmBackgroundWindow::*well;
        std::function<Color(AlarmBackgroundWindow&)> shown;
    } cases[] = {
        {&AlarmBackgroundWindow::fontColorWell, [](AlarmBackgroundWindow& w) { return w.stage->previewColor(); }},
        {&AlarmBackgroundWindow::strokeColorWell,
         [](AlarmBackgroundWindow& w) { return w.stage->previewStrokeColor(); }},
        {&AlarmBackgroundWindow::colorWell, [](AlarmBackgroundWindow& w) { return w.stage->bgColor(); }},
    };
    double g = 0.1;
    for (const auto& c : cases) {
        const Color pick(0.3, g, 0.7);
        g += 0.2;
        ((*e).*c.well)->activate(true);
        platform::ColorPanel::shared().userPicked(pick);
        EXPECT_EQ(((*e).*c.well)->color(), pick);
        EXPECT_EQ(c.shown(*e), pick);
        ((*e).*c.well)->deactivate();
    }
    EXPECT_FALSE(e->subColorTouched);
    // A pick with no well of the editor active changes none of them.
    const Color before = e->stage->bgColor();
    platform::ColorPanel::shared().userPicked(Color(0.9, 0.9, 0.1));
    EXPECT_EQ(e->stage->bgColor(), before);
    platform::ColorPanel::shared().close();
}

TEST_F(EditorPreview, TheBackgroundWellColoursTheStage) {
    auto e = open();
    e->colorWell->setColor(Color(0.1, 0.2, 0.9));
    e->colorWell->sendAction();
    EXPECT_EQ(e->stage->bgColor(), Color(0.1, 0.2, 0.9));
}

TEST_F(EditorPreview, AnotherRatioResizesThePanelUnderItsTopEdgeAndRefitsTheImage) {
    storeImage(landscape(1600, 1200));
    auto e = openWith([](core::AppState& s) { s.alarmBgImage = "alarm_bg.jpg"; });
    e->stage->zoom(2);
    const Rect before = e->window->frame();
    ASSERT_EQ(before.height(), 328);

    // The selected ratio again: nothing changes.
    e->seg->setSelectedSegment(0);
    e->seg->sendAction();
    EXPECT_EQ(e->window->frame(), before);
    EXPECT_DOUBLE_EQ(e->stage->imgScale(), 0.6);

    struct Case {
        int segment;
        double stage;
        const char* rec;
    } cases[] = {{4, 270, "建议 1200×675"}, {3, 240, "建议 1200×600"}, {2, 160, "建议 1200×400"},
                 {1, 120, "建议 1200×300"}, {0, 80, "建议 1200×200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rec);
        e->seg->setSelectedSegment(c.segment);
        e->seg->sendAction();
        const double H = 248 + c.stage;
        const Rect f = e->window->frame();
        EXPECT_EQ(f.height(), H);
        EXPECT_EQ(f.width(), 540);
        EXPECT_EQ(f.maxY(), before.maxY());
        EXPECT_EQ(f.x(), before.x());
        EXPECT_EQ(e->root->frame().size, (platform::Size{540, H}));
        EXPECT_EQ(e->stage->frame(), (Rect{30, 58, 480, c.stage}));
        EXPECT_EQ(e->posPad->frame(), (Rect{436, H - 172, 74, 74}));
        EXPECT_EQ(e->titleLabel->frame(), (Rect{30, H - 36, 480, 22}));
        EXPECT_EQ(e->recLabel->stringValue(), c.rec);
        EXPECT_DOUBLE_EQ(e->stage->imgScale(), e->stage->coverScale({1600, 1200}));
        EXPECT_EQ(e->curRatio, core::ALARM_BG_RATIOS[size_t(c.segment)].ratio);
    }
}

TEST_F(EditorPreview, DraggingTheSizeSliderWithTheMouseUpdatesThePreviewAsItGoes) {
    auto e = open();
    uitest::host(*e->root);
    std::vector<double> seen;
    const double start = e->stage->previewFont();
    const Rect s = e->fontSlider->frame();
    uitest::drag(*e->fontSlider, {e->fontSlider->knobCenterX(16), s.height() / 2},
                 {e->fontSlider->knobCenterX(40), s.height() / 2}, 4);
    EXPECT_GT(e->fontSlider->doubleValue(), 30);
    EXPECT_GT(e->stage->previewFont(), start);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.0f pt",
                  alarms::AlarmManager::layout("", 6, e->fontSlider->doubleValue()).font);
    EXPECT_EQ(e->fontValue->stringValue(), shown);
}
