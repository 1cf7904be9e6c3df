// The bookmark store over a real main database: reading the table, adding,
// deleting, the list's scroll range, titles and time stamps.
#include "annotations/BookMarkBas.h"
#include "annotations/BookMarkContent.h"
#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "search/FindBas.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/StoreFailure.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/bookmarks/BookMarkFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace bookmarks_fixture;

// Each test runs over a freshly reset program state and a main database holding an empty BookMark
// table, with no window involved. The usual path is: insert rows straight into the table, call
// ReadBookMark once, act through AddBookMark or DeleteBookMark, then compare the list held in
// BookMarkBas() with the ids in the table.
class Store : public ::testing::Test {
protected:
    // The order matters: CreateBookMarkTable works through Db(), so the main database has to be
    // open by then, and the two layout values go in after the state reset.
    void SetUp() override {
        fixture::ResetProgramState(folder.Config());
        fixture::OpenMainDb(folder.Data() + "vorla.idx");
        CreateBookMarkTable(Db());
        // With no window to lay out the list, the page size and the date column are set by hand.
        // Later expectations rest on them, such as a scroll maximum of 5 - 3 + 1 and the date word
        // at X 120.
        BookMarkBas().LinesPerPage = 3;
        BookMarkBas().BkMkDateX = 120;
    }
    void TearDown() override {
        // A test may have dropped the database itself, so the pointer is checked before closing.
        if (MainBas().MainDb) MainBas().MainDb->Close();
        MainBas().MainDb.reset();
    }
    // Refers to whatever MainDb holds at the moment of the call. Don't keep the reference across a
    // reopening, which replaces the object behind it.
    static dao::Database& Db() { return *MainBas().MainDb; }
    // Content text written by the store's own writer, so rows built with it are readable ones; the
    // argument is the number of panes in the sample view.
    static QString Good(int panes = 1) { return WriteBookMarkContent(SampleView(panes)); }
    // The ids of the listed bookmarks, in list order.
    static QList<qint32> ListedIds() {
        // Lines count from 1, and a line reaches its record through Node, so the ids come out in
        // the order of the list and not in that of the record array.
        QList<qint32> ids;
        const BookMarkState& s = BookMarkBas();
        for (int i = 1; i <= s.LineCount; ++i) ids << s.Recs[size_t(s.Lines[size_t(i)].Node)].BkMkId;
        return ids;
    }
    // Reopens the main database read-only: every write is refused.
    void MakeDatabaseRefuseWrites() {
        // The first handle is closed before the same file is opened again. The list already read
        // into BookMarkBas() stays as it is, so call ReadBookMark beforehand when a test needs
        // listed rows.
        MainBas().MainDb->Close();
        MainBas().MainDb = dao::OpenDatabase(folder.Data() + "vorla.idx", true, true,
                                             QString(";pwd=") + fixture::kMainPassword);
    }

    // A member of the fixture, so it is destroyed after TearDown has closed the database inside
    // it.
    fixture::ProgramFolder folder;
};

// The state is taken by reference, so the expectations after the add see the changed list. An
// empty table still counts as loaded: BkMkLoaded is -1 although there is no line and nothing is
// selected.
TEST_F(Store, AnEmptyTableGivesAnEmptyListAndTheFirstAddIsStoredWithItsId) {
    ReadBookMark();
    const BookMarkState& s = BookMarkBas();
    EXPECT_EQ(s.BkMkLoaded, -1);
    EXPECT_EQ(s.LineCount, 0);
    EXPECT_EQ(s.SelLine, 0);
    EXPECT_EQ(s.HasScroll, 0);

    ASSERT_TRUE(AddBookMark());
    EXPECT_EQ(s.LineCount, 1);
    EXPECT_EQ(s.SelLine, 1);
    // The left side is read from the table and the right side from memory; they agree only if the
    // record took over the key that the insert produced.
    EXPECT_EQ(StoredIds(Db()), ListedIds()) << "listed with the id the database gave it";
    const BookMarkRec& rec = s.Recs[size_t(s.Lines[1].Node)];
    // A line spans a range of words: its first word carries the title and its last one the date.
    EXPECT_EQ(s.Words[size_t(s.Lines[1].FirstWord)].Text, rec.BkMkTitle);
    EXPECT_EQ(s.Words[size_t(s.Lines[1].LastWord)].Text, rec.BkMkDate);
    EXPECT_EQ(s.Words[size_t(s.Lines[1].LastWord)].X, 120) << "the date at the window's date column";
}

TEST_F(Store, RowsAreListedInAscendingIdWithTheFirstSelected) {
    QList<qint32> ids;
    // i % 4 + 1 gives 2, 3, 4, 1 and 2 panes for the five rows, so each pane count from 1 to 4
    // goes through writing and reading back.
    for (int i = 1; i <= 5; ++i) ids << InsertRow(Db(), QString("t%1").arg(i), QString("d%1").arg(i), Good(i % 4 + 1));
    ReadBookMark();
    EXPECT_EQ(ListedIds(), ids);
    EXPECT_TRUE(fixture::Messages().empty()) << "sound rows say nothing";
    const BookMarkState& s = BookMarkBas();
    EXPECT_EQ(s.SelLine, 1);
    EXPECT_EQ(s.Scroll.Value, 1);
    EXPECT_EQ(s.HasScroll, -1);
    EXPECT_EQ(s.Scroll.Max, 5 - 3 + 1);
    for (int i = 1; i <= s.LineCount; ++i) {
        const BookMarkRec& rec = s.Recs[size_t(s.Lines[size_t(i)].Node)];
        EXPECT_EQ(rec.BkMkTitle, QString("t%1").arg(i));
        EXPECT_EQ(ShownFields(rec.View), ShownFields(SampleView(i % 4 + 1)));
    }
}

// One kind of unreadable row. An empty optional stands for a column that holds no value, which
// differs from an empty text.
struct DamagedRow {
    const char* name;
    std::optional<QString> title, date, content;
};

// GoogleTest finds this overload by the argument's type and prints the case name in place of the
// raw parameter.
void PrintTo(const DamagedRow& c, std::ostream* os) { *os << c.name; }

// Store already derives from Test, so the parameter comes in through WithParamInterface; a second
// Test base would make the class ambiguous.
class StoreDamagedRow : public Store, public ::testing::WithParamInterface<DamagedRow> {};

TEST_P(StoreDamagedRow, IsLeftOutAndTheRestListedAndTheUserToldOnce) {
    const DamagedRow& bad = GetParam();
    // The same damaged row goes in twice, between sound ones, so that reading has to carry on
    // after each of them and the message count can tell one report per read from one per row.
    const qint32 first = InsertRow(Db(), "first", "d", Good());
    const qint32 damaged = InsertRow(Db(), bad.title, bad.date, bad.content);
    const qint32 middle = InsertRow(Db(), "middle", "d", Good(2));
    const qint32 damagedToo = InsertRow(Db(), bad.title, bad.date, bad.content);
    const qint32 last = InsertRow(Db(), "last", "d", Good(4));
    ReadBookMark();
    EXPECT_EQ(ListedIds(), (QList<qint32>{first, middle, last}));
    // Leaving a row out of the list must not delete it: all five ids are still in the table.
    EXPECT_EQ(StoredIds(Db()), (QList<qint32>{first, damaged, middle, damagedToo, last})) << "the table keeps every row";
    EXPECT_EQ(BookMarkBas().SelLine, 1);
    ASSERT_EQ(fixture::Messages().size(), 1u) << "two damaged rows, one message";
    EXPECT_EQ(fixture::Messages()[0].text, UiString(int(StoreFault::BookMarkRowsDamaged)));

    ASSERT_TRUE(AddBookMark()) << "adding goes on as usual";
    // Three sound rows and the new one; the two damaged rows take no line.
    EXPECT_EQ(BookMarkBas().LineCount, 4);
}

// Each case has a single defect. The first two lack a column value. The third announces 2 panes
// but brings one pane group, the fourth has 9 where the sound text has 1 in its second list of
// four, and in the last the comma in the face name splits the pane group into 16 fields instead of
// 15.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoreDamagedRow,
    ::testing::Values(DamagedRow{"TitleWithoutValue", std::nullopt, QString("d"), QString(" 1|0.5|0.5|1|1,2,3,4|1,2,3,4|1,False,1:1:1,False,verdana,22,1,True,True,BIBLE,False,1,3,1,1:0")},
                      DamagedRow{"ContentWithoutValue", QString("t"), QString("d"), std::nullopt},
                      DamagedRow{"TwoPanesOneGroup", QString("t"), QString("d"), QString(" 2|0.5|0.5|1|1,2,3,4|1,2,3,4|1,False,1:1:1,False,verdana,22,1,True,True,BIBLE,False,1,3,1,1:0")},
                      DamagedRow{"RecordIndexOutOfRange", QString("t"), QString("d"), QString(" 1|0.5|0.5|1|1,2,3,4|9,2,3,4|1,False,1:1:1,False,verdana,22,1,True,True,BIBLE,False,1,3,1,1:0")},
                      DamagedRow{"FaceWithComma", QString("t"), QString("d"), QString(" 1|0.5|0.5|1|1,2,3,4|1,2,3,4|1,False,1:1:1,False,Times, New,22,1,True,True,BIBLE,False,1,3,1,1:0")}),
    [](const ::testing::TestParamInfo<DamagedRow>& info) { return std::string(info.param.name); });

// Row b is in the table before the second ReadBookMark, yet the count stays 1: a second call
// doesn't look at the table again. A test that needs a fresh read must call
// ResetBookMarkBasForTests first.
TEST_F(Store, TheTableIsReadOncePerRun) {
    InsertRow(Db(), "a", "d", Good());
    ReadBookMark();
    InsertRow(Db(), "b", "d", Good());
    ReadBookMark();
    EXPECT_EQ(BookMarkBas().LineCount, 1);
}

// SetUp has already made the table, so the main database is exchanged for a new file that has
// none.
TEST_F(Store, WithoutTheTableTheListIsEmptyAndAddingIsRefused) {
    MainBas().MainDb->Close();
    MainBas().MainDb.reset();
    {
        // The new file is closed within this block, before OpenMainDb opens it as the main
        // database.
        auto db = dao::CreateDatabase(folder.App() + "other.idx", fixture::kMainPassword);
        db->Close();
    }
    fixture::OpenMainDb(folder.App() + "other.idx");
    ReadBookMark();
    EXPECT_EQ(BookMarkBas().LineCount, 0);
    EXPECT_TRUE(fixture::Messages().empty()) << "no table yet is nothing damaged";
    EXPECT_FALSE(AddBookMark());
    EXPECT_EQ(BookMarkBas().LineCount, 0);
    // Records and lines are counted apart, so a refused add has to leave both at 0; a record
    // without a line would go unseen if LineCount alone were checked.
    EXPECT_EQ(BookMarkBas().RecCount, 0);
}

// The row is read while the database is still writable. After the refused insert the lines, the
// records, the selection and the table must all be as before, so that the list never shows a
// bookmark the next run wouldn't find.
TEST_F(Store, ARefusedInsertListsNothing) {
    InsertRow(Db(), "kept", "d", Good());
    ReadBookMark();
    MakeDatabaseRefuseWrites();
    EXPECT_FALSE(AddBookMark());
    const BookMarkState& s = BookMarkBas();
    EXPECT_EQ(s.LineCount, 1);
    EXPECT_EQ(s.RecCount, 1);
    EXPECT_EQ(s.SelLine, 1);
    EXPECT_EQ(StoredIds(Db()).size(), 1);
}

// The row is still in the table, so its line has to stay too; otherwise the bookmark would vanish
// now and come back in the next run.
TEST_F(Store, ARefusedDeleteKeepsTheLine) {
    const qint32 id = InsertRow(Db(), "kept", "d", Good());
    ReadBookMark();
    MakeDatabaseRefuseWrites();
    EXPECT_FALSE(DeleteBookMark());
    EXPECT_EQ(ListedIds(), QList<qint32>{id});
    EXPECT_EQ(BookMarkBas().SelLine, 1);
}

TEST_F(Store, DeletingARowAlreadyGoneRemovesItsLineOnly) {
    const qint32 a = InsertRow(Db(), "a", "d", Good());
    const qint32 b = InsertRow(Db(), "b", "d", Good());
    const qint32 c = InsertRow(Db(), "c", "d", Good());
    ReadBookMark();
    {
        auto rs = Db().OpenRecordset("BookMark");
        // Seek searches the current index, so the index has to be chosen first.
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", b);
        ASSERT_FALSE(rs->NoMatch());
        rs->Delete();
        rs->Close();
    }
    BookMarkBas().SelLine = 2;
    EXPECT_TRUE(DeleteBookMark());
    EXPECT_EQ(ListedIds(), (QList<qint32>{a, c}));
    EXPECT_EQ(StoredIds(Db()), (QList<qint32>{a, c}));
    EXPECT_EQ(BookMarkBas().SelLine, 2);
}

// Adding selects the new line, so the delete that follows needs no choice of its own. It can hit
// the right row only if the new record holds its true key.
TEST_F(Store, DeletingRightAfterAddingRemovesExactlyThatRow) {
    const qint32 a = InsertRow(Db(), "a", "d", Good());
    ReadBookMark();
    ASSERT_TRUE(AddBookMark());
    ASSERT_TRUE(DeleteBookMark());
    EXPECT_EQ(StoredIds(Db()), QList<qint32>{a});
    EXPECT_EQ(ListedIds(), QList<qint32>{a});
    EXPECT_EQ(BookMarkBas().SelLine, 1) << "the new last line";
    ASSERT_TRUE(DeleteBookMark());
    EXPECT_EQ(BookMarkBas().SelLine, 0);
    EXPECT_EQ(BookMarkBas().HasScroll, 0);
    EXPECT_FALSE(DeleteBookMark()) << "nothing selected";
}

TEST_F(Store, AddingToALongListScrollsTheNewLineToTheBottom) {
    for (int i = 1; i <= 6; ++i) InsertRow(Db(), "r", "d", Good());
    ReadBookMark();
    ASSERT_TRUE(AddBookMark());
    const BookMarkState& s = BookMarkBas();
    EXPECT_EQ(s.SelLine, 7);
    EXPECT_EQ(s.Scroll.Value, 7 - s.LinesPerPage + 1);
    EXPECT_EQ(s.Scroll.Max, 7 - s.LinesPerPage + 1);
    EXPECT_EQ(s.Scroll.Page, s.LinesPerPage);
    EXPECT_EQ(s.HasScroll, -1);
}

// While results are shown, pane 1 may show a verse opened from them; the
// bookmark keeps the panes as shown, the results pane with its former kind.
TEST_F(Store, ABookmarkAddedWhileSearchResultsShowHoldsThePanesAsShownWithTheResultsPanesFormerKind) {
    ReadBookMark();
    // The undo step has 2 panes while 3 are showing, so the pane count alone tells whether the
    // bookmark was taken from the screen or from the undo step.
    const UndoSnapshot before = SampleView(2);
    UndoBas().UndoStack = {before};  // the arrangement from before the search
    UndoBas().UndoTop = 0;
    FindBas().FindResultShown = -1;
    FindBas().FindSavedKind = "INTRO";
    WindowBasState& w = WindowBas();
    w.WinCount = 3;
    w.ActiveWin = 1;
    // Positions, slots and records are numbered alike here, with index 0 as a filler, so pane r is
    // record r.
    w.WinSlot = {0, 1, 2, 3, 4};
    w.WinRecIdx = {0, 1, 2, 3, 4};
    for (int r = 1; r <= 3; ++r) {
        WindowRec& pane = w.WinRec[size_t(r)];
        pane.Inited = -1;
        pane.WinClosed = 0;
        pane.Version = 1;
        pane.Nature = "BIBLE";
        // Books 45, 46 and 47 tell the three panes apart in the checks below.
        pane.Volume = 44 + r;
        pane.Chapter = 8;
    }
    w.WinRec[3].Nature = "SEARCH";
    ASSERT_TRUE(AddBookMark());
    const BookMarkState& s = BookMarkBas();
    const UndoSnapshot& kept = s.Recs[size_t(s.Lines[1].Node)].View;
    EXPECT_EQ(kept.WinCount, 3);
    EXPECT_EQ(kept.Wins[1].Volume, 45) << "the verse opened from the results is the one bookmarked";
    EXPECT_EQ(kept.Wins[1].Chapter, 8);
    EXPECT_EQ(kept.Wins[2].Volume, 46);
    EXPECT_EQ(kept.Wins[3].Nature, "INTRO") << "the results pane gives way to the kind it had";
    EXPECT_EQ(kept.Wins[3].Volume, 47);

    // Nothing of the results is ever stored, with or without an undo step.
    UndoBas().UndoStack.clear();
    // An empty undo stack goes with a top of -1, as its first entry has index 0.
    UndoBas().UndoTop = -1;
    FindBas().FindSavedKind.clear();
    ASSERT_TRUE(AddBookMark());
    // With no former kind remembered, the results pane is stored as BIBLE.
    EXPECT_EQ(s.Recs[size_t(s.Lines[2].Node)].View.Wins[3].Nature, "BIBLE");
    auto rs = Db().OpenRecordset("BookMark");
    // The raw column text of both stored rows is searched, so the word can't slip through in a
    // field that the checks above don't look at.
    for (; !rs->Eof(); rs->MoveNext()) EXPECT_FALSE(rs->Fields("content").Text().contains("SEARCH"));
}

// The list before the call, and the first line and scroll flag wanted after it.
struct Visibility {
    int lines, page, selected, first;
    int wantFirst, wantHasScroll;
};

void PrintTo(const Visibility& c, std::ostream* os) {
    *os << c.lines << " lines, page " << c.page << ", selected " << c.selected << ", first " << c.first;
}

// Works on the state alone, so it needs neither the database nor the Store fixture; the test
// resets the state itself.
class VisibilityRule : public ::testing::TestWithParam<Visibility> {};

TEST_P(VisibilityRule, BringsTheSelectionIntoThePage) {
    const Visibility& v = GetParam();
    ResetBookMarkBasForTests();
    BookMarkState& s = BookMarkBas();
    s.LineCount = v.lines;
    s.LinesPerPage = v.page;
    s.SelLine = v.selected;
    s.Scroll.Value = v.first;
    ApplyBookMarkVisibility();
    EXPECT_EQ(s.Scroll.Value, v.wantFirst);
    EXPECT_EQ(s.HasScroll, v.wantHasScroll);
    // Without a scroll bar the range isn't checked. With one, the selection must lie between the
    // first line shown and that line + page - 1.
    if (v.wantHasScroll == -1) {
        EXPECT_EQ(s.Scroll.Max, v.lines - v.page + 1);
        EXPECT_GE(s.SelLine, s.Scroll.Value);
        EXPECT_LE(s.SelLine, s.Scroll.Value + v.page - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VisibilityRule,
                         ::testing::Values(Visibility{3, 5, 2, 1, 1, 0},     // fits
                                           Visibility{5, 5, 5, 1, 1, 0},     // just fits
                                           Visibility{10, 4, 2, 1, 1, -1},   // already in view
                                           Visibility{10, 4, 9, 1, 6, -1},   // below: becomes the last shown
                                           Visibility{10, 4, 2, 5, 1, -1},   // above: last shown, at least 1
                                           Visibility{10, 4, 4, 6, 1, -1},   // above
                                           Visibility{8, 4, 8, 7, 5, -1}));  // past the end after a delete

TEST_F(Store, TitlesNameTheActivePanesVersionKindBookAndPlace) {
    VersionBasState& v = VersionBas();
    // Versions count from 1, so three of them need four entries.
    v.VersionTable.resize(4);
    v.VersionCount = 3;
    for (int i = 1; i <= 3; ++i) {
        v.VersionTable[size_t(i)].ShortName = QString("V%1").arg(i);
        v.VersionTable[size_t(i)].Natures[1] = NaturePair{"BIBLE", "Bible"};
        v.VersionTable[size_t(i)].Natures[2] = NaturePair{"INTRO", "Intro."};
        v.VersionTable[size_t(i)].Natures[3] = NaturePair{"COMMENT", "Notes"};
        v.VersionTable[size_t(i)].NatureCount = 3;
    }
    TextTables().UiStrings = QStringList();
    // Each text names its own number, so a title reveals which entry it was built from: version 2
    // shows U47 and not its short name V2.
    for (int code = 0; code <= 50; ++code) TextTables().UiStrings << QString("U%1").arg(code);
    BibleBas().VolGbSimName[43] = "Jn";
    // BIBLE shows chapter and verse, COMMENT the chapter, INTRO the book alone. PINYIN isn't among
    // the version's kinds, and its title comes out as for BIBLE.
    struct Case {
        int version;
        QString kind;
        QString title;
    } cases[] = {{1, "BIBLE", "V1,Bible,Jn3:16"}, {2, "BIBLE", "U47,Bible,Jn3:16"}, {3, "INTRO", "V3,Intro.,Jn"},
                 {3, "COMMENT", "V3,Notes,Jn3"},  {1, "PINYIN", "V1,Bible,Jn3:16"}};
    for (const Case& c : cases) {
        UndoSnapshot view = SampleView(2);
        // From the active position through its slot to the record number, and from there to the
        // snapshot. Changing another entry of Wins would leave the title as it was.
        WinSnapshot& active = view.Wins[size_t(view.WinRecIdx[size_t(view.WinSlot[size_t(view.ActiveWin)])])];
        active.Version = c.version;
        active.Nature = c.kind;
        active.Volume = 43;
        active.Chapter = 3;
        active.Verse = 16;
        EXPECT_EQ(ComposeBookMarkTitle(view), c.title) << c.kind.toStdString();
    }
}

// Day and month are padded to two digits and the hour runs to 24. The separators may be any
// non-digit, but \k<date> demands the same one on both sides of the month.
TEST(BookMarkTime, StampIsDayMonthYearHourMinuteWithSeparators) {
    const QDateTime when(QDate(2026, 3, 4), QTime(17, 6));
    const QString stamp = BookMarkTimeStamp(when);
    const QRegularExpression pattern("^04(?<date>\\D)03\\k<date>2026 17\\D06$");
    EXPECT_TRUE(pattern.match(stamp).hasMatch()) << stamp.toStdString();
}

// Version 1 offers BIBLE alone, version 2 INTRO as well, and book 5 has 34 chapters. Each case
// spoils at most one part of pane 2 and lists what SoundBookMarkView must make of it.
TEST(BookMarkView, ARestoredViewIsOneTheMainWindowCanShow) {
    fixture::ProgramFolder folder;
    fixture::ResetProgramState(folder.Config());
    VersionBasState& v = VersionBas();
    v.VersionTable.resize(3);
    v.VersionCount = 2;
    for (int i = 1; i <= 2; ++i) {
        v.VersionTable[size_t(i)].Natures[1] = NaturePair{"BIBLE", "Bible"};
        v.VersionTable[size_t(i)].NatureCount = 1;
    }
    v.VersionTable[2].Natures[2] = NaturePair{"INTRO", "Intro."};
    v.VersionTable[2].NatureCount = 2;
    BibleBas().VolChapterSum[5] = 34;
    struct Case {
        const char* name;
        int version;
        QString kind;
        int book, chapter;
        int wantVersion;
        QString wantKind;
        int wantBook, wantChapter;
        // Whether the stored top line and place code survive. They do when the kind alone is
        // replaced, and don't when the version, book or chapter had to be.
        bool topKept;
    } cases[] = {
        {"kept", 2, "INTRO", 5, 3, 2, "INTRO", 5, 3, true},
        {"versionGone", 7, "INTRO", 5, 3, 1, "BIBLE", 5, 3, false},
        {"versionZero", 0, "BIBLE", 5, 3, 1, "BIBLE", 5, 3, false},
        {"searchKind", 2, "SEARCH", 5, 3, 2, "BIBLE", 5, 3, true},
        {"kindTheVersionLacks", 1, "INTRO", 5, 3, 1, "BIBLE", 5, 3, true},
        {"bookOutOfRange", 1, "BIBLE", 70, 3, 1, "BIBLE", 1, 3, false},
        {"chapterBeyondTheBook", 1, "BIBLE", 5, 35, 1, "BIBLE", 5, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UndoSnapshot view = SampleView(3);
        // A pane rate of 1.5 and an active position of 9 are out of range in each case; they must
        // come back as 0.5 and 1 whatever happens to the pane itself.
        view.WinRate1 = 1.5;
        view.ActiveWin = 9;
        const int record = view.WinRecIdx[size_t(view.WinSlot[2])];
        WinSnapshot& w = view.Wins[size_t(record)];
        w.Version = c.version;
        w.Nature = c.kind;
        w.Volume = c.book;
        w.Chapter = c.chapter;
        const UndoSnapshot sound = SoundBookMarkView(view);
        const WinSnapshot& s = sound.Wins[size_t(record)];
        EXPECT_EQ(s.Version, c.wantVersion);
        EXPECT_EQ(s.Nature, c.wantKind);
        EXPECT_EQ(s.Volume, c.wantBook);
        EXPECT_EQ(s.Chapter, c.wantChapter);
        EXPECT_EQ(s.TopPosition.isEmpty(), !c.topKept);
        // Where the top line is dropped, the place code is rebuilt from the corrected numbers:
        // book 70 becomes 1 and chapter 3 stays, giving 1:3 and the verse.
        const QString place = QString("%1:%2:%3").arg(s.Volume).arg(s.Chapter).arg(s.Verse);
        EXPECT_EQ(s.Code, c.topKept ? w.Code : place);
        EXPECT_EQ(sound.WinRate1, 0.5);
        EXPECT_EQ(sound.WinRate2, view.WinRate2);
        EXPECT_EQ(sound.ActiveWin, 1);
    }
}

}  // namespace
