// The export window driven as a user drives it, with synthetic mouse and key
// events delivered as the window system delivers them, on the built data in
// both editions: the cascading lists, typed numbers and the arrows, three
// items of different kinds added, a line deleted from the log, the export
// compared with the file the items must give; the face at its coordinates;
// the busy flag; the log editing; the kinds a version offers.
#include "tests/export/ExportFixture.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include "export/ExportBas.h"
#include "export/ExportFrm.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/Resources.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "panes/WindowBas.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using databuilder::VersionText;
using fixture::Shown;

// ---- Driving the window -----------------------------------------------------------------

QWidget* Window() { return ExportFrm::Form(); }

void Click(QPoint at) { fixture::UserClick(Window(), at); }

void MoveTo(QPoint at) { fixture::UserMouse(Window(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }

// The toolbar's opening: BusyFlag set, the window shown, its first activation.
void OpenWindow() {
    MainBas().BusyFlag = -1;
    ExportFrm::Show();
    ASSERT_TRUE(ExportFrm::IsLoaded());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(Window(), &activate);
    ASSERT_EQ(MainBas().BusyFlag, 0);
}

void CloseWindow() {
    ExportFrm::ResetForTests();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A point inside a list's text part, in client pixels of the window.
QPoint InList(platform::ComboBox* list) { return list->Widget()->geometry().topLeft() + QPoint(12, 12); }

// Focus on a drop-down list and `steps` presses of Down (Up when negative).
// (A chosen entry sends the focus to the log box: each press focuses the list first.)
void StepList(platform::ComboBox* list, int steps) {
    for (int i = 0; i < std::abs(steps); ++i) {
        list->SetFocus();
        fixture::UserKey(Window(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }
}

void ChooseVersion(const QString& id) {
    const int target = FindVersionIndex(id) - 1;
    ASSERT_GE(target, 0) << id.toStdString();
    StepList(ExportFrm::VersionList(), target - ExportFrm::VersionList()->ListIndex());
    ASSERT_EQ(ExportFrm::VersionList()->ListIndex(), target);
}

// Types a number over the text of an editable list.
void TypeInto(platform::ComboBox* list, const QString& text) {
    Click(InList(list));
    fixture::UserKey(Window(), Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    fixture::UserType(Window(), text);
}

void FireTypingTicks(int ticks) {
    for (int i = 0; i < ticks; ++i) ExportFrm::TypingTimer()->FireForTests();
}

// The passage typed: book by the book list, chapter and first verse typed and
// snapped by the timer, the last verse typed.
void ChoosePassage(int book, int chapter, int fromVerse, int toVerse) {
    StepList(ExportFrm::FromList(1), book - 1 - ExportFrm::FromList(1)->ListIndex());
    TypeInto(ExportFrm::FromList(2), QString::number(chapter));
    FireTypingTicks(5);
    TypeInto(ExportFrm::FromList(3), QString::number(fromVerse));
    FireTypingTicks(5);
    TypeInto(ExportFrm::ToList(), QString::number(toVerse));
}

QPoint Inside(const TickItem& item) { return QPoint(item.Left + 3, item.Top + 4); }
QPoint Inside(const platform::RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

const ExportFrm::Face& Face() { return ExportFrm::CurrentFace(); }

void ClickOption(int option) { Click(Inside(Face().OptionItems[size_t(option)])); }

constexpr int kAdd = 2, kExport = 3, kClear = 4;
void ClickButton(int button) { Click(Inside(Face().ButnRects[button])); }

QPlainTextEdit* LogEdit() { return qobject_cast<QPlainTextEdit*>(ExportFrm::LogBox()->Widget()); }

QStringList LogLines() {
    QString text = ExportFrm::LogBox()->Text();
    text.replace("\r\n", "\n");
    return text.isEmpty() ? QStringList() : text.split('\n');
}

QStringList ItemLines() {
    QString log = ExportBas().ExportLog;
    return log.isEmpty() ? QStringList() : log.split("\r\n");
}

// The client point of the start of block `block` (0-based) of the log box,
// scrolled into view first as the user would with the scroll bar.
QPoint BlockStart(int block) {
    QPlainTextEdit* edit = LogEdit();
    edit->verticalScrollBar()->setValue(edit->document()->findBlockByNumber(block).firstLineNumber());
    QTextCursor cursor(edit->document()->findBlockByNumber(block));
    const QRect r = edit->cursorRect(cursor);
    return edit->viewport()->mapTo(Window(), QPoint(r.left() + 1, r.center().y()));
}

// Deletes block `block` (0-based, not the last) of the log box with its line
// end: a click at its start, Shift+Down over its shown lines, Delete.
void DeleteLogLine(int block) {
    Click(BlockStart(block));
    const int shownLines = LogEdit()->document()->findBlockByNumber(block).lineCount();
    for (int i = 0; i < shownLines; ++i) fixture::UserKey(Window(), Qt::Key_Down, QString(), Qt::ShiftModifier);
    fixture::UserKey(Window(), Qt::Key_Delete);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList ExportFiles(const QString& folder) {
    return QDir(folder).entryList({"Export*.txt"}, QDir::Files, QDir::Name);
}

// ---- The face -------------------------------------------------------------------------------

QImage Face(int x, int y, int w, int h) {
    return ExportFrm::Form()->BackImage().copy(x, y, w, h).convertToFormat(QImage::Format_RGB32);
}

QImage Picture(int number) { return platform::LoadResPicture(number).convertToFormat(QImage::Format_RGB32); }

::testing::AssertionResult PictureAt(int number, int x, int y) {
    const QImage picture = Picture(number);
    if (picture.isNull()) return ::testing::AssertionFailure() << "no picture " << number;
    if (Face(x, y, picture.width(), picture.height()) == picture) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "picture " << number << " is not at (" << x << ", " << y << ")";
}

QRgb Pixel(int x, int y) { return ExportFrm::Form()->BackImage().pixel(x, y) & 0xFFFFFF; }

constexpr QRgb kDark = 0x141414, kLight = 0xFFFFFF;

// ---- Fixtures ---------------------------------------------------------------------------------

// The built data with every version database, in both editions.
class ExportWindow : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!folder.Install(true)) GTEST_SKIP() << "the data set was not built";
        ExportFrm::ResetForTests();
        ASSERT_TRUE(folder.Open(GetParam()));
    }
    explicit ExportWindow(const QString& programFolderName = QStringLiteral("export")) : folder(programFolderName) {}
    void TearDown() override {
        CloseWindow();
        MainBas().BusyFlag = 0;
    }
    fixture::ExportFolder folder;
};

INSTANTIATE_TEST_SUITE_P(Editions, ExportWindow, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palvo" : "Ketrin"; });

// ---- The lists ----------------------------------------------------------------------------------

TEST_P(ExportWindow, TheListsCascadeSnapTypedNumbersAndStepWithTheirArrows) {
    OpenWindow();
    const ExportVolumeRec& v = ExportBas().ExportVolume;
    ChooseVersion("kjv");
    ASSERT_EQ(v.Version, FindVersionIndex("kjv"));

    // Genesis 45 (50 chapters), verse 20; Exodus has 40 chapters: chapter 1.
    TypeInto(ExportFrm::FromList(2), "45");
    EXPECT_EQ(v.FromChapter, 1) << "a typed number waits for the timer";
    FireTypingTicks(4);
    EXPECT_EQ(v.FromChapter, 1);
    FireTypingTicks(1);
    EXPECT_EQ(v.FromChapter, 45);
    EXPECT_EQ(ExportFrm::FromList(3)->ListCount(), GetVerseSum(v.Version, 1, 45));
    TypeInto(ExportFrm::FromList(3), "20");
    FireTypingTicks(5);
    EXPECT_EQ(v.FromVerse, 20);
    EXPECT_EQ(ExportFrm::ToList()->Text(), "20");
    StepList(ExportFrm::FromList(1), 1);
    EXPECT_EQ(v.FromBook, 2);
    EXPECT_EQ(ExportFrm::FromList(2)->Text(), "1");
    EXPECT_EQ(v.FromChapter, 1);
    EXPECT_EQ(ExportFrm::FromList(2)->ListCount(), BibleBas().VolChapterSum[2]);
    EXPECT_EQ(v.FromVerse, 20) << "Exodus 1 has 22 verses";
    EXPECT_EQ(ExportFrm::FromList(3)->ListCount(), GetVerseSum(v.Version, 2, 1));

    // Out of range: at once, without the timer.
    TypeInto(ExportFrm::FromList(2), "99");
    EXPECT_EQ(ExportFrm::FromList(2)->Text(), QString::number(BibleBas().VolChapterSum[2]));
    EXPECT_EQ(v.FromChapter, BibleBas().VolChapterSum[2]);
    EXPECT_FALSE(ExportFrm::TypingTimer()->Enabled());
    TypeInto(ExportFrm::FromList(2), "0");
    EXPECT_EQ(v.FromChapter, 1);
    // A number past 16 bits saturates: the last chapter, not a failure.
    TypeInto(ExportFrm::FromList(2), "4294967297");
    EXPECT_EQ(v.FromChapter, BibleBas().VolChapterSum[2]);

    // First verse 5 and last 9; first 7 keeps 9, first 12 moves it to 12.
    TypeInto(ExportFrm::FromList(2), "1");
    FireTypingTicks(5);
    TypeInto(ExportFrm::FromList(3), "5");
    FireTypingTicks(5);
    StepList(ExportFrm::ToList(), 9 - (ExportFrm::ToList()->ListIndex() + 1));
    EXPECT_EQ(v.ToVerse, 9);
    TypeInto(ExportFrm::FromList(3), "7");
    FireTypingTicks(5);
    EXPECT_EQ(v.ToVerse, 9);
    TypeInto(ExportFrm::FromList(3), "12");
    FireTypingTicks(5);
    EXPECT_EQ(v.ToVerse, 12);
    EXPECT_EQ(ExportFrm::ToList()->Text(), "12");

    // Typing into the other list snaps the waiting one at once.
    TypeInto(ExportFrm::FromList(3), "3");
    TypeInto(ExportFrm::FromList(2), "2");
    EXPECT_EQ(v.FromVerse, 3);

    // The arrows wrap around every list.
    const auto arrow = [](int a) { return Inside(Face().ArrowItems[a].HitRect); };
    StepList(ExportFrm::FromList(1), -1);
    ASSERT_EQ(v.FromBook, 1);
    Click(arrow(1));
    EXPECT_EQ(v.FromBook, 66);
    Click(arrow(2));
    EXPECT_EQ(v.FromBook, 1);
    Click(arrow(3));
    EXPECT_EQ(v.FromChapter, 50);
    Click(arrow(4));
    EXPECT_EQ(v.FromChapter, 1);
    TypeInto(ExportFrm::FromList(3), "1");
    FireTypingTicks(5);
    Click(arrow(5));
    EXPECT_EQ(v.FromVerse, GetVerseSum(v.Version, 1, 1));
    Click(arrow(6));
    EXPECT_EQ(v.FromVerse, 1);
    EXPECT_EQ(v.ToVerse, GetVerseSum(v.Version, 1, 1)) << "the last verse was moved to the first";
    Click(arrow(8));
    EXPECT_EQ(v.ToVerse, 1);
    Click(arrow(7));
    EXPECT_EQ(v.ToVerse, GetVerseSum(v.Version, 1, 1));
    Click(arrow(7));
    EXPECT_EQ(v.ToVerse, GetVerseSum(v.Version, 1, 1) - 1);
    EXPECT_EQ(MainBas().BusyFlag, 0);

    // Reopened in the same run: the same book, chapter and first verse.
    Click(arrow(4));
    Click(arrow(6));
    CloseWindow();
    OpenWindow();
    EXPECT_EQ(ExportFrm::VersionList()->ListIndex(), FindVersionIndex("kjv") - 1);
    EXPECT_EQ(ExportFrm::FromList(2)->Text(), "2");
    EXPECT_EQ(ExportFrm::FromList(3)->Text(), "2");
    EXPECT_EQ(ExportFrm::ToList()->Text(), "2");
}

TEST(ExportListNumber, TheNumberAtTheStartIsRoundedAndSaturatesAt16Bits) {
    const struct {
        const char* text;
        int number;
    } cases[] = {{"12", 12},        {" 7 verses", 7},     {"", 0},           {"abc", 0},
                 {"12.5", 12},      {"13.5", 14},         {"-3", -3},        {"32767", 32767},
                 {"99999", 32767},  {"4294967297", 32767}, {"-99999", -32768}, {"+8", 8}};
    for (const auto& c : cases) EXPECT_EQ(ExportFrm::ListNumber(c.text), c.number) << c.text;
}

// ---- Items, the log and the export --------------------------------------------------------------

TEST_P(ExportWindow, ThreeItemsOfDifferentKindsTheSecondDeletedFromTheLogAndExported) {
    OpenWindow();
    ChooseVersion("gnt");
    ChoosePassage(43, 3, 16, 17);
    EXPECT_EQ(Window()->height(), 318);
    EXPECT_EQ(ExportFrm::LogBox()->Widget()->geometry().right(), -1) << "the log box waits off the window";

    ClickOption(ContentByVerse);
    ClickButton(kAdd);
    EXPECT_EQ(Window()->height(), 399) << "the first add shows the log box";
    EXPECT_EQ(ExportFrm::LogBox()->Widget()->geometry(), QRect(0, 318, 372, 80));
    EXPECT_EQ(Face().ButnCount, 4);
    ClickOption(ContentByParagraph);
    ClickButton(kAdd);
    ClickOption(ContentFootnote);
    ClickButton(kAdd);
    EXPECT_EQ(Window()->height(), 399);
    ASSERT_EQ(ExportBas().ExportCount, 3);
    const std::vector<ExportItem>& list = ExportBas().ExportList;
    EXPECT_EQ(list[1].ContentType, ContentByVerse);
    EXPECT_EQ(list[2].ContentType, ContentByParagraph);
    EXPECT_EQ(list[2].Titles, -1);
    EXPECT_EQ(list[3].ContentType, ContentFootnote);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(list[size_t(i)].FromBook, 43);
        EXPECT_EQ(list[size_t(i)].FromChapter, 3);
        EXPECT_EQ(list[size_t(i)].FromVerse, 16);
        EXPECT_EQ(list[size_t(i)].ToVerse, 17);
    }
    EXPECT_EQ(LogLines(), ItemLines());
    EXPECT_EQ(Shown(list[1].LogLine), "(1)WEB，逐节经文，John 3:16-17");

    DeleteLogLine(1);
    EXPECT_EQ(list[2].Removed, -1);
    EXPECT_EQ(list[1].Removed, 0);
    EXPECT_EQ(list[3].Removed, 0);
    EXPECT_EQ(LogLines(), (QStringList{list[1].LogLine, list[3].LogLine})) << "the numbers stay (1) and (3)";
    EXPECT_EQ(ItemLines(), LogLines());

    ClickButton(kExport);
    EXPECT_EQ(MainBas().BusyFlag, 0);
    const QStringList files = ExportFiles(folder.Exports());
    ASSERT_EQ(files.size(), 1);
    const QByteArray written = ReadFile(folder.Exports() + files[0]);
    EXPECT_EQ(ExportBas().ExportCount, 2);
    EXPECT_EQ(LogLines().size(), 2);
    EXPECT_TRUE(Shown(LogLines().value(1)).startsWith("(2)")) << "the run numbers the items afresh";
    EXPECT_TRUE(fixture::Messages().empty());

    // The same two items put on the list straight give the same bytes.
    CloseWindow();
    ExportBas().ExportCount = 0;
    ExportBas().ExportLog.clear();
    EXPECT_EQ(written, folder.Export({"gnt,verse,43:3:16,43:3:17", "gnt,footnotes,43:3:16,43:3:17"}));
    EXPECT_FALSE(written.isEmpty());
}

TEST_P(ExportWindow, ExportWithNothingPendingAddsTheCurrentChoiceFirst) {
    OpenWindow();
    ChooseVersion("kjv");
    ChoosePassage(43, 3, 16, 16);
    ClickButton(kExport);
    ASSERT_EQ(ExportFiles(folder.Exports()).size(), 1);
    EXPECT_EQ(ExportBas().ExportCount, 1);
    EXPECT_EQ(Window()->height(), 399);
    EXPECT_EQ(Face().ButnCount, 4);
    const QByteArray written = ReadFile(folder.Exports() + ExportFiles(folder.Exports())[0]);
    // With an item pending, the export writes it and adds nothing.
    ClickButton(kExport);
    EXPECT_EQ(ExportBas().ExportCount, 1);
    ASSERT_EQ(ExportFiles(folder.Exports()).size(), 2);
    EXPECT_EQ(ReadFile(folder.Exports() + ExportFiles(folder.Exports())[1]), written);
}

// The log box and the item list agree after every kind of edit.
TEST_P(ExportWindow, EditsOfTheLogKeepTheLogAndTheItemsInStep) {
    OpenWindow();
    ChooseVersion("kjv");
    // Text typed before the first add is removed again; the list stays empty.
    ExportFrm::LogBox()->SetFocus();
    fixture::UserType(Window(), "x");
    EXPECT_TRUE(ExportFrm::LogBox()->Text().isEmpty());
    EXPECT_EQ(ExportBas().ExportCount, 0);

    for (int i = 0; i < 3; ++i) ClickButton(kAdd);
    const QStringList three = ItemLines();
    ASSERT_EQ(three.size(), 3);
    const std::vector<ExportItem>& list = ExportBas().ExportList;

    // A character deleted from a line takes the line and its item; the line
    // pasted back restores it.
    Click(BlockStart(0));
    fixture::UserKey(Window(), Qt::Key_Delete);
    EXPECT_EQ(list[1].Removed, -1);
    EXPECT_EQ(LogLines(), (QStringList{three[1], three[2]}));
    Click(BlockStart(0));
    LogEdit()->insertPlainText(Shown(three[0]) + "\n");  // as a paste does
    EXPECT_EQ(list[1].Removed, 0);
    EXPECT_EQ(LogLines(), three);

    // A new line typed at the end goes again.
    LogEdit()->moveCursor(QTextCursor::End);
    fixture::UserKey(Window(), Qt::Key_Return, "\r");
    EXPECT_EQ(LogLines(), three);
    EXPECT_EQ(ItemLines(), three);

    // A selection over the end of one line and the start of the next, deleted:
    // both lines lost characters, both items go, the box shows the rest.
    Click(BlockStart(1));
    fixture::UserKey(Window(), Qt::Key_Left);
    fixture::UserKey(Window(), Qt::Key_Left);
    for (int i = 0; i < 3; ++i) fixture::UserKey(Window(), Qt::Key_Right, QString(), Qt::ShiftModifier);
    fixture::UserKey(Window(), Qt::Key_Delete);
    EXPECT_EQ(LogLines(), (QStringList{three[2]}));
    EXPECT_EQ(ItemLines(), LogLines());

    // The only line changed without emptying the box: the list empties and
    // the clear button goes.
    Click(BlockStart(0));
    fixture::UserKey(Window(), Qt::Key_Delete);
    EXPECT_EQ(ExportBas().ExportCount, 0);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(Face().ButnCount, 3);
    EXPECT_EQ(Face(160, 290, 52, 20), Picture(593).copy(0, 0, 52, 20));

    // Added again: numbered from 1. Select all and delete: the list empties
    // and the clear button goes with it.
    ClickButton(kAdd);
    EXPECT_TRUE(Shown(ItemLines().value(0)).startsWith("(1)"));
    EXPECT_EQ(Face().ButnCount, 4);
    Click(BlockStart(0));
    fixture::UserKey(Window(), Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    fixture::UserKey(Window(), Qt::Key_Delete);
    EXPECT_EQ(ExportBas().ExportCount, 0);
    EXPECT_EQ(Face().ButnCount, 3);
}

// The log emptied by select all and Delete leaves the window as the clear
// button leaves it: the same face (no clear button), nothing pending, and
// the export button writes the current choice as it does on an empty list.
TEST_P(ExportWindow, ALogEmptiedByTheUserIsTheEmptyListTheClearButtonLeaves) {
    OpenWindow();
    ChooseVersion("kjv");
    ChoosePassage(43, 3, 16, 16);
    ClickButton(kAdd);
    ClickButton(kAdd);
    ClickButton(kClear);
    ASSERT_EQ(Face().ButnCount, 3);
    const QImage cleared = ExportFrm::Form()->BackImage();

    ClickButton(kAdd);
    ClickButton(kAdd);
    ASSERT_EQ(Face().ButnCount, 4);
    Click(BlockStart(1));
    fixture::UserKey(Window(), Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    fixture::UserKey(Window(), Qt::Key_Delete);
    EXPECT_EQ(ExportBas().ExportCount, 0);
    EXPECT_TRUE(ExportBas().ExportLog.isEmpty());
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(Face().ButnCount, 3);
    EXPECT_TRUE(ExportFrm::Form()->BackImage() == cleared) << "the face differs from the cleared list's";
    MoveTo(Inside(Face().ButnRects[kClear]));
    fixture::UserClick(Window(), Inside(Face().ButnRects[kClear]));
    EXPECT_EQ(Face().ButnCount, 3) << "no clear button to press";

    ClickButton(kExport);
    ASSERT_EQ(ExportFiles(folder.Exports()).size(), 1);
    EXPECT_EQ(ExportBas().ExportCount, 1) << "the current choice, once";
    const QByteArray written = ReadFile(folder.Exports() + ExportFiles(folder.Exports())[0]);
    CloseWindow();
    ExportBas().ExportCount = 0;
    ExportBas().ExportLog.clear();
    EXPECT_EQ(written, folder.Export({"kjv,verse,43:3:16"}));
}

int Caret() { return LogEdit()->textCursor().position(); }

// Shown characters up to the end of line `line` (0-based) of the box.
int EndOfLine(int line) {
    int end = -1;
    for (int i = 0; i <= line; ++i) end += int(Shown(LogLines().value(i)).size()) + 1;
    return end;
}

void Paste(const QString& programText) {
    platform::ClipboardSetText(programText);
    fixture::UserKey(Window(), Qt::Key_V, QString(QChar(22)), Qt::ControlModifier);
}

// Whatever the user types, pastes or joins, the items stay; the caret stays
// where the user was typing, so the next key lands there again.
TEST_P(ExportWindow, TypingNeverTakesAnItemOnlyALineTheUserDeletesGoes) {
    OpenWindow();
    ChooseVersion("kjv");
    for (int i = 0; i < 3; ++i) ClickButton(kAdd);
    const QStringList three = ItemLines();
    ASSERT_EQ(three.size(), 3);
    auto allKept = [&](const char* after) {
        EXPECT_EQ(LogLines(), three) << after;
        EXPECT_EQ(ItemLines(), three) << after;
        EXPECT_EQ(ExportBas().ExportCount, 3) << after;
        for (int i = 1; i <= 3; ++i) EXPECT_EQ(ExportBas().ExportList[size_t(i)].Removed, 0) << after;
    };

    // Below the last line, End, Enter, then words.
    const QRect viewport = LogEdit()->viewport()->geometry();
    Click(LogEdit()->mapTo(Window(), QPoint(viewport.center().x(), viewport.bottom() - 2)));
    fixture::UserKey(Window(), Qt::Key_End);
    fixture::UserKey(Window(), Qt::Key_Return, "\r");
    allKept("Enter at the end");
    EXPECT_EQ(Caret(), EndOfLine(2));
    fixture::UserType(Window(), "a");
    fixture::UserType(Window(), "b");
    allKept("a and b on the new line");
    fixture::UserKey(Window(), Qt::Key_Return, "\r");
    fixture::UserType(Window(), "new line");
    allKept("a new line typed");
    EXPECT_EQ(Caret(), EndOfLine(2));

    // Words typed into the middle line.
    Click(BlockStart(1));
    fixture::UserType(Window(), "two words");
    allKept("words typed into a line");
    EXPECT_EQ(Caret(), EndOfLine(0) + 1) << "at the start of the middle line";

    // Backspace at the start of a line, across its line break: the lines
    // stay apart and the caret goes to the end of the line above.
    fixture::UserKey(Window(), Qt::Key_Backspace, "\b");
    allKept("Backspace across a line break");
    EXPECT_EQ(Caret(), EndOfLine(0));

    // Several lines pasted that match nothing.
    LogEdit()->moveCursor(QTextCursor::End);
    Paste("pasted one\npasted two\n");
    allKept("a paste of several lines");
    EXPECT_EQ(Caret(), EndOfLine(2));

    // A line deleted goes; pasted back with other lines around it, at its
    // place, it comes back alone.
    DeleteLogLine(1);
    EXPECT_EQ(LogLines(), (QStringList{three[0], three[2]}));
    EXPECT_EQ(ExportBas().ExportList[2].Removed, -1);
    Click(BlockStart(1));
    Paste("stray\n" + three[1] + "\nstray too\n");
    allKept("the deleted line pasted back");
    // Pasted out of its place (before the first line) it stays away.
    DeleteLogLine(1);
    Click(BlockStart(0));
    Paste(three[1] + "\n");
    EXPECT_EQ(LogLines(), (QStringList{three[0], three[2]}));
    EXPECT_EQ(ExportBas().ExportList[2].Removed, -1);
    EXPECT_EQ(ExportBas().ExportList[1].Removed, 0);

    // Emptied, the box takes nothing typed into it and the list stays empty.
    fixture::UserKey(Window(), Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    fixture::UserKey(Window(), Qt::Key_Delete);
    EXPECT_EQ(ExportBas().ExportCount, 0);
    fixture::UserType(Window(), "typed");
    fixture::UserKey(Window(), Qt::Key_Return, "\r");
    fixture::UserType(Window(), "more");
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(ExportBas().ExportCount, 0);
    ClickButton(kAdd);
    EXPECT_TRUE(Shown(ItemLines().value(0)).startsWith("(1)"));
}

// Characters put in inside a line (two characters in), on the first, the
// middle and the last line, by typing, Enter or a paste: every item stays
// and the caret stays where it was, at that column of that line.
TEST_P(ExportWindow, TypingEnterOrAPasteInsideALineTakesNoItem) {
    OpenWindow();
    ChooseVersion("kjv");
    for (int i = 0; i < 3; ++i) ClickButton(kAdd);
    const QStringList three = ItemLines();
    ASSERT_EQ(three.size(), 3);
    struct Edit {
        const char* what;
        std::function<void()> make;
    };
    const Edit edits[] = {
        {"typing x", [] { fixture::UserType(Window(), "x"); }},
        {"Enter", [] { fixture::UserKey(Window(), Qt::Key_Return, "\r"); }},
        {"a paste of zz", [] { Paste("zz"); }},
        {"a paste of a line end", [] { Paste("\n"); }},
    };
    for (int line = 0; line < 3; ++line) {
        for (const Edit& edit : edits) {
            const std::string what = std::string(edit.what) + " in line " + std::to_string(line + 1);
            Click(BlockStart(line));
            fixture::UserKey(Window(), Qt::Key_Right);
            fixture::UserKey(Window(), Qt::Key_Right);
            const int at = Caret();
            ASSERT_EQ(at, (line == 0 ? 0 : EndOfLine(line - 1) + 1) + 2) << what;
            edit.make();
            EXPECT_EQ(LogLines(), three) << what;
            EXPECT_EQ(ItemLines(), three) << what;
            ASSERT_EQ(ExportBas().ExportCount, 3) << what;
            for (int i = 1; i <= 3; ++i) EXPECT_EQ(ExportBas().ExportList[size_t(i)].Removed, 0) << what;
            EXPECT_EQ(Caret(), at) << what;
        }
    }
    EXPECT_EQ(Face().ButnCount, 4);
}

TEST_P(ExportWindow, ExchangedLinesKeepTheLaterItemOnly) {
    OpenWindow();
    ChooseVersion("kjv");
    ClickButton(kAdd);
    ClickButton(kAdd);
    const QStringList two = ItemLines();
    ExportFrm::LogBox()->SetText(two[1] + "\n" + two[0]);  // the user's edit, in one change
    // Set from code while not busy, the text counts as an edit.
    EXPECT_EQ(ExportBas().ExportList[1].Removed, -1);
    EXPECT_EQ(ExportBas().ExportList[2].Removed, 0);
    EXPECT_EQ(LogLines(), (QStringList{two[1]}));
}

// ---- Options --------------------------------------------------------------------------------------

TEST_P(ExportWindow, OptionSevenChoosesTheParagraphKindAndTogglesItsTick) {
    OpenWindow();
    ChooseVersion("gnt");
    const int gnt = FindVersionIndex("gnt");
    ASSERT_EQ(ExportBas().ExportTypes[size_t(gnt)], ContentByVerse);
    ASSERT_EQ(Face().OptionItems[OptionTitles].Ticked, -1);
    ClickOption(OptionTitles);
    EXPECT_EQ(ExportBas().ExportTypes[size_t(gnt)], ContentByParagraph);
    EXPECT_EQ(Face().OptionItems[OptionTitles].Ticked, 0);
    EXPECT_TRUE(PictureAt(589, Face().OptionItems[OptionTitles].PictX, Face().OptionItems[OptionTitles].PictY));
    EXPECT_TRUE(PictureAt(580, 68, 246));
    EXPECT_TRUE(PictureAt(579, 68, 222));
    // Each version keeps its own choice and ticks.
    ChooseVersion("kjv");
    ChooseVersion("gnt");
    EXPECT_EQ(ExportBas().ExportTypes[size_t(gnt)], ContentByParagraph);
    EXPECT_EQ(Face().OptionItems[OptionTitles].Ticked, 0);
}

// ---- The face ----------------------------------------------------------------------------------------

TEST_P(ExportWindow, TheFaceStandsAtItsCoordinates) {
    OpenWindow();
    ChooseVersion("gnt");
    EXPECT_EQ(Window()->size(), QSize(372, 318));
    // Lists.
    EXPECT_EQ(ExportFrm::VersionList()->Widget()->geometry(), QRect(63, 67, 289, 24));
    EXPECT_EQ(ExportFrm::FromList(1)->Widget()->geometry().topLeft(), QPoint(63, 98));
    EXPECT_EQ(ExportFrm::FromList(2)->Widget()->geometry(), QRect(63, 140, 78, 24));
    EXPECT_EQ(ExportFrm::FromList(3)->Widget()->geometry(), QRect(170, 140, 78, 24));
    EXPECT_EQ(ExportFrm::ToList()->Widget()->geometry(), QRect(274, 140, 78, 24));
    // Frame, captions and labels.
    EXPECT_EQ(Face(1, 1, 83, 24), Picture(571).copy(1, 1, 83, 24)) << "under the outline";
    EXPECT_TRUE(PictureAt(546, 351, 1));
    EXPECT_TRUE(PictureAt(567, 96, 35));
    EXPECT_TRUE(PictureAt(568, 18, 68));
    EXPECT_TRUE(PictureAt(569, 18, 100));
    EXPECT_TRUE(PictureAt(585, 31, 144));
    EXPECT_TRUE(PictureAt(586, 144, 144));
    EXPECT_TRUE(PictureAt(633, 250, 144));
    EXPECT_TRUE(PictureAt(572, 138, 193));
    // Arrows.
    const struct {
        int picture, x, y;
    } arrows[] = {{557, 63, 125}, {558, 72, 125}, {557, 63, 168}, {558, 72, 168},
                  {557, 170, 168}, {558, 179, 168}, {557, 274, 168}, {558, 283, 168}};
    for (const auto& a : arrows) EXPECT_TRUE(PictureAt(a.picture, a.x, a.y));
    EXPECT_EQ(Face().ArrowItems[1].HitRect.bottom, 139);
    // Etched frames: dark outside light at top and left, light outside dark at bottom and right.
    const struct {
        int x, y;
        QRgb color;
    } pixels[] = {{50, 46, kDark},   {50, 47, kLight},   {10, 100, kDark},  {11, 100, kLight}, {50, 184, kDark},
                  {50, 185, kLight}, {362, 100, kDark},  {363, 100, kLight}, {300, 46, kDark},  {50, 202, kDark},
                  {10, 240, kDark},  {50, 282, kDark},   {50, 283, kLight}, {362, 240, kDark}, {363, 240, kLight}};
    for (const auto& p : pixels) EXPECT_EQ(Pixel(p.x, p.y), p.color) << p.x << ", " << p.y;
    EXPECT_EQ(Pixel(52, 240), 0x555555u) << "the bracket";
    EXPECT_EQ(Pixel(60, 228), 0x555555u);
    // Options of a version offering 2, 3, 7, 8, 5 and 6.
    EXPECT_TRUE(PictureAt(573, 20, 231));
    EXPECT_TRUE(PictureAt(580, 68, 222));
    EXPECT_TRUE(PictureAt(577, 85, 222));
    EXPECT_TRUE(PictureAt(579, 68, 246));
    EXPECT_TRUE(PictureAt(578, 85, 246));
    EXPECT_TRUE(PictureAt(590, 132, 236));
    EXPECT_TRUE(PictureAt(587, 149, 233));
    EXPECT_TRUE(PictureAt(590, 132, 260));
    EXPECT_TRUE(PictureAt(588, 149, 256));
    EXPECT_TRUE(PictureAt(579, 199, 231));
    EXPECT_TRUE(PictureAt(575, 216, 231));
    EXPECT_TRUE(PictureAt(579, 267, 231));
    EXPECT_TRUE(PictureAt(576, 284, 231));
    const TickItem& option3 = Face().OptionItems[ContentByParagraph];
    EXPECT_EQ(QRect(option3.Left, option3.Top, option3.Right - option3.Left, option3.Bottom - option3.Top),
              QRect(68, 246, 48, 16));
    // Buttons: add and export; the clear button's place is plain texture.
    EXPECT_EQ(Face().ButnRects[kAdd].left, 98);
    EXPECT_EQ(Face().ButnRects[kAdd].top, 290);
    EXPECT_EQ(Face().ButnRects[kExport].left, 222);
    EXPECT_EQ(Face(98, 290, 52, 1), Picture(594).copy(0, 0, 52, 1));
    EXPECT_EQ(Face(222, 290, 52, 1), Picture(594).copy(0, 0, 52, 1));
    EXPECT_NE(Face(160, 290, 52, 1), Picture(594).copy(0, 0, 52, 1));

    // Hover: an arrow and a button take their hover look and give it back.
    MoveTo(Inside(Face().ArrowItems[1].HitRect));
    EXPECT_TRUE(PictureAt(559, 63, 125));
    MoveTo(Inside(Face().ArrowItems[8].HitRect));
    EXPECT_TRUE(PictureAt(557, 63, 125));
    EXPECT_TRUE(PictureAt(560, 283, 168));
    MoveTo(Inside(Face().ButnRects[kAdd]));
    EXPECT_TRUE(PictureAt(558, 283, 168));
    EXPECT_EQ(Face(98, 290, 52, 1), Picture(595).copy(0, 0, 52, 1));
    EXPECT_EQ(ExportFrm::Form()->FormCursor(), 203);
    MoveTo(QPoint(330, 190));
    EXPECT_EQ(Face(98, 290, 52, 1), Picture(594).copy(0, 0, 52, 1));
    EXPECT_EQ(ExportFrm::Form()->FormCursor(), 0);

    // Another version: only the content area is painted again.
    ChooseVersion("kjv");
    EXPECT_TRUE(PictureAt(580, 20, 231));
    EXPECT_TRUE(PictureAt(573, 37, 231));
    EXPECT_EQ(Pixel(50, 46), kDark);

    // After an add and a clear, the clear button's place is the body texture from its corner.
    ClickButton(kAdd);
    EXPECT_EQ(Face(160, 290, 52, 1), Picture(594).copy(0, 0, 52, 1));
    ClickButton(kClear);
    EXPECT_EQ(Face(160, 290, 52, 20), Picture(593).copy(0, 0, 52, 20));
    EXPECT_EQ(Face().ButnCount, 3);
    EXPECT_EQ(Window()->height(), 399) << "clearing keeps the log box";
    EXPECT_EQ(ExportBas().ExportCount, 0);
}

// ---- The busy flag -----------------------------------------------------------------------------------

TEST_P(ExportWindow, WhileBusyTheListsAndTheWindowDoNothing) {
    OpenWindow();
    ExportVolumeRec before = ExportBas().ExportVolume;
    MainBas().BusyFlag = -1;
    ExportFrm::FromList(1)->SetListIndex(5);
    ExportFrm::ToList()->SetListIndex(0);
    ExportFrm::VersionList()->SetListIndex((ExportFrm::VersionList()->ListIndex() + 1) % VersionBas().VersionCount);
    Click(Inside(Face().ArrowItems[2].HitRect));
    Click(Inside(Face().ButnRects[kAdd]));
    const ExportVolumeRec& v = ExportBas().ExportVolume;
    EXPECT_EQ(v.FromBook, before.FromBook);
    EXPECT_EQ(v.Version, before.Version);
    EXPECT_EQ(ExportBas().ExportCount, 0);
    EXPECT_EQ(MainBas().BusyFlag, -1);
    MainBas().BusyFlag = 0;
}

TEST_P(ExportWindow, AnExportThatFailsEndsTheBusyStateAndTheWindowWorksOn) {
    OpenWindow();
    ChooseVersion("kjv");
    ClickButton(kAdd);
    // The version's database goes away before the run.
    const QString path = BibleDatabasePath(FindVersionIndex("kjv"));
    ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
    ClickButton(kExport);
    EXPECT_EQ(MainBas().BusyFlag, 0);
    EXPECT_EQ(fixture::Messages().size(), 1u);
    EXPECT_TRUE(ExportFiles(folder.Exports()).isEmpty());
    ClickButton(kAdd);
    EXPECT_EQ(ExportBas().ExportCount, 2);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// The program folder in a folder whose name holds a character GBK lacks:
// the version that cannot be opened is named as the system names it, in
// every edition.
class ExportWindowInAFolderNamedOutsideGbk : public ExportWindow {
protected:
    ExportWindowInAFolderNamedOutsideGbk() : ExportWindow(QStringLiteral("François")) {}
};

TEST_P(ExportWindowInAFolderNamedOutsideGbk, AVersionThatCannotBeOpenedIsNamedWhole) {
    OpenWindow();
    ChooseVersion("kjv");
    ClickButton(kAdd);
    const QString path = BibleDatabasePath(FindVersionIndex("kjv"));
    ASSERT_TRUE(path.contains(QStringLiteral("François"))) << path.toStdString();
    ASSERT_TRUE(QFile::remove(path)) << path.toStdString();
    ClickButton(kExport);
    ASSERT_EQ(fixture::Messages().size(), 1u);
    // The box is shown in Unicode.
    const QStringList lines = fixture::Messages()[0].text.split("\r\n");
    const QString unopened = "    " + Shown(UiString(231)) + path;
    EXPECT_TRUE(lines.contains(unopened)) << lines.join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, ExportWindowInAFolderNamedOutsideGbk, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palvo" : "Ketrin"; });

// ---- Buttons and placing ------------------------------------------------------------------------------

// The button acts on the left release over it, wherever the press was.
TEST_P(ExportWindow, AReleaseOverTheAddButtonAddsWhereverThePressWas) {
    OpenWindow();
    const QPoint blank(330, 190);
    const QPoint add = Inside(Face().ButnRects[kAdd]);
    fixture::UserMouse(Window(), QEvent::MouseMove, blank, Qt::NoButton, Qt::NoButton);
    fixture::UserMouse(Window(), QEvent::MouseButtonPress, blank, Qt::LeftButton, Qt::LeftButton);
    fixture::UserMouse(Window(), QEvent::MouseMove, add, Qt::NoButton, Qt::LeftButton);
    fixture::UserMouse(Window(), QEvent::MouseButtonRelease, add, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(ExportBas().ExportCount, 1);
    // A right release over it does nothing.
    fixture::UserMouse(Window(), QEvent::MouseButtonPress, add, Qt::RightButton, Qt::RightButton);
    fixture::UserMouse(Window(), QEvent::MouseButtonRelease, add, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(ExportBas().ExportCount, 1);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// The first opening of a run places the window; later ones where it was left,
// until the place is forgotten (the main window maximised or restored).
TEST_P(ExportWindow, TheWindowKeepsItsPlaceForTheRunUntilItIsForgotten) {
    OpenWindow();
    const ExportFrm::Place first = ExportFrm::ExportFrmPlace();
    EXPECT_TRUE(first.ExportFrmLeft != 0 || first.ExportFrmTop != 0);
    CloseWindow();
    ExportFrm::ExportFrmPlace() = {1500, 1200};
    OpenWindow();
    EXPECT_EQ(Window()->pos(), QPoint(100, 80));
    CloseWindow();
    ExportFrm::ForgetPlace();
    OpenWindow();
    EXPECT_EQ(ExportFrm::ExportFrmPlace().ExportFrmLeft, first.ExportFrmLeft);
    EXPECT_EQ(ExportFrm::ExportFrmPlace().ExportFrmTop, first.ExportFrmTop);
}

// ---- Closing -------------------------------------------------------------------------------------------

TEST_P(ExportWindow, EscTheCloseButtonAndTheCornerCloseTheWindow) {
    OpenWindow();
    fixture::UserKey(Window(), Qt::Key_Escape);
    EXPECT_FALSE(ExportFrm::IsLoaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OpenWindow();
    Click(Inside(Face().ButnRects[1]));
    EXPECT_FALSE(ExportFrm::IsLoaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// ---- Kinds a version offers ---------------------------------------------------------------------------

// Genesis 1 of a small English text, with or without paragraphs.
VersionText SmallText(bool paragraphs) {
    VersionText text;
    for (int v = 1; v <= 3; ++v) text.books[1].verses.push_back({1, QString::number(v), "g" + QString::number(v), ""});
    if (paragraphs) text.books[1].paragraphs.push_back({1, 1, "", "1,2,3", ""});
    return text;
}

struct KindCase {
    bool paragraphs;
    bool note;
};

class ExportWindowKinds : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override {
        if (!folder.Install(false)) GTEST_SKIP() << "the data set was not built";
        ExportFrm::ResetForTests();
    }
    void TearDown() override {
        CloseWindow();
        MainBas().BusyFlag = 0;
    }
    fixture::ExportFolder folder;
};

void AddNote(const QString& version) {
    auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
    rs->AddNew();
    rs->Fields("id") = "000001";
    rs->Fields("version") = version;
    rs->Fields("nature") = "BIBLE";
    rs->Fields("volume") = 1;
    rs->Fields("chapter") = 1;
    rs->Fields("status") = 1;
    rs->Fields("date") = "2026-1-1 10:00:00";
    rs->Fields("content") = "n";
    rs->Update();
    rs->Close();
}

// A version without introductions and footnotes, with or without paragraphs
// and notes: only what it has is offered, and a chosen kind it lacks falls back.
TEST_P(ExportWindowKinds, AKindWithoutDataIsNeverOffered) {
    const KindCase c = GetParam();
    folder.WriteVersion("web.idx", SmallText(c.paragraphs), "VerseSum_gnt");
    ASSERT_TRUE(folder.Open());
    InitExportVolume();
    const int gnt = FindVersionIndex("gnt");
    ExportBas().ExportVolume.Version = gnt;
    ExportBas().ExportTypes[size_t(gnt)] = ContentIntro;
    if (c.note) AddNote("gnt");
    OpenWindow();
    const ExportOptionRow& o = Face().OptionItems;
    EXPECT_EQ(o[ContentByVerse].Offered, -1);
    EXPECT_EQ(o[ContentByParagraph].Offered, c.paragraphs ? -1 : 0);
    EXPECT_EQ(o[OptionTitles].Offered, c.paragraphs ? -1 : 0);
    EXPECT_EQ(o[OptionVerseNumbers].Offered, c.paragraphs ? -1 : 0);
    EXPECT_EQ(o[ContentIntro].Offered, 0) << "no introduction";
    EXPECT_EQ(o[ContentFootnote].Offered, 0) << "no footnote";
    EXPECT_EQ(o[ContentNotes].Offered, c.note ? -1 : 0);
    EXPECT_EQ(o[ContentScripture].Offered, 0);
    EXPECT_EQ(ExportBas().ExportTypes[size_t(gnt)], ContentByVerse) << "the chosen kind falls back";
    // Nothing of a kind not offered is drawn or can be hit.
    EXPECT_EQ(o[ContentIntro].Right, 0);
    if (!c.paragraphs) EXPECT_EQ(o[OptionTitles].Right, 0);
    if (c.note) EXPECT_TRUE(PictureAt(579, o[ContentNotes].PictX, o[ContentNotes].PictY));
}

INSTANTIATE_TEST_SUITE_P(Data, ExportWindowKinds,
                         ::testing::Values(KindCase{true, false}, KindCase{false, false}, KindCase{false, true}));

}  // namespace
