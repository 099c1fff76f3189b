#pragma once
// Attributed text: runs of UTF-8 text, each with its own attributes (font,
// colour, outline), measured and drawn in bottom-left coordinates.
//
// Outline ("stroke width") is given in PERCENT of the font size, as the
// original platform does: negative = fill and outline, positive = outline
// only (no fill), 0 = fill only. The outline's width in points is
// |percent| x font size / 100, centred on the glyph edges.
//
// Paragraphs are separated by "\n". A paragraph's style is that of its
// first run that has one (else the default: natural alignment, word wrap).

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DrawContext;

enum class TextAlignment { Natural, Left, Center, Right, Justified };

enum class LineBreakMode {
    WordWrap,          // wrap at word boundaries (a too long word breaks anywhere)
    CharWrap,          // wrap anywhere
    Clipping,          // one line per paragraph, cut at the edge
    TruncatingHead,    // one line per paragraph, "…" replaces what does not fit
    TruncatingTail,
    TruncatingMiddle,
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    double lineSpacing = 0;        // extra points between the lines of a paragraph
    double paragraphSpacing = 0;   // extra points after a paragraph (not after the last)
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
};

struct TextAttributes {
    Font font;                              // default: system font 13 pt
    std::optional<Color> foregroundColor;   // default black
    std::optional<Color> strokeColor;       // default: the foreground colour
    double strokeWidth = 0;                 // percent of the font size (see above)
    std::optional<ParagraphStyle> paragraphStyle;

    TextAttributes() = default;
    TextAttributes(Font f, std::optional<Color> fg = std::nullopt) : font(std::move(f)), foregroundColor(fg) {}
};

// Outline width in points <-> the platform's percent of the font size.
// percentForOutline(3, 30) == 10; outlineForPercent(-10, 30) == 3.
double strokePercentForOutline(double outlinePoints, double fontSize);
double outlineForStrokePercent(double percent, double fontSize);

// How many pixels the outlines of all texts drawn so far were worked out
// for. An outline costs the pixels it can reach on the device, whatever its
// width: tests count this work rather than time it.
std::uint64_t textOutlinePixelCount();
// How many glyphs were drawn so far: of a line that runs far past what can
// be painted only those near it are.
std::uint64_t textGlyphsDrawnCount();

struct TextRun {
    std::string text;
    TextAttributes attributes;
};

class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attrs = {});

    void append(std::string text, const TextAttributes& attrs);
    void append(const AttributedString& other);
    // Sets the paragraph style of every run.
    void setParagraphStyle(const ParagraphStyle& style);

    std::string string() const;
    bool isEmpty() const;
    const std::vector<TextRun>& runs() const { return runs_; }

    // Size of the text with each paragraph on one line (no wrapping): the
    // widest line and the sum of the line heights (font leading included).
    Size size() const;
    // The rect the text needs when laid out within `maxSize` (wrapping at the
    // width; the height is not limited by it): from the line-fragment origin,
    // with or without the fonts' leading. Origin (0, 0); the width is the
    // widest line.
    Rect boundingRect(Size maxSize, bool usesFontLeading = true) const;
    // Bounding height for a width (line-fragment origin, font leading).
    double heightForWidth(double width) const { return boundingRect({width, 1e9}).height(); }

    // Draws the text with the lower-left corner of its box (as size()) at p.
    void draw(DrawContext& ctx, Point p) const;
    // Draws the text wrapped to r's width from r's TOP edge, aligned per its
    // paragraph styles and clipped to r.
    void draw(DrawContext& ctx, const Rect& r) const;
    // As draw(ctx, r), but the text stops before the first line that does not
    // fit wholly inside r (as a wrapping label shows a text too long for it).
    void drawWholeLines(DrawContext& ctx, const Rect& r) const;

private:
    void drawInRect(DrawContext& ctx, const Rect& r, bool wholeLinesOnly) const;
    std::vector<TextRun> runs_;
};

}  // namespace platform
