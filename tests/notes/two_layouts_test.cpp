// Notes in two panes on one chapter laid out differently, as a new user meets
// them: the real main window on a private copy of the built data (Ketrin,
// 和合本神版 Genesis 1, pane 1 verse by verse, pane 2 by paragraph), driven by
// input as the window system delivers it. The notes window steps through
// the notes in reading order whichever layout stored them, one note is
// current in the whole window, a visit always ends with the note's icon in
// view, and the right button decides by what the press was on.
#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/PictMenu.h"
#include "panes/WindowBas.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/SkinForm.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"
#include "tests/notes/BuiltNotesWindow.h"
#include "tests/notes/NoteRows.h"

#include <QApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace two_layouts {

using namespace MainFrm;

constexpr int kChineseShen = 1;  // 和合本神版 in the built data's version.txt

QWidget* Main() { return MainFrm::Widget(); }

void Move(QPoint p) { fixture::UserMouse(Main(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

// A press and a release with no move before: the pointer stands where it stood.
void RightClickInPlace(QPoint p) {
    fixture::UserMouse(Main(), QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    fixture::UserMouse(Main(), QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
}

void WaitIdle() { EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; })); }

// A double click as the window system delivers it (the second press as the
// double click); the button comes up once the editor it opens is active,
// and that release goes to the window that had the press.
void DoubleClick(QPoint p) {
    Move(p);
    fixture::UserClick(Main(), p);
    fixture::SendMouse(Main(), QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    WaitIdle();
    fixture::SendMouse(Main(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

QRect IconRect(int position, int note) {
    const platform::RECT& r = PaneAt(position).NoteRects[size_t(note)];
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The pane's text area as the window shows it, in client pixels.
QRect TextArea(int position) {
    const WindowRec& r = PaneAt(position);
    return QRect(r.Left, r.Top + r.TitleHeight, r.Width, r.Height - r.TitleHeight);
}

// The icon of the note is drawn and lies wholly in its pane's text area.
bool IconInView(int position, int note) {
    const QRect icon = IconRect(position, note);
    return !icon.isEmpty() && TextArea(position).contains(icon);
}

struct CurrentNote {
    int position = 0;
    int note = 0;
};

// Every pane's current note: one note is current in the whole window.
std::vector<CurrentNote> CurrentNotes() {
    std::vector<CurrentNote> found;
    for (int k = 1; k <= WindowBas().WinCount; ++k)
        if (PaneAt(k).CurNote > 0) found.push_back({k, PaneAt(k).CurNote});
    return found;
}

std::string NoteId(const CurrentNote& c) { return PaneAt(c.position).Notes[size_t(c.note)].Id.toStdString(); }

// A note to store: its place in reading terms, written in the layout named.
struct PlannedNote {
    const char* id;
    bool paragraphs;  // stored by the paragraph layout (pane 2), else verse by verse (pane 1)
    int verse;
    int character;  // 1-based in the verse's text; 0 its last
    int y = 0;      // the icon's offset below its line's top
};

class TwoLayouts : public fixture::BuiltNotesWindow {
protected:
    void Start() {
        data.Start({{"DisplayMode", "2"}, {"WinClosed2", "False"},
                    {"Version1", QString::number(kChineseShen)}, {"Code1", "1:1:1"}, {"ParaghFlag1_1", "False"},
                    {"Version2", QString::number(kChineseShen)}, {"Code2", "1:1:1"}, {"ParaghFlag1_2", "True"},
                    {"LockFlag1", "False"}, {"LockFlag2", "False"}});
        ASSERT_EQ(WindowBas().WinCount, 2);
        ASSERT_EQ(PaneAt(1).ParaghFlag, 0);
        ASSERT_EQ(PaneAt(2).ParaghFlag, -1);
    }
    void QuitAndStartAgain() {
        fixture::QuitWithEscape();
        fixture::ResetProgramState(data.Config());
        Start();
    }
    void OpenNotesWindow() {
        fixture::UserClick(Main(), MainFrm::ImgButnRect(12).center());
        ASSERT_TRUE(SelNotePadFrm::IsShown());
        WaitIdle();
    }
    static void Step(int button) {
        const auto r = SelNotePadFrm::ButtonRect(button);
        fixture::UserClick(SelNotePadFrm::Form(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        WaitIdle();
    }

    // The anchor a note at `verse`, `character` has in pane 1's rows (verse by
    // verse) or in pane 2's (paragraphs): the row's characters as laid out,
    // the verse numbers among them.
    static std::pair<int, int> Anchor(const PlannedNote& n) {
        const WindowRec& verses = PaneAt(1);
        const int verseRow = [&] {
            for (int i = 1; i <= verses.RowCount; ++i)
                if (verses.Rows[size_t(i)].RowId == QString("1:%1").arg(n.verse)) return i;
            return 0;
        }();
        EXPECT_GT(verseRow, 0) << n.id;
        const int character = n.character > 0 ? n.character : CharCount(verses.Rows[size_t(verseRow)].Text);
        if (!n.paragraphs) return {verseRow, CharCount(verses.Rows[size_t(verseRow)].Label) + character};
        const WindowRec& paragraphs = PaneAt(2);
        for (int i = 1; i <= paragraphs.RowCount; ++i) {
            const VerseEntry& row = paragraphs.Rows[size_t(i)];
            if (!row.RowId.startsWith('P')) continue;
            const int first = row.Label.section('-', 0, 0).toInt(), last = row.Label.section('-', 1, 1).toInt();
            if (n.verse < first || n.verse > last) continue;
            int before = 0;
            for (int v = first; v < n.verse; ++v)
                before += CharCount(QString::number(v)) + CharCount(verses.Rows[size_t(verseRow - n.verse + v)].Text);
            const int at = before + CharCount(QString::number(n.verse)) + character;
            EXPECT_EQ(CharMid(row.Text, at - 1, 1), CharMid(verses.Rows[size_t(verseRow)].Text, character - 1, 1))
                << n.id << ": the same character in both layouts";
            return {i, at};
        }
        ADD_FAILURE() << n.id << ": no paragraph holds verse " << n.verse;
        return {0, 0};
    }

    // Stores the notes (the panes' own anchors for them) and starts afresh.
    void StoreAndRestart(const std::vector<PlannedNote>& notes) {
        dao::Database& db = *MainBas().MainDb;
        db.BeginTrans();
        auto rs = db.OpenRecordset("NotePad", dao::dbOpenTable);
        for (const PlannedNote& n : notes) {
            const auto [row, character] = Anchor(n);
            fixture::AddNoteRow(*rs, {.id = QString(n.id), .version = "cunpshen", .status = n.paragraphs ? 2 : 1,
                                      .paraghId = row, .wordId = character, .y = n.y, .date = "13/12/2026 10:00",
                                      .content = QString(n.id)});
        }
        rs->Close();
        db.CommitTrans();
        QuitAndStartAgain();
    }

};

constexpr int kPrevious = 3, kNext = 4;

// Six notes, three in each layout, stored out of reading order; two share a
// verse in different layouts.
const std::vector<PlannedNote> kSixNotes = {
    {"000001", true, 3, 2},  {"000002", false, 7, 2}, {"000003", true, 26, 1},
    {"000004", false, 2, 3}, {"000005", false, 19, 1}, {"000006", true, 7, 5},
};
// Their reading order: by verse, then by character.
const std::vector<std::string> kReadingOrder = {"000004", "000001", "000002", "000006", "000005", "000003"};

// A note placed by a click far below the chapter's last line in a taller
// pane: anchored to that line's last character, its icon 230 pixels below.
const PlannedNote kBelowTheLastLine = {"000007", true, 31, 0, 230};

// One character apart in a verse of a two-digit number, the later one in the
// paragraph layout, stored first.
const std::vector<PlannedNote> kOneCharacterApart = {{"000008", true, 13, 2}, {"000009", false, 13, 1}};

TEST_F(TwoLayouts, TheArrowsVisitTheNotesInReadingOrderEachCurrentAloneAndInView) {
    Start();
    std::vector<PlannedNote> notes = kSixNotes;
    notes.insert(notes.end(), kOneCharacterApart.begin(), kOneCharacterApart.end());
    notes.push_back(kBelowTheLastLine);
    StoreAndRestart(notes);
    ASSERT_EQ(PaneAt(1).NoteCount, 4);
    ASSERT_EQ(PaneAt(2).NoteCount, 5);
    ASSERT_EQ(PaneAt(2).HasScroll, -1) << "the chapter is longer than the pane";
    OpenNotesWindow();
    ASSERT_EQ(NoteListBas().NoteListCount, 9);
    std::vector<std::string> order = kReadingOrder;
    order.insert(order.begin() + 4, {"000009", "000008"});  // verse 13, before verse 19's
    order.push_back(kBelowTheLastLine.id);
    const int count = int(order.size());

    std::vector<std::string> visited;
    for (int step = 1; step <= count + 1; ++step) {
        Step(step <= count ? kNext : kPrevious);
        const std::vector<CurrentNote> current = CurrentNotes();
        EXPECT_EQ(current.size(), 1u) << "step " << step << ": one current note in the whole window";
        ASSERT_FALSE(current.empty()) << "step " << step;
        const CurrentNote c = current.back();  // pane 2's, should pane 1 keep one too
        EXPECT_EQ(PaneAt(c.position).ParaghFlag != 0, c.position == 2) << "shown in the pane of its layout";
        EXPECT_TRUE(IconInView(c.position, c.note)) << "step " << step << ": its icon in view";
        if (step <= count) visited.push_back(NoteId(c));
        else EXPECT_EQ(NoteId(c), order[size_t(count - 2)]) << "back one from the last";
    }
    EXPECT_EQ(visited, order);
    EXPECT_TRUE(fixture::Messages().empty());
}

// Opening a note by its double click and at once pressing the right button on
// the same icon (no move between) gives the note's menu.
TEST_F(TwoLayouts, ARightClickJustAfterADoubleClickOnAnIconGivesTheNoteMenu) {
    Start();
    StoreAndRestart(kSixNotes);
    for (const int position : {2, 1}) {
        const int note = 1;
        const QPoint icon = IconRect(position, note).center();
        DoubleClick(icon);
        ASSERT_TRUE(NotePadFrm::IsLoaded());
        WaitIdle();
        RightClickInPlace(icon);
        ASSERT_TRUE(PictMenuVisible()) << position;
        std::vector<int> commands;
        for (int i = 1; i <= PictMenu().MenuItemCount; ++i) commands.push_back(PictMenu().MenuItems[size_t(i)].Command);
        EXPECT_EQ(commands, (std::vector<int>{kMenuOpenNote, kMenuDeleteNote})) << "pane " << position;
        EXPECT_EQ(PaneAt(position).CurNote, note);
        fixture::UserKey(Main(), Qt::Key_Escape);
        EXPECT_FALSE(PictMenuVisible());
        if (NotePadFrm::IsLoaded()) NotePadFrm::Unload();
        QApplication::processEvents();
    }
}

// The window that has the keyboard: where the window system sends a key.
QWidget* KeyWindow() {
    QApplication::processEvents();
    return QApplication::activeWindow();
}

// Notes window open, a note opened by its double click, the pane menu over
// its icon: each Esc closes the topmost thing only, and the keys keep
// reaching the main window after the editor has gone.
TEST_F(TwoLayouts, EachEscClosesOnlyTheTopmostThingAndEscKeepsWorkingAfterTheEditorCloses) {
    Start();
    StoreAndRestart(kSixNotes);
    OpenNotesWindow();
    const QPoint icon = IconRect(2, 1).center();
    DoubleClick(icon);
    ASSERT_TRUE(NotePadFrm::IsLoaded());
    WaitIdle();
    RightClickInPlace(icon);
    ASSERT_TRUE(PictMenuVisible());

    fixture::UserKey(Main(), Qt::Key_Escape);  // the main window took the click, and the key
    EXPECT_FALSE(PictMenuVisible());
    EXPECT_TRUE(NotePadFrm::IsShown()) << "the editor stays";
    EXPECT_TRUE(SelNotePadFrm::IsShown()) << "the notes window stays";

    // A click on a window gives it the keyboard, as a window manager does.
    NotePadFrm::Form()->activateWindow();
    ASSERT_EQ(KeyWindow(), NotePadFrm::Form());
    fixture::UserClick(NotePadFrm::Form(), QPoint(8, 8));  // the editor's close box
    ASSERT_FALSE(NotePadFrm::IsLoaded());
    QWidget* keys = KeyWindow();
    ASSERT_EQ(keys, Main()) << "the keyboard back with the main window";
    fixture::UserKey(keys, Qt::Key_Escape);
    EXPECT_FALSE(SelNotePadFrm::IsShown()) << "the next Esc closes the notes window";
    EXPECT_TRUE(MainFrm::IsLoaded());
    fixture::UserKey(KeyWindow(), Qt::Key_Escape);
    EXPECT_FALSE(MainFrm::IsLoaded()) << "and the next, with nothing open, quits";
}

}  // namespace two_layouts
