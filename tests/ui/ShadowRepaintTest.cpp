// A child's shadow is painted by its parent: when the shadow changes, what
// is on the screen follows, also where the old shadow fell.

#include "platform/ui/Application.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <string>
#include <utility>

using namespace platform;

namespace {

// What the window shows on the screen (its backing store), at a point in
// window coordinates (bottom-left).
QColor shown(Window& w, Point p) {
    QWidget* top = w.qtWidget();
    QImage img = QGuiApplication::primaryScreen()->grabWindow(top->winId()).toImage();
    return img.pixelColor(int(p.x), img.height() - 1 - int(p.y));
}

// A black window with a blue cell whose red glow of radius 7 is off, until
// the test lights it.
struct GlowScene {
    Window window{{100, 100, 200, 200}, WINDOW_STYLE_BORDERLESS};
    std::shared_ptr<View> cell = std::make_shared<View>(Rect{80, 80, 40, 30});
    GlowScene() {
        Application::shared().resetForTesting();
        window.setBackgroundColor(Color::black());
        window.contentView()->setBackgroundColor(Color::black());
        cell->setBackgroundColor(Color(0, 0, 1));
        cell->setShadowColor(Color(1, 0, 0));
        cell->setShadowRadius(7);
        cell->setShadowOffset({0, 0});
        window.contentView()->addSubview(cell);
    }
};

}  // namespace

TEST(ShadowRepaint, TheScreenFollowsAGlowThatComesAndGoes) {
    GlowScene scene;
    Window& window = scene.window;
    auto& cell = scene.cell;
    window.orderFrontRegardless();
    uitest::processEvents();
    const Point beside{76, 95};   // 4 points left of the cell
    const Point far{10, 10};
    ASSERT_LT(shown(window, beside).red(), 10);

    cell->setShadowOpacity(1);
    uitest::processEvents();
    EXPECT_GT(shown(window, beside).red(), 20);
    EXPECT_LT(shown(window, far).red(), 10);

    // A wider glow, then none: nothing of it stays on the screen.
    cell->setShadowRadius(14);
    uitest::processEvents();
    EXPECT_GT(shown(window, {70, 95}).red(), 10);
    cell->setShadowOpacity(0);
    uitest::processEvents();
    EXPECT_LT(shown(window, beside).red(), 10);
    EXPECT_LT(shown(window, {70, 95}).red(), 10);
    EXPECT_EQ(shown(window, {100, 95}).blue(), 255);
}

// A repaint of a part of the superview that the glow reaches, but not the
// glowing view (a neighbour in the glow changing), keeps the glow there,
// also where an offset has moved the glow up or down.
TEST(ShadowRepaint, ARepaintWithinTheGlowKeepsIt) {
    struct Case {
        const char* what;
        Size offset;
        Rect neighbour;   // clear, inside the glow, outside the cell (80, 80, 40, 30)
        Point probe;      // within the neighbour
    } cases[] = {
        {"beside, no offset", {0, 0}, {72, 90, 6, 10}, {76, 95}},
        {"below, glow moved down", {0, -10}, {95, 64, 10, 8}, {100, 68}},
        {"above, glow moved up", {0, 10}, {95, 118, 10, 8}, {100, 122}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlowScene scene;
        Window& window = scene.window;
        scene.cell->setShadowOffset(c.offset);
        scene.cell->setShadowOpacity(1);
        auto neighbour = std::make_shared<View>(c.neighbour);
        window.contentView()->addSubview(neighbour);
        window.orderFrontRegardless();
        uitest::processEvents();
        ASSERT_GT(shown(window, c.probe).red(), 20);
        neighbour->setNeedsDisplay();
        uitest::processEvents();
        EXPECT_GT(shown(window, c.probe).red(), 20);
    }
}

namespace {

// A white "H" with a red outline 8 points wide.
class OutlinedLetter : public View {
public:
    using View::View;
    void draw(DrawContext& ctx) override {
        TextAttributes a(Font::system(60, FontWeight::Bold), Color(1, 1, 1));
        a.strokeColor = Color(1, 0, 0);
        a.strokeWidth = -strokePercentForOutline(8, 60);
        AttributedString("H", a).draw(ctx, Point(20, 15));
    }
};

}  // namespace

// A text's outline reaches the screen from a view anywhere in its window:
// the view paints into the window's backing store, away from its corner.
TEST(OutlineOnScreen, ShowsFromAViewAwayFromTheWindowsCorner) {
    for (const Point origin : {Point{0, 0}, Point{150, 90}}) {
        SCOPED_TRACE(testing::Message() << origin.x << "," << origin.y);
        Application::shared().resetForTesting();
        Window window{{100, 100, 300, 200}, WINDOW_STYLE_BORDERLESS};
        window.setBackgroundColor(Color::black());
        window.contentView()->setBackgroundColor(Color::black());
        window.contentView()->addSubview(std::make_shared<OutlinedLetter>(Rect{origin.x, origin.y, 120, 100}));
        window.orderFrontRegardless();
        uitest::processEvents();
        const QImage img = QGuiApplication::primaryScreen()->grabWindow(window.qtWidget()->winId()).toImage();
        int red = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x) {
                const QColor c = img.pixelColor(int(origin.x) + x, img.height() - 1 - int(origin.y) - y);
                if (c.red() > 200 && c.green() < 60) ++red;
            }
        EXPECT_GT(red, 300) << "the outline's pixels";
        window.close();
    }
}

// A repaint of a strip beside a text (a neighbour in its outline changing)
// keeps the outline there, though the glyph it comes from lies outside the
// strip: what the screen shows of the strip does not change.
TEST(OutlineOnScreen, ARepaintOfAStripBesideTheGlyphKeepsItsOutline) {
    Application::shared().resetForTesting();
    Window window{{100, 100, 200, 140}, WINDOW_STYLE_BORDERLESS};
    window.setBackgroundColor(Color::black());
    window.contentView()->setBackgroundColor(Color::black());
    window.contentView()->addSubview(std::make_shared<OutlinedLetter>(Rect{0, 0, 120, 100}));
    window.orderFrontRegardless();
    uitest::processEvents();
    auto grab = [&] { return QGuiApplication::primaryScreen()->grabWindow(window.qtWidget()->winId()).toImage(); };
    const QImage before = grab();
    // The glyph's left edge: its first white column (the fill), in points.
    int left = -1;
    for (int x = 0; x < 120 && left < 0; ++x)
        for (int y = 0; y < 100; ++y)
            if (before.pixelColor(x, before.height() - 1 - y).green() > 200) {
                left = x;
                break;
            }
    ASSERT_GT(left, 4);
    // A strip within the outline's reach (4 points), left of the glyph.
    const Rect strip{double(left - 4), 0, 3, 100};
    auto neighbour = std::make_shared<View>(strip);
    window.contentView()->addSubview(neighbour);
    uitest::processEvents();
    neighbour->setNeedsDisplay();
    uitest::processEvents();
    const QImage after = grab();
    int red = 0, changed = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = left - 4; x < left - 1; ++x) {
            const QColor b = before.pixelColor(x, before.height() - 1 - y);
            const QColor a = after.pixelColor(x, after.height() - 1 - y);
            if (b.red() > 200 && b.green() < 60) ++red;
            if (b != a) ++changed;
        }
    EXPECT_GT(red, 50) << "the outline in the strip";
    EXPECT_EQ(changed, 0);
    window.close();
}

namespace {

// A bold 16-point title centred across the view's width.
class CentredTitle : public View {
public:
    CentredTitle(Rect frame, std::string text) : View(frame), text_(std::move(text)) {}
    void draw(DrawContext& ctx) override {
        TextAttributes a(Font::boldSystem(16), Color(1, 1, 1));
        ParagraphStyle style;
        style.alignment = TextAlignment::Center;
        a.paragraphStyle = style;
        AttributedString(text_, a).draw(ctx, Rect{0, 8, bounds().width(), 24});
    }

private:
    std::string text_;
};

}  // namespace

// A repaint of a strip over a title centred in a wide window (a neighbour
// over it changing) shows there what the whole window showed: also where the
// title's letters carry marks that have no composed form.
TEST(TextOnScreen, ARepaintOfAStripOverACentredTitleKeepsItsGlyphs) {
    std::string yoruba;
    for (int i = 0; i < 3; ++i) yoruba += "Ẹ̀kọ́ ni ìmọ̀lẹ̀ ayé, ọmọ mi, ṣé o ti jẹun? ";
    const struct {
        std::string title;
        int width;
    } cases[] = {{"闹钟提醒 Alarm reminder: 下班了", 900}, {yoruba, 1300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const int width = c.width;
        Application::shared().resetForTesting();
        Window window{{100, 100, double(width), 40}, WINDOW_STYLE_BORDERLESS};
        window.setBackgroundColor(Color::black());
        window.contentView()->setBackgroundColor(Color::black());
        window.contentView()->addSubview(std::make_shared<CentredTitle>(Rect{0, 0, double(width), 40}, c.title));
        window.orderFrontRegardless();
        uitest::processEvents();
        auto grab = [&] { return QGuiApplication::primaryScreen()->grabWindow(window.qtWidget()->winId()).toImage(); };
        const QImage before = grab();
        // The title's first and last white columns.
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < 40; ++y)
                if (before.pixelColor(x, y).green() > 200) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        ASSERT_GT(first, 10 * 16) << "the title starts more than ten font sizes in";
        int ink = 0, changed = 0;
        for (int x = first - 10; x <= last; x += 10) {
            auto neighbour = std::make_shared<View>(Rect{double(x), 0, 20, 40});
            window.contentView()->addSubview(neighbour);
            uitest::processEvents();
            neighbour->setNeedsDisplay();
            uitest::processEvents();
            const QImage after = grab();
            for (int y = 0; y < 40; ++y)
                for (int px = x; px < x + 20; ++px) {
                    if (before.pixelColor(px, y).green() > 200) ++ink;
                    if (before.pixelColor(px, y) != after.pixelColor(px, y)) ++changed;
                }
            neighbour->removeFromSuperview();
            uitest::processEvents();
        }
        EXPECT_GT(ink, 200) << "the title's pixels";
        EXPECT_EQ(changed, 0);
        window.close();
    }
}
