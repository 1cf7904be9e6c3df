#pragma once
// Child controls of a skinned window, placed in client pixels: text boxes,
// combo boxes, a label, command buttons and image buttons. Thin wrappers over
// Qt widgets that deliver click, change, key and mouse callbacks the way the
// forms expect them. The window sees every key before its control (form
// KeyDown, control KeyDown, form KeyPress, control KeyPress); a handler that
// sets the code to 0 swallows the key. Texts in and out are program text
// (platform/CodePage.h).
//
// Each wrapper owns its widget (a child of the form's window) and deletes it
// with itself.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace platform {

class SkinForm;

class Control : public QObject {
public:
    ~Control() override;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QWidget* Widget() const { return widget_; }
    void Move(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetVisible(bool visible);
    bool Visible() const;
    void SetEnabled(bool enabled);
    void SetFocus();
    void SetToolTip(const QString& programText);
    void SetFont(const QFont& font);

    std::function<void(int& keyCode, int shift)> onKeyDown;
    std::function<void(int& keyAscii)> onKeyPress;

protected:
    Control(SkinForm* form, QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Mouse events of the widget; true when handled here.
    virtual bool HandleMouse(QEvent*) { return false; }

    QPointer<SkinForm> form_;
    QPointer<QWidget> widget_;

private:
    bool HandleKey(QKeyEvent* event);
};

// A single-line text box, or a multi-line one with a vertical scroll bar.
class TextBox : public Control {
public:
    TextBox(SkinForm* form, bool multiLine);

    QString Text() const;
    void SetText(const QString& programText);  // fires onChange
    // The text as the user sees and types it, every character kept (program
    // text cannot hold one that GBK lacks).
    QString ShownText() const;
    void SetShownText(const QString& unicode);  // fires onChange
    void AppendText(const QString& programText);
    // Selection in characters of the shown text.
    int SelStart() const;
    int SelLength() const;
    void SetSelection(int start, int length);
    // Multi-line: number of lines and scrolling the last one into view.
    int LineCount() const;
    void ScrollToEnd();
    // Multi-line: the caret at a character of the shown text, scrolled into view.
    void SetCaret(int position);
    bool IsMultiLine() const { return multi_ != nullptr; }

    // Multi-line, while onChange runs: what the change did to the shown text.
    // The text before it, where it began, and how many characters it removed
    // from the text before and put in (the steps of one change, such as a
    // text set from code, count as one; characters removed and put back the
    // same at either end of the span are not counted).
    struct Change {
        QString before;
        int position = 0;
        int removed = 0;
        int added = 0;
    };
    const Change& LastChange() const { return change_; }

    std::function<void()> onChange;

private:
    void NoteChange(int position, int removed, int added);
    void NarrowChange();

    QLineEdit* single_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    Change change_;
    bool changing_ = false;  // a change is being gathered
    QString shown_;          // the shown text as last told
};

// A combo box: editable (text and list) or a drop-down list.
class ComboBox : public Control {
public:
    ComboBox(SkinForm* form, bool editable);

    void AddItem(const QString& programText);
    void Clear();
    int ListCount() const;
    QString List(int index) const;
    int ListIndex() const;           // -1 for none
    void SetListIndex(int index);    // fires onClick when it changes, as a pick does
    QString Text() const;
    void SetText(const QString& programText);  // editable: fires onChange
    int SelStart() const;
    int SelLength() const;
    void SetSelection(int start, int length);
    bool IsEditable() const { return editable_; }

    std::function<void()> onClick;   // the chosen entry changed
    std::function<void()> onChange;  // the text was edited

private:
    QComboBox* combo_ = nullptr;
    bool editable_ = false;
};

class Label : public Control {
public:
    explicit Label(SkinForm* form);

    QString Caption() const;
    void SetCaption(const QString& programText);

    std::function<void(int buttons, int shift, int x, int y)> onMouseMove;

protected:
    bool HandleMouse(QEvent* event) override;

private:
    QLabel* label_ = nullptr;
};

class CommandButton : public Control {
public:
    explicit CommandButton(SkinForm* form);

    void SetCaption(const QString& programText);
    QString Caption() const;
    void Click();  // as a press of the button

    std::function<void()> onClick;

private:
    QPushButton* button_ = nullptr;
};

// An image control used as a button: shows its picture at the top left (and
// nothing, letting the window's face show through, without one), a tooltip,
// click on a left release over it, and every mouse move.
class ImageButton : public Control {
public:
    explicit ImageButton(SkinForm* form);

    // Takes the picture's size, as an image control does; a null image
    // empties it and keeps the size.
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

    std::function<void()> onClick;
    std::function<void(int button, int shift, int x, int y)> onMouseDown;
    std::function<void(int buttons, int shift, int x, int y)> onMouseMove;
    std::function<void(int button, int shift, int x, int y)> onMouseUp;

protected:
    bool HandleMouse(QEvent* event) override;

private:
    QLabel* label_ = nullptr;
    QImage picture_;
    bool pressed_ = false;
};

}  // namespace platform
