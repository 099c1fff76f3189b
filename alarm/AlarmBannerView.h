#pragma once
// The alert that shows when the alarm expires: a borderless panel
// (AlarmPanel) whose whole content is the banner (AlarmBannerView): a rounded
// rectangle with the background colour or a cropped background image under a
// dark veil, the alarm icon at the left, the title with an optional outline
// and below it a smaller sub line. A transparent button over all of it
// (ClickCatcherButton) takes the one click that closes the alert.
//
// The drawing rules below (sub line, crop and fit, text placement) are also
// what the banner editor's preview repeats, so they are free functions.
// Main thread only.

#include "platform/ui/Color.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace alarms {

// ---- Texts and constants -------------------------------------------------------

// The sub line of a banner that was never configured.
inline constexpr const char* BANNER_IDLE_SUB_TEXT = "点击此框关闭提示并停止铃声";
// The sub line of a configured banner: prefix + fmtHMS(spent) + suffix.
inline constexpr const char* BANNER_SPENT_PREFIX = "已计时 ";
inline constexpr const char* BANNER_SPENT_SUFFIX = " · 点击此框关闭并停止铃声";
inline constexpr const char* BANNER_ICON_SYMBOL = "alarm.fill";

inline constexpr double BANNER_CORNER_RADIUS = 14;
inline constexpr double BANNER_MIN_TITLE_SIZE = 8;
inline constexpr double BANNER_ICON_LEFT = 20;        // icon's distance from the left edge
inline constexpr double BANNER_ICON_TEXT_GAP = 16;    // from the icon to the text
inline constexpr double BANNER_TEXT_MARGIN = 16;      // left (without icon) and right
inline constexpr double BANNER_BLOCK_MARGIN = 8;      // below (and above) the text block
inline constexpr double BANNER_SUB_ALPHA = 0.92;
inline constexpr double BANNER_STROKE_MIN = 0.01;     // an outline at or below this is none

// ---- Drawing rules shared with the editor's preview ------------------------------

// The sub line's font size for a title size: 0.32 of it, within 10...13.
double bannerSubFontSize(double titleFontSize);
// The gap between title and sub line: the override when set, else
// max(6, 0.75 x the sub line's size).
double bannerLineGap(double subFontSize, std::optional<double> gapOverride);
// Whether a crop list is used: exactly 4 values, width and height above 0.001.
bool bannerCropIsUsable(const std::optional<std::vector<double>>& crop);
// Where the WHOLE image is drawn so that the centre of its crop rectangle
// (the whole image when the crop is not usable) lands on the banner's centre,
// scaled so the crop covers the banner (mode != 1) or fits inside it (mode 1).
platform::Rect bannerImageRect(platform::Size image, platform::Size banner,
                               const std::optional<std::vector<double>>& crop, int64_t mode);

// The veil over a drawn background image: a left-to-right darkening over
// `r`, then a light black tint.
void drawBannerVeil(platform::DrawContext& ctx, const platform::Rect& r);
// The sub line's attributes: the regular system font of `subFontSize` in the
// colour (the title's when none) at alpha 0.92.
platform::TextAttributes bannerSubAttributes(double subFontSize, const platform::Color& color);
// Draws the title at `at`: first its outline alone (when `strokeWidth` is
// above BANNER_STROKE_MIN), then the fill over the outline's inner half.
void drawBannerTitle(platform::DrawContext& ctx, const std::string& title, const platform::Font& font,
                     double fontSize, const platform::Color& color, double strokeWidth,
                     const platform::Color& strokeColor, platform::Point at);

// Where the title and the sub line go (lower-left corners of the drawn text).
struct BannerTextPlacement {
    platform::Point title;
    platform::Point sub;
};
// The text placement rule: the block (title, and the sub line below it when
// shown) placed by posX/posY (-1...1) in the free room right of `left`, with a
// 16-point right margin and 8-point margins below and above.
BannerTextPlacement placeBannerText(platform::Size banner, double left, platform::Size title, bool showSub,
                                    double subFontSize, double lineGap, double subWidth, double posX,
                                    double posY);

// ---- The panel and the click catcher -----------------------------------------------

// A borderless panel that can still become the key and the main window.
class AlarmPanel : public platform::Panel {
public:
    AlarmPanel(const platform::Rect& contentRect, unsigned styleMask);
    bool canBecomeKey() const override { return true; }
    bool canBecomeMain() const override { return true; }
};

// A button that takes the first click even when its window is not key.
class ClickCatcherButton : public platform::Button {
public:
    using platform::Button::Button;
    bool acceptsFirstMouse() const override { return true; }
};

// ---- The banner -----------------------------------------------------------------

class AlarmBannerView : public platform::View {
public:
    // Frame (0, 0, width, height) of the banner's box. The banner is made in
    // code only, with this constructor.
    explicit AlarmBannerView(const platform::Rect& frame);

    // Called when the banner is clicked (anywhere, also on the icon).
    std::function<void()> onClick;

    // Title = bannerTitle(message): trimmed, the default title when empty, of
    // a long message its last lines and of each its start (AlarmManager.h);
    // sub line = "已计时 " + fmtHMS(spent) + " · 点击此框关闭并停止铃声", title
    // size at least 8.
    void configure(double spent, const std::string& message, double fontSize);
    // Title colour, outline width (points, at least 0; not a number: 0) and
    // colour, font name.
    void setTextStyle(const platform::Color& color, double strokeWidth, const platform::Color& strokeColor,
                      const std::optional<std::string>& fontName);
    // Sub-line gap (at least 0; none: automatic) and colour (none: the title's).
    void setSubStyle(std::optional<double> gap, std::optional<platform::Color> color);
    // Text position, each clamped to -1...1, not a number as 0 (no re-layout).
    void setTextPosition(double x, double y);
    // Background image (null: none), colour, crop and fit, stored unchecked.
    void setBackground(const platform::Image& image, const platform::Color& color,
                       const std::optional<std::vector<double>>& crop, int64_t mode);

    void draw(platform::DrawContext& ctx) override;
    // The click catcher's action: calls onClick when one is set.
    void clicked();

    // ---- Derived, on demand ------------------------------------------------------
    platform::Font effectiveFont() const;
    // Font, fill colour and (above 0.01 points) the outline as stroke and fill.
    platform::TextAttributes titleAttrs() const;
    platform::Size titleRenderSize() const;
    double subFontSize() const { return bannerSubFontSize(titleFontSize_); }
    double lineGap() const { return bannerLineGap(subFontSize(), subGapOverride_); }
    platform::TextAttributes subAttrs() const;
    // Where draw() puts the title and the sub line.
    BannerTextPlacement textPlacement() const;

    // ---- Read-only state ---------------------------------------------------------
    const std::string& titleText() const { return titleText_; }
    const std::string& subText() const { return subText_; }
    double titleFontSize() const { return titleFontSize_; }
    const platform::Color& titleColor() const { return titleColor_; }
    double strokeW() const { return strokeW_; }
    const platform::Color& strokeColor() const { return strokeColor_; }
    const std::optional<std::string>& titleFontName() const { return titleFontName_; }
    double posX() const { return posX_; }
    double posY() const { return posY_; }
    std::optional<double> subGapOverride() const { return subGapOverride_; }
    std::optional<platform::Color> subColorOverride() const { return subColorOverride_; }
    bool showIcon() const { return showIcon_; }
    bool showSub() const { return showSub_; }
    double iconSide() const { return iconSide_; }
    const platform::Image& bgImage() const { return bgImage_; }
    const platform::Color& bgColor() const { return bgColor_; }
    const std::optional<std::vector<double>>& bgCrop() const { return bgCrop_; }
    int64_t bgMode() const { return bgMode_; }
    const std::shared_ptr<platform::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<ClickCatcherButton>& button() const { return button_; }

private:
    void relayout();

    std::shared_ptr<platform::ImageView> icon_;
    std::string titleText_;
    std::string subText_ = BANNER_IDLE_SUB_TEXT;
    double titleFontSize_ = 16;
    platform::Color titleColor_ = platform::Color::white();
    double strokeW_ = 0;
    platform::Color strokeColor_ = platform::Color::black();
    std::optional<std::string> titleFontName_;
    double posX_ = 0;
    double posY_ = 0;
    std::optional<double> subGapOverride_;
    std::optional<platform::Color> subColorOverride_;
    bool showIcon_ = true;
    bool showSub_ = true;
    double iconSide_ = 32;
    platform::Image bgImage_;
    platform::Color bgColor_;
    std::optional<std::vector<double>> bgCrop_;
    int64_t bgMode_ = 0;
    std::shared_ptr<ClickCatcherButton> button_;
};

}  // namespace alarms
