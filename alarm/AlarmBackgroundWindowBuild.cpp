// The banner editor's construction: the panel and every control, each with its
// initial value from the saved state and wired to its handler.

#include "alarm/AlarmBackgroundWindow.h"

#include "alarm/AlarmManager.h"
#include "core/Paths.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Font.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace alarms {

namespace {

// Ratios within this of a listed one are that one.
constexpr double RATIO_MATCH = 0.01;
// Font sizes of the captions, the read-outs and the heading.
constexpr double CAPTION_SIZE = 11;
constexpr double READOUT_SIZE = 10;
constexpr double HEADING_SIZE = 12;
constexpr double POPUP_FONT_SIZE = 12;
constexpr double FONT_MENU_SAMPLE_SIZE = 13;

// A label in the caption style: system font 11 in the secondary label colour.
std::shared_ptr<platform::TextField> caption(const std::string& text, double size = CAPTION_SIZE) {
    auto label = platform::TextField::label(text);
    label->setFont(platform::Font::system(size));
    label->setTextColor(platform::systemColor(platform::SystemColor::SecondaryLabel));
    return label;
}

// A read-out: monospaced digits, size 10, secondary colour.
std::shared_ptr<platform::TextField> readout(const std::string& text) {
    auto label = platform::TextField::label(text);
    label->setFont(platform::Font::monospacedDigitSystem(READOUT_SIZE));
    label->setTextColor(platform::systemColor(platform::SystemColor::SecondaryLabel));
    return label;
}

// A floating panel; and in front of the popover it was opened from, which
// stays open beside it: the popover's window sits at the pop-up menu level,
// and the editor, centred on the screen, would otherwise lie partly under it
// with its Apply button out of reach.
int editorLevel(core::PopoverController* host) {
    int level = platform::WINDOW_LEVEL_FLOATING;
    if (host && host->hasPopover())
        if (auto w = host->popover()->window()) level = std::max(level, w->level() + 1);
    return level;
}

}  // namespace

double AlarmBackgroundWindow::snappedRatio(std::optional<double> stored) {
    const double r = stored.value_or(core::ALARM_BG_RATIO_DEFAULT);
    for (const auto& entry : core::ALARM_BG_RATIOS)
        if (std::abs(entry.ratio - r) < RATIO_MATCH) return entry.ratio;
    return core::ALARM_BG_RATIO_DEFAULT;
}

void AlarmBackgroundWindow::build() {
    // 1. The saved settings (the defaults without a host).
    const auto h = host.lock();
    const core::AppState state = h ? h->state : core::AppState();

    // 2. The ratio, snapped to a listed one.
    curRatio = snappedRatio(state.alarmBgRatio);
    const double S = stageHeight(curRatio);
    const double H = contentHeight(S);

    // 3. The panel.
    window = std::make_shared<platform::Panel>(platform::Rect{0, 0, winW, H},
                                               platform::WINDOW_STYLE_TITLED | platform::WINDOW_STYLE_CLOSABLE);
    window->setTitle(EDITOR_TITLE);
    window->setReleasedWhenClosed(false);
    window->setDelegate(std::weak_ptr<platform::WindowDelegate>(shared_from_this()));
    window->setLevel(editorLevel(h.get()));
    window->setHidesOnDeactivate(false);

    // 4. The content view.
    root = std::make_shared<platform::View>(platform::Rect{0, 0, winW, H});
    window->setContentView(root);

    // 5-6. Heading and the ratio's caption.
    titleLabel = platform::TextField::label(EDITOR_HEADING);
    titleLabel->setFont(platform::Font::system(HEADING_SIZE, platform::FontWeight::Semibold));
    root->addSubview(titleLabel);
    ratioLabel = caption("尺寸比例");
    root->addSubview(ratioLabel);

    // 7. The ratios.
    std::vector<std::string> titles;
    for (const auto& entry : core::ALARM_BG_RATIOS) titles.emplace_back(entry.title);
    seg = platform::SegmentedControl::make({}, titles);
    seg->setAction(action(&AlarmBackgroundWindow::ratioChanged));
    int selected = -1;
    for (int i = 0; i < int(core::ALARM_BG_RATIOS.size()); ++i) {
        const auto& entry = core::ALARM_BG_RATIOS[size_t(i)];
        seg->setToolTip("提示框按 " + std::string(entry.title) + " 显示；按此比例上传图片最吻合", i);
        if (selected < 0 && std::abs(entry.ratio - curRatio) < RATIO_MATCH) selected = i;
    }
    seg->setSelectedSegment(std::max(0, selected));
    root->addSubview(seg);

    // 8. The recommended image size.
    recLabel = caption("", READOUT_SIZE);
    recLabel->setAlignment(platform::TextAlignment::Right);
    root->addSubview(recLabel);

    // 9-11. Text size.
    fontLabel = caption("字号");
    root->addSubview(fontLabel);
    // A stored number is read as the banner reads it; the slider shows one
    // beyond its ends at the nearest end.
    fontSlider = platform::Slider::make({}, TEXT_SIZE_MIN, TEXT_SIZE_LIMIT_MAX,
                                        state.alarmTextSize ? storedTextSize(state.alarmTextSize)
                                                            : EDITOR_DEFAULT_TEXT_SIZE);
    fontSlider->setAction(action(&AlarmBackgroundWindow::textStyleChanged));
    fontSlider->setContinuous(true);
    fontSlider->setControlSize(platform::ControlSize::Small);
    fontSlider->setToolTip("拖动调整提示文字大小；拖到最右即顶满整个画面");
    root->addSubview(fontSlider);
    fontValue = readout("16 pt");
    root->addSubview(fontValue);

    // 12-13. Text colour.
    fontColorLabel = caption("字体色");
    root->addSubview(fontColorLabel);
    fontColorWell = std::make_shared<WheelColorWell>();
    fontColorWell->setColor(state.alarmPromptColor());
    fontColorWell->setAction(action(&AlarmBackgroundWindow::textStyleChanged));
    fontColorWell->setToolTip("点开用色轮挑字体颜色");
    root->addSubview(fontColorWell);

    // 14-16. Outline.
    strokeLabel = caption("边框");
    root->addSubview(strokeLabel);
    strokeSlider = platform::Slider::make({}, 0, STROKE_MAX, storedTextStroke(state.alarmTextStroke));
    strokeSlider->setAction(action(&AlarmBackgroundWindow::textStyleChanged));
    strokeSlider->setContinuous(true);
    strokeSlider->setControlSize(platform::ControlSize::Small);
    strokeSlider->setToolTip("文字描边粗细；拖到 0 = 无边框");
    root->addSubview(strokeSlider);
    strokeValue = readout("无");
    root->addSubview(strokeValue);

    // 17-18. Outline colour.
    strokeColorLabel = caption("边框色");
    root->addSubview(strokeColorLabel);
    strokeColorWell = std::make_shared<WheelColorWell>();
    strokeColorWell->setColor(state.alarmPromptStrokeColor());
    strokeColorWell->setAction(action(&AlarmBackgroundWindow::textStyleChanged));
    strokeColorWell->setToolTip("点开用色轮挑边框（描边）颜色");
    root->addSubview(strokeColorWell);

    // 19-21. The sub line's gap: typed or stepped.
    subGapLabel = caption("提醒间距");
    subGapLabel->setToolTip("下面的提醒文字与用户内容之间的间距（pt）");
    root->addSubview(subGapLabel);
    subGapField = std::make_shared<platform::TextField>();
    subGapField->setStringValue("8");
    subGapField->setFont(platform::Font::monospacedDigitSystem(CAPTION_SIZE));
    subGapField->setAlignment(platform::TextAlignment::Right);
    subGapField->setToolTip("提醒小字与用户内容的间距（0–60 pt），直接输入或用右侧上下箭头调");
    subGapField->onTextChange = [weak = weak_from_this()](platform::TextField& field) {
        if (auto self = weak.lock()) self->controlTextDidChange(field);
    };
    subGapField->setAction(action(&AlarmBackgroundWindow::subGapChanged));
    root->addSubview(subGapField);
    subGapStepper = std::make_shared<platform::Stepper>();
    subGapStepper->setMaxValue(SUB_GAP_MAX);
    subGapStepper->setMinValue(0);
    subGapStepper->setIncrement(1);
    subGapStepper->setValueWraps(false);
    subGapStepper->setContinuous(true);
    subGapStepper->setAction(action(&AlarmBackgroundWindow::subGapChanged));
    root->addSubview(subGapStepper);

    // 22-23. The sub line's colour (follows the text colour until touched).
    subColorLabel = caption("提醒字色");
    root->addSubview(subColorLabel);
    subColorWell = std::make_shared<WheelColorWell>();
    subColorWell->setColor(state.alarmSubColor().value_or(state.alarmPromptColor()));
    subColorWell->setAction(action(&AlarmBackgroundWindow::subColorChanged));
    subColorWell->setToolTip("点开用色轮挑提醒小字（“已计时…”那行）的颜色；不改动则跟随字体色");
    root->addSubview(subColorWell);

    // 24-25. The font face, each entry shown in its own face.
    fontFaceLabel = caption("字体");
    root->addSubview(fontFaceLabel);
    fontFacePopup = std::make_shared<platform::PopUpButton>(platform::Rect{}, false);
    fontFacePopup->setAction(action(&AlarmBackgroundWindow::textStyleChanged));
    fontFacePopup->setFont(platform::Font::system(POPUP_FONT_SIZE));
    fontFacePopup->setControlSize(platform::ControlSize::Small);
    fontFacePopup->removeAllItems();
    int fontIndex = -1;
    for (const FontOption& option : FONT_OPTIONS()) {
        fontFacePopup->addItem(option.label);
        platform::MenuItem* item = fontFacePopup->lastItem();
        item->attributedTitle = platform::AttributedString(
            option.label, platform::TextAttributes(resolveAlarmFont(option.name, FONT_MENU_SAMPLE_SIZE)));
        item->representedObject = option.name;
        if (fontIndex < 0 && state.alarmTextFont && *state.alarmTextFont == option.name)
            fontIndex = fontFacePopup->numberOfItems() - 1;
    }
    fontFacePopup->selectItem(std::max(0, fontIndex));
    root->addSubview(fontFacePopup);

    // 26. The text position.
    posPad = std::make_shared<TextPositionPad>(platform::Rect{});
    posPad->setPosX(storedTextPosition(state.alarmTextPosX));
    posPad->setPosY(storedTextPosition(state.alarmTextPosY));
    posPad->onChange = [weak = weak_from_this()](double, double) {
        if (auto self = weak.lock()) self->refreshPreview();
    };
    root->addSubview(posPad);

    // 27. The stage with the stored image and crop.
    stage = std::make_shared<BannerCropStage>(platform::Rect{30, stageY, stageW, S});
    stage->setBgColor(state.alarmBannerColor());
    if (auto path = bannerImagePath(state.alarmBgImage)) {
        platform::Image image = readBannerImage(*path).image;
        if (!image.isNull()) {
            stage->setImage(image);
            if (state.alarmBgCrop && state.alarmBgCrop->size() == 4)
                stage->restore(*state.alarmBgCrop, state.alarmBgMode.value_or(0));
        }
    }
    root->addSubview(stage);

    // 28-29. Image and reset buttons.
    auto imageBtn = platform::Button::make({30, 18, 100, 28}, "🖼 选择图片", action(&AlarmBackgroundWindow::pickImage));
    imageBtn->setBezelStyle(platform::BezelStyle::Rounded);
    root->addSubview(imageBtn);
    auto resetBtn =
        platform::Button::make({136, 18, 76, 28}, "\u21A9\uFE0E 重置", action(&AlarmBackgroundWindow::resetImage));
    resetBtn->setBezelStyle(platform::BezelStyle::Rounded);
    resetBtn->setToolTip("清除已选背景图，恢复纯色背景");
    root->addSubview(resetBtn);

    // 30-31. The background colour.
    auto bgLabel = caption("背景色：");
    bgLabel->setFrame({222, 24, 52, 16});
    root->addSubview(bgLabel);
    colorWell = std::make_shared<WheelColorWell>(platform::Rect{276, 20, 72, 24});
    colorWell->setColor(state.alarmBannerColor());
    colorWell->setToolTip("点开用色轮挑背景色");
    colorWell->setAction(action(&AlarmBackgroundWindow::colorChanged));
    root->addSubview(colorWell);

    // 32. Apply, also with the Return key.
    applyBtn = platform::Button::make({winW - 30 - 90, 18, 90, 28}, "应用", action(&AlarmBackgroundWindow::applyAndClose));
    applyBtn->setBezelStyle(platform::BezelStyle::Rounded);
    applyBtn->setBezelColor(platform::systemColor(platform::SystemColor::ControlAccent));
    applyBtn->setKeyEquivalent("\r");
    platform::TextAttributes applyAttrs(platform::Font::system(HEADING_SIZE, platform::FontWeight::Semibold),
                                        platform::Color::white());
    platform::ParagraphStyle centred;
    centred.alignment = platform::TextAlignment::Center;
    applyAttrs.paragraphStyle = centred;
    applyBtn->setAttributedTitle(platform::AttributedString("应用", applyAttrs));
    root->addSubview(applyBtn);

    // 33. A stored gap counts as the user's, within 0...60 (one that is not a
    //     number is automatic, as on the banner).
    if (const auto stored = storedSubGap(state.alarmSubGap)) {
        subGapTouched = true;
        const double g = std::clamp(*stored, 0.0, SUB_GAP_MAX);
        subGapStepper->setDoubleValue(g);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", std::round(g));
        subGapField->setStringValue(buf);
    }
    // 34. So does a stored sub line colour that reads as a colour.
    if (state.alarmSubColor()) subColorTouched = true;

    // 35. Place, limit and fill.
    layoutAll(H, S);
    syncLimits();
    updateRecommend();
    refreshPreview();

    // 36. Colour picks in the shared panel.
    colorObserver_ = platform::ColorPanel::shared().addColorChangeObserver(
        [weak = weak_from_this()](const platform::Color& c) {
            if (auto self = weak.lock()) self->colorPanelChanged(c);
        });

    // 37. The popover stays open while the editor exists.
    if (h) {
        auto popover = h->popover();
        prevBehavior = popover->behavior();
        popover->setBehavior(platform::PopoverBehavior::ApplicationDefined);
    }
}

}  // namespace alarms
