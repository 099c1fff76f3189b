#pragma once
// The maker's three places in the panel: the about box at the bottom of the
// left column (the about text shrunk to fit, a faint magnifier over it; a
// click opens the notice window), the contact block in the middle column
// above the system monitor (the contact title and the website's address in a
// yellow bold font fitted to the column width; either line opens the website)
// and the notice window (the about text enlarged, centred on the popover,
// over a blurred and darkened image of the part of the panel it covers).
//
// The sizing rules are free functions here so they can be checked with fixed
// text measurements; the panel's build steps and actions live in
// AboutSection.cpp and NoticeWindow.cpp.

#include "panel/PopoverView.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace panel {

// The contact block's title and the website's address (its host name; the
// website itself is opened as the https address of that host).
inline constexpr const char* CONTACT_TITLE = "联系Velmoran";
inline constexpr const char* WEBSITE_HOST = "velmoran.example";
// The about text, line by line, in the order the box and the notice window show it.
const std::vector<NoticeItem>& aboutLines();
// Alphas of the about lines: bold lines and the others.
inline constexpr double ABOUT_BOLD_ALPHA = 1.0;
inline constexpr double ABOUT_PLAIN_ALPHA = 0.92;

// --- Contact font -------------------------------------------------------------

// The width of a text in the bold system font of a size.
using BoldTextWidth = std::function<double(const std::string& text, double fontSize)>;
// Qt's measurement of that width.
double boldTextWidth(const std::string& text, double fontSize);

struct ContactFontFit {
    double fontSize = 0;  // of the bold system font
    double lineH = 0;     // one contact line
    double blockH = 0;    // the two-line block
    double reserve = 0;   // sizes the about box
};
// The address is measured in the bold font of 100 points and the size scaled
// to the column width, rounded down to a half point; then once more at that
// size. The result is capped at the size at which the contact title fits the
// column (found the same way), so a very short address cannot make a giant
// font, and lowered by half points while either line would still be wider
// than the column.
ContactFontFit contactFontFit(double colW, const std::string& address, const std::string& title,
                              const BoldTextWidth& width);

// --- About box ----------------------------------------------------------------

// The about text at a font size: the lines one after another, each in the
// system font of `size` (semibold for bold lines) in the secondary label
// colour at the line's alpha, separated by newlines of half that size; left
// aligned, line spacing 1.5, wrapping at word boundaries.
platform::AttributedString noticeAttr(const std::vector<NoticeItem>& lines, double size);
// The height of a text's bounding rectangle at a width.
double noticeFits(const platform::AttributedString& text, double width);

// Largest and smallest sizes of the about box's text, and the step between.
inline constexpr double ABOUT_TEXT_MAX_SIZE = 10;
inline constexpr double ABOUT_TEXT_MIN_SIZE = 6.5;
inline constexpr double ABOUT_TEXT_STEP = 0.5;

struct AboutTextFit {
    double size = ABOUT_TEXT_MAX_SIZE;
    double height = 0;  // the text's height at that size
};
// Shrinks from 10 points by half points while the text, whose height at a
// size `heightAt` gives, is higher than boxH - 14 and the size above 6.5.
AboutTextFit fitAboutText(double boxH, const std::function<double(double size)>& heightAt);
// The about box's height for the contact block's reserve.
double aboutBoxHeight(double reserve);

// --- Contact block --------------------------------------------------------------

// The bottom of the contact block in the room between the middle column's
// cursor midY and the monitor (bottom monY, height monH), centred in it;
// nothing when the block (blockH high) does not fit.
std::optional<double> contactBlockY(double midY, double monY, double monH, double blockH);

// --- Notice window ----------------------------------------------------------------

inline constexpr double NOTICE_WIDTH = 410;
inline constexpr double NOTICE_TEXT_WIDTH = 378;
// Limits of the window's height: a share of the main screen's visible
// height, or a fixed height without a screen; never below the minimum.
inline constexpr double NOTICE_SCREEN_SHARE = 0.85;
inline constexpr double NOTICE_NO_SCREEN_MAX = 680;
inline constexpr double NOTICE_MIN_HEIGHT = 160;
// Level without a window of the panel's own.
inline constexpr int NOTICE_DEFAULT_LEVEL = 101;
// The backdrop: blur radius and the black veil's alpha.
inline constexpr double NOTICE_BLUR_RADIUS = 22;
inline constexpr double NOTICE_VEIL_ALPHA = 0.32;

// The enlarged about text: 14-point system font (bold lines bold) in the
// label colour at each line's alpha; line spacing 4, paragraph spacing 8.
platform::AttributedString noticeWindowText(const std::vector<NoticeItem>& lines);
// The window's height for a text height.
double noticeWindowHeight(double textHeight, const std::optional<platform::Screen>& mainScreen);
// The part of `panel` (in the panel's own coordinates, within its bounds)
// that a window with `frameOnScreen` covers; empty when the panel is in no
// window or nothing is covered.
platform::Rect noticeBackdropRect(const platform::View& panel, const platform::Rect& frameOnScreen);

// --- The about box's click target -----------------------------------------------------

// A transparent view over the about box: a pointing-hand cursor, a faint white
// magnifier in its middle that brightens while the pointer is over it or a
// press is under way, and an action sent on a complete click (press and
// release inside).
class NoticeClickArea : public platform::View {
public:
    explicit NoticeClickArea(const platform::Rect& frame);

    // Sent on a complete click; the closure holds its receiver weakly.
    std::function<void()> action;
    double iconPointSize = 26;
    double iconAlpha = 0.38;
    double iconAlphaHover = 0.6;
    bool hovering = false;
    bool pressing = false;
    // The current tracking area (0: none).
    int tracking = 0;

    // The white "magnifyingglass" symbol, made on first use.
    const platform::Image& icon();
    // The opacity the symbol is drawn with now.
    double currentIconAlpha() const { return hovering || pressing ? iconAlphaHover : iconAlpha; }

    bool acceptsFirstMouse() const override { return true; }
    void resetCursorRects() override;
    void updateTrackingAreas() override;
    void mouseEntered(const platform::MouseEvent& e) override;
    void mouseExited(const platform::MouseEvent& e) override;
    void mouseDown(const platform::MouseEvent& e) override;
    void mouseUp(const platform::MouseEvent& e) override;
    void draw(platform::DrawContext& ctx) override;

private:
    platform::Image icon_;
};

}  // namespace panel
