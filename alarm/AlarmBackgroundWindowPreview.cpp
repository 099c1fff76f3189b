// The banner editor's live preview, its layout for a ratio, the size limits,
// the recommended image size and the handlers of its controls. Nothing here
// writes the saved state.

#include "alarm/AlarmBackgroundWindow.h"

#include "alarm/AlarmBannerView.h"
#include "alarm/AlarmManager.h"
#include "core/Fatal.h"
#include "core/Paths.h"
#include "platform/sys/Strings.h"
#include "platform/ui/ColorWell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace alarms {

namespace {

// The stage: never lower than this; ratios below the banner's smallest count
// as that one.
constexpr double STAGE_MIN_HEIGHT = 64;
// The controls above the stage and the bottom row take this much height.
constexpr double CONTENT_EXTRA_HEIGHT = 248;
// The preview's icon: the banner shows it when its width leaves this much
// room beside the title (the icon's largest side and the banner's margins).
constexpr double ICON_SIDE_ROOM = 34;
constexpr double ICON_TEXT_ROOM = 62;
// An outline below this reads "无".
constexpr double STROKE_SHOWN_MIN = 0.05;
// The recommended image width.
constexpr double RECOMMENDED_WIDTH = 1200;
// A ratio change smaller than this is no change.
constexpr double RATIO_EPSILON = 0.001;

std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// A gap typed or stepped, within 0...60 (not a number: 0).
double clampedGap(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, SUB_GAP_MAX) : 0; }

// The selected font's name, "" for the system default or no selection.
std::string selectedFontName(const platform::PopUpButton& popup) {
    const platform::MenuItem* item = popup.selectedItem();
    return item ? item->representedObject : std::string();
}

template <class T>
T& need(const std::shared_ptr<T>& control, const char* name) {
    if (!control) core::fatal("AlarmBackgroundWindow", name);
    return *control;
}

}  // namespace

// ---- Heights -----------------------------------------------------------------------

double AlarmBackgroundWindow::stageHeight(double ratio) {
    const double r = std::isnan(ratio) ? BANNER_MIN_RATIO : std::max(BANNER_MIN_RATIO, ratio);
    return std::max(STAGE_MIN_HEIGHT, std::round(stageW / r));
}

double AlarmBackgroundWindow::contentHeight(double stageH) { return CONTENT_EXTRA_HEIGHT + stageH; }

// ---- The message -----------------------------------------------------------------------

std::string AlarmBackgroundWindow::currentMessage() const {
    const auto h = host.lock();
    if (!h) return {};
    // The panel's field as the user is typing it ...
    if (h->hasPopoverView()) {
        std::string live = platform::trimmingWhitespaceAndNewlines(h->popoverView()->liveAlarmMessage());
        if (!live.empty()) return live;
    }
    // ... else the saved message.
    return platform::trimmingWhitespaceAndNewlines(h->state.alarmMessage.value_or(""));
}

// ---- The preview ---------------------------------------------------------------------

void AlarmBackgroundWindow::refreshPreview() {
    auto& st = need(stage, "no stage");
    auto& slider = need(fontSlider, "no size slider");

    // 1-3. The real banner for the message, ratio and wished size; the stage
    //      shows it scaled by k.
    const std::string m = currentMessage();
    const BannerLayout banner = AlarmManager::layout(m, curRatio, slider.doubleValue());
    const double w = banner.size.width, f = banner.font;
    const double k = stageW / std::max(1.0, w);
    const std::string title = bannerTitle(m);

    // 5. Text, size, colours, outline, font and position.
    st.setPreviewTitle(title);
    st.setPreviewSub(PREVIEW_SUB_SAMPLE);
    st.setPreviewFont(f * k);
    st.setPreviewColor(need(fontColorWell, "no text colour well").color());
    st.setPreviewStroke(need(strokeSlider, "no outline slider").doubleValue() * k);
    st.setPreviewStrokeColor(need(strokeColorWell, "no outline colour well").color());
    st.setPreviewFontName(selectedFontName(need(fontFacePopup, "no font pop-up")));
    st.setPreviewPosX(need(posPad, "no position pad").posX());
    st.setPreviewPosY(posPad->posY());

    // 6. The gap: the user's (in banner points, as stored), or the automatic
    //    one shown in the gap controls.
    auto& field = need(subGapField, "no gap field");
    auto& stepper = need(subGapStepper, "no gap stepper");
    if (subGapTouched) {
        st.setPreviewSubGap(clampedGap(field.doubleValue()));
    } else {
        st.setPreviewSubGap(std::nullopt);
        // The banner's own automatic gap for the fitted size, in whole points.
        const double g = std::round(bannerLineGap(bannerSubFontSize(f), std::nullopt));
        stepper.setDoubleValue(g);
        field.setStringValue(format("%.0f", g));
    }

    // 7. The sub line's colour: the user's, or the text colour mirrored.
    auto& subWell = need(subColorWell, "no sub line colour well");
    if (subColorTouched) {
        st.setPreviewSubColor(subWell.color());
    } else {
        st.setPreviewSubColor(std::nullopt);
        subWell.setColor(fontColorWell->color());
    }

    // 8. Room for the icon as the banner has it.
    st.setPreviewShowsIcon(w >= AlarmManager::textWidth(title, f) + ICON_SIDE_ROOM + ICON_TEXT_ROOM);

    // 9-10. The read-outs: the size the banner will use, the outline.
    need(fontValue, "no size read-out").setStringValue(format("%.0f pt", f));
    const double s = strokeSlider->doubleValue();
    need(strokeValue, "no outline read-out").setStringValue(s < STROKE_SHOWN_MIN ? "无" : format("%.1f", s));
}

void AlarmBackgroundWindow::syncLimits() {
    auto& slider = need(fontSlider, "no size slider");
    const double x = std::clamp(std::round(AlarmManager::maxTextSize(currentMessage(), curRatio)),
                                TEXT_SIZE_LIMIT_MIN, TEXT_SIZE_LIMIT_MAX);
    slider.setMaxValue(x);
    if (slider.doubleValue() > x) slider.setDoubleValue(x);
    if (slider.doubleValue() < TEXT_SIZE_MIN) slider.setDoubleValue(TEXT_SIZE_MIN);
    slider.setToolTip("最大 " + format("%.0f", x) + " pt（拖到最右顶满画面）");
}

void AlarmBackgroundWindow::updateRecommend() {
    const double h = std::max(1.0, std::round(RECOMMENDED_WIDTH / curRatio));
    need(recLabel, "no recommendation label").setStringValue("建议 " + format("%.0f", RECOMMENDED_WIDTH) + "×" +
                                                             format("%.0f", h));
}

// ---- Layout ------------------------------------------------------------------------------

void AlarmBackgroundWindow::layoutAll(double H, double S) {
    need(titleLabel, "no heading").setFrame({30, H - 36, 480, 22});
    need(ratioLabel, "no ratio caption").setFrame({30, H - 62, 56, 16});
    need(seg, "no ratio control").setFrame({90, H - 66, 270, 24});
    need(recLabel, "no recommendation label").setFrame({370, H - 62, 140, 16});
    need(fontFaceLabel, "no font caption").setFrame({30, H - 92, 32, 16});
    need(fontFacePopup, "no font pop-up").setFrame({66, H - 96, 290, 22});
    need(fontLabel, "no size caption").setFrame({30, H - 119, 32, 16});
    need(fontSlider, "no size slider").setFrame({66, H - 120, 186, 16});
    need(fontValue, "no size read-out").setFrame({254, H - 119, 52, 16});
    need(fontColorLabel, "no text colour caption").setFrame({312, H - 119, 44, 16});
    need(fontColorWell, "no text colour well").setFrame({358, H - 122, 46, 22});
    need(strokeLabel, "no outline caption").setFrame({30, H - 145, 32, 16});
    need(strokeSlider, "no outline slider").setFrame({66, H - 146, 186, 16});
    need(strokeValue, "no outline read-out").setFrame({254, H - 145, 52, 16});
    need(strokeColorLabel, "no outline colour caption").setFrame({312, H - 145, 44, 16});
    need(strokeColorWell, "no outline colour well").setFrame({358, H - 148, 46, 22});
    need(subGapLabel, "no gap caption").setFrame({30, H - 171, 56, 16});
    need(subGapField, "no gap field").setFrame({90, H - 174, 48, 20});
    need(subGapStepper, "no gap stepper").setFrame({140, H - 174, 19, 20});
    need(subColorLabel, "no sub line colour caption").setFrame({302, H - 171, 54, 16});
    need(subColorWell, "no sub line colour well").setFrame({358, H - 174, 46, 22});
    need(posPad, "no position pad").setFrame({436, H - 172, 74, 74});
    need(stage, "no stage").setFrame({30, stageY, stageW, S});
}

// ---- Handlers ------------------------------------------------------------------------------

void AlarmBackgroundWindow::textStyleChanged() { refreshPreview(); }

void AlarmBackgroundWindow::subGapChanged() {
    auto& stepper = need(subGapStepper, "no gap stepper");
    const double v = clampedGap(stepper.doubleValue());
    stepper.setDoubleValue(v);
    need(subGapField, "no gap field").setStringValue(format("%.0f", v));
    subGapTouched = true;
    refreshPreview();
}

void AlarmBackgroundWindow::controlTextDidChange(platform::TextField& field) {
    if (&field != subGapField.get()) return;
    // The stepper follows what is typed; the field keeps the typed text.
    need(subGapStepper, "no gap stepper").setDoubleValue(clampedGap(field.doubleValue()));
    subGapTouched = true;
    refreshPreview();
}

void AlarmBackgroundWindow::subColorChanged() {
    subColorTouched = true;
    refreshPreview();
}

void AlarmBackgroundWindow::colorPanelChanged(const platform::Color& c) {
    if (need(fontColorWell, "no text colour well").isActive()) fontColorWell->setColor(c);
    if (need(strokeColorWell, "no outline colour well").isActive()) strokeColorWell->setColor(c);
    if (need(subColorWell, "no sub line colour well").isActive()) {
        subColorWell->setColor(c);
        subColorTouched = true;
    }
    if (need(colorWell, "no background colour well").isActive()) {
        colorWell->setColor(c);
        need(stage, "no stage").setBgColor(c);
    }
    refreshPreview();
}

void AlarmBackgroundWindow::colorChanged() {
    need(stage, "no stage").setBgColor(need(colorWell, "no background colour well").color());
}

void AlarmBackgroundWindow::ratioChanged() {
    // 1-2. The chosen ratio, when it is another one.
    const int i = need(seg, "no ratio control").selectedSegment();
    if (i < 0 || i >= int(core::ALARM_BG_RATIOS.size())) return;
    const double r = core::ALARM_BG_RATIOS[size_t(i)].ratio;
    if (std::abs(r - curRatio) <= RATIO_EPSILON) return;

    // 3. The new heights.
    curRatio = r;
    const double S = stageHeight(r);
    const double H = contentHeight(S);

    // 4. The panel grows or shrinks below its top edge.
    auto& w = need(window, "no panel");
    const platform::Rect old = w.frame();
    const platform::Rect content = w.contentRectForFrameRect(old);
    const platform::Rect next = w.frameRectForContentRect({content.origin, {winW, H}});
    w.setFrame({old.x(), old.maxY() - next.height(), next.width(), next.height()}, true);

    // 5. The controls for the new height.
    need(root, "no content view").setFrameSize({winW, H});
    layoutAll(H, S);

    // 6. The image fitted anew to the new stage.
    stage->resetView();

    // 7.
    syncLimits();
    updateRecommend();
    refreshPreview();
}

}  // namespace alarms
