#pragma once
// Text fields and the read-only text view.
//
// TextField is a label (drawn by the view itself: cheap to rebuild) or an
// editable field (a Qt line edit inside the view). An editable field with an
// action consumes Return: it sends the action and ends editing, so the
// window's Return button does not fire; without an action Return goes on to
// the window. Setting the text in code sends nothing.

#include "platform/ui/Controls.h"

#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QTextEdit;

namespace platform {

enum class TextFieldBezelStyle { Square, Rounded };

class TextField : public Control {
    struct NoEditor {};

public:
    // An editable, bezeled field with a background (the platform's default).
    explicit TextField(const Rect& frame = {});
    // What label() starts from: not editable, so no line edit is ever made
    // (labels are rebuilt by the hundred).
    TextField(const Rect& frame, NoEditor);
    // A label: not editable, not selectable, no bezel, no background, one line clipped.
    static std::shared_ptr<TextField> label(const std::string& text, const Rect& frame = {});
    // A label that wraps at word boundaries over as many lines as it needs.
    static std::shared_ptr<TextField> wrappingLabel(const std::string& text, const Rect& frame = {});
    ~TextField() override;

    std::string stringValue() const;
    void setStringValue(const std::string& s);
    // Attributed text (labels draw it as is; editable fields take the first
    // run's font and colour). Setting a plain string clears it.
    const AttributedString& attributedStringValue() const { return attributed_; }
    void setAttributedStringValue(const AttributedString& s);

    // The leading number of the text ("12abc" -> 12); 0 when there is none.
    double doubleValue() const override;
    void setDoubleValue(double v) override;

    const std::string& placeholderString() const { return placeholder_; }
    void setPlaceholderString(const std::string& p);

    bool isEditable() const { return editable_; }
    void setEditable(bool e);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool s) { selectable_ = s; }
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool b);
    TextFieldBezelStyle bezelStyle() const { return bezelStyle_; }
    void setBezelStyle(TextFieldBezelStyle s);
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool d);
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& c);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m);
    int maximumNumberOfLines() const { return maxLines_; }
    void setMaximumNumberOfLines(int n);
    void setEnabled(bool e) override;
    void setFont(const Font& f) override;
    void setAlignment(TextAlignment a) override;

    // Callbacks of the user's editing: every change of the text, and the end
    // of editing (Return, or the focus going elsewhere).
    std::function<void(TextField&)> onTextChange;
    std::function<void(TextField&)> onEndEditing;

    // Focus for typing (editable fields).
    void focus();
    bool hasFocus() const;

    void draw(DrawContext& ctx) override;

    // Platform access: the line edit of an editable field (else null).
    QLineEdit* lineEdit() const { return edit_; }

private:
    friend class FieldLineEdit;
    void applyStyle();
    void userPressedReturn();
    void userEndedEditing();
    void userChangedText();
    AttributedString shownText() const;

    std::string text_;
    AttributedString attributed_;
    std::string placeholder_;
    bool editable_ = true;
    bool selectable_ = true;
    bool bezeled_ = true;
    TextFieldBezelStyle bezelStyle_ = TextFieldBezelStyle::Square;
    bool drawsBackground_ = true;
    Color background_;
    Color textColor_;
    LineBreakMode lineBreak_ = LineBreakMode::Clipping;
    int maxLines_ = 1;
    QLineEdit* edit_ = nullptr;
};

// A read-only text view whose text can be selected; no background, no
// scrolling, no padding around the text.
class TextView : public View {
public:
    explicit TextView(const Rect& frame = {});
    ~TextView() override;
    void setText(const AttributedString& text);
    const AttributedString& text() const { return text_; }
    std::string string() const { return text_.string(); }
    // The height the view lays its text out in at `width` (what it needs to
    // show all of it without cutting).
    double heightForWidth(double width) const;
    bool isEditable() const { return false; }
    bool isSelectable() const { return true; }
    // Platform access.
    QTextEdit* textEdit() const { return edit_; }

private:
    AttributedString text_;
    QTextEdit* edit_ = nullptr;
};

}  // namespace platform
