#include "alarm/AlarmBannerView.h"

#include "alarm/AlarmManager.h"
#include "core/Paths.h"
#include "platform/sys/Strings.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Symbols.h"

#include <algorithm>
#include <cmath>

namespace alarms {

namespace {

// The sub line's size: this share of the title size, within the bounds.
constexpr double SUB_SIZE_SHARE = 0.32;
constexpr double SUB_SIZE_MIN = 10;
constexpr double SUB_SIZE_MAX = 13;
// The automatic gap: this share of the sub line's size, at least the minimum.
constexpr double GAP_SHARE = 0.75;
constexpr double GAP_MIN = 6;
// The icon: this share of the banner's height, at most the largest side, and
// shown only from the smallest side on and when the title leaves room.
constexpr double ICON_SHARE = 0.36;
constexpr double ICON_MAX_SIDE = 34;
constexpr double ICON_MIN_SIDE = 18;
constexpr double ICON_ROOM = 62;
// The narrowest room the text placement assumes.
constexpr double MIN_TEXT_ROOM = 20;
// The veil over a background image: a left-to-right darkening, then a tint.
constexpr double VEIL_LEFT_ALPHA = 0.52;
constexpr double VEIL_RIGHT_ALPHA = 0.04;
constexpr double VEIL_TINT_ALPHA = 0.14;
// The crop's width and height must exceed this to count.
constexpr double MIN_CROP_FRACTION = 0.001;

}  // namespace

// ---- Drawing rules ---------------------------------------------------------------

double bannerSubFontSize(double titleFontSize) {
    return std::clamp(titleFontSize * SUB_SIZE_SHARE, SUB_SIZE_MIN, SUB_SIZE_MAX);
}

double bannerLineGap(double subFontSize, std::optional<double> gapOverride) {
    if (gapOverride) return *gapOverride;
    return std::max(GAP_MIN, subFontSize * GAP_SHARE);
}

bool bannerCropIsUsable(const std::optional<std::vector<double>>& crop) {
    return crop && crop->size() == 4 && (*crop)[2] > MIN_CROP_FRACTION && (*crop)[3] > MIN_CROP_FRACTION;
}

platform::Rect bannerImageRect(platform::Size image, platform::Size banner,
                               const std::optional<std::vector<double>>& crop, int64_t mode) {
    const double iw = image.width, ih = image.height;
    double cx = 0, cy = 0, cw = iw, ch = ih;
    if (bannerCropIsUsable(crop)) {
        const auto& c = *crop;
        cx = c[0] * iw;
        cy = c[1] * ih;
        cw = c[2] * iw;
        ch = c[3] * ih;
    }
    const double W = banner.width, H = banner.height;
    const double s = mode == 1 ? std::min(W / cw, H / ch) : std::max(W / cw, H / ch);
    return {W / 2 - (cx + cw / 2) * s, H / 2 - (cy + ch / 2) * s, iw * s, ih * s};
}

void drawBannerVeil(platform::DrawContext& ctx, const platform::Rect& r) {
    ctx.drawLinearGradient(
        platform::Gradient(platform::Color::black(VEIL_LEFT_ALPHA), platform::Color::black(VEIL_RIGHT_ALPHA)), r, 0);
    ctx.fillRect(r, platform::Color::black(VEIL_TINT_ALPHA));
}

platform::TextAttributes bannerSubAttributes(double subFontSize, const platform::Color& color) {
    return platform::TextAttributes(platform::Font::system(subFontSize), color.withAlpha(BANNER_SUB_ALPHA));
}

void drawBannerTitle(platform::DrawContext& ctx, const std::string& title, const platform::Font& font,
                     double fontSize, const platform::Color& color, double strokeWidth,
                     const platform::Color& strokeColor, platform::Point at) {
    if (strokeWidth > BANNER_STROKE_MIN) {
        platform::TextAttributes outline(font, color);
        outline.strokeColor = strokeColor;
        outline.strokeWidth = platform::strokePercentForOutline(strokeWidth, fontSize);
        platform::AttributedString(title, outline).draw(ctx, at);
    }
    platform::AttributedString(title, platform::TextAttributes(font, color)).draw(ctx, at);
}

BannerTextPlacement placeBannerText(platform::Size banner, double left, platform::Size title, bool showSub,
                                    double subFontSize, double lineGap, double subWidth, double posX,
                                    double posY) {
    const double W = banner.width, H = banner.height;
    const double tw = title.width, th = title.height;
    const double room = std::max(MIN_TEXT_ROOM, W - left - BANNER_TEXT_MARGIN);
    const double freeW = std::max(0.0, room - tw);
    const double titleX = left + freeW * (posX + 1) / 2;
    const double block = th + (showSub ? lineGap + subFontSize : 0);
    const double freeH = std::max(0.0, H - block - 2 * BANNER_BLOCK_MARGIN);
    const double y0 = BANNER_BLOCK_MARGIN + freeH * (posY + 1) / 2;
    const double titleY = showSub ? y0 + subFontSize + lineGap : y0;
    return {{titleX, titleY}, {std::max(0.0, titleX + (tw - subWidth) / 2), y0}};
}

// ---- AlarmPanel ------------------------------------------------------------------

AlarmPanel::AlarmPanel(const platform::Rect& contentRect, unsigned styleMask)
    : platform::Panel(contentRect, styleMask) {
    // The base classes set the window up before this class could say that it
    // may become key: tell the window system again.
    applyQtFlags();
}

// ---- AlarmBannerView -------------------------------------------------------------

AlarmBannerView::AlarmBannerView(const platform::Rect& frame)
    : platform::View(frame), titleText_(ALARM_DEFAULT_TITLE), bgColor_(core::ALARM_BG_DEFAULT) {
    setBackgroundColor(core::ALARM_BG_DEFAULT);
    setCornerRadius(BANNER_CORNER_RADIUS);
    setMasksToBounds(true);

    icon_ = std::make_shared<platform::ImageView>(platform::Rect{});
    icon_->setImage(platform::symbolImage(BANNER_ICON_SYMBOL, ICON_MAX_SIDE));
    icon_->setContentTintColor(platform::Color::white());
    icon_->setImageScaling(platform::ImageScaling::ProportionallyUpOrDown);
    addSubview(icon_);

    button_ = std::make_shared<ClickCatcherButton>(platform::Rect{0, 0, frame.width(), frame.height()});
    button_->setBordered(false);
    button_->setTitle("");
    button_->setTransparent(true);
    // The button lives inside the banner, so the banner outlives every click.
    button_->setAction([this] { clicked(); });
    addSubview(button_);  // last: on top of everything

    relayout();
}

void AlarmBannerView::configure(double spent, const std::string& message, double fontSize) {
    titleText_ = bannerTitle(message);
    subText_ = std::string(BANNER_SPENT_PREFIX) + AlarmManager::fmtHMS(spent) + BANNER_SPENT_SUFFIX;
    titleFontSize_ = std::max(BANNER_MIN_TITLE_SIZE, fontSize);
    relayout();
}

void AlarmBannerView::setTextStyle(const platform::Color& color, double strokeWidth,
                                   const platform::Color& strokeColor, const std::optional<std::string>& fontName) {
    titleColor_ = color;
    strokeW_ = std::max(0.0, strokeWidth);  // not a number: 0
    strokeColor_ = strokeColor;
    titleFontName_ = fontName;
    setNeedsDisplay();
    relayout();
}

void AlarmBannerView::setSubStyle(std::optional<double> gap, std::optional<platform::Color> color) {
    subGapOverride_ = gap ? std::optional<double>(std::max(0.0, *gap)) : std::nullopt;
    subColorOverride_ = color;
    setNeedsDisplay();
    relayout();
}

void AlarmBannerView::setTextPosition(double x, double y) {
    // Not a number: the centre.
    posX_ = std::isnan(x) ? 0 : std::clamp(x, -1.0, 1.0);
    posY_ = std::isnan(y) ? 0 : std::clamp(y, -1.0, 1.0);
    setNeedsDisplay();
}

void AlarmBannerView::setBackground(const platform::Image& image, const platform::Color& color,
                                    const std::optional<std::vector<double>>& crop, int64_t mode) {
    bgImage_ = image;
    bgColor_ = color;
    bgCrop_ = crop;
    bgMode_ = mode;
    setBackgroundColor(color);
    setNeedsDisplay();
}

void AlarmBannerView::clicked() {
    if (!onClick) return;
    auto callback = onClick;  // the callback may close the banner's panel
    callback();
}

// ---- Derived values ----------------------------------------------------------------

platform::Font AlarmBannerView::effectiveFont() const {
    return resolveAlarmFont(titleFontName_.value_or(""), titleFontSize_);
}

platform::TextAttributes AlarmBannerView::titleAttrs() const {
    platform::TextAttributes a(effectiveFont(), titleColor_);
    if (strokeW_ > BANNER_STROKE_MIN) {
        a.strokeColor = strokeColor_;
        a.strokeWidth = -platform::strokePercentForOutline(strokeW_, titleFontSize_);  // stroke and fill
    }
    return a;
}

platform::Size AlarmBannerView::titleRenderSize() const {
    return platform::AttributedString(titleText_, titleAttrs()).size();
}

platform::TextAttributes AlarmBannerView::subAttrs() const {
    return bannerSubAttributes(subFontSize(), subColorOverride_.value_or(titleColor_));
}

BannerTextPlacement AlarmBannerView::textPlacement() const {
    const platform::Rect b = bounds();
    const double left = showIcon_ ? BANNER_ICON_LEFT + iconSide_ + BANNER_ICON_TEXT_GAP : BANNER_TEXT_MARGIN;
    const double subWidth = platform::AttributedString(subText_, subAttrs()).size().width;
    return placeBannerText(b.size, left, titleRenderSize(), showSub_, subFontSize(), lineGap(), subWidth, posX_,
                           posY_);
}

// ---- Layout and drawing ------------------------------------------------------------

void AlarmBannerView::relayout() {
    const double H = bounds().height(), W = bounds().width();
    const platform::Size t = titleRenderSize();
    showSub_ = t.height + lineGap() + subFontSize() + BANNER_BLOCK_MARGIN <= H - BANNER_BLOCK_MARGIN;
    const double side = std::clamp(H * ICON_SHARE, 0.0, ICON_MAX_SIDE);
    showIcon_ = side >= ICON_MIN_SIDE && W >= t.width + side + ICON_ROOM;
    iconSide_ = side;
    icon_->setHidden(!showIcon_);
    icon_->setFrame({BANNER_ICON_LEFT, (H - side) / 2, side, side});
    setNeedsDisplay();
}

void AlarmBannerView::draw(platform::DrawContext& ctx) {
    const platform::Rect b = bounds();
    // 1. The colour.
    ctx.fillRect(b, bgColor_);

    // 2. The image by the crop-and-fit rule, under the veil.
    const platform::Size is = bgImage_.size();
    if (!bgImage_.isNull() && is.width > 0 && is.height > 0) {
        ctx.drawImage(bgImage_, bannerImageRect(is, b.size, bgCrop_, bgMode_));
        drawBannerVeil(ctx, b);
    }

    // 3. Where the text goes.
    const BannerTextPlacement at = textPlacement();
    const platform::Font font = effectiveFont();

    // 4. The outline alone (positive width: no fill), then the fill over its
    //    inner half.
    drawBannerTitle(ctx, titleText_, font, titleFontSize_, titleColor_, strokeW_, strokeColor_, at.title);

    // 5. The sub line.
    if (showSub_) platform::AttributedString(subText_, subAttrs()).draw(ctx, at.sub);
}

}  // namespace alarms
