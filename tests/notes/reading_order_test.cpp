// The notes list's one order over the real data: the real main window on a
// private copy of the built data (Ketrin, 和合本神版, pane 1 verse by verse,
// pane 2 by paragraph). Notes of one layout are listed in the order of their
// rows and characters in every sample chapter, headings, verse numbers and
// a psalm's superscription included; the rule that places a note added while
// the notes window is open is the rule the list was sorted by, so a note
// placed by a click lands where opening the window again lists it.
#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "annotations/NoteParts.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "startup/BibleBas.h"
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

#include <algorithm>
#include <map>

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace reading_order {

constexpr int kChineseShen = 1;  // 和合本神版 in the built data's version.txt
constexpr int kVerseLayout = 1, kParagraphLayout = 2;  // the notes' "status"

QWidget* Main() { return MainFrm::Widget(); }

void WaitIdle() { EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; })) << "the program idle"; }

// The characters of pane `position`'s row as laid out (verse numbers included).
int RowChars(int position, int row) {
    const WindowRec& r = PaneAt(position);
    int chars = 0;
    for (qint32 line = r.Rows[size_t(row)].FirstLine; line >= 1 && line <= r.Rows[size_t(row)].LastLine; ++line)
        for (qint32 w = r.Lines[size_t(line)].FirstWord; w >= 1 && w <= r.Lines[size_t(line)].LastWord; ++w)
            chars += CharCount(r.Words[size_t(w)].Text);
    return chars;
}

// The middle of character `character` (from 1) of pane `position`'s row, in
// the main window's client pixels; (-1, -1) when the pane does not show it.
QPoint CharMiddle(int position, int row, int character) {
    const WindowRec& r = PaneAt(position);
    notepad::NoteMeasure measure;
    int count = 0;
    for (qint32 line = r.Rows[size_t(row)].FirstLine; line >= 1 && line <= r.Rows[size_t(row)].LastLine; ++line) {
        for (qint32 w = r.Lines[size_t(line)].FirstWord; w >= 1 && w <= r.Lines[size_t(line)].LastWord; ++w) {
            const WordEntry& word = r.Words[size_t(w)];
            const int chars = CharCount(word.Text);
            if (character <= count + chars) {
                const int left = measure.LeftWidth(r, word.Tags, word.Text, character - count - 1);
                const int right = measure.LeftWidth(r, word.Tags, word.Text, character - count);
                const int y = r.TextRect.Y + (line - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing);
                return {r.TextRect.X + word.X + (left + right) / 2, y + r.LineHeight / 2};
            }
            count += chars;
        }
    }
    return {-1, -1};
}

struct StoredNote {
    QString id;
    int book = 0, chapter = 0, status = 0, row = 0, character = 0;
    QString on;  // the verse text's character the note is on; empty on a verse number, a heading
};

// The character `character` (from 1) of pane `position`'s row when it is a
// character of a verse's text (not of a verse number, a heading or the
// separator before one); else empty.
QString VerseTextCharacter(int position, int row, int character) {
    const WindowRec& r = PaneAt(position);
    if (r.ParaghFlag != 0 && !r.Rows[size_t(row)].RowId.startsWith('P')) return {};
    int count = 0;
    for (qint32 line = r.Rows[size_t(row)].FirstLine; line >= 1 && line <= r.Rows[size_t(row)].LastLine; ++line)
        for (qint32 w = r.Lines[size_t(line)].FirstWord; w >= 1 && w <= r.Lines[size_t(line)].LastWord; ++w) {
            const WordEntry& word = r.Words[size_t(w)];
            const int chars = CharCount(word.Text);
            if (character <= count + chars)
                return IsVerseLabelWord(word) ? QString() : CharMid(word.Text, character - count - 1, 1);
            count += chars;
        }
    return {};
}

// Where a listed entry stands in its own layout: book, chapter, row, character.
std::tuple<int, int, int, int> RowPlace(const NoteRec& n) { return {n.Volume, n.Chapter, n.ParaghId, n.WordId}; }

std::string Describe(const NoteRec& n) {
    return QString("%1 (%2:%3, %4 row %5 character %6)")
        .arg(n.Id)
        .arg(n.Volume)
        .arg(n.Chapter)
        .arg(n.Status == kVerseLayout ? "verse layout" : "paragraph layout")
        .arg(n.ParaghId)
        .arg(n.WordId)
        .toStdString();
}

class ReadingOrder : public fixture::BuiltNotesWindow {
protected:
    // Both panes on the chapter of `code`, pane 1 verse by verse, pane 2 by paragraph.
    void Start(const QString& code) {
        data.Start({{"DisplayMode", "2"}, {"WinClosed2", "False"},
                    {"Version1", QString::number(kChineseShen)}, {"Code1", code}, {"ParaghFlag1_1", "False"},
                    {"Version2", QString::number(kChineseShen)}, {"Code2", code}, {"ParaghFlag1_2", "True"},
                    {"LockFlag1", "False"}, {"LockFlag2", "False"}});
        ASSERT_EQ(WindowBas().WinCount, 2);
        ASSERT_EQ(PaneAt(1).ParaghFlag, 0);
        ASSERT_EQ(PaneAt(2).ParaghFlag, -1);
    }
    void QuitAndStartAgain(const QString& code) {
        fixture::QuitWithEscape();
        fixture::ResetProgramState(data.Config());
        Start(code);
    }
    void OpenNotesWindow() {
        fixture::UserClick(Main(), MainFrm::ImgButnRect(12).center());
        ASSERT_TRUE(SelNotePadFrm::IsShown());
        WaitIdle();
    }
    void CloseNotesWindow() {
        const auto r = SelNotePadFrm::ButtonRect(1);
        fixture::UserClick(SelNotePadFrm::Form(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        ASSERT_FALSE(SelNotePadFrm::IsLoaded());
        WaitIdle();
    }
    static void Store(const std::vector<StoredNote>& notes) {
        dao::Database& db = *MainBas().MainDb;
        db.BeginTrans();
        auto rs = db.OpenRecordset("NotePad", dao::dbOpenTable);
        for (const StoredNote& n : notes) {
            fixture::AddNoteRow(*rs, {.id = n.id, .version = "cunpshen", .book = n.book, .chapter = n.chapter,
                                      .status = n.status, .paraghId = n.row, .wordId = n.character,
                                      .date = "13/12/2026 10:00", .content = n.id});
        }
        rs->Close();
        db.CommitTrans();
    }
    // The entries in their final places (a chapter of both layouts is put in
    // order when one of its entries is wanted).
    static std::vector<NoteRec> Listed() {
        std::vector<NoteRec> listed;
        for (int e = 1; e <= NoteListBas().NoteListCount; ++e) listed.push_back(ListedNote(e));
        return listed;
    }
    static std::string ListedIds() {
        QStringList ids;
        for (const NoteRec& n : Listed()) ids << n.Id;
        return ids.join(' ').toStdString();
    }

};

// A note on every character of every row (headings and the separators before
// them too) of both layouts of every sample chapter: each layout's notes are
// listed in row and character order, and no entry comes after one that the
// rule for placing a new note puts behind it.
TEST_F(ReadingOrder, EachLayoutsNotesAreListedInRowOrderInEverySampleChapter) {
    struct Chapter {
        const char* code;
        int book, chapter;
    };
    const Chapter chapters[] = {{"1:1:1", 1, 1}, {"19:23:1", 19, 23}, {"43:3:1", 43, 3}, {"46:13:1", 46, 13}};
    std::vector<StoredNote> notes;
    for (const Chapter& c : chapters) {
        Start(c.code);
        for (int position : {1, 2}) {
            const WindowRec& r = PaneAt(position);
            ASSERT_EQ(r.Chapter, c.chapter) << c.code;
            ASSERT_GT(r.RowCount, 0) << c.code;
            for (int row = 1; row <= r.RowCount; ++row)
                for (int character = 1; character <= std::max(1, RowChars(position, row)); ++character)
                    notes.push_back({QString("%1").arg(notes.size() + 1, 6, 10, QChar('0')), c.book, c.chapter,
                                     position == 1 ? kVerseLayout : kParagraphLayout, row, character,
                                     VerseTextCharacter(position, row, character)});
        }
        fixture::QuitWithEscape();
        fixture::ResetProgramState(data.Config());
    }
    Start("19:23:1");
    Store(notes);
    QuitAndStartAgain("19:23:1");
    OpenNotesWindow();
    const std::vector<NoteRec> listed = Listed();
    ASSERT_EQ(listed.size(), notes.size());

    for (int status : {kVerseLayout, kParagraphLayout}) {
        SCOPED_TRACE(status == kVerseLayout ? "verse layout" : "paragraph layout");
        const NoteRec* previous = nullptr;
        int outOfOrder = 0;
        for (const NoteRec& n : listed) {
            if (n.Status != status) continue;
            if (previous && !(RowPlace(*previous) < RowPlace(n)) && ++outOfOrder <= 5)
                ADD_FAILURE() << Describe(n) << " is listed after " << Describe(*previous);
            previous = &n;
        }
        EXPECT_EQ(outOfOrder, 0);
    }
    int againstTheRule = 0;
    for (int e = 1; e < int(listed.size()); ++e) {
        const NoteRec& a = listed[size_t(e - 1)];
        const NoteRec& b = listed[size_t(e)];
        if (a.Volume != b.Volume || a.Chapter != b.Chapter) continue;
        if (NotePositionBefore(e + 1, e) && ++againstTheRule <= 5)
            ADD_FAILURE() << Describe(b) << " is listed after " << Describe(a) << ", which the rule puts behind it";
    }
    EXPECT_EQ(againstTheRule, 0);

    // Across the layouts: the notes on the verses' characters, in the listed
    // order, read each chapter's text with every character twice (its note of
    // each layout side by side), whatever verse numbers the layouts count.
    std::map<QString, const StoredNote*> byId;
    for (const StoredNote& n : notes) byId[n.id] = &n;
    for (const Chapter& c : chapters) {
        SCOPED_TRACE(c.code);
        QStringList expected, read;
        std::vector<const NoteRec*> readFrom;
        for (const StoredNote& n : notes)
            if (n.chapter == c.chapter && n.book == c.book && n.status == kVerseLayout && !n.on.isEmpty())
                expected << n.on << n.on;
        for (const NoteRec& n : listed) {
            if (n.Volume != c.book || n.Chapter != c.chapter || byId[n.Id]->on.isEmpty()) continue;
            read << byId[n.Id]->on;
            readFrom.push_back(&n);
        }
        ASSERT_EQ(read.size(), expected.size()) << "the paragraph layout shows the verse layout's characters";
        const auto differ = std::mismatch(read.begin(), read.end(), expected.begin());
        if (differ.first != read.end()) {
            const qsizetype at = differ.first - read.begin();
            ADD_FAILURE() << "listed " << Describe(*readFrom[size_t(at)]) << " on " << read[at].toStdString()
                          << " where the text has " << expected[at].toStdString() << "; before it "
                          << Describe(*readFrom[size_t(std::max<qsizetype>(at - 1, 0))]) << "\n  listed: "
                          << read.mid(std::max<qsizetype>(at - 6, 0), 14).join("").toStdString()
                          << "\n  text:   " << expected.mid(std::max<qsizetype>(at - 6, 0), 14).join("").toStdString();
        }
    }
    EXPECT_TRUE(fixture::Messages().empty());
}

// Notes placed as a user places them (the panes' own anchors, which
// count the verse numbers laid out in a row): notes on one verse in both
// layouts are listed by the character they are on.
TEST_F(ReadingOrder, NotesOfBothLayoutsInOneVerseAreListedByTheirCharacters) {
    // Psalm 23: "b" on the 。 ending the superscription in the verse layout,
    // "c" on it in the paragraph layout, "d" on the number of verse 1 that
    // stands after the superscription there.
    Start("19:23:1");
    const QString verse1 = PaneAt(1).Rows[1].Text;
    const qsizetype stop = verse1.indexOf(QString::fromUtf8("。"));
    ASSERT_GT(stop, 0);
    ASSERT_EQ(PaneAt(2).Rows[2].Text, verse1.left(stop + 1)) << "row 2 is the superscription";
    ASSERT_EQ(PaneAt(2).Rows[3].Text.left(1), "1") << "row 3 begins with verse 1's number";
    const int label1 = CharCount(PaneAt(1).Rows[1].Label);
    std::vector<StoredNote> notes = {
        {"d", 19, 23, kParagraphLayout, 3, 1},
        {"c", 19, 23, kParagraphLayout, 2, CharCount(verse1.left(stop + 1))},
        {"b", 19, 23, kVerseLayout, 1, label1 + CharCount(verse1.left(stop + 1))},
    };
    // Genesis 1:13: "e" on its first character in the verse layout, "f" on
    // its second in the paragraph layout.
    fixture::QuitWithEscape();
    fixture::ResetProgramState(data.Config());
    Start("1:1:1");
    const WindowRec& verses = PaneAt(1);
    ASSERT_EQ(verses.Rows[13].Label, "13");
    const QString verse13 = verses.Rows[13].Text;
    int paragraphRow = 0, before = 0;
    for (int i = 1; i <= PaneAt(2).RowCount && paragraphRow == 0; ++i) {
        const qsizetype at = PaneAt(2).Rows[size_t(i)].Text.indexOf("13" + verse13.left(2));
        if (at >= 0) paragraphRow = i, before = CharCount(PaneAt(2).Rows[size_t(i)].Text.left(at + 2));
    }
    ASSERT_GT(paragraphRow, 0) << "a paragraph holds verse 13";
    notes.push_back({"f", 1, 1, kParagraphLayout, paragraphRow, before + 2});
    notes.push_back({"e", 1, 1, kVerseLayout, 13, 2 + 1});
    Store(notes);
    QuitAndStartAgain("1:1:1");
    OpenNotesWindow();
    const std::string listed = ListedIds();
    EXPECT_TRUE(listed == "e f b c d" || listed == "e f c b d") << listed;
    EXPECT_TRUE(fixture::Messages().empty());
}

struct Click {
    int row, character;
};

class PlacedWhileOpen : public ReadingOrder, public ::testing::WithParamInterface<std::vector<Click>> {};

// Psalm 23 by paragraph: row 2 is the superscription's first piece (no verse
// number), row 3 begins with verse 1's number before the rest of the verse.
// Notes placed by clicks while the notes window is open, in any order, are
// listed by row and character, and where opening the window again lists them.
TEST_P(PlacedWhileOpen, ANoteLandsWhereTheListHasItWhenTheWindowOpensAgain) {
    Start("19:23:1");
    ASSERT_GE(PaneAt(2).RowCount, 3);
    ASSERT_EQ(PaneAt(2).Rows[3].Text.left(1), "1") << "row 3 begins with verse 1's number";
    OpenNotesWindow();
    for (const Click& c : GetParam()) {
        const QPoint at = CharMiddle(2, c.row, c.character);
        ASSERT_GE(at.x(), 0) << "row " << c.row << " character " << c.character << " is shown";
        fixture::UserMouse(Main(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        fixture::UserClick(Main(), at);
        WaitIdle();
        ASSERT_TRUE(NotePadFrm::IsLoaded()) << "the new note's editor";
        const NoteRec& placed = PaneAt(2).Notes[size_t(PaneAt(2).NoteCount)];
        ASSERT_EQ(placed.ParaghId, c.row);
        ASSERT_EQ(placed.WordId, c.character);
        NotePadFrm::Unload();
        QApplication::processEvents();
    }
    ASSERT_EQ(NoteListBas().NoteListCount, int(GetParam().size()));
    std::vector<std::tuple<int, int, int, int>> places;
    for (const NoteRec& n : Listed()) places.push_back(RowPlace(n));
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << "listed by row and character as placed";
    const std::string whilePlacing = ListedIds();
    CloseNotesWindow();
    OpenNotesWindow();
    EXPECT_EQ(ListedIds(), whilePlacing) << "the same order when the window opens again";
}

INSTANTIATE_TEST_SUITE_P(Histories, PlacedWhileOpen,
                         ::testing::Values(std::vector<Click>{{2, 5}, {3, 1}}, std::vector<Click>{{3, 1}, {2, 5}},
                                           std::vector<Click>{{3, 2}, {3, 1}, {2, 5}}),
                         [](const auto& info) {
                             std::string name;
                             for (const Click& c : info.param)
                                 name += "Row" + std::to_string(c.row) + "Char" + std::to_string(c.character);
                             return name;
                         });

}  // namespace reading_order
