#include "alarm/BannerCropStage.h"

#include "alarm/AlarmBannerView.h"
#include "alarm/AlarmManager.h"
#include "core/Paths.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace alarms {

namespace {

// Zoom bounds: from half the contain scale to three times the cover scale.
constexpr double ZOOM_MIN_OF_CONTAIN = 0.5;
constexpr double ZOOM_MAX_OF_COVER = 3;
// A scale change at or below this is no change.
constexpr double ZOOM_EPSILON = 0.0001;
// Scroll wheel: zoom per point of a touchpad, per line of a wheel; the
// smallest factor one event may give.
constexpr double SCROLL_PER_POINT = 0.01;
constexpr double SCROLL_PER_LINE = 0.06;
constexpr double SCROLL_MIN_FACTOR = 0.2;
// cropInfo: an image within this of the stage's size still covers it; a crop
// is never narrower than the smallest size.
constexpr double COVER_TOLERANCE = 0.5;
constexpr double MIN_CROP_SIZE = 0.01;
// The preview text: shown from this title size on; left margin with room for
// the banner's icon, or without.
constexpr double PREVIEW_MIN_FONT = 0.5;
constexpr double PREVIEW_LEFT_WITH_ICON = 52;
// The hint.
constexpr double HINT_FONT_SIZE = 11;
constexpr double HINT_ALPHA = 0.85;

bool isFraction(double v) { return std::isfinite(v) && v >= 0 && v <= 1; }

}  // namespace

platform::ImageReadResult readBannerImage(const std::string& path, std::int64_t maxPixels) {
    platform::ImageReadLimits limits;
    limits.maxBytes = BANNER_IMAGE_MAX_BYTES;
    limits.maxPixels = maxPixels;
    limits.fitWidth = int(BANNER_JPEG_MAX_WIDTH);
    limits.fitPixels = BANNER_IMAGE_FIT_PIXELS;
    return platform::Image::readFile(path, limits);
}

BannerCropStage::BannerCropStage(const platform::Rect& frame) : platform::View(frame), bgColor_(core::ALARM_BG_DEFAULT) {
    setCornerRadius(STAGE_CORNER_RADIUS);
    setMasksToBounds(true);
    setBorderWidth(1);
    setBorderColor(platform::systemColor(platform::SystemColor::Separator));
}

// ---- Fields --------------------------------------------------------------------

void BannerCropStage::setImage(const platform::Image& img) {
    image_ = img;
    resetView();
    setNeedsDisplay();
}

bool BannerCropStage::hasImage() const {
    if (image_.isNull()) return false;
    const platform::Size s = image_.size();
    return s.width > 0 && s.height > 0;
}

void BannerCropStage::setBgColor(const platform::Color& c) {
    bgColor_ = c;
    setNeedsDisplay();
}

#define STAGE_SETTER(Name, field, Type) \
    void BannerCropStage::set##Name(Type v) { \
        field = v;                            \
        setNeedsDisplay();                    \
    }
STAGE_SETTER(PreviewTitle, previewTitle_, const std::string&)
STAGE_SETTER(PreviewSub, previewSub_, const std::string&)
STAGE_SETTER(PreviewFont, previewFont_, double)
STAGE_SETTER(PreviewColor, previewColor_, const platform::Color&)
STAGE_SETTER(PreviewStroke, previewStroke_, double)
STAGE_SETTER(PreviewStrokeColor, previewStrokeColor_, const platform::Color&)
STAGE_SETTER(PreviewFontName, previewFontName_, const std::optional<std::string>&)
STAGE_SETTER(PreviewShowsIcon, previewShowsIcon_, bool)
STAGE_SETTER(PreviewPosX, previewPosX_, double)
STAGE_SETTER(PreviewPosY, previewPosY_, double)
STAGE_SETTER(PreviewSubGap, previewSubGap_, std::optional<double>)
STAGE_SETTER(PreviewSubColor, previewSubColor_, const std::optional<platform::Color>&)
#undef STAGE_SETTER

// ---- Derived values ------------------------------------------------------------------

double BannerCropStage::fw() const { return std::max(1.0, bounds().width()); }
double BannerCropStage::fh() const { return std::max(1.0, bounds().height()); }

double BannerCropStage::coverScale(platform::Size s) const { return std::max(fw() / s.width, fh() / s.height); }
double BannerCropStage::containScale(platform::Size s) const { return std::min(fw() / s.width, fh() / s.height); }

platform::Font BannerCropStage::previewFace() const {
    return resolveAlarmFont(previewFontName_.value_or(""), previewFont_);
}

platform::Rect BannerCropStage::imageRect() const {
    const platform::Size s = image_.size();
    return {offset_, {s.width * imgScale_, s.height * imgScale_}};
}

// ---- Placing the image ------------------------------------------------------------------

void BannerCropStage::resetView() {
    if (hasImage()) {
        imgScale_ = coverScale(image_.size());
        const platform::Rect r = imageRect();
        offset_ = {(fw() - r.width()) / 2, (fh() - r.height()) / 2};
        clampOffset();
    } else {
        imgScale_ = 1;
        offset_ = {0, 0};
    }
    setNeedsDisplay();
}

void BannerCropStage::clampOffset() {
    if (!hasImage()) return;
    const platform::Rect r = imageRect();
    // An image at least as large as the stage covers it; a smaller one lies
    // inside it. Each axis on its own.
    auto clampAxis = [](double o, double stage, double drawn) {
        if (drawn >= stage) return std::min(0.0, std::max(stage - drawn, o));
        return std::max(0.0, std::min(stage - drawn, o));
    };
    offset_ = {clampAxis(offset_.x, fw(), r.width()), clampAxis(offset_.y, fh(), r.height())};
}

void BannerCropStage::zoom(double factor) {
    if (!hasImage() || !(factor > 0)) return;
    const platform::Size s = image_.size();
    const double old = imgScale_;
    const double scale =
        std::min(ZOOM_MAX_OF_COVER * coverScale(s), std::max(ZOOM_MIN_OF_CONTAIN * containScale(s), old * factor));
    if (std::abs(scale - old) > ZOOM_EPSILON) {
        // The image point under the stage's centre stays under it.
        const double ux = (fw() / 2 - offset_.x) / std::max(s.width * old, 1.0);
        const double uy = (fh() / 2 - offset_.y) / std::max(s.height * old, 1.0);
        imgScale_ = scale;
        offset_ = {fw() / 2 - ux * s.width * scale, fh() / 2 - uy * s.height * scale};
        clampOffset();
        setNeedsDisplay();
        if (onEdit) onEdit();
    } else {
        imgScale_ = scale;
    }
}

void BannerCropStage::restore(const std::vector<double>& crop, int64_t mode) {
    // Four finite fractions, the width and the height above 0.001, as the
    // banner takes a crop; anything else read from the state file is ignored.
    if (!hasImage() || !bannerCropIsUsable(crop)) return;
    if (!std::all_of(crop.begin(), crop.end(), isFraction)) return;
    const platform::Size s = image_.size();
    const double cw = crop[2] * s.width, ch = crop[3] * s.height;
    imgScale_ = mode == 1 ? std::min(fw() / cw, fh() / ch) : std::max(fw() / cw, fh() / ch);
    const double cx = (crop[0] + crop[2] / 2) * s.width;
    const double cy = (crop[1] + crop[3] / 2) * s.height;
    offset_ = {fw() / 2 - cx * imgScale_, fh() / 2 - cy * imgScale_};
    clampOffset();
    setNeedsDisplay();
}

std::optional<StageCrop> BannerCropStage::cropInfo() const {
    if (!hasImage()) return std::nullopt;
    const platform::Rect r = imageRect();
    const double W = r.width(), H = r.height();
    if (!(W > 0 && H > 0) || !std::isfinite(W) || !std::isfinite(H)) return std::nullopt;
    const double x = std::clamp(-offset_.x / W, 0.0, 1.0);
    const double y = std::clamp(-offset_.y / H, 0.0, 1.0);
    double cw = std::min(1.0, fw() / W);
    double ch = std::min(1.0, fh() / H);
    if (x + cw > 1) cw = std::max(MIN_CROP_SIZE, 1 - x);
    if (y + ch > 1) ch = std::max(MIN_CROP_SIZE, 1 - y);
    const int64_t mode = W >= fw() - COVER_TOLERANCE && H >= fh() - COVER_TOLERANCE ? 0 : 1;
    return StageCrop{{x, y, cw, ch}, mode};
}

// ---- Preview text ---------------------------------------------------------------------

bool BannerCropStage::showsPreviewText() const { return previewFont_ > PREVIEW_MIN_FONT && !previewTitle_.empty(); }

BannerCropStage::PreviewLayout BannerCropStage::previewLayout() const {
    PreviewLayout l;
    platform::TextAttributes measure(previewFace(), previewColor_);
    if (previewStroke_ > BANNER_STROKE_MIN) {
        measure.strokeColor = previewStrokeColor_;
        measure.strokeWidth = -platform::strokePercentForOutline(previewStroke_, previewFont_);
    }
    l.title = platform::AttributedString(previewTitle_, measure).size();
    l.subSize = bannerSubFontSize(previewFont_);
    l.gap = bannerLineGap(l.subSize, previewSubGap_ ? std::optional<double>(std::max(0.0, *previewSubGap_))
                                                    : std::nullopt);
    l.showSub = l.title.height + l.gap + l.subSize + BANNER_BLOCK_MARGIN <= fh() - BANNER_BLOCK_MARGIN;
    l.left = previewShowsIcon_ ? PREVIEW_LEFT_WITH_ICON : BANNER_TEXT_MARGIN;
    const double subWidth =
        platform::AttributedString(previewSub_, bannerSubAttributes(l.subSize, previewSubColor_.value_or(previewColor_)))
            .size()
            .width;
    const BannerTextPlacement at = placeBannerText({fw(), fh()}, l.left, l.title, l.showSub, l.subSize, l.gap,
                                                   subWidth, previewPosX_, previewPosY_);
    l.titleAt = at.title;
    l.subAt = at.sub;
    return l;
}

void BannerCropStage::drawPreviewText(platform::DrawContext& ctx) const {
    const PreviewLayout l = previewLayout();
    const platform::Font face = previewFace();
    // The title as the banner draws it.
    drawBannerTitle(ctx, previewTitle_, face, previewFont_, previewColor_, previewStroke_, previewStrokeColor_,
                    l.titleAt);
    if (l.showSub)
        platform::AttributedString(previewSub_,
                                   bannerSubAttributes(l.subSize, previewSubColor_.value_or(previewColor_)))
            .draw(ctx, l.subAt);
}

// ---- Drawing and events -------------------------------------------------------------------

void BannerCropStage::draw(platform::DrawContext& ctx) {
    const platform::Rect b = bounds();
    ctx.fillRect(b, bgColor_);
    if (hasImage()) ctx.drawImage(image_, imageRect());
    if (showsPreviewText()) {
        if (hasImage()) drawBannerVeil(ctx, b);
        drawPreviewText(ctx);
    } else if (!hasImage()) {
        platform::AttributedString hint(STAGE_HINT, platform::TextAttributes(platform::Font::system(HINT_FONT_SIZE),
                                                                             platform::Color::white(HINT_ALPHA)));
        const platform::Size s = hint.size();
        hint.draw(ctx, {(fw() - s.width) / 2, (fh() - s.height) / 2});
    }
}

void BannerCropStage::mouseDown(const platform::MouseEvent& e) {
    dragging_ = true;
    lastPt_ = e.location;
    if (e.clickCount >= 2) {
        resetView();
        if (onEdit) onEdit();
    }
}

void BannerCropStage::mouseDragged(const platform::MouseEvent& e) {
    if (!dragging_ || !hasImage()) return;
    offset_ = offset_ + (e.location - lastPt_);
    lastPt_ = e.location;
    clampOffset();
    setNeedsDisplay();
    if (onEdit) onEdit();
}

void BannerCropStage::mouseUp(const platform::MouseEvent&) { dragging_ = false; }

void BannerCropStage::scrollWheel(const platform::MouseEvent& e) {
    if (!hasImage()) return;
    const double k = e.hasPreciseScrollingDeltas ? SCROLL_PER_POINT : SCROLL_PER_LINE;
    zoom(std::max(SCROLL_MIN_FACTOR, 1 + e.scrollingDeltaY * k));
}

}  // namespace alarms
