// Child controls: the window sees keys first, and the callbacks fire.
#include "platform/CodePage.h"
#include "platform/Controls.h"
#include "platform/SkinForm.h"
#include "platform/System.h"

#include "test_host_app.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Tests of the child controls, each run against a new SkinForm. A test builds its controls as
// locals on that form and drives them either with Qt events sent straight to the control's widget
// or through the control's own methods, then checks what the callbacks saw. In the key tests the
// form's handlers and the control's write to the one log, so the order of its entries is the order
// in which window and control were told. The controls go out of scope before the fixture lets go
// of the form.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the form: Qt allows no widget to be made until a QApplication exists.
        HostApp();
        form = std::make_unique<SkinForm>();
        form->MoveTo(0, 0, 300, 200);
        form->onKeyDown = [this](int& key, int) { log << QString("form down %1").arg(key); };
        form->onKeyPress = [this](int& ascii) { log << QString("form press %1").arg(ascii); };
    }
    // The setting outlives a test, so it is put back to 1 here, which also runs after a failed
    // check.
    void TearDown() override { codepage::SetCharsPerHanzi(1); }

    // sendEvent delivers the event before it returns, so the log can be checked right after the
    // call. The character travels in text, apart from the key code: Ctrl+C has to be given as
    // "\x03".
    static void SendKey(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(to, &event);
    }

    std::unique_ptr<SkinForm> form;
    QStringList log;
};

// One key press makes two rounds, key down with the key code (65) and then key press with the
// character (97 for "a"), and in both the form comes before the box.
TEST_F(ControlsTest, WindowSeesKeysBeforeTheControl) {
    TextBox box(form.get(), false);
    box.onKeyDown = [this](int& key, int) { log << QString("box down %1").arg(key); };
    box.onKeyPress = [this](int& ascii) { log << QString("box press %1").arg(ascii); };
    SendKey(box.Widget(), Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(log, (QStringList{"form down 65", "box down 65", "form press 97", "box press 97"}));
    EXPECT_EQ(box.Text(), "a") << "the key still reaches the text box";
}

// Qt passes a key event that a widget ignores on to its parent, here the form, which has already
// seen the key ahead of the box. Qt::Key_Escape is 0x01000000, yet the handler must be given 27.
TEST_F(ControlsTest, AKeyTheControlIgnoresDoesNotReachTheWindowTwice) {
    TextBox box(form.get(), false);
    SendKey(box.Widget(), Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(log, (QStringList{"form down 27", "form press 27"}));
}

TEST_F(ControlsTest, WindowSwallowsCtrlCSoTheBoxDoesNotCopy) {
    ComboBox combo(form.get(), true);
    combo.SetText("query");
    // Takes the place of the handler from SetUp, so it has to write the log entry itself.
    form->onKeyPress = [this](int& ascii) {
        log << QString("form press %1").arg(ascii);
        // The character is passed by reference. Set to 0 by the form, it goes no further, and
        // combo.onKeyPress adds no entry.
        if (ascii == 3) ascii = 0;
    };
    combo.onKeyPress = [this](int& ascii) { log << QString("combo press %1").arg(ascii); };
    SendKey(combo.Widget(), Qt::Key_C, Qt::ControlModifier, "\x03");
    EXPECT_EQ(log, (QStringList{"form down 67", "form press 3"}));
}

TEST_F(ControlsTest, ControlKeyPressSetToZeroKeepsTheCharacterOut) {
    TextBox box(form.get(), false);
    box.onKeyPress = [](int& ascii) {
        if (ascii == 'x') ascii = 0;
    };
    SendKey(box.Widget(), Qt::Key_X, Qt::NoModifier, "x");
    // A second key that the handler leaves alone shows that only the zeroed character is held
    // back.
    SendKey(box.Widget(), Qt::Key_Y, Qt::NoModifier, "y");
    EXPECT_EQ(box.Text(), "y");
}

TEST_F(ControlsTest, TextBoxTextIsProgramText) {
    codepage::SetCharsPerHanzi(2);
    TextBox box(form.get(), false);
    QString held = codepage::ToProgramText(QString::fromUtf8("神"));
    box.SetText(held);
    // The Qt widget holds the text as shown, while SetText and Text deal in program text and
    // convert on the way in and out.
    EXPECT_EQ(static_cast<QLineEdit*>(box.Widget())->text(), QString::fromUtf8("神"));
    EXPECT_EQ(box.Text(), held);
}

TEST_F(ControlsTest, MultiLineBoxScrollsAndCountsLines) {
    // This local log hides the fixture's string list of the same name.
    TextBox log(form.get(), true);
    log.Move(5, 5, 100, 40);
    auto* edit = static_cast<QPlainTextEdit*>(log.Widget());
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    int changes = 0;
    log.onChange = [&] { ++changes; };
    for (int i = 0; i < 30; ++i) log.AppendText(QString("line %1\n").arg(i));
    EXPECT_GT(changes, 0);
    // Thirty appended texts each end in a line break, so an empty 31st line follows the last one.
    EXPECT_EQ(log.LineCount(), 31);
    log.ScrollToEnd();
    EXPECT_EQ(edit->verticalScrollBar()->value(), edit->verticalScrollBar()->maximum());
    EXPECT_EQ(log.Left(), 5);
    EXPECT_EQ(log.Height(), 40);
}

// What each change did, in characters of the shown text: a key, a deletion
// over a line end, a text set from code (removed and put in as one change),
// and a change made while another is told.
TEST_F(ControlsTest, MultiLineBoxTellsWhatEachChangeDid) {
    TextBox log(form.get(), true);
    auto* edit = static_cast<QPlainTextEdit*>(log.Widget());
    std::vector<TextBox::Change> changes;
    // LastChange is read inside the handler, while the change being told is still the latest.
    log.onChange = [&] { changes.push_back(log.LastChange()); };
    const QString held = codepage::ToProgramText(QString::fromUtf8("神\nab"));
    log.SetText(held);
    log.SetCaret(1);
    SendKey(edit, Qt::Key_X, Qt::NoModifier, "x");
    // The arguments are start and length: from 1, two characters, the "x" and the line end, which
    // joins the two lines into "神ab".
    log.SetSelection(1, 2);
    SendKey(edit, Qt::Key_Delete, Qt::NoModifier, QString());
    struct Expected {
        QString before;
        int position, removed, added;
    };
    // The first text counts 4 characters: 神, the line end, "a" and "b". The "x" typed at caret 1
    // then adds one and removes none.
    const Expected expected[] = {{"", 0, 0, 4}, {QString::fromUtf8("神\nab"), 1, 0, 1},
                                 {QString::fromUtf8("神x\nab"), 1, 2, 0}};
    // Stops the test on a different count, since the loop below indexes expected by the size of
    // changes.
    ASSERT_EQ(changes.size(), std::size(expected));
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].before, expected[i].before) << i;
        EXPECT_EQ(changes[i].position, expected[i].position) << i;
        EXPECT_EQ(changes[i].removed, expected[i].removed) << i;
        EXPECT_EQ(changes[i].added, expected[i].added) << i;
    }

    // A text set from code over another: one change, all of the text before
    // removed; a change made inside the handler is told on its own.
    changes.clear();
    bool rewrite = true;
    log.onChange = [&] {
        changes.push_back(log.LastChange());
        if (!rewrite) return;
        // Cleared before SetText, because that call brings this same handler in again.
        rewrite = false;
        log.SetText("kept");
    };
    log.SetText("new");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].before, QString::fromUtf8("神ab"));
    EXPECT_EQ(changes[0].position, 0);
    EXPECT_EQ(changes[0].removed, 3);
    EXPECT_EQ(changes[0].added, 3);
    EXPECT_EQ(changes[1].before, "new");
    EXPECT_EQ(log.Text(), "kept");
    EXPECT_EQ(edit->toPlainText(), "kept");

    // A paste at the start of a line: the document tells the line as removed
    // and put in again with the paste; only the paste is told.
    log.onChange = [&] { changes.push_back(log.LastChange()); };
    log.SetText("(1)abc\n(3)def");
    // Drops the entry made by the SetText above, so that only the paste is counted.
    changes.clear();
    for (int line : {0, 1}) {
        ClipboardSetText("(2)x\n");
        // "(1)abc" and its line end are 7 characters, so the caret stands at 0 and then at 7, the
        // start of each line.
        log.SetCaret(line * 7);
        SendKey(edit, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        ASSERT_EQ(changes.size(), 1u) << line;
        EXPECT_EQ(changes[0].position, line * 7) << line;
        EXPECT_EQ(changes[0].removed, 0) << line;
        EXPECT_EQ(changes[0].added, 5) << line;
        // Puts the starting text back for the next round; the change this tells is cleared as
        // well.
        log.SetText("(1)abc\n(3)def");
        changes.clear();
    }
}

TEST_F(ControlsTest, ComboClickAndChange) {
    ComboBox list(form.get(), false);
    int clicks = 0;
    list.onClick = [&] { ++clicks; };
    list.AddItem("one");
    list.AddItem("two");
    // Leaves out any clicks told while the list was being filled.
    clicks = 0;
    list.SetListIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list.Text(), "two");
    list.SetListIndex(1);
    EXPECT_EQ(clicks, 1) << "no change, no click";
    // In a drop-down list, setting a text selects the entry that matches it; a text with no match
    // leaves the selection alone.
    list.SetText("one");
    EXPECT_EQ(list.ListIndex(), 0);
    list.SetText("absent");
    EXPECT_EQ(list.ListIndex(), 0) << "a drop-down list keeps its entry";

    ComboBox edit(form.get(), true);
    int changes = 0;
    edit.onChange = [&] { ++changes; };
    SendKey(edit.Widget(), Qt::Key_H, Qt::NoModifier, "h");
    EXPECT_EQ(edit.Text(), "h");
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, CommandButtonClicks) {
    CommandButton button(form.get());
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    button.SetCaption("Go");
    button.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.Caption(), "Go");
}

TEST_F(ControlsTest, ImageButtonTakesItsPictureSizeAndClicksOnRelease) {
    ImageButton image(form.get());
    // The height of 79 differs from the picture's 19 on purpose, so the check below shows that
    // SetPicture resized the control.
    image.Move(10, 10, 17, 79);
    QImage picture(17, 19, QImage::Format_RGB32);
    picture.fill(Qt::red);
    image.SetPicture(picture);
    EXPECT_EQ(image.Width(), 17);
    EXPECT_EQ(image.Height(), 19);
    image.SetPicture(QImage());
    EXPECT_EQ(image.Height(), 19) << "emptying keeps the size";

    QStringList events;
    image.onClick = [&] { events << "click"; };
    image.onMouseMove = [&](int b, int, int x, int y) { events << QString("move %1 %2 %3").arg(b).arg(x).arg(y); };
    // held is the state of the buttons after the event, as Qt reports it, so a release names its
    // button but passes NoButton as held.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(image.Widget(), &event);
    };
    send(QEvent::MouseMove, {3, 4}, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {3, 4}, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton);
    // x = 50 lies outside the 17 wide control, so this left release must not count as a click.
    send(QEvent::MouseButtonRelease, {50, 4}, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {3, 4}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {3, 4}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(events, (QStringList{"move 0 3 4", "click"})) << "release outside or right button is no click";
}

TEST_F(ControlsTest, ControlDeletesItsWidget) {
    // A QPointer turns null when its object is destroyed. The inner block ends the label while the
    // form still lives, so the widget's end comes from the label and not from its parent.
    QPointer<QWidget> widget;
    {
        Label label(form.get());
        label.SetCaption("help");
        widget = label.Widget();
        EXPECT_EQ(widget->parent(), form.get());
    }
    EXPECT_TRUE(widget.isNull());
}

}  // namespace
