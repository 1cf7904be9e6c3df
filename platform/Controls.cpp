/*
 * Wraps Qt child widgets of a skinned window so that input and changes reach the program as plain
 * callbacks. Control sits as an event filter on its widget: a key press is shown to the window,
 * then to the control's own handlers, and after that given to the widget, while mouse events go to
 * the subclass that wants them. Texts are converted from program text on the way into a widget and
 * back on the way out. A multi-line box also gathers the document's change reports into one span,
 * which has to be complete before onChange runs.
 */
#include "platform/Controls.h"

#include "platform/CodePage.h"
#include "platform/SkinForm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace platform {
namespace {

QString Shown(const QString& programText) { return codepage::ToUnicode(programText); }
QString Held(const QString& shownText) { return codepage::ToProgramText(shownText); }

}  // namespace

// ---- Control ----

Control::Control(SkinForm* form, QWidget* widget) : form_(form), widget_(widget) {
    // setParent hides a widget while moving it to its new parent, so show has to come last. From
    // here on the form also owns the widget in Qt's sense and may delete it first, which is why it
    // is held through a QPointer.
    widget->setParent(form);
    widget->installEventFilter(this);
    widget->show();
}

// When the form has already deleted the widget as its child, the guarded pointer is null and
// delete does nothing.
Control::~Control() { delete widget_.data(); }

void Control::Move(int left, int top, int width, int height) {
    if (widget_) widget_->setGeometry(left, top, width, height);
}
int Control::Left() const { return widget_ ? widget_->x() : 0; }
int Control::Top() const { return widget_ ? widget_->y() : 0; }
int Control::Width() const { return widget_ ? widget_->width() : 0; }
int Control::Height() const { return widget_ ? widget_->height() : 0; }
void Control::SetVisible(bool visible) {
    if (widget_) widget_->setVisible(visible);
}
// Tells the control's own setting: inside a window that is not on the screen yet, isHidden is
// still false for a shown control, while isVisible would be false too.
bool Control::Visible() const { return widget_ && !widget_->isHidden(); }
void Control::SetEnabled(bool enabled) {
    if (widget_) widget_->setEnabled(enabled);
}
void Control::SetFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}
void Control::SetToolTip(const QString& programText) {
    if (widget_) widget_->setToolTip(Shown(programText));
}
void Control::SetFont(const QFont& font) {
    if (widget_) widget_->setFont(font);
}

// Returning true keeps an event from the widget. Key presses go wholly through HandleKey, the rest
// through the subclass's HandleMouse, whose default lets them pass. Once the widget is gone
// widget_ is null and the comparison fails.
bool Control::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    if (event->type() == QEvent::KeyPress) return HandleKey(static_cast<QKeyEvent*>(event));
    return HandleMouse(event);
}

bool Control::HandleKey(QKeyEvent* event) {
    // The window first, then the control; a handler may swallow the key. A
    // handler may also close the window and take this control with it. An
    // accepted event is not passed on to the window, which has seen it already.
    event->accept();
    // Becomes null if a handler destroys this control. It is tested before members are touched
    // again after each callback, and it must be tested before widget_, which is itself a member.
    QPointer<Control> self(this);
    if (form_ && !form_->PreviewKeyDown(event->key(), event->modifiers())) return true;
    if (!self || !widget_) return true;
    int keyCode = VirtualKeyFromQt(event->key());
    if (keyCode != 0 && onKeyDown) {
        // The code is passed by reference, but only a zero has an effect: another value set by the
        // handler is not carried over, since the widget is later given the original event. A
        // swallowed key skips the KeyPress steps too.
        onKeyDown(keyCode, ShiftFromQt(event->modifiers()));
        if (!self || !widget_ || keyCode == 0) return true;
    }
    // A zero here means there is no character to report: both KeyPress steps are skipped, yet the
    // key still reaches the widget.
    int keyAscii = KeyPressCodeFromQt(event);
    if (keyAscii != 0) {
        if (form_ && !form_->PreviewKeyPress(keyAscii)) return true;
        if (!self || !widget_) return true;
        if (onKeyPress) {
            onKeyPress(keyAscii);
            if (!self || !widget_ || keyAscii == 0) return true;
        }
    }
    // The widget gets the key straight away; whether it uses it or not, the
    // key must not travel on to the window.
    static_cast<QObject*>(widget_.data())->event(event);
    // A widget that has no use for a key calls ignore on the event, so it is accepted once more.
    // No member is touched after the widget's reaction, which may have run a handler that
    // destroyed this control.
    event->accept();
    return true;
}

// ---- TextBox ----

namespace {
// The type made here must follow the same flag as the TextBox constructor, which casts the widget
// back by it without a check.
QWidget* MakeTextWidget(bool multiLine) {
    if (!multiLine) return new QLineEdit;
    auto* edit = new QPlainTextEdit;
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return edit;
}
}  // namespace

TextBox::TextBox(SkinForm* form, bool multiLine) : Control(form, MakeTextWidget(multiLine)) {
    if (multiLine) {
        multi_ = static_cast<QPlainTextEdit*>(widget_.data());
        // contentsChange arrives before textChanged for the same edit, so NoteChange has gathered
        // the span by the time it is closed and reported below.
        QObject::connect(multi_->document(), &QTextDocument::contentsChange, this,
                         [this](int position, int removed, int added) { NoteChange(position, removed, added); });
        QObject::connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
            // Told now; a change the handler makes is one of its own.
            if (!changing_) change_ = Change{shown_, 0, 0, 0};
            // Cleared before onChange runs, so that an edit made by the handler starts a span of
            // its own instead of growing this one.
            changing_ = false;
            // Must come before NarrowChange, which compares the old text in change_ with shown_.
            // It also becomes the text before for the next change.
            shown_ = multi_->toPlainText();
            NarrowChange();
            if (onChange) onChange();
        });
    } else {
        single_ = static_cast<QLineEdit*>(widget_.data());
        // textChanged comes for typing and for setText alike, but not when setText is given the
        // text already there.
        QObject::connect(single_, &QLineEdit::textChanged, this, [this] {
            if (onChange) onChange();
        });
    }
}

QString TextBox::Text() const {
    if (multi_) return Held(multi_->toPlainText());
    return single_ ? Held(single_->text()) : QString();
}

void TextBox::SetText(const QString& programText) {
    if (multi_) multi_->setPlainText(Shown(programText));
    if (single_) single_->setText(Shown(programText));
}

QString TextBox::ShownText() const {
    if (multi_) return multi_->toPlainText();
    return single_ ? single_->text() : QString();
}

void TextBox::SetShownText(const QString& unicode) {
    if (multi_) multi_->setPlainText(unicode);
    if (single_) single_->setText(unicode);
}

// The multi-line box inserts at the end and so keeps its undo history, which setPlainText would
// discard; the single-line box is given its whole text anew.
void TextBox::AppendText(const QString& programText) {
    if (multi_) {
        QTextCursor cursor = multi_->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(Shown(programText));
        // onChange has already run from insertText when the visible caret is moved to the end
        // here.
        multi_->setTextCursor(cursor);
    } else if (single_) {
        single_->setText(single_->text() + Shown(programText));
    }
}

// Counts UTF-16 units of the shown text: a Chinese character is one here even where program text
// holds it as two. Without a selection the caret's place is returned; QLineEdit::selectionStart
// would give -1 then.
int TextBox::SelStart() const {
    if (multi_) return multi_->textCursor().selectionStart();
    if (!single_) return 0;
    return single_->hasSelectedText() ? single_->selectionStart() : single_->cursorPosition();
}

int TextBox::SelLength() const {
    if (multi_) return multi_->textCursor().selectionEnd() - multi_->textCursor().selectionStart();
    return single_ ? single_->selectionLength() : 0;
}

void TextBox::SetSelection(int start, int length) {
    if (multi_) {
        QTextCursor cursor = multi_->textCursor();
        // characterCount includes the separator the document keeps after its last character.
        // "hello" counts 6, so end is 5, and SetSelection(3, 10) puts the anchor at 3 and the
        // caret at 5, selecting "lo".
        int end = multi_->document()->characterCount() - 1;
        cursor.setPosition(std::clamp(start, 0, end));
        cursor.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
        multi_->setTextCursor(cursor);
    } else if (single_) {
        single_->setSelection(start, length);
    }
}

// Counts blocks, that is, lines ended by a line break; a long line wrapped over several rows is
// one. An empty text has one line.
int TextBox::LineCount() const {
    if (multi_) return multi_->document()->blockCount();
    return 1;
}

// The document reports a change in steps (a text set from code: all removed,
// then all put in); they are gathered into one span of the text before.
void TextBox::NoteChange(int position, int removed, int added) {
    if (!changing_) {
        changing_ = true;
        change_ = Change{shown_, position, removed, added};
        return;
    }
    // The gathered span ends at `end` in the text as it is now; the new step
    // may reach beyond it.
    const int start = std::min(change_.position, position);
    // Example: "hello" replaced by "abc" from code. The first step gives position 0, removed 5,
    // added 0; the second is position 0, removed 0, added 3. Then end is 0, endBefore 0 - 0 + 5 =
    // 5 and endAfter 0 - 0 + 3 = 3, so the span says 5 removed and 3 added.
    const int end = std::max(change_.position + change_.added, position + removed);
    const int endBefore = end - change_.added + change_.removed;
    const int endAfter = end - removed + added;
    change_.position = start;
    change_.removed = endBefore - start;
    change_.added = endAfter - start;
}

// The document may report more than changed: a paste at the start of a line
// is told as the whole line removed and put in again with the paste. The
// span is narrowed to the characters that differ, from its end first (such
// a span begins where the change does).
void TextBox::NarrowChange() {
    Change& c = change_;
    const QString& before = c.before;
    const QString& after = shown_;
    // The reported counts can take in the document's closing separator, which the plain text does
    // not hold, so they are cut to the two texts before characters are indexed.
    c.position = std::clamp(c.position, 0, int(std::min(before.size(), after.size())));
    c.removed = std::clamp(c.removed, 0, int(before.size()) - c.position);
    c.added = std::clamp(c.added, 0, int(after.size()) - c.position);
    // Example: X pasted before "abc" and told as 3 removed, 4 added at 0. The equal ends c, b and
    // a are dropped, leaving 0 removed and 1 added at position 0.
    while (c.removed > 0 && c.added > 0 && before[c.position + c.removed - 1] == after[c.position + c.added - 1]) {
        --c.removed;
        --c.added;
    }
    while (c.removed > 0 && c.added > 0 && before[c.position] == after[c.position]) {
        ++c.position;
        --c.removed;
        --c.added;
    }
}

// Setting the position without KeepAnchor also drops a selection. A position outside the text goes
// to the nearer end.
void TextBox::SetCaret(int position) {
    if (!multi_) return;
    QTextCursor cursor = multi_->textCursor();
    cursor.setPosition(std::clamp(position, 0, multi_->document()->characterCount() - 1));
    multi_->setTextCursor(cursor);
    multi_->ensureCursorVisible();
}

void TextBox::ScrollToEnd() {
    if (!multi_) return;
    multi_->moveCursor(QTextCursor::End);
    multi_->ensureCursorVisible();
    multi_->verticalScrollBar()->setValue(multi_->verticalScrollBar()->maximum());
}

// ---- ComboBox ----

ComboBox::ComboBox(SkinForm* form, bool editable) : Control(form, new QComboBox), editable_(editable) {
    combo_ = static_cast<QComboBox*>(widget_.data());
    combo_->setEditable(editable);
    // Without this, Enter in an editable box would add the typed text to the list.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // Also comes from code: the first entry added to an empty list becomes the current one, and
    // clearing the list takes the current one away, so AddItem and Clear can run onClick.
    QObject::connect(combo_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (onClick) onClick();
    });
    if (editable) {
        // textEdited comes for the user's typing but not for a text set from code, so SetText
        // calls onChange itself.
        QObject::connect(combo_->lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (onChange) onChange();
        });
    }
}

// These calls use the plain pointer, which is not cleared with the widget, so they need the form's
// widget to be alive.
void ComboBox::AddItem(const QString& programText) { combo_->addItem(Shown(programText)); }
void ComboBox::Clear() { combo_->clear(); }
int ComboBox::ListCount() const { return combo_->count(); }
QString ComboBox::List(int index) const { return Held(combo_->itemText(index)); }
int ComboBox::ListIndex() const { return combo_->currentIndex(); }

void ComboBox::SetListIndex(int index) {
    // -1 is let through and takes the choice away; other indexes outside the list are ignored.
    if (index < -1 || index >= combo_->count()) return;
    combo_->setCurrentIndex(index);
}

QString ComboBox::Text() const { return Held(combo_->currentText()); }

void ComboBox::SetText(const QString& programText) {
    if (!editable_) {
        // A drop-down list takes a text only when one of its entries has it.
        int index = combo_->findText(Shown(programText));
        if (index >= 0) combo_->setCurrentIndex(index);
        return;
    }
    combo_->setEditText(Shown(programText));
    if (onChange) onChange();
}

int ComboBox::SelStart() const {
    QLineEdit* edit = combo_->lineEdit();
    if (!edit) return 0;
    return edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
}

int ComboBox::SelLength() const { return combo_->lineEdit() ? combo_->lineEdit()->selectionLength() : 0; }

void ComboBox::SetSelection(int start, int length) {
    if (combo_->lineEdit()) combo_->lineEdit()->setSelection(start, length);
}

// ---- Label ----

Label::Label(SkinForm* form) : Control(form, new QLabel) {
    label_ = static_cast<QLabel*>(widget_.data());
    // Without tracking, Qt sends moves only while a button is held down.
    label_->setMouseTracking(true);
}

QString Label::Caption() const { return Held(label_->text()); }

void Label::SetCaption(const QString& programText) {
    label_->setText(Shown(programText));
}

bool Label::HandleMouse(QEvent* event) {
    if (event->type() != QEvent::MouseMove || !onMouseMove) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QPoint p = mouse->position().toPoint();
    onMouseMove(ButtonsFromQt(mouse->buttons()), ShiftFromQt(mouse->modifiers()), p.x(), p.y());
    // The move is only watched, so the label still gets it.
    return false;
}

// ---- CommandButton ----

CommandButton::CommandButton(SkinForm* form) : Control(form, new QPushButton) {
    button_ = static_cast<QPushButton*>(widget_.data());
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, this, [this] {
        if (onClick) onClick();
    });
}

void CommandButton::SetCaption(const QString& programText) { button_->setText(Shown(programText)); }
QString CommandButton::Caption() const { return Held(button_->text()); }
// Runs onClick through the clicked signal; a disabled button does nothing.
void CommandButton::Click() { button_->click(); }

// ---- ImageButton ----

ImageButton::ImageButton(SkinForm* form) : Control(form, new QLabel) {
    label_ = static_cast<QLabel*>(widget_.data());
    label_->setMouseTracking(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setFocusPolicy(Qt::NoFocus);
}

void ImageButton::SetPicture(const QImage& picture) {
    picture_ = picture;
    if (picture.isNull()) {
        label_->clear();
        return;
    }
    label_->setPixmap(QPixmap::fromImage(picture));
    // Replaces a width and height given earlier through Move; the position stays.
    label_->resize(picture.size());
}

bool ImageButton::HandleMouse(QEvent* event) {
    QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    QPoint p = mouse->position().toPoint();
    int shift = ShiftFromQt(mouse->modifiers());
    if (type == QEvent::MouseMove) {
        if (onMouseMove) onMouseMove(ButtonsFromQt(mouse->buttons()), shift, p.x(), p.y());
        return true;
    }
    int button = ButtonsFromQt(mouse->button());
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        // Qt sends the second press of a double click as its own event type; counting it as a
        // press lets two quick clicks run onClick twice. Another button pressed meanwhile leaves
        // the flag as it was.
        pressed_ = pressed_ || button == kLeftButton;
        if (onMouseDown) onMouseDown(button, shift, p.x(), p.y());
        return true;
    }
    // Qt keeps sending the mouse to the widget where the press began, so a release may lie outside
    // the label and then is no click. The result is settled before onMouseUp runs, and onClick
    // comes after it.
    bool click = pressed_ && button == kLeftButton && label_->rect().contains(p);
    if (button == kLeftButton) pressed_ = false;
    if (onMouseUp) onMouseUp(button, shift, p.x(), p.y());
    if (click && onClick) onClick();
    return true;
}

}  // namespace platform
