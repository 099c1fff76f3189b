// One of each control, a popover with content and the status item, drawn
// into build/snapshots/controls.png.

#include "platform/ui/Application.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Fields.h"
#include "platform/ui/Path.h"
#include "platform/ui/Popover.h"
#include "platform/ui/StatusItem.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds centred, semibold white text for titles drawn on coloured bezels; the size defaults to
// 12.
AttributedString white(const std::string& s, double size = 12) {
    TextAttributes a(Font::system(size, FontWeight::Semibold), Color::white());
    ParagraphStyle ps;
    ps.alignment = TextAlignment::Center;
    a.paragraphStyle = ps;
    return AttributedString(s, a);
}

// Builds a small label in the secondary label colour, used to name a row's control.
std::shared_ptr<TextField> caption(const std::string& s, const Rect& r) {
    auto l = TextField::label(s, r);
    l->setFont(Font::system(10, FontWeight::Medium));
    l->setTextColor(systemColor(SystemColor::SecondaryLabel));
    return l;
}

// Draws a 22×22 icon in black, made of a rounded screen, a circle and a thin bar, and returns it
// with withTemplate(true).
Image monitorIcon() {
    return Image::draw({22, 22}, [](DrawContext& ctx) {
               Path screen = Path::roundedRect({1.76, 6.6, 18.48, 13.64}, 3.3);
               screen.setLineWidth(1.54);
               ctx.stroke(screen, Color::black());
               // The oval's rectangle starts at its centre (11, 13.42) minus the radius 3.68 and
               // is 2 × 3.68 = 7.36 on each side.
               Path face = Path::oval({11 - 3.68, 13.42 - 3.68, 7.36, 7.36});
               face.setLineWidth(1.3);
               ctx.stroke(face, Color::black());
               ctx.fill(Path::roundedRect({6.38, 6.5, 9.24, 1.1}, 0.55), Color::black());
           })
        .withTemplate(true);
}

}  // namespace

TEST(GalleryTest, ControlsSnapshot) {
    // This test has no fixture, so it calls resetForTesting itself before building anything.
    Application::shared().resetForTesting();
    auto win = std::make_shared<Window>(Rect{0, 0, 560, 330}, WINDOW_STYLE_TITLED);
    auto root = win->contentView();
    root->setBackgroundColor(systemColor(SystemColor::WindowBackground));
    // A generic lambda that adds any view to the content view and returns it with its own type.
    auto add = [&](auto v) {
        root->addSubview(v);
        return v;
    };

    // Row 1: buttons.
    auto quit = add(std::make_shared<Button>(Rect{16, 286, 120, 28}));
    // Row 1 sits at y=286 and the text view at y=16, so y grows upward in this window.
    quit->setBezelColor(systemColor(SystemColor::Red));
    quit->setAttributedTitle(white("退出图克维"));
    auto start = add(std::make_shared<Button>(Rect{144, 286, 110, 28}));
    start->setBezelColor(Color(0.16, 0.76, 0.36));
    start->setImage(symbolImage("play.fill", 13, FontWeight::Semibold, Color::white()));
    start->setImagePosition(ImagePosition::ImageLeft);
    start->setAttributedTitle(white("开始", 13));
    // start has Return as its key equivalent, so it is the window's key button.
    start->setKeyEquivalent("\r");
    auto plain = add(Button::make({262, 286, 56, 28}, "重置"));
    auto search = add(std::make_shared<Button>(Rect{326, 286, 30, 28}));
    search->setImage(symbolImage("magnifyingglass", 14));
    search->setImagePosition(ImagePosition::ImageOnly);
    search->setContentTintColor(systemColor(SystemColor::ControlAccent));
    auto closeBtn = add(Button::make({364, 287, 26, 26}, "✕"));
    closeBtn->setBezelStyle(BezelStyle::Circular);
    closeBtn->setFont(Font::boldSystem(13));
    auto done = add(Button::make({398, 290, 46, 22}, "完成"));
    done->setControlSize(ControlSize::Small);
    auto link = add(std::make_shared<Button>(Rect{452, 286, 100, 28}));
    // A borderless button shows only its yellow title.
    link->setBordered(false);
    link->setAttributedTitle(AttributedString("联系我们", TextAttributes(Font::boldSystem(15), systemColor(SystemColor::Yellow))));

    // Row 2: switch, sliders, stepper.
    add(caption("开机自启", {16, 252, 54, 16}));
    auto on = add(std::make_shared<Switch>(Rect{72, 250, 46, 20}));
    on->setOn(true);
    auto off = add(std::make_shared<Switch>(Rect{124, 250, 46, 20}));
    off->setControlSize(ControlSize::Small);
    // Set up like slider a in the controls test: range 0…47, value 24, 25 ticks.
    auto timeSlider = add(Slider::make({180, 246, 200, 24}, 0, 47, 24));
    timeSlider->setNumberOfTickMarks(25);
    auto volume = add(Slider::make({390, 250, 120, 20}, 0, 1, 0.35));
    volume->setControlSize(ControlSize::Small);
    volume->setContinuous(false);
    auto stepper = add(std::make_shared<Stepper>(Rect{520, 250, 19, 20}));
    // No minimum is set here; the stepper shows 8 with a maximum of 60.
    stepper->setMaxValue(60);
    stepper->setDoubleValue(8);

    // Row 3: pop-up, segmented control, colour wells, image view.
    auto popup = add(std::make_shared<PopUpButton>(Rect{16, 208, 150, 24}));
    popup->setFont(Font::system(11));
    popup->addItems({"Basso", "Glass", "Ping"});
    popup->addSeparator();
    popup->addItem("我的铃声");
    popup->selectItemWithTitle("Glass");
    auto seg = add(SegmentedControl::make({176, 208, 230, 24}, {"6:1", "4:1", "3:1", "2:1", "16:9"}));
    seg->setSelectedSegment(0);
    auto well = add(std::make_shared<ColorWell>(Rect{416, 209, 46, 22}));
    well->setColor(Color(0.97, 0.33, 0.27));
    auto well2 = add(std::make_shared<ColorWell>(Rect{468, 209, 46, 22}));
    well2->setColor(Color(1.0, 0.58, 0.0));
    auto speaker = add(std::make_shared<ImageView>(Rect{524, 208, 24, 24}));
    speaker->setImage(symbolImage("speaker.wave.2.fill", 15));
    speaker->setContentTintColor(systemColor(SystemColor::SecondaryLabel));

    // Row 4: text fields and labels.
    auto minutes = add(std::make_shared<TextField>(Rect{16, 170, 64, 22}));
    minutes->setBezelStyle(TextFieldBezelStyle::Rounded);
    minutes->setAlignment(TextAlignment::Center);
    minutes->setStringValue("25");
    auto message = add(std::make_shared<TextField>(Rect{88, 170, 250, 24}));
    message->setBezelStyle(TextFieldBezelStyle::Rounded);
    message->setPlaceholderString("例如：会议开始了，快休息一下");
    message->setFont(Font::system(11));
    auto countdown = add(TextField::label("25 分钟", {350, 170, 100, 22}));
    countdown->setFont(Font::monospacedDigitSystem(16, FontWeight::Bold));
    countdown->setTextColor(systemColor(SystemColor::TertiaryLabel));
    // The hint text is longer than its 250-point label, so it is cut off at the tail.
    auto hint = add(TextField::label("下次重启：12/28 12:00 · 这一行很长会在尾部截断显示", {16, 146, 250, 14}));
    hint->setFont(Font::system(10));
    hint->setTextColor(systemColor(SystemColor::TertiaryLabel));
    hint->setLineBreakMode(LineBreakMode::TruncatingTail);

    // Separator and a read-only text view.
    add(std::make_shared<Box>(Rect{16, 134, 528, 1}, BoxType::Separator));
    auto text = add(std::make_shared<TextView>(Rect{16, 16, 260, 110}));
    AttributedString about;
    TextAttributes bold(Font::system(13, FontWeight::Bold), systemColor(SystemColor::Label));
    TextAttributes body(Font::system(12), systemColor(SystemColor::SecondaryLabel));
    ParagraphStyle ps;
    // The same spacing goes into both styles, so the heading and the body share line and paragraph
    // spacing.
    ps.lineSpacing = 4;
    ps.paragraphSpacing = 8;
    bold.paragraphStyle = ps;
    body.paragraphStyle = ps;
    about.append("关于图克维\n", bold);
    about.append("按计划自动重启电脑，重启前温柔关闭应用。可以选中这段文字复制。", body);
    text->setText(about);

    // The popover: a panel with a header, a slider and two buttons.
    auto pop = std::make_shared<Popover>();
    auto content = std::make_shared<View>(Rect{0, 0, 240, 110});
    auto header = TextField::label("⏰ 闹铃提醒", {12, 80, 200, 18});
    header->setFont(Font::system(12, FontWeight::Semibold));
    content->addSubview(header);
    content->addSubview(Slider::make({12, 52, 216, 20}, 0, 1, 0.6));
    // The title starts empty and is then replaced by white attributed text on the accent bezel.
    auto go = Button::make({12, 12, 104, 28}, "");
    go->setBezelColor(systemColor(SystemColor::ControlAccent));
    go->setAttributedTitle(white("开始计时", 11));
    content->addSubview(go);
    auto stop = Button::make({124, 12, 104, 28}, "");
    stop->setBezelColor(systemColor(SystemColor::Red));
    stop->setAttributedTitle(white("停止计时", 11));
    content->addSubview(stop);
    pop->setContentView(content);
    pop->setContentSize({240, 110});

    // The status item with an icon and a title.
    auto item = StatusBar::system().statusItem();
    item->button()->setImage(monitorIcon());
    item->button()->setAttributedTitle(
        AttributedString("12天 · CPU可用88%", TextAttributes(Font::monospacedDigitSystem(11), systemColor(SystemColor::Label))));
    // The popover is anchored to the bounds of the status item's button, and it must report shown
    // before its window is snapshotted.
    pop->show(item->button()->bounds(), *item->button());
    ASSERT_TRUE(pop->isShown());

    win->orderFront();
    // Pending events run before the three snapshots are taken.
    uitest::processEvents();
    Image controls = root->snapshot();
    Image popImage = pop->window()->contentView()->snapshot();
    Image statusImage = item->window()->contentView()->snapshot();
    ASSERT_FALSE(controls.isNull());
    ASSERT_FALSE(popImage.isNull());
    ASSERT_FALSE(statusImage.isNull());

    // Controls on the left; the status strip over the popover on the right.
    const double W = 560 + 20 + 260, H = 330;
    // W = 560 + 20 + 260 = 840: the controls take 560 points, then a 20-point gap, then a
    // 260-point column from x=580 for the strip and the popover.
    Image sheet = Image::draw({W, H}, [&](DrawContext& ctx) {
        ctx.fillRect({0, 0, W, H}, Color::gray(0.08));
        ctx.drawImage(controls, {0, 0, 560, 330});
        Size ss = statusImage.size();
        // The strip sits 4 points in from the column's right edge and 8 points below the top: x =
        // 840 − width − 4, y = 330 − height − 8.
        ctx.drawImage(statusImage, {580 + 260 - ss.width - 4, H - ss.height - 8, ss.width, ss.height});
        Size ps = popImage.size();
        // The popover sits 10 points into the column, Popover::GAP below the bottom edge of the
        // strip.
        ctx.drawImage(popImage, {580 + 10, H - ss.height - 8 - Popover::GAP - ps.height, ps.width, ps.height});
    });
    std::string path = testenv::snapshotDir() + "/controls.png";
    // writePng reports whether the file was written; since this is EXPECT, a failure still lets
    // the colour checks below run.
    EXPECT_TRUE(sheet.writePng(path));

    // The pictures show the controls: bezels in their colours, the switch
    // that is on in the accent colour and the one that is off not, the
    // popover's buttons, and the status item's icon and title.
    auto leftInside = [](const View& v) { return Point{v.frame().minX() + 8, v.frame().midY()}; };
    // Both samplers take a point 8 in from the view's left or right edge at its vertical middle,
    // away from a centred title.
    auto rightInside = [](const View& v) { return Point{v.frame().maxX() - 8, v.frame().midY()}; };
    const Color accent = systemColor(SystemColor::ControlAccent);
    EXPECT_TRUE(uitest::sameRgb(uitest::colorAt(controls, leftInside(*quit)), systemColor(SystemColor::Red)));
    EXPECT_TRUE(uitest::sameRgb(uitest::colorAt(controls, leftInside(*start)), Color(0.16, 0.76, 0.36)));
    EXPECT_TRUE(uitest::sameRgb(uitest::colorAt(controls, leftInside(*on)), accent));
    // The off switch is sampled near its right edge and must not show the accent colour.
    EXPECT_FALSE(uitest::sameRgb(uitest::colorAt(controls, rightInside(*off)), accent));
    // go and stop are sampled at points taken from their frames in the popover's content view.
    EXPECT_TRUE(uitest::sameRgb(uitest::colorAt(popImage, leftInside(*go)), accent));
    EXPECT_TRUE(uitest::sameRgb(uitest::colorAt(popImage, leftInside(*stop)), systemColor(SystemColor::Red)));
    const Size strip = statusImage.size();
    // The first 30 points of the strip hold the icon and the rest hold the title; each part must
    // have more than 10 and 50 light pixels respectively.
    EXPECT_GT(uitest::countPixels(statusImage, {0, 0, 30, strip.height}, uitest::isLightInk), 10) << "icon";
    EXPECT_GT(uitest::countPixels(statusImage, {30, 0, strip.width - 30, strip.height}, uitest::isLightInk), 50)
        << "title";
    // The item is taken off the system status bar so it does not outlast the test.
    StatusBar::system().removeStatusItem(item);
}
