// The about box, its click target, the contact block and the contact font.

#include "panel/AboutSection.h"

#include "platform/sys/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>
#include <cmath>

namespace panel {

using platform::Color;
using platform::Rect;
using platform::SystemColor;
using platform::systemColor;

// --- About text ------------------------------------------------------------------

const std::vector<NoticeItem>& aboutLines() {
    // Built on the first call and kept afterwards; each item is a text, a bold flag and the alpha
    // its colour is drawn with.
    static const std::vector<NoticeItem> lines = {
        {"📌 关于图克维", true, ABOUT_BOLD_ALPHA},
        {"图克维由 Velmoran 借助 AI 打造，永久免费，只为行善。", false, ABOUT_PLAIN_ALPHA},
        {"网上的软件常被广告、订阅和捆绑安装塞满。Velmoran 的回答：自己动手做，做好了免费分享。", false,
         ABOUT_PLAIN_ALPHA},
        {"✅ Velmoran 已经做到的", true, ABOUT_BOLD_ALPHA},
        {"▪ 小工具：借助 AI 做出多款 Mac 小工具，琐事一键搞定。", false, ABOUT_PLAIN_ALPHA},
        {"▪ 零负担：不收费、不弹广告、不收集个人数据。", false, ABOUT_PLAIN_ALPHA},
        {"▪ 常更新：按大家的反馈修问题、补功能。", false, ABOUT_PLAIN_ALPHA},
        {"经验都写进「边做边记」图文笔记，照着做就能上手。", false, ABOUT_PLAIN_ALPHA},
        {"📖 Velmoran 还在学的", true, ABOUT_BOLD_ALPHA},
        {"▪ 界面设计：让工具更好看、更顺手。", false, ABOUT_PLAIN_ALPHA},
        {"▪ 系统原理：弄懂电源管理与后台任务，让重启更稳妥。", false, ABOUT_PLAIN_ALPHA},
        {"欢迎加入 Velmoran 的交流社区，一起提建议、聊用法。", false, ABOUT_PLAIN_ALPHA},
        {"⚠️ 本软件完全免费。别处得到的副本可能带有病毒和恶意程序，请只从 Velmoran 官网下载。", false,
         ABOUT_PLAIN_ALPHA},
    };
    return lines;
}

// Every line uses the secondary label colour at its own alpha, semibold when bold, and one shared
// left-aligned, word-wrapping style with 1.5 points of extra line spacing.
platform::AttributedString noticeAttr(const std::vector<NoticeItem>& lines, double size) {
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Left;
    style.lineSpacing = 1.5;
    style.lineBreakMode = platform::LineBreakMode::WordWrap;
    const Color secondary = systemColor(SystemColor::SecondaryLabel);

    platform::AttributedString text;
    bool first = true;
    for (const auto& line : lines) {
        platform::TextAttributes attrs(
            platform::Font::system(size, line.bold ? platform::FontWeight::Semibold : platform::FontWeight::Regular),
            secondary.withAlpha(line.alpha));
        attrs.paragraphStyle = style;
        // Lines are joined by a newline set in a font half the size; the flag keeps a newline from
        // preceding the first line, and none follows the last.
        if (!first) {
            platform::TextAttributes newline = attrs;
            newline.font = platform::Font::system(size * 0.5);
            text.append("\n", newline);
        }
        first = false;
        text.append(line.text, attrs);
    }
    return text;
}

double noticeFits(const platform::AttributedString& text, double width) { return text.heightForWidth(width); }

AboutTextFit fitAboutText(double boxH, const std::function<double(double size)>& heightAt) {
    AboutTextFit fit;
    fit.size = ABOUT_TEXT_MAX_SIZE;
    fit.height = heightAt(fit.size);
    // Shrinks one step at a time while the text is taller than the box less 14 points (7 above, 7
    // below). At the minimum size it stops even if the text is still too tall, and the text field
    // later caps the height.
    while (fit.height > boxH - 14 && fit.size > ABOUT_TEXT_MIN_SIZE) {
        fit.size -= ABOUT_TEXT_STEP;
        fit.height = heightAt(fit.size);
    }
    return fit;
}

// The box takes the reserve less its 10-point gap, but never less than 56: a reserve of 62 gives
// 52, so 56.
double aboutBoxHeight(double reserve) { return std::max(reserve - 10, 56.0); }

// --- Contact font ---------------------------------------------------------------------

double boldTextWidth(const std::string& text, double fontSize) {
    // Width of the text laid out on one line in the bold system font.
    return platform::AttributedString(text, platform::TextAttributes(platform::Font::boldSystem(fontSize))).size().width;
}

namespace {

// The size, in half points, at which `text` measured at `size` would be as
// wide as the column.
double scaledToColumn(double size, double measured, double colW) {
    // Scales linearly and rounds down to half points; measured is floored at 1 so it never divides
    // by zero. At size 100, a text 390 wide for a 180 column gives 46.15, rounded to 46.
    return std::floor(size * colW / std::max(measured, 1.0) * 2) / 2;
}

}  // namespace

ContactFontFit contactFontFit(double colW, const std::string& address, const std::string& title,
                              const BoldTextWidth& width) {
    // Measured in the bold font of 100 points, scaled to the column, then
    // measured once more at that size and scaled again.
    auto fitted = [&](const std::string& text) {
        // The second pass measures again at the first estimate, since rendered width need not be
        // proportional to size.
        const double s1 = scaledToColumn(100, width(text, 100), colW);
        return scaledToColumn(s1, width(text, s1), colW);
    };
    // Both lines share one size, the smaller of the two fits.
    double size = std::min(fitted(address), fitted(title));
    // Rendered sizes need not scale exactly: never wider than the column.
    while (size > ABOUT_TEXT_STEP && (width(address, size) > colW || width(title, size) > colW))
        size -= ABOUT_TEXT_STEP;
    ContactFontFit fit;
    fit.fontSize = size;
    // Line height is 1.3 times the size rounded up: size 13 gives 17, a block of 36 (two lines and
    // a 2-point gap) and a reserve of 62.
    fit.lineH = std::ceil(fit.fontSize * 1.3);
    fit.blockH = 2 * fit.lineH + 2;
    fit.reserve = 2 * fit.lineH + 6 + 8 + 14;
    return fit;
}

std::optional<double> contactBlockY(double midY, double monY, double monH, double blockH) {
    // The room runs from 6 points past monY + monH to 10 points short of midY, and the block is
    // centred in it. With midY 300, monY 100, monH 120 and blockH 36, the room is 64 and the block
    // starts at 240.
    const double avail = (midY - 10) - (monY + monH + 6);
    if (blockH > avail) return std::nullopt;
    return monY + monH + 6 + (avail - blockH) / 2;
}

// --- NoticeClickArea -------------------------------------------------------------------

NoticeClickArea::NoticeClickArea(const Rect& frame) : platform::View(frame) {}

const platform::Image& NoticeClickArea::icon() {
    // Made once and cached in icon_, and not marked as a template image, so it keeps its white
    // colour.
    if (icon_.isNull())
        icon_ = platform::symbolImage("magnifyingglass", iconPointSize, platform::FontWeight::Regular, Color::white())
                    .withTemplate(false);
    return icon_;
}

void NoticeClickArea::resetCursorRects() { addCursorRect(bounds(), platform::Cursor::PointingHand); }

void NoticeClickArea::updateTrackingAreas() {
    // The previous tracking area is removed first, so each call leaves one area over the current
    // bounds.
    if (tracking) removeTrackingArea(tracking);
    tracking = addTrackingArea(bounds(), platform::TRACK_ENTERED_EXITED | platform::TRACK_IN_VISIBLE_RECT);
}

void NoticeClickArea::mouseEntered(const platform::MouseEvent&) {
    hovering = true;
    setNeedsDisplay();
}

void NoticeClickArea::mouseExited(const platform::MouseEvent&) {
    hovering = false;
    // Leaving also drops the press, so a press dragged out, brought back in and released sends
    // nothing.
    pressing = false;
    setNeedsDisplay();
}

void NoticeClickArea::mouseDown(const platform::MouseEvent&) {
    pressing = true;
    setNeedsDisplay();
}

void NoticeClickArea::mouseUp(const platform::MouseEvent& e) {
    const bool inside = bounds().contains(convertFromWindow(e.locationInWindow));
    const bool wasPressing = pressing;
    pressing = false;
    setNeedsDisplay();
    // The action fires only for a press that began here and was not cancelled by leaving, only
    // when the release is inside the bounds, and only when an action is set.
    if (wasPressing && inside && action) platform::Application::shared().sendAction(action);
}

void NoticeClickArea::draw(platform::DrawContext& ctx) {
    const Rect b = bounds();
    const platform::Image& image = icon();
    // Nothing is drawn while the area is 24 points wide or less, or 20 high or less.
    if (image.isNull() || b.width() <= 24 || b.height() <= 20) return;
    platform::Size size = image.size();
    // An image that reports a size of 1 point or less is drawn at the symbol's point size instead.
    if (size.width <= 1 || size.height <= 1) size = {iconPointSize, iconPointSize};
    const Rect r{b.midX() - size.width / 2, b.midY() - size.height / 2, size.width, size.height};
    // save and restore keep the alpha and shadow from reaching later drawing.
    ctx.save();
    ctx.setAlpha(currentIconAlpha());
    ctx.setShadow({Color::black(0.3), 6, {0, 0}});
    ctx.drawImage(image, r, std::nullopt, platform::CompositeOp::SourceOver, 1.0);
    ctx.restore();
}

// --- Build steps ------------------------------------------------------------------------

namespace {

// Both fits depend only on the column width and the box's height, which every
// build gives the same, on fixed texts and fonts: every build after the first
// takes them from here instead of measuring the texts again.
struct FitMemo {
    // -1 never equals a real width or height, so the first build measures.
    double colW = -1;
    ContactFontFit contact;
    double boxH = -1, textWidth = -1;
    AboutTextFit about;
};
FitMemo& fitMemo() {
    static FitMemo memo;
    return memo;
}

}  // namespace

void PopoverView::fitContactFont(BuildGeometry& g) {
    FitMemo& memo = fitMemo();
    // The contact fit is measured again only when the column width changes.
    if (memo.colW != g.colW) {
        memo.contact = contactFontFit(g.colW, WEBSITE_HOST, CONTACT_TITLE, boldTextWidth);
        memo.colW = g.colW;
    }
    const ContactFontFit& fit = memo.contact;
    g.contactFontSize = fit.fontSize;
    g.lineH = fit.lineH;
    g.blockH = fit.blockH;
    g.reserve = fit.reserve;
}

void PopoverView::buildAboutBox(BuildGeometry& g) {
    const double x = g.colX(0);
    const double boxH = aboutBoxHeight(g.reserve);
    // The box sits 10 points below leftY; at the end leftY drops by the box height and that gap,
    // so the next item goes beneath it.
    auto box = std::make_shared<platform::View>(Rect{x, g.leftY - 10 - boxH, g.colW, boxH});
    box->setCornerRadius(8);
    box->setBackgroundColor(Color::white(0.045));
    box->setBorderWidth(0.5);
    box->setBorderColor(systemColor(SystemColor::Separator));

    noticeItems = aboutLines();
    const double tw = g.colW - 14;
    const std::vector<NoticeItem>& lines = *noticeItems;
    FitMemo& memo = fitMemo();
    // The about fit is keyed by both the box height and the text width; a change in either
    // measures again.
    if (memo.boxH != boxH || memo.textWidth != tw) {
        memo.about = fitAboutText(boxH, [&](double size) { return noticeFits(noticeAttr(lines, size), tw); });
        memo.boxH = boxH;
        memo.textWidth = tw;
    }
    const AboutTextFit fit = memo.about;
    const double h = fit.height;

    // Centred vertically, with y at least 7 and height at most boxH - 7, inside the same 7-point
    // inset used for the width.
    auto text = platform::TextField::wrappingLabel("", Rect{7, std::max(7.0, (boxH - h) / 2), tw, std::min(h, boxH - 7)});
    text->setAttributedStringValue(noticeAttr(lines, fit.size));
    box->addSubview(text);

    // Added after the text so it lies over it and receives clicks on the whole box; the mask makes
    // it follow the box's size.
    auto area = std::make_shared<NoticeClickArea>(box->bounds());
    area->setAutoresizingMask(platform::RESIZE_WIDTH_AND_HEIGHT);
    area->setToolTip("点一下放大看全文");
    area->action = action(&PopoverView::openNoticeWindow);
    box->addSubview(area);

    addSubview(box);
    g.leftY -= boxH + 10;
}

void PopoverView::buildContactBlock(core::PopoverController& controller, BuildGeometry& g) {
    const double h = measureSystemMonitor(controller, g);
    // monY is leftY or lower, so that monY + h never exceeds midY - 18.
    const double monY = std::min(g.leftY, g.midY - 18 - h);
    const std::optional<double> blockY = contactBlockY(g.midY, monY, h, g.blockH);
    if (!blockY) return;  // no room above the monitor this time

    const double x = g.colX(1);
    const platform::Font font = platform::Font::boldSystem(g.contactFontSize);
    auto line = [&](const std::string& text, double y, platform::TextAlignment alignment) {
        auto button = std::make_shared<platform::Button>(Rect{x, y, g.colW, g.lineH});
        button->setBordered(false);
        button->setTitle("");
        platform::TextAttributes attrs(font, systemColor(SystemColor::Yellow));
        platform::ParagraphStyle style;
        style.alignment = alignment;
        attrs.paragraphStyle = style;
        button->setAttributedTitle(platform::AttributedString(text, attrs));
        button->setToolTip(std::string("点击打开网页 ") + WEBSITE_HOST);
        button->setAction(action(&PopoverView::openWebsite));
        addSubview(button);
    };
    // The title sits lineH + 2 above the address, filling the block height of two lines plus 2;
    // both lines are borderless buttons that open the website.
    line(CONTACT_TITLE, *blockY + g.lineH + 2, platform::TextAlignment::Center);
    line(WEBSITE_HOST, *blockY, platform::TextAlignment::Left);
}

void PopoverView::openWebsite() {
    const std::string url = std::string("https://") + WEBSITE_HOST;
    // A URL that does not validate opens nothing.
    if (!platform::Workspace::isValidURL(url)) return;
    platform::Workspace::shared().openURL(url);
}

}  // namespace panel
