// Placing and moving notes on real panes, in both layouts, English and
// Chinese, in both editions: the clicked point becomes the icon's top-left
// corner, the anchor is a position in the row that survives a new layout.
#include "tests/notes/NotesFixture.h"

#include "annotations/NotePadBas.h"
#include "panes/WindowDraw.h"
#include "platform/CodePage.h"
#include "startup/MainBas.h"
#include "startup/Public.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// One run of the suite. It selects the version to load, the layout and the text form, so each test
// body below runs once for each row of the table at the end.
struct Place {
    const char* what;
    int version;
    // Handed to Load as the layout: 0 is verse by verse, -1 by paragraph. The tests treat a value
    // other than 0 as the paragraph layout.
    int paragraph;
    int charsPerHanzi;  // 1 Ketrin, 2 Palvo
};

class NotePlacing : public fixture::NotesTest, public ::testing::WithParamInterface<Place> {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        // The data files are written; from here on text is read in the edition's form.
        codepage::SetCharsPerHanzi(GetParam().charsPerHanzi);
    }
    // The setting outlives the test object, and the next SetUp writes its data files before
    // choosing a form, so it has to find 1 here again.
    void TearDown() override {
        NotesTest::TearDown();
        codepage::SetCharsPerHanzi(1);
    }
    // The first row whose text wraps onto a second line.
    static int WrappedRow(const WindowRec& r) {
        // Rows count from 1, which leaves 0 free to mean that no row wraps; the caller asserts on
        // it before using the row as an index.
        for (int row = 1; row <= r.RowCount; ++row)
            if (r.Rows[row].LastLine > r.Rows[row].FirstLine) return row;
        return 0;
    }
    // Characters of the row's first line.
    static int FirstLineChars(const WindowRec& r, int row) {
        int chars = 0;
        const LineEntry& l = r.Lines[r.Rows[row].FirstLine];
        // LastWord is inclusive. CharCount gives the length in the unit that WordId is compared
        // in, so the sum can serve as a position in the row.
        for (qint32 w = l.FirstWord; w <= l.LastWord; ++w) chars += CharCount(r.Words[w].Text);
        return chars;
    }
    static QPoint Corner(const WindowRec& r, int note) {
        return {r.NoteRects[note].left, r.NoteRects[note].top};
    }
};

TEST_P(NotePlacing, TheClickedPointIsTheIconsCornerAndTheRowPositionItsAnchor) {
    const Place& p = GetParam();
    WindowRec& r = Load(1, p.version, p.paragraph);
    // The stored status tells the layouts apart: 1 for verse by verse, 2 for paragraphs.
    const int status = p.paragraph ? 2 : 1;
    const int row = WrappedRow(r);
    ASSERT_GT(row, 0) << "a row wraps in this pane";
    // The second character of the row's second line: with 40 characters on the first line this is
    // 42. Positions run on through the row and do not start again at each line.
    const int onSecondLine = FirstLineChars(r, row) + 2;
    struct Target {
        int character;
        QPoint offset;
    };
    // The offsets cover a click right of and below a character's corner, one to the left of it,
    // and one exactly on it. The negative x must be kept as -3, not clamped or moved to the
    // character before.
    const Target targets[] = {{3, {4, 5}}, {onSecondLine, {-3, 6}}, {1, {0, 0}}};
    const QDateTime before = QDateTime::currentDateTime();
    for (const Target& t : targets) {
        const QPoint at = CharPoint(1, row, t.character) + t.offset;
        ASSERT_TRUE(AddNote(1, float(at.x()), float(at.y()))) << t.character;
        // Notes count from 1, so NoteCount is also the index of the note just added.
        const NoteRec& n = r.Notes[r.NoteCount];
        EXPECT_EQ(r.CurNote, r.NoteCount) << "the new note is current";
        EXPECT_EQ(n.ParaghId, row);
        EXPECT_EQ(n.WordId, t.character);
        EXPECT_EQ(QPoint(n.X, n.Y), t.offset);
        EXPECT_EQ(Corner(r, r.NoteCount), at) << "drawn exactly where clicked";
        EXPECT_EQ(r.NoteRects[r.NoteCount].right - r.NoteRects[r.NoteCount].left, 17) << "the current note's picture";
        EXPECT_EQ(r.NoteRects[r.NoteCount].bottom - r.NoteRects[r.NoteCount].top, 19);
        const NoteRec stored = StoredNotes().at(n.Id);
        EXPECT_EQ(stored.ParaghId, row);
        EXPECT_EQ(stored.WordId, t.character);
        EXPECT_EQ(QPoint(stored.X, stored.Y), t.offset);
        EXPECT_EQ(stored.Status, status);
        EXPECT_EQ(stored.Nature, "BIBLE");
        EXPECT_EQ(stored.Content, "");
        EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$").match(stored.Date).hasMatch())
            << stored.Date.toStdString();
        // The stored date has no seconds, so it can read up to a minute early. A note made at
        // 10:00:45 is stored as 10:00; adding 60 seconds gives 10:01:00, which is not before the
        // start.
        EXPECT_GE(QDateTime::fromString(stored.Date, "dd/MM/yyyy hh:mm").addSecs(60), before);
    }
    EXPECT_EQ(StoredNotes().size(), 3u);

    // Laid out again, narrower: each icon at the character then standing at its
    // row position, at the same offset from it.
    const std::vector<NoteRec> placed(r.Notes.begin() + 1, r.Notes.begin() + 1 + r.NoteCount);
    // The width is set on the pane's own record, so the Load that follows breaks the lines anew
    // while the rows keep their numbers.
    r.Width = 300;
    Load(1, p.version, p.paragraph);
    ASSERT_EQ(r.NoteCount, 3);
    for (int i = 1; i <= r.NoteCount; ++i) {
        const NoteRec& n = r.Notes[i];
        // CharPoint is asked again after the new layout, so the expected corner follows the
        // character even where it now stands on a different line.
        EXPECT_EQ(Corner(r, i), CharPoint(1, n.ParaghId, n.WordId) + QPoint(n.X, n.Y)) << n.WordId;
        EXPECT_EQ(r.NoteRects[i].right - r.NoteRects[i].left, 14) << "not current after a load";
    }

    // The other layout shows none of them.
    WindowRec& other = Load(2, p.version, p.paragraph ? 0 : -1);
    // Pane 2 was loaded with the opposite paragraph value, so notes stored under the first
    // layout's status must not appear in it.
    EXPECT_EQ(other.NoteCount, 0);
    EXPECT_TRUE(fixture::Messages().empty());
}

TEST_P(NotePlacing, ClicksBesideTheTextTakeTheNearestLineTopAndCharacterStart) {
    const Place& p = GetParam();
    WindowRec& r = Load(1, p.version, p.paragraph);
    const qint32 pitch = r.LineHeight + r.LineSpacing;
    const qint32 lastLine = r.LastDrawnLine;
    // The row that owns the last drawn line. The row may run on past that line, so both of its
    // ends are compared.
    int lastRow = 0;
    for (int row = 1; row <= r.RowCount; ++row)
        if (r.Rows[row].FirstLine <= lastLine && lastLine <= r.Rows[row].LastLine) lastRow = row;
    ASSERT_GT(lastRow, 0);
    const QPoint first = CharPoint(1, 2, 1), second = CharPoint(1, 2, 2);
    ASSERT_EQ(first.y(), second.y());
    const int lastLineTop = r.TextRect.Y + (lastLine - r.FirstDrawnLine) * pitch;
    // The last character of row 2's first line.
    int endChar = 0;
    for (qint32 w = r.Lines[r.Rows[2].FirstLine].FirstWord; w <= r.Lines[r.Rows[2].FirstLine].LastWord; ++w)
        endChar += CharCount(r.Words[w].Text);
    const QPoint end = CharPoint(1, 2, endChar);
    struct Case {
        const char* what;
        QPoint at;
        int row;
        int character;  // 0: the first character of the last drawn line's part of its row
        QPoint offset;
    };
    const int halfway = (first.x() + second.x()) / 2;
    // Offsets are measured from the chosen character's corner, however far away the click is.
    // pitch / 2 rounds down: a pitch of 20 gives an exact tie at 10, and 21 gives 10, which is
    // already nearer the earlier line.
    const Case cases[] = {
        {"below the text: the last drawn line", {first.x(), r.TextRect.Y + r.TextRect.H + 40}, lastRow, 0,
         {0, r.TextRect.Y + r.TextRect.H + 40 - lastLineTop}},
        {"right of the line's end: its last character", {end.x() + 60, end.y() + 2}, 2, endChar, {60, 2}},
        {"halfway between two line tops: the earlier", {first.x(), first.y() + pitch / 2}, 2, 1,
         {0, pitch / 2}},
    };
    for (const Case& c : cases) {
        if ((second.x() - first.x()) % 2 != 0 && c.character == 1 && c.offset.x() != 0) continue;
        ASSERT_TRUE(AddNote(1, float(c.at.x()), float(c.at.y()))) << c.what;
        const NoteRec& n = r.Notes[r.NoteCount];
        EXPECT_EQ(n.ParaghId, c.row) << c.what;
        // With character 0 the exact position is not known beforehand, so the check is that the
        // chosen character stands on the last drawn line.
        if (c.character > 0) EXPECT_EQ(n.WordId, c.character) << c.what;
        else EXPECT_EQ(CharPoint(1, n.ParaghId, n.WordId).y(), lastLineTop) << c.what;
        EXPECT_EQ(n.Y, c.offset.y()) << c.what;
        if (c.character > 0) EXPECT_EQ(n.X, c.offset.x()) << c.what;
    }
    // A true tie needs an even distance: starts at 100 and 108 meet at 104, but 100 and 107 give
    // 103, which is simply nearer the first.
    if ((second.x() - first.x()) % 2 == 0) {
        ASSERT_TRUE(AddNote(1, float(halfway), float(first.y())));
        EXPECT_EQ(r.Notes[r.NoteCount].WordId, 1) << "halfway between two character starts: the earlier";
    }
}

TEST_P(NotePlacing, AMovedNoteIsAnchoredAgainAndAPlainClickKeepsItWhereItIs) {
    const Place& p = GetParam();
    WindowRec& one = Load(1, p.version, p.paragraph);
    const QPoint at = CharPoint(1, 2, 4) + QPoint(2, 2);
    ASSERT_TRUE(AddNote(1, float(at.x()), float(at.y())));
    WindowRec& two = Load(2, p.version, p.paragraph);
    ASSERT_EQ(two.NoteCount, 1);
    // Set by hand so that the move in pane 1 has a current note in pane 2 to clear.
    two.CurNote = 1;
    const QString id = one.Notes[1].Id;

    // The target differs from the first place in row, character and offset, so an anchor part left
    // over from before would show.
    const QPoint to = CharPoint(1, 1, 2) + QPoint(1, 4);
    MoveNote(1, 1, float(to.x()), float(to.y()));
    EXPECT_EQ(one.CurNote, 1);
    EXPECT_EQ(two.CurNote, 0) << "no other pane keeps a current note";
    EXPECT_EQ(Corner(one, 1), to);
    NoteRec stored = StoredNotes().at(id);
    EXPECT_EQ(stored.ParaghId, 1);
    EXPECT_EQ(stored.WordId, 2);
    EXPECT_EQ(QPoint(stored.X, stored.Y), QPoint(1, 4));

    // The drop point equals the icon's present corner, as in a click without a drag. The offset
    // must come out as (1, 4) again, without adding up.
    MoveNote(1, 1, float(to.x()), float(to.y()));
    stored = StoredNotes().at(id);
    EXPECT_EQ(stored.ParaghId, 1) << "a plain click writes the same anchor";
    EXPECT_EQ(stored.WordId, 2);
    EXPECT_EQ(Corner(one, 1), to);
    // Both moves rewrote the existing row; neither added one.
    EXPECT_EQ(StoredNotes().size(), 1u);
}

// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(LayoutsAndEditions, NotePlacing,
                         ::testing::Values(Place{"EnglishVerses", 1, 0, 1}, Place{"EnglishParagraphs", 1, -1, 1},
                                           Place{"ChineseVersesKetrin", 3, 0, 1},
                                           Place{"ChineseParagraphsKetrin", 3, -1, 1},
                                           Place{"ChineseVersesPalvo", 3, 0, 2},
                                           Place{"ChineseParagraphsPalvo", 3, -1, 2}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
