#include "platform/ui/Text.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/QtBridge.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

namespace platform {

namespace {
// The pixels worked on for outlines so far (textOutlinePixelCount).
std::atomic<std::uint64_t> gOutlinePixels{0};
// The glyphs drawn so far (textGlyphsDrawnCount).
std::atomic<std::uint64_t> gGlyphsDrawn{0};
}  // namespace

std::uint64_t textOutlinePixelCount() { return gOutlinePixels; }
std::uint64_t textGlyphsDrawnCount() { return gGlyphsDrawn; }

double strokePercentForOutline(double outlinePoints, double fontSize) {
    return outlinePoints * 100.0 / std::max(1.0, fontSize);
}

double outlineForStrokePercent(double percent, double fontSize) { return std::abs(percent) * fontSize / 100.0; }

AttributedString::AttributedString(std::string text, TextAttributes attrs) {
    runs_.push_back({std::move(text), std::move(attrs)});
}

void AttributedString::append(std::string text, const TextAttributes& attrs) {
    if (text.empty()) return;
    runs_.push_back({std::move(text), attrs});
}

void AttributedString::append(const AttributedString& other) {
    for (auto& r : other.runs_)
        if (!r.text.empty()) runs_.push_back(r);
}

void AttributedString::setParagraphStyle(const ParagraphStyle& style) {
    for (auto& r : runs_) r.attributes.paragraphStyle = style;
}

std::string AttributedString::string() const {
    std::string s;
    for (auto& r : runs_) s += r.text;
    return s;
}

bool AttributedString::isEmpty() const {
    for (auto& r : runs_)
        if (!r.text.empty()) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

namespace {

struct Span {
    int start, length;
    const TextAttributes* attrs;
};

struct Paragraph {
    QString text;
    std::vector<Span> spans;
    ParagraphStyle style;
    std::unique_ptr<QTextLayout> layout;
    std::vector<double> lineTops;   // top of each line, from the text's top
    std::vector<double> lineHeights;
};

struct TextLayout {
    std::vector<Paragraph> paragraphs;
    double width = 0;    // widest line
    double height = 0;
};

const TextAttributes& defaultAttributes() {
    static const TextAttributes a;
    return a;
}

bool singleLine(LineBreakMode m) {
    return m == LineBreakMode::Clipping || m == LineBreakMode::TruncatingHead ||
           m == LineBreakMode::TruncatingTail || m == LineBreakMode::TruncatingMiddle;
}

QList<QTextLayout::FormatRange> formatsOf(const Paragraph& p) {
    QList<QTextLayout::FormatRange> out;
    for (auto& s : p.spans) {
        QTextLayout::FormatRange fr;
        fr.start = s.start;
        fr.length = s.length;
        fr.format.setFont(toQFont(s.attrs->font));
        out.push_back(fr);
    }
    return out;
}

// Splits the runs into paragraphs of spans.
std::vector<Paragraph> splitParagraphs(const std::vector<TextRun>& runs) {
    std::vector<Paragraph> out(1);
    const TextAttributes* last = runs.empty() ? &defaultAttributes() : &runs.front().attributes;
    for (auto& r : runs) {
        QString t = QString::fromStdString(r.text);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QChar(0x2029), QChar('\n'));
        t.replace(QChar('\r'), QChar('\n'));
        const QStringList parts = t.split(QChar('\n'));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) out.emplace_back();
            Paragraph& p = out.back();
            if (!parts[i].isEmpty()) {
                p.spans.push_back({int(p.text.size()), int(parts[i].size()), &r.attributes});
                p.text += parts[i];
            }
            if (p.spans.empty() && i > 0) p.spans.push_back({0, 0, &r.attributes});
        }
        last = &r.attributes;
    }
    for (auto& p : out) {
        if (p.spans.empty()) p.spans.push_back({0, 0, last});
        const TextAttributes* styled = nullptr;
        for (auto& s : p.spans)
            if (s.attrs->paragraphStyle) {
                styled = s.attrs;
                break;
            }
        if (styled) p.style = *styled->paragraphStyle;
    }
    return out;
}

// Cuts a too long single line and puts "…" at its end.
void truncateTail(Paragraph& p, double width) {
    QTextLayout probe(p.text, toQFont(p.spans.front().attrs->font));
    probe.setFormats(formatsOf(p));
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    probe.setTextOption(opt);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(1e6);
    probe.endLayout();
    if (line.naturalTextWidth() <= width + 0.01) return;
    const QString ellipsis(QChar(0x2026));
    // The ellipsis is set in the font of the last kept character.
    int cut = line.xToCursor(width, QTextLine::CursorBetweenCharacters);
    for (; cut >= 0; --cut) {
        const TextAttributes* at = p.spans.front().attrs;
        for (auto& s : p.spans)
            if (cut > s.start && cut <= s.start + s.length) at = s.attrs;
        double ew = QFontMetricsF(toQFont(at->font)).horizontalAdvance(ellipsis);
        if (line.cursorToX(cut) + ew <= width + 0.01 || cut == 0) break;
    }
    cut = std::max(0, cut);
    Paragraph q;
    q.style = p.style;
    q.text = p.text.left(cut) + ellipsis;
    for (auto& s : p.spans) {
        if (s.start >= cut) continue;
        q.spans.push_back({s.start, std::min(s.length, cut - s.start), s.attrs});
    }
    if (q.spans.empty())
        q.spans.push_back({0, 1, p.spans.front().attrs});
    else
        q.spans.back().length += 1;
    p.text = q.text;
    p.spans = q.spans;
}

// Lays out every paragraph; `wrapWidth` < 0: no wrapping.
TextLayout layoutText(const std::vector<TextRun>& runs, double wrapWidth, bool includeLeading) {
    TextLayout tl;
    tl.paragraphs = splitParagraphs(runs);
    double y = 0;
    const std::size_t n = tl.paragraphs.size();
    for (std::size_t pi = 0; pi < n; ++pi) {
        Paragraph& p = tl.paragraphs[pi];
        const bool single = singleLine(p.style.lineBreakMode);
        if (wrapWidth >= 0 && single && p.style.lineBreakMode != LineBreakMode::Clipping)
            truncateTail(p, wrapWidth);
        p.layout = std::make_unique<QTextLayout>(p.text, toQFont(p.spans.front().attrs->font));
        p.layout->setFormats(formatsOf(p));
        QTextOption opt;
        const bool wrap = wrapWidth >= 0 && !single;
        opt.setWrapMode(!wrap ? QTextOption::NoWrap
                              : p.style.lineBreakMode == LineBreakMode::CharWrap ? QTextOption::WrapAnywhere
                                                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere);
        p.layout->setTextOption(opt);
        p.layout->setCacheEnabled(true);
        p.layout->beginLayout();
        for (;;) {
            QTextLine line = p.layout->createLine();
            if (!line.isValid()) break;
            line.setLeadingIncluded(includeLeading);
            line.setLineWidth(wrap ? std::max(1.0, wrapWidth) : 1e6);
            double h = line.ascent() + line.descent() + (includeLeading ? std::max(0.0, line.leading()) : 0.0);
            line.setPosition(QPointF(0, 0));
            p.lineTops.push_back(y);
            p.lineHeights.push_back(h);
            tl.width = std::max(tl.width, std::max(line.naturalTextWidth(), line.horizontalAdvance()));
            y += h + p.style.lineSpacing;
        }
        p.layout->endLayout();
        if (!p.lineTops.empty()) y -= p.style.lineSpacing;   // spacing only between lines
        if (pi + 1 < n) y += p.style.paragraphSpacing;
    }
    tl.height = y;
    return tl;
}

bool sameStyle(const std::optional<ParagraphStyle>& a, const std::optional<ParagraphStyle>& b) {
    if (!a || !b) return !a && !b;
    return a->alignment == b->alignment && a->lineSpacing == b->lineSpacing &&
           a->paragraphSpacing == b->paragraphSpacing && a->lineBreakMode == b->lineBreakMode;
}

// Runs that lay out alike: the same texts in the same fonts and paragraph
// styles (colours and outlines only matter when the text is drawn).
bool sameLayout(const std::vector<TextRun>& a, const std::vector<TextRun>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TextRun& x, const TextRun& y) {
        return x.text == y.text && x.attributes.font == y.attributes.font &&
               sameStyle(x.attributes.paragraphStyle, y.attributes.paragraphStyle);
    });
}

// A text laid out, with its own copy of the runs its spans point into.
struct LaidOutText {
    std::vector<TextRun> runs;
    double wrapWidth = -1;
    bool includeLeading = true;
    TextLayout layout;
};

// The texts laid out last on this thread are kept: a label painted again (a
// neighbour's repaint reaching it, a cell recoloured) or a text measured again
// is not shaped again; it takes the colours and outlines of the runs it is
// asked for. A kept layout is only ever placed for the width it was laid out
// for, so placing it again changes nothing.
std::shared_ptr<LaidOutText> laidOut(const std::vector<TextRun>& runs, double wrapWidth, bool includeLeading) {
    constexpr std::size_t KEPT = 64;
    // Never destroyed: the layouts hold on to the toolkit's fonts, which are
    // gone by the time static objects would be.
    static thread_local auto* kept = new std::deque<std::shared_ptr<LaidOutText>>();
    for (auto it = kept->begin(); it != kept->end(); ++it) {
        const LaidOutText& k = **it;
        if (k.wrapWidth == wrapWidth && k.includeLeading == includeLeading && sameLayout(k.runs, runs)) {
            auto hit = *it;
            kept->erase(it);
            kept->push_front(hit);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                TextAttributes& at = hit->runs[i].attributes;
                at.foregroundColor = runs[i].attributes.foregroundColor;
                at.strokeColor = runs[i].attributes.strokeColor;
                at.strokeWidth = runs[i].attributes.strokeWidth;
            }
            return hit;
        }
    }
    auto made = std::make_shared<LaidOutText>();
    made->runs = runs;
    made->wrapWidth = wrapWidth;
    made->includeLeading = includeLeading;
    made->layout = layoutText(made->runs, wrapWidth, includeLeading);
    kept->push_front(made);
    if (kept->size() > KEPT) kept->pop_back();
    return made;
}

// Places each line horizontally within `boxWidth` and vertically at its top.
void positionLines(TextLayout& tl, double boxWidth) {
    for (auto& p : tl.paragraphs) {
        for (int i = 0; i < p.layout->lineCount(); ++i) {
            QTextLine line = p.layout->lineAt(i);
            double w = line.naturalTextWidth();
            double x = 0;
            // A line wider than the box has no room to be aligned in: it
            // starts at the leading edge and is clipped at its end.
            if (w <= boxWidth) {
                switch (p.style.alignment) {
                    case TextAlignment::Center: x = (boxWidth - w) / 2; break;
                    case TextAlignment::Right: x = boxWidth - w; break;
                    default: break;
                }
            }
            line.setPosition(QPointF(x, p.lineTops[std::size_t(i)]));
        }
    }
}

// Of the places between the characters [from, to] of a line that reads one
// way, the two around `x` (the layout's coordinates): the last at or before
// it and the next one (at the line's ends, the end itself). The toolkit's
// lookup from an x to a character where the places of what it found agree;
// else searched by halves over the places, which follow the characters'
// order. (Inside some clusters of combining marks that lookup gives the
// line's end.)
std::pair<int, int> boundariesAround(const QTextLayout& layout, const QTextLine& line, double x, int from, int to) {
    auto next = [&](int i) { return std::min(to, layout.nextCursorPosition(i)); };
    const int found = std::clamp(line.xToCursor(x, QTextLine::CursorOnCharacter), from, to);
    const int after = next(found);
    if ((found == from || line.cursorToX(found) <= x) && (after == to || line.cursorToX(after) >= x))
        return {found, after};
    // The first position whose place lies beyond x.
    int lo = from, hi = to + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (line.cursorToX(mid) > x)
            hi = mid;
        else
            lo = mid + 1;
    }
    const int before = std::max(from, lo - 1);
    return {before, next(before)};
}

// Narrows the characters [from, to) of a line to those whose glyphs can
// reach into `shown` (the layout's coordinates, the painter's user space):
// farther off than ten times the largest font's size (any glyph's ink) and
// the widest outline, a glyph cannot. Only for a line that reads one way
// (left to right), where places along it follow the characters' order.
void narrowToShown(const Paragraph& p, const QTextLine& line, const QRectF& shown, int& from, int& to) {
    double reach = 0;
    for (const auto& s : p.spans)
        reach = std::max(reach, 10 * s.attrs->font.pointSize() +
                                    outlineForStrokePercent(s.attrs->strokeWidth, s.attrs->font.pointSize()));
    // In the layout's coordinates, as cursorToX gives them.
    const double left = shown.left() - reach, right = shown.right() + reach;
    if (left <= line.x() && right >= line.x() + line.naturalTextWidth()) return;
    for (int i = from; i < to; ++i) {
        // Code points, so that a right-to-left script beyond the first plane
        // (written as a surrogate pair) is seen too.
        char32_t c = p.text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < to && p.text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(p.text[i], p.text[i + 1]), ++i;
        switch (QChar::direction(c)) {
        case QChar::DirR: case QChar::DirAL: case QChar::DirRLE: case QChar::DirRLO: case QChar::DirRLI:
        case QChar::DirAN:
            return;
        default:
            break;
        }
    }
    const int first = boundariesAround(*p.layout, line, left, from, to).first;
    to = boundariesAround(*p.layout, line, right, first, to).second;
    from = first;
}

// The first line whose bottom lies below `maxBottom` (top-down) ends the
// drawing, unless it is the very first line.
void paintLayout(QPainter& qp, const TextLayout& tl,
                 double maxBottom = std::numeric_limits<double>::infinity()) {
    // What the painter can paint, across: of a line that runs far past it
    // (as a long title past its banner's edge) only the characters near it
    // are drawn.
    const QTransform toDevice = qp.deviceTransform();
    const QRect paintable = paintableDeviceArea(qp);
    const QRectF shown = toDevice.isInvertible() && toDevice.type() <= QTransform::TxScale
                             ? toDevice.inverted().mapRect(QRectF(paintable))
                             : QRectF();
    bool first = true;
    for (auto& p : tl.paragraphs) {
        for (int li = 0; li < p.layout->lineCount(); ++li) {
            QTextLine line = p.layout->lineAt(li);
            if (!first && line.y() + line.height() > maxBottom + 0.01) return;
            first = false;
            int ls = line.textStart(), le = ls + line.textLength();
            if (!shown.isNull()) narrowToShown(p, line, shown, ls, le);
            for (auto& s : p.spans) {
                const int a = std::max(ls, s.start), b = std::min(le, s.start + s.length);
                if (b <= a) continue;
                const TextAttributes& at = *s.attrs;
                const Color fg = at.foregroundColor.value_or(Color::black());
                const Color sc = at.strokeColor.value_or(fg);
                const double outline = outlineForStrokePercent(at.strokeWidth, at.font.pointSize());
                const bool fill = at.strokeWidth <= 0;
                const bool stroke = at.strokeWidth != 0 && outline > 0;
                for (const QGlyphRun& gr : line.glyphRuns(a, b - a)) {
                    gGlyphsDrawn += std::uint64_t(gr.glyphIndexes().size());
                    if (fill) {
                        qp.setPen(toQColor(fg));
                        qp.drawGlyphRun(QPointF(0, 0), gr);
                    }
                    if (stroke) {
                        // Colour (bitmap) emoji have no outline: they are
                        // drawn as they are.
                        if (gr.rawFont().familyName().contains(QStringLiteral("Emoji"))) {
                            if (!fill) {
                                qp.setPen(toQColor(fg));
                                qp.drawGlyphRun(QPointF(0, 0), gr);
                            }
                            continue;
                        }
                        // The glyphs' ink, as the fill draws it.
                        const QRawFont raw = gr.rawFont();
                        const auto glyphs = gr.glyphIndexes();
                        const auto pos = gr.positions();
                        QRectF ink;
                        for (int i = 0; i < glyphs.size(); ++i)
                            ink |= raw.boundingRect(glyphs[i]).translated(pos[i]);
                        gOutlinePixels += strokeShapeContour(
                            qp, ink,
                            [&gr](QPainter& mp) {
                                mp.setPen(Qt::black);
                                mp.drawGlyphRun(QPointF(0, 0), gr);
                            },
                            outline, toQColor(sc));
                    }
                }
            }
        }
    }
}

}  // namespace

Size AttributedString::size() const {
    const TextLayout& tl = laidOut(runs_, -1, true)->layout;
    return {tl.width, tl.height};
}

Rect AttributedString::boundingRect(Size maxSize, bool usesFontLeading) const {
    const TextLayout& tl = laidOut(runs_, std::max(0.0, maxSize.width), usesFontLeading)->layout;
    return {0, 0, std::min(tl.width, std::max(0.0, maxSize.width)), tl.height};
}

void AttributedString::draw(DrawContext& ctx, Point p) const {
    if (isEmpty()) return;
    const auto text = laidOut(runs_, -1, true);
    TextLayout& tl = text->layout;
    positionLines(tl, tl.width);
    ctx.paintWithShadow([&](QPainter& qp) {
        qp.save();
        qp.translate(p.x, p.y + tl.height);
        qp.scale(1, -1);
        paintLayout(qp, tl);
        qp.restore();
    });
}

void AttributedString::draw(DrawContext& ctx, const Rect& r) const { drawInRect(ctx, r, false); }

void AttributedString::drawInRect(DrawContext& ctx, const Rect& r, bool wholeLinesOnly) const {
    if (isEmpty() || r.isEmpty()) return;
    const auto text = laidOut(runs_, r.width(), true);
    TextLayout& tl = text->layout;
    positionLines(tl, r.width());
    ctx.paintWithShadow([&](QPainter& qp) {
        qp.save();
        qp.translate(r.minX(), r.maxY());
        qp.scale(1, -1);
        qp.setClipRect(QRectF(0, 0, r.width(), r.height()), Qt::IntersectClip);
        paintLayout(qp, tl, wholeLinesOnly ? r.height() : std::numeric_limits<double>::infinity());
        qp.restore();
    }, r);
}

void AttributedString::drawWholeLines(DrawContext& ctx, const Rect& r) const { drawInRect(ctx, r, true); }

}  // namespace platform
