// The order of the notes list, held against the exchange sort it has always
// been put in (written out here as the literal loop): notes equal in every
// key keep the order that loop leaves them in, after a load and after a note
// is placed or moved while the navigator is open.
#include "tests/notes/NotesFixture.h"

#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "annotations/SelNotePadFrm.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/notes/NoteRows.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <numeric>

#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace note_order {

bool Before(const NoteRec& a, const NoteRec& b) {
    auto key = [](const NoteRec& n) {
        return std::make_tuple(n.VersionIndex, n.Nature, n.Volume, n.Chapter, n.ParaghId, n.WordId, n.Y, n.X);
    };
    return key(a) < key(b);
}

// The exchange sort on entries 1..n: for each place i, every later entry that
// comes before entry i is exchanged with it. Returns where the last entry went.
int ExchangeSort(std::vector<NoteRec>& list) {
    const int n = int(list.size()) - 1;
    int last = n;
    for (int i = 1; i <= n - 1; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (Before(list[size_t(j)], list[size_t(i)])) {
                if (last == j) last = i;
                std::swap(list[size_t(i)], list[size_t(j)]);
            }
    return last;
}

QStringList Ids(const std::vector<NoteRec>& list) {
    QStringList ids;
    for (size_t e = 1; e < list.size(); ++e) ids << list[e].Id;
    return ids;
}

std::vector<NoteRec> Listed() {
    const NoteListState& s = NoteListBas();
    return {s.NoteList.begin(), s.NoteList.begin() + s.NoteListCount + 1};
}

// A place from small ranges (book, chapter, row, character, icon offset), so
// that many notes share every key; `pick(n)` draws a number below n.
template <class Pick>
void PickPlace(NoteRec& note, Pick& pick) {
    note.Volume = 1 + pick(2);
    note.Chapter = 1 + pick(2);
    note.ParaghId = 1 + pick(3);
    note.WordId = 1 + pick(2);
    note.X = pick(2);
    note.Y = pick(2);
}

class NoteOrder : public fixture::NotesTest {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        ResetNoteListForTests();
    }
    void TearDown() override {
        if (SelNotePadFrm::IsLoaded()) SelNotePadFrm::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetNoteListForTests();
        NotesTest::TearDown();
    }
};

// Small key ranges make many entries equal in every key, in every mix.
TEST_F(NoteOrder, EqualEntriesEndWhereTheExchangeSortLeavesThem) {
    std::mt19937 random(47);
    auto pick = [&](int count) { return int(random() % unsigned(count)); };
    for (int round = 0; round < 400; ++round) {
        const int n = round < 300 ? 2 + pick(12) : 50 + pick(250);
        std::vector<NoteRec> list(1);
        for (int e = 1; e <= n; ++e) {
            NoteRec note;
            note.VersionIndex = 1 + pick(2);
            note.Nature = pick(2) ? "BIBLE" : "INTRO";
            PickPlace(note, pick);
            note.Id = QString::number(e);
            list.push_back(note);
        }
        NoteListState& s = NoteListBas();
        s.NoteList = list;
        s.NoteListCount = n;
        const int last = SortNoteList();
        const int expectedLast = ExchangeSort(list);
        ASSERT_EQ(Ids(Listed()), Ids(list)) << "round " << round;
        ASSERT_EQ(last, expectedLast) << "round " << round;
    }
}

// Stored rows in a random order, of versions whose table order is not their
// code order, two kinds, several books and chapters and many equal places:
// the loaded list is the table read in the order of "version, nature, volume,
// chapter, paraghid, wordid" (equal rows in stored order) and then
// exchange-sorted; notes of a version not installed are left out.
TEST_F(NoteOrder, ALoadedListIsTheQueryOrderExchangeSorted) {
    struct Version {
        const char* id;
        int index;
    };
    const Version versions[] = {{"kjv", kKjv}, {"gnt", kGnt}, {"cunpshen", kCunp}, {"gone", 0}};
    std::mt19937 random(11);
    auto pick = [&](int count) { return int(random() % unsigned(count)); };
    for (int round = 0; round < 12; ++round) {
        const int n = 2 + pick(70);
        std::vector<NoteRec> stored;
        auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
        for (; !rs->Eof(); rs->MoveNext()) rs->Delete();
        for (int e = 1; e <= n; ++e) {
            const Version& v = versions[pick(4)];
            NoteRec note;
            note.Id = QString("%1").arg(e, 6, 10, QChar('0'));
            note.VersionId = v.id;
            note.VersionIndex = v.index;
            note.Nature = pick(3) ? "BIBLE" : "INTRO";
            PickPlace(note, pick);
            fixture::AddNoteRow(*rs, {.id = note.Id, .version = note.VersionId, .nature = note.Nature,
                                      .book = note.Volume, .chapter = note.Chapter, .paraghId = note.ParaghId,
                                      .wordId = note.WordId, .x = note.X, .y = note.Y});
            if (v.index != 0) stored.push_back(note);
        }
        rs->Close();

        std::stable_sort(stored.begin(), stored.end(), [](const NoteRec& a, const NoteRec& b) {
            return std::tie(a.VersionId, a.Nature, a.Volume, a.Chapter, a.ParaghId, a.WordId) <
                   std::tie(b.VersionId, b.Nature, b.Volume, b.Chapter, b.ParaghId, b.WordId);
        });
        std::vector<NoteRec> expected(1);
        expected.insert(expected.end(), stored.begin(), stored.end());
        ExchangeSort(expected);
        LoadNoteList();
        ASSERT_EQ(Ids(Listed()), Ids(expected)) << "round " << round;
    }
}

// Rows of both layouts in few chapters, many equal in every key, of versions
// whose table order is not their code order: the navigator puts a chapter of
// both layouts in order only when one of its entries is wanted, and the list
// read entry by entry, in any order, is then the list put in order at once,
// also with a note added while it is open (the order of appending and
// sorting), after another went.
TEST_F(NoteOrder, ChaptersOfBothLayoutsPutInOrderWhenWantedEndAsTheListPutInOrderAtOnce) {
    struct Version {
        const char* id;
        int index;
    };
    const Version versions[] = {{"kjv", kKjv}, {"gnt", kGnt}, {"cunpshen", kCunp}};
    std::mt19937 random(5);
    auto pick = [&](int count) { return int(random() % unsigned(count)); };
    auto randomNote = [&](int e) {
        const Version& v = versions[pick(3)];
        NoteRec note;
        note.Id = QString("%1").arg(e, 6, 10, QChar('0'));
        note.VersionId = v.id;
        note.VersionIndex = v.index;
        note.Nature = pick(5) ? "BIBLE" : "INTRO";
        note.Status = 1 + pick(2);
        PickPlace(note, pick);
        return note;
    };
    int roundsWaiting = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const int n = 2 + pick(90);
        auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
        for (; !rs->Eof(); rs->MoveNext()) rs->Delete();
        for (int e = 1; e <= n; ++e) {
            const NoteRec note = randomNote(e);
            fixture::AddNoteRow(*rs, {.id = note.Id, .version = note.VersionId, .nature = note.Nature,
                                      .book = note.Volume, .chapter = note.Chapter, .status = note.Status,
                                      .paraghId = note.ParaghId, .wordId = note.WordId, .x = note.X, .y = note.Y});
        }
        rs->Close();
        const bool addOne = round % 3 != 0, forgetOne = round % 3 == 2;
        NoteRec added = randomNote(n + 1);
        added.Id = "added";

        LoadNoteList(ChapterOrder::Now);
        ASSERT_TRUE(NoteListBas().Waiting.empty());
        NoteListState& s = NoteListBas();
        const NoteRec gone = s.NoteList[size_t(1 + pick(n))];
        if (forgetOne) {
            s.NoteList.erase(std::find_if(s.NoteList.begin() + 1, s.NoteList.end(),
                                          [&](const NoteRec& r) { return r.Id == gone.Id; }));
            --s.NoteListCount;
        }
        if (addOne) {
            s.NoteList.push_back(added);
            ++s.NoteListCount;
            SortNoteList();
        }
        const QStringList expected = Ids(Listed());
        EraseNoteList();

        SelNotePadFrm::Show();
        ASSERT_TRUE(SelNotePadFrm::IsLoaded());
        ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
        if (!NoteListBas().Waiting.empty()) ++roundsWaiting;
        if (forgetOne) ForgetListedNote(gone);
        if (addOne) ListAddedNote(added);
        const int count = NoteListBas().NoteListCount;
        ASSERT_EQ(count, expected.size());
        if (addOne) EXPECT_EQ(ListedNote(NoteListBas().CurNoteNo).Id, "added") << "the added note is current";
        // Entries wanted one by one in a random order: each waiting chapter is
        // put in order on its own, when first wanted.
        std::vector<int> wanted(static_cast<size_t>(count), 0);
        std::iota(wanted.begin(), wanted.end(), 1);
        std::shuffle(wanted.begin(), wanted.end(), random);
        std::vector<QString> byEntry(size_t(count) + 1);
        for (const int e : wanted) byEntry[size_t(e)] = ListedNote(e).Id;
        QStringList listed;
        for (int e = 1; e <= count; ++e) listed << byEntry[size_t(e)];
        EXPECT_EQ(listed.join(' ').toStdString(), expected.join(' ').toStdString());
        EXPECT_EQ(Ids(Listed()).join(' ').toStdString(), expected.join(' ').toStdString()) << "and the list itself";
        SelNotePadFrm::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GE(roundsWaiting, 18) << "rounds with chapters of both layouts left waiting at the opening";
}

// Groups of notes at one place after the new note's place: appending and
// sorting turns each such group; placing and moving keep that order.
TEST_F(NoteOrder, PlacingAndMovingWhileTheNavigatorIsOpenGiveTheOrderOfAppendingAndSorting) {
    Load(1, kKjv, 0, "BIBLE", "1:3:1");
    Load(2, kKjv, 0, "BIBLE", "1:3:1");
    int id = 0;
    auto insert = [&](int chapter, int row, int character) {
        InsertNote(QString("%1").arg(++id, 6, 10, QChar('0')), row, character, 1, "kjv", "BIBLE", chapter);
    };
    for (int copy = 0; copy < 3; ++copy) insert(3, 6, 2);
    insert(3, 1, 1);
    for (int copy = 0; copy < 4; ++copy) insert(3, 7, 1);
    for (int copy = 0; copy < 2; ++copy) insert(4, 1, 1);
    LoadWindowNotes(1);
    LoadWindowNotes(2);
    SelNotePadFrm::Show();
    ASSERT_TRUE(SelNotePadFrm::IsLoaded());
    ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
    std::vector<NoteRec> expected = Listed();
    ExchangeSort(expected);
    ASSERT_EQ(Ids(Listed()), Ids(expected)) << "as loaded";

    const QPoint at = CharPoint(1, 2, 3);
    ASSERT_GE(at.x(), 0);
    std::vector<NoteRec> appended = Listed();
    ASSERT_TRUE(AddNote(1, float(at.x()), float(at.y())));
    WindowRec& r = PaneAt(1);
    appended.push_back(r.Notes[size_t(r.NoteCount)]);
    const int place = ExchangeSort(appended);
    EXPECT_EQ(Ids(Listed()), Ids(appended)) << "placed";
    EXPECT_EQ(NoteListBas().CurNoteNo, place);

    // One of the group at row 6 moves before it.
    int moving = 0;
    for (int i = 1; i <= r.NoteCount; ++i)
        if (r.Notes[size_t(i)].ParaghId == 6) moving = i;
    ASSERT_GT(moving, 0);
    const QString movedId = r.Notes[size_t(moving)].Id;
    const QPoint to = CharPoint(1, 4, 2);
    ASSERT_GE(to.x(), 0);
    appended = Listed();
    MoveNote(1, moving, float(to.x()), float(to.y()));
    std::erase_if(appended, [&](const NoteRec& n) { return n.Id == movedId; });
    appended.push_back(r.Notes[size_t(moving)]);
    const int movedPlace = ExchangeSort(appended);
    EXPECT_EQ(Ids(Listed()), Ids(appended)) << "moved";
    EXPECT_EQ(NoteListBas().CurNoteNo, movedPlace);
}

// Where character `k` (from 1) of verse `verse`'s text stands in pane
// `position`'s rows: the row and its character as laid out (the verse
// numbers set into the row among them); {0, 0} when the pane lacks it.
std::pair<int, int> VerseCharacter(int position, int verse, int k) {
    const WindowRec& r = PaneAt(position);
    for (int row = 1; row <= r.RowCount; ++row) {
        int count = 0;
        bool inVerse = false;
        for (qint32 line = r.Rows[size_t(row)].FirstLine; line >= 1 && line <= r.Rows[size_t(row)].LastLine; ++line)
            for (qint32 w = r.Lines[size_t(line)].FirstWord; w >= 1 && w <= r.Lines[size_t(line)].LastWord; ++w) {
                const WordEntry& word = r.Words[size_t(w)];
                const int chars = CharCount(word.Text);
                if (IsVerseLabelWord(word)) {
                    inVerse = word.Text.trimmed() == QString::number(verse);
                    count += chars;
                    continue;
                }
                if (inVerse && k <= chars) return {row, count + k};
                if (inVerse) k -= chars;
                count += chars;
            }
    }
    return {0, 0};
}

// Notes placed by clicks on one verse of a two-digit number in both layouts:
// the one on the verse's first character (verse by verse) comes before the
// one on its second (by paragraph), whichever was placed first, as placed
// and when the navigator opens again.
TEST_F(NoteOrder, NotesOfBothLayoutsOnOneVerseAreListedByTheCharacterTheyAreOn) {
    struct Click {
        const char* id;
        int position, character;
    };
    const std::vector<Click> orders[] = {{{"second", 2, 2}, {"first", 1, 1}}, {{"first", 1, 1}, {"second", 2, 2}}};
    for (const std::vector<Click>& clicks : orders) {
        SCOPED_TRACE(testing::Message() << clicks.front().id << " placed first");
        auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
        for (; !rs->Eof(); rs->MoveNext()) rs->Delete();
        rs->Close();
        ResetNoteListForTests();
        Load(1, kCunp, 0, "BIBLE", "1:1:10");
        Load(2, kCunp, -1, "BIBLE", "1:1:10");
        LoadWindowNotes(1);
        LoadWindowNotes(2);
        SelNotePadFrm::Show();
        ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
        QStringList placed;
        for (const Click& c : clicks) {
            const auto [row, character] = VerseCharacter(c.position, 10, c.character);
            ASSERT_GT(row, 0) << "pane " << c.position << " shows verse 10";
            const QPoint at = CharPoint(c.position, row, character);
            ASSERT_TRUE(AddNote(c.position, float(at.x()), float(at.y())));
            WindowRec& r = PaneAt(c.position);
            ASSERT_EQ(r.Notes[size_t(r.NoteCount)].WordId, character);
            placed << r.Notes[size_t(r.NoteCount)].Id;
        }
        const QString first = placed[clicks.front().position == 1 ? 0 : 1];
        const QString second = placed[clicks.front().position == 1 ? 1 : 0];
        EXPECT_EQ(Ids(Listed()).join(' ').toStdString(), (first + " " + second).toStdString()) << "as placed";
        SelNotePadFrm::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetNoteListForTests();
        SelNotePadFrm::Show();
        ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
        ListedNote(1);  // puts the chapter in order
        EXPECT_EQ(Ids(Listed()).join(' ').toStdString(), (first + " " + second).toStdString()) << "opened again";
        SelNotePadFrm::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace note_order
