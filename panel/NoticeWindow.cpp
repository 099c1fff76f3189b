// The notice window: the about text enlarged in a borderless floating window
// centred on the popover, over a blurred and darkened image of the part of
// the panel that it covers. The panel is the window's delegate.

#include "panel/AboutSection.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Fields.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SystemColors.h"

#include <algorithm>

namespace panel {

using platform::Color;
using platform::Rect;
using platform::SystemColor;
using platform::systemColor;

platform::AttributedString noticeWindowText(const std::vector<NoticeItem>& lines) {
    platform::ParagraphStyle style;
    style.alignment = platform::TextAlignment::Left;
    style.lineSpacing = 4;
    style.paragraphSpacing = 8;
    style.lineBreakMode = platform::LineBreakMode::WordWrap;
    const Color label = systemColor(SystemColor::Label);

    platform::AttributedString text;
    bool first = true;
    for (const auto& line : lines) {
        if (!first) text.append("\n", platform::TextAttributes{});
        first = false;
        platform::TextAttributes attrs(
            platform::Font::system(14, line.bold ? platform::FontWeight::Bold : platform::FontWeight::Regular),
            label.withAlpha(line.alpha));
        attrs.paragraphStyle = style;
        text.append(line.text, attrs);
    }
    return text;
}

double noticeWindowHeight(double textHeight, const std::optional<platform::Screen>& mainScreen) {
    const double wanted = textHeight + 16 + 52;
    const double limit = mainScreen ? NOTICE_SCREEN_SHARE * mainScreen->visibleFrame.height() : NOTICE_NO_SCREEN_MAX;
    return std::max(std::min(wanted, limit), NOTICE_MIN_HEIGHT);
}

Rect noticeBackdropRect(const platform::View& panel, const Rect& frameOnScreen) {
    const platform::Window* window = panel.window();
    if (!window) return {};
    // Screen to the window, then to the panel itself: the panel need not sit
    // at its window's origin.
    const Rect inPanel = panel.convertFromWindow(window->convertRectFromScreen(frameOnScreen));
    return inPanel.intersection(panel.bounds());
}

namespace {

// The part `r` of the panel as it looks in its window: its drawing over the
// colour the window shows behind it (the popover's own background), so the
// blurred backdrop is as solid as the panel it stands for.
platform::Image coveredPanelImage(const platform::View& panel, const platform::Window& window, const Rect& r) {
    platform::Image drawing = panel.snapshot(r);
    if (drawing.isNull()) return drawing;
    auto frame = window.contentView();
    const Color behind = frame && frame->backgroundColor() ? *frame->backgroundColor() : window.backgroundColor();
    const Rect all{0, 0, drawing.size().width, drawing.size().height};
    return platform::Image::draw(all.size, [&](platform::DrawContext& ctx) {
        ctx.fillRect(all, behind);
        ctx.drawImage(drawing, all);
    });
}

}  // namespace

void PopoverView::openNoticeWindow() {
    // 1. Nothing to show before the first build.
    if (!noticeItems || noticeItems->empty()) return;

    // 2-3. The text, its height as the text view lays it out, and the
    //      window's height.
    const platform::AttributedString text = noticeWindowText(*noticeItems);
    auto textView = std::make_shared<platform::TextView>(Rect{16, 52, NOTICE_TEXT_WIDTH, 0});
    textView->setText(text);
    const double th = textView->heightForWidth(NOTICE_TEXT_WIDTH);
    textView->setFrameSize({NOTICE_TEXT_WIDTH, th});
    const double H = noticeWindowHeight(th, platform::Screen::main());

    // 4. A borderless floating panel that can still take the keyboard.
    auto window = std::make_shared<KeyablePanel>(Rect{0, 0, NOTICE_WIDTH, H}, platform::WINDOW_STYLE_BORDERLESS);
    window->setHidesOnDeactivate(false);
    window->setMovableByWindowBackground(false);
    window->setOpaque(false);
    window->setBackgroundColor(Color::clear());
    window->setHasShadow(true);

    // 5. One notice window at a time.
    closeNoticeWindow();

    // 6-8. Border, text and close button; the content does not clip.
    auto content = std::make_shared<platform::View>(Rect{0, 0, NOTICE_WIDTH, H});
    content->setCornerRadius(10);
    content->setBorderWidth(1);
    content->setBorderColor(systemColor(SystemColor::Separator));
    content->setMasksToBounds(false);
    window->setContentView(content);

    content->addSubview(textView);

    auto close = std::make_shared<platform::Button>(Rect{192, 5, 26, 26});
    close->setBezelStyle(platform::BezelStyle::Circular);
    close->setFont(platform::Font::boldSystem(13));
    close->setTitle("✕");
    close->setToolTip("关闭");
    close->setAction(action(&PopoverView::closeNoticeWindow));
    content->addSubview(close);

    // 9. The popover stays open while the window is up; the panel hears the close.
    auto controller = appDel.lock();
    if (controller && controller->hasPopover())
        controller->popover()->setBehavior(platform::PopoverBehavior::ApplicationDefined);
    window->setDelegate(std::weak_ptr<platform::WindowDelegate>(
        std::shared_ptr<platform::WindowDelegate>(sharedFromThis(), static_cast<platform::WindowDelegate*>(this))));

    // 10-11. Above the popover, centred on it.
    platform::Window* own = this->window();
    window->setLevel(own ? own->level() + 1 : NOTICE_DEFAULT_LEVEL);
    if (own) {
        const Rect f = own->frame();
        window->setFrameOrigin({f.midX() - NOTICE_WIDTH / 2, f.midY() - H / 2});
    } else if (auto screen = platform::Screen::main()) {
        const Rect vf = screen->visibleFrame;
        window->setFrameOrigin({vf.midX() - NOTICE_WIDTH / 2, vf.midY() - H / 2});
    } else {
        window->center();
    }

    // 12. The backdrop: the covered part of the panel, blurred, under a veil.
    if (own) {
        const Rect r = noticeBackdropRect(*this, window->frame());
        if (r.width() > 8 && r.height() > 8) {
            platform::Image covered = coveredPanelImage(*this, *own, r);
            if (!covered.isNull()) {
                platform::Image blurred = covered.blurred(NOTICE_BLUR_RADIUS);
                if (blurred.isNull()) blurred = covered;
                auto image = std::make_shared<platform::ImageView>(content->bounds());
                image->setImage(blurred);
                image->setImageScaling(platform::ImageScaling::AxesIndependently);
                image->setAutoresizingMask(platform::RESIZE_WIDTH_AND_HEIGHT);
                image->setCornerRadius(10);
                image->setMasksToBounds(true);
                content->addSubview(image, platform::Ordering::Below, textView.get());

                auto veil = std::make_shared<platform::View>(content->bounds());
                veil->setBackgroundColor(Color::black(NOTICE_VEIL_ALPHA));
                veil->setAutoresizingMask(platform::RESIZE_WIDTH_AND_HEIGHT);
                veil->setCornerRadius(10);
                content->addSubview(veil, platform::Ordering::Below, textView.get());
            }
        }
    }

    // 13.
    window->makeKeyAndOrderFront();
    noticePanel = window;
}

void PopoverView::closeNoticeWindow() {
    if (!noticePanel) return;
    auto window = noticePanel;  // alive through its own close
    window->close();            // windowWillClose forgets it
    if (noticePanel == window) noticePanel.reset();
}

void PopoverView::windowWillClose(platform::Window& window) {
    auto controller = appDel.lock();
    if (controller && controller->hasPopover())
        controller->popover()->setBehavior(platform::PopoverBehavior::Transient);
    if (noticePanel && noticePanel.get() == &window) noticePanel.reset();
}

}  // namespace panel
