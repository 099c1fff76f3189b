/*
 * Implements TextField and TextView on top of Qt widgets. An editable TextField owns a
 * FieldLineEdit that paints and takes input; its text is copied into text_ on each user edit and
 * when editing ends. A non-editable field paints its text_ or attributed_ itself in draw(). The
 * line edit reaches back to its field through a raw owner pointer, which the field clears before
 * the two part. Style setters restyle the line edit through a style sheet in applyStyle. TextView
 * wraps a read-only, selectable QTextEdit whose document setText rebuilds from attributed runs.
 */
#include "platform/ui/Fields.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/Path.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/SystemColors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdlib>
#include <limits>
#include <memory>

namespace platform {

// The line edit of an editable TextField.
class FieldLineEdit : public QLineEdit {
public:
    // Cleared by the field in its destructor and when editing is turned off; every callback checks
    // it first.
    explicit FieldLineEdit(TextField* owner) : owner_(owner) {}
    TextField* owner_;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // With an action set, Return sends the action and ends editing, and the key is consumed.
        // Without one, editing ends and the key is ignored so it travels on to the window.
        if (owner_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            if (owner_->hasAction()) {
                e->accept();  // consumed: the window's Return button stays quiet
                owner_->userPressedReturn();
                return;
            }
            owner_->userEndedEditing();
            e->ignore();  // on to the window
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        // Focus moving to a popup does not end editing.
        if (owner_ && e->reason() != Qt::PopupFocusReason) owner_->userEndedEditing();
    }
};

namespace {
// Justified and Left both fall to the default and align left.
Qt::Alignment qtAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
        case TextAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
// Channels are rounded to 0...255: 0.5 gives int(128.0) = 128. Alpha keeps three decimals.
QString rgba(const Color& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(int(c.r * 255 + 0.5))
        .arg(int(c.g * 255 + 0.5))
        .arg(int(c.b * 255 + 0.5))
        .arg(c.a, 0, 'f', 3);
}
}  // namespace

// ===========================================================================
// TextField
// ===========================================================================

TextField::TextField(const Rect& frame)
    : Control(frame), background_(systemColor(SystemColor::TextBackground)), textColor_(systemColor(SystemColor::Text)) {
    // Creates the line edit right away, so a field built with this constructor starts editable.
    setEditable(true);
}

TextField::~TextField() {
    if (edit_) {
        static_cast<FieldLineEdit*>(edit_)->owner_ = nullptr;
    }
}

TextField::TextField(const Rect& frame, NoEditor)
    : Control(frame), background_(systemColor(SystemColor::TextBackground)), textColor_(systemColor(SystemColor::Text)) {
    // Never creates a line edit; the field always paints its own text.
    editable_ = false;
}

std::shared_ptr<TextField> TextField::label(const std::string& text, const Rect& frame) {
    auto f = std::make_shared<TextField>(frame, NoEditor{});
    f->selectable_ = false;
    f->bezeled_ = false;
    f->drawsBackground_ = false;
    f->textColor_ = systemColor(SystemColor::Label);
    f->setStringValue(text);
    return f;
}

std::shared_ptr<TextField> TextField::wrappingLabel(const std::string& text, const Rect& frame) {
    auto f = label(text, frame);
    f->lineBreak_ = LineBreakMode::WordWrap;
    f->maxLines_ = 0;
    return f;
}

std::string TextField::stringValue() const {
    if (edit_) return edit_->text().toStdString();
    // The line edit's text, when there is one, comes first. Otherwise the attributed string is
    // used if it is non-empty, else the plain text.
    return attributed_.isEmpty() ? text_ : attributed_.string();
}

void TextField::setStringValue(const std::string& s) {
    // Skips the repaint only when there is no line edit, no attributed text and the plain text is
    // unchanged.
    if (!edit_ && attributed_.isEmpty() && text_ == s) return;
    text_ = s;
    attributed_ = AttributedString();
    if (edit_) {
        // The line edit's signals are blocked while its text is set from code.
        const QSignalBlocker block(edit_);
        edit_->setText(QString::fromStdString(s));
    }
    setNeedsDisplay();
}

void TextField::setAttributedStringValue(const AttributedString& s) {
    attributed_ = s;
    text_ = s.string();
    if (edit_) {
        // A line edit shows a single style, so the first run's font and colour become the field's.
        if (!s.runs().empty()) {
            const auto& a = s.runs().front().attributes;
            font_ = a.font;
            fontSet_ = true;
            if (a.foregroundColor) textColor_ = *a.foregroundColor;
            applyStyle();
        }
        const QSignalBlocker block(edit_);
        edit_->setText(QString::fromStdString(text_));
    }
    setNeedsDisplay();
}

double TextField::doubleValue() const {
    std::string s = stringValue();
    const char* p = s.c_str();
    char* end = nullptr;
    double v = std::strtod(p, &end);
    // strtod reads a leading number: "12abc" gives 12, while "abc", an empty string, infinity or
    // NaN give 0.
    if (end == p || !std::isfinite(v)) return 0;
    return v;
}

void TextField::setDoubleValue(double v) {
    char buf[64];
    // Whole numbers under 1e15 print without a fraction (3.0 gives "3"). Others use %g, so 2.5
    // gives "2.5" and 1e20 gives "1e+20".
    if (v == std::floor(v) && std::abs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%g", v);
    setStringValue(buf);
}

void TextField::setPlaceholderString(const std::string& p) {
    placeholder_ = p;
    if (edit_) edit_->setPlaceholderText(QString::fromStdString(p));
    setNeedsDisplay();
}

void TextField::setEditable(bool e) {
    editable_ = e;
    if (e && !edit_) {
        auto* le = new FieldLineEdit(this);
        // A field takes text of any length (the line edit would cut it at
        // 32767 characters, and the cut text would be saved).
        le->setMaxLength(std::numeric_limits<int>::max());
        le->setText(QString::fromStdString(stringValue()));
        le->setPlaceholderText(QString::fromStdString(placeholder_));
        le->setFrame(false);
        // textEdited fires only for user edits, not for setText from code.
        QObject::connect(le, &QLineEdit::textEdited, [le] {
            if (le->owner_) le->owner_->userChangedText();
        });
        edit_ = le;
        setContentWidget(le);
        applyStyle();
    } else if (!e && edit_) {
        // The edited text is kept in text_ before the line edit is detached, so the field goes on
        // showing it.
        text_ = edit_->text().toStdString();
        static_cast<FieldLineEdit*>(edit_)->owner_ = nullptr;
        setContentWidget(nullptr);
        edit_ = nullptr;
    }
    setNeedsDisplay();
}

void TextField::setBezeled(bool b) {
    bezeled_ = b;
    applyStyle();
    setNeedsDisplay();
}

void TextField::setBezelStyle(TextFieldBezelStyle s) {
    bezelStyle_ = s;
    applyStyle();
    setNeedsDisplay();
}

void TextField::setDrawsBackground(bool d) {
    drawsBackground_ = d;
    applyStyle();
    setNeedsDisplay();
}

void TextField::setBackgroundColor(const Color& c) {
    background_ = c;
    applyStyle();
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& c) {
    if (textColor_ == c) return;
    textColor_ = c;
    applyStyle();
    setNeedsDisplay();
}

void TextField::setLineBreakMode(LineBreakMode m) {
    lineBreak_ = m;
    setNeedsDisplay();
}

void TextField::setMaximumNumberOfLines(int n) {
    // Negative counts become 0, which draw() treats as no limit.
    maxLines_ = std::max(0, n);
    setNeedsDisplay();
}

void TextField::setEnabled(bool e) {
    Control::setEnabled(e);
    if (edit_) edit_->setEnabled(e);
}

void TextField::setFont(const Font& f) {
    // Skips only when a font was already set and equals the new one.
    if (fontSet_ && font_ == f) return;
    Control::setFont(f);
    applyStyle();
}

void TextField::setAlignment(TextAlignment a) {
    Control::setAlignment(a);
    applyStyle();
}

void TextField::applyStyle() {
    if (!edit_) return;
    edit_->setFont(toQFont(font_));
    edit_->setAlignment(qtAlignment(alignment_));
    // A set background uses its own colour. A bezel without a background gets a faint white fill,
    // and neither gives transparent.
    QString bg = drawsBackground_ || bezeled_ ? rgba(drawsBackground_ ? background_ : Color::white(0.06)) : "transparent";
    QString border = bezeled_ ? QStringLiteral("1px solid %1").arg(rgba(Color::white(0.22))) : QStringLiteral("none");
    // A rounded bezel uses min(8, height / 2), cut to an int: height 22 gives 8 and height 13
    // gives 6. Every other case uses 2.
    int radius = bezeled_ && bezelStyle_ == TextFieldBezelStyle::Rounded ? int(std::min(8.0, frame().height() / 2)) : 2;
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: %3; border-radius: %4px; "
                                        "padding: 0px 3px; }")
                             .arg(bg, rgba(textColor_), border)
                             .arg(radius));
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::PlaceholderText, toQColor(systemColor(SystemColor::PlaceholderText)));
    edit_->setPalette(pal);
}

void TextField::focus() {
    if (edit_) edit_->setFocus(Qt::OtherFocusReason);
}

bool TextField::hasFocus() const { return edit_ && edit_->hasFocus(); }

void TextField::userPressedReturn() {
    // The strong reference keeps the field alive if the action drops its last owner. It is null
    // when the field is not owned by a shared_ptr.
    auto keep = weak_from_this().lock();
    sendAction();
    userEndedEditing();
}

void TextField::userEndedEditing() {
    if (!edit_) return;
    auto keep = weak_from_this().lock();
    text_ = edit_->text().toStdString();
    if (onEndEditing) {
        // A copy of the callback is called, so the handler may reassign onEndEditing.
        auto cb = onEndEditing;
        cb(*this);
    }
}

void TextField::userChangedText() {
    auto keep = weak_from_this().lock();
    text_ = edit_ ? edit_->text().toStdString() : text_;
    if (onTextChange) {
        auto cb = onTextChange;
        cb(*this);
    }
}

// Plain text in a disabled field is drawn at half its colour's alpha; attributed text is not
// dimmed.
AttributedString TextField::shownText() const {
    ParagraphStyle ps;
    ps.alignment = alignment_;
    ps.lineBreakMode = lineBreak_;
    if (!attributed_.isEmpty()) {
        AttributedString a = attributed_;
        // A paragraph style given with the text wins; else the field's.
        if (a.runs().front().attributes.paragraphStyle) return a;
        a.setParagraphStyle(ps);
        return a;
    }
    TextAttributes at(font_, enabled_ ? textColor_ : textColor_.withAlpha(textColor_.a * 0.5));
    at.paragraphStyle = ps;
    return AttributedString(text_, at);
}

void TextField::draw(DrawContext& ctx) {
    // An editable field paints nothing here: no background, bezel or text.
    if (edit_) return;  // the line edit paints itself
    const Rect b = bounds();
    if (drawsBackground_) ctx.fillRect(b, background_);
    if (bezeled_) {
        // Inset by half a point so the 1-point stroke lies inside the bounds; the corner radius
        // follows the same rule as applyStyle.
        Path p = bezelStyle_ == TextFieldBezelStyle::Rounded ? Path::roundedRect(b.insetBy(0.5, 0.5), std::min(8.0, b.height() / 2))
                                                               : Path::rect(b.insetBy(0.5, 0.5));
        p.setLineWidth(1);
        ctx.stroke(p, Color::white(0.22));
    }
    // The placeholder shows only when both the plain and the attributed text are empty, and it is
    // truncated at its tail.
    if (text_.empty() && attributed_.isEmpty()) {
        if (placeholder_.empty()) return;
        TextAttributes at(font_, systemColor(SystemColor::PlaceholderText));
        ParagraphStyle ps;
        ps.alignment = alignment_;
        ps.lineBreakMode = LineBreakMode::TruncatingTail;
        at.paragraphStyle = ps;
        AttributedString(placeholder_, at).draw(ctx, b.insetBy(2, 0));
        return;
    }
    // Labels draw from their top edge, 2 points in from the sides; a wrapping
    // label shows only the lines that fit it whole.
    AttributedString text = shownText();
    // A limit of 0 draws only the lines that fit whole; any other limit draws normally.
    if (maxLines_ == 0)
        text.drawWholeLines(ctx, b.insetBy(2, 0));
    else
        text.draw(ctx, b.insetBy(2, 0));
}

// ===========================================================================
// TextView
// ===========================================================================

TextView::TextView(const Rect& frame) : View(frame) {
    edit_ = new QTextEdit();
    // Read-only but selectable by mouse and keyboard, with no cursor, frame, scroll bars or
    // background. Zero margins put the text flush with the view's bounds.
    edit_->setReadOnly(true);
    edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit_->setCursorWidth(0);   // read-only: no insertion point
    edit_->setFrameStyle(0);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setStyleSheet("QTextEdit { background: transparent; border: none; }");
    edit_->viewport()->setAutoFillBackground(false);
    edit_->document()->setDocumentMargin(0);
    setContentWidget(edit_);
}

TextView::~TextView() = default;

double TextView::heightForWidth(double width) const {
    // Laid out apart from the view, whose own layout follows its widget.
    std::unique_ptr<QTextDocument> copy(edit_->document()->clone());
    copy->setDocumentMargin(edit_->document()->documentMargin());
    copy->setTextWidth(std::max(0.0, width));
    return copy->size().height();
}

void TextView::setText(const AttributedString& text) {
    text_ = text;
    QTextDocument* doc = edit_->document();
    // The document is rebuilt from scratch on each call.
    doc->clear();
    QTextCursor cur(doc);
    bool firstBlock = true;
    bool blockStyled = false;
    for (const auto& run : text.runs()) {
        QTextCharFormat cf;
        cf.setFont(toQFont(run.attributes.font));
        // Runs without a colour use the system text colour.
        cf.setForeground(toQColor(run.attributes.foregroundColor.value_or(systemColor(SystemColor::Text))));
        QTextBlockFormat bf;
        if (run.attributes.paragraphStyle) {
            const ParagraphStyle& ps = *run.attributes.paragraphStyle;
            bf.setAlignment(ps.alignment == TextAlignment::Center  ? Qt::AlignHCenter
                            : ps.alignment == TextAlignment::Right ? Qt::AlignRight
                            : ps.alignment == TextAlignment::Justified ? Qt::AlignJustify
                                                                        : Qt::AlignLeft);
            bf.setLineHeight(ps.lineSpacing, QTextBlockFormat::LineDistanceHeight);  // our points are pixels
            bf.setBottomMargin(ps.paragraphSpacing);
        }
        // A paragraph takes the style of its first run that has one (a
        // newline run without a style does not decide the next paragraph's).
        QString s = QString::fromStdString(run.text);
        // Each newline inside a run starts a new block, which is created with this run's block and
        // char formats.
        const QStringList parts = s.split(u'\n');
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                cur.insertBlock(bf, cf);
                blockStyled = false;
            }
            // A styled run sets the current block's format only if no styled run has done so since
            // that block began. blockStyled resets at each new block.
            if ((firstBlock || !blockStyled) && run.attributes.paragraphStyle) {
                cur.setBlockFormat(bf);
                blockStyled = true;
            }
            firstBlock = false;
            if (!parts[i].isEmpty()) cur.insertText(parts[i], cf);
        }
    }
}

}  // namespace platform
