// The notes list behind the navigator: reading, ordering, showing and
// deleting its entries. Entries are matched with the panes' notes by identity.
#include "annotations/NoteList.h"

#include "annotations/NotePadBas.h"
#include "annotations/NoteParts.h"
#include "annotations/NoteReading.h"
#include "annotations/PaneVisit.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowDraw.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Public.h"

#include <algorithm>
#include <array>
#include <deque>
#include <numeric>
#include <unordered_map>
#include <utility>

NoteListState& NoteListBas() {
    static NoteListState state;
    return state;
}

void ResetNoteListForTests() {
    NoteListBas() = NoteListState();
    ForgetReadingPlaces();
}

namespace {

constexpr int kNoteIconHeight = 16;

bool IsListed(int entry) { return entry >= 1 && entry <= NoteListBas().NoteListCount; }

void OrderChapterOf(int entry);

// Every read of an entry by its index goes through here: its chapter may wait.
const NoteRec& Entry(int entry) {
    OrderChapterOf(entry);
    return NoteListBas().NoteList[size_t(entry)];
}

// True for a paragraph-layout note (or one of another kind), as a pane's ParaghFlag.
int NoteLayoutFlag(const NoteRec& n) { return n.Status != 1 ? -1 : 0; }

// By version table order, kind (code by code), book and chapter; 0 when equal.
int CompareChapters(const NoteRec& a, const NoteRec& b) {
    if (a.VersionIndex != b.VersionIndex) return a.VersionIndex < b.VersionIndex ? -1 : 1;
    if (a.Nature != b.Nature) return a.Nature < b.Nature ? -1 : 1;
    if (a.Volume != b.Volume) return a.Volume < b.Volume ? -1 : 1;
    if (a.Chapter != b.Chapter) return a.Chapter < b.Chapter ? -1 : 1;
    return 0;
}

// By the place in reading terms (the stored row and character count rows of
// the layout the note was placed in), then the icon's Y, then its X.
bool PositionBefore(const NoteRec& a, const NoteRec& b) {
    if (SameMeasure(a, b)) {
        if (a.ParaghId != b.ParaghId) return a.ParaghId < b.ParaghId;
        if (a.WordId != b.WordId) return a.WordId < b.WordId;
    } else {
        const ReadingPlace pa = NoteReadingPlace(a), pb = NoteReadingPlace(b);
        if (pa != pb) return pa < pb;
    }
    if (a.Y != b.Y) return a.Y < b.Y;
    return a.X < b.X;
}

// Entry a comes strictly before entry b in the list's order.
bool ListedBefore(const NoteRec& a, const NoteRec& b) {
    const int chapters = CompareChapters(a, b);
    return chapters < 0 || (chapters == 0 && PositionBefore(a, b));
}

// Entries being ordered: 1..n point at notes, entry 0 is unused.
using Entries = std::vector<const NoteRec*>;

// The rank of each of the distinct values `seen` (in the order first seen)
// among them in ascending order.
template <class Value>
std::vector<int> SortedRanks(const std::vector<Value>& seen) {
    std::vector<int> byValue(seen.size());
    std::iota(byValue.begin(), byValue.end(), 0);
    std::sort(byValue.begin(), byValue.end(), [&](int a, int b) { return seen[size_t(a)] < seen[size_t(b)]; });
    std::vector<int> rankOf(seen.size());
    for (size_t r = 0; r < byValue.size(); ++r) rankOf[size_t(byValue[r])] = int(r);
    return rankOf;
}

// Entries 1..n of `list` in `order` (their indexes, 1-based, order[0] unused).
Entries Reordered(const Entries& list, const std::vector<int>& order) {
    Entries ordered{nullptr};
    ordered.reserve(order.size());
    for (size_t place = 1; place < order.size(); ++place) ordered.push_back(list[size_t(order[place])]);
    return ordered;
}

// The texts of notes read together are mostly one string shared: the same
// characters are not compared again.
bool SameText(const QString& a, const QString& b) {
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Each text's rank among the distinct texts of entries first..last, in code
// order: the sorts compare numbers, not texts. The distinct texts are few
// (versions, kinds) and entries of one text mostly follow each other: each
// entry is matched with the text before it first, then with the few seen.
template <class Text>
std::vector<int> TextRanks(const Entries& list, int first, int last, Text text) {
    std::vector<QString> seen;
    std::vector<int> of(list.size(), 0);
    int previous = -1;
    for (int e = first; e <= last; ++e) {
        const QString& t = text(*list[size_t(e)]);
        if (previous < 0 || !SameText(seen[size_t(previous)], t)) {
            const auto at = std::find(seen.begin(), seen.end(), t);
            previous = int(at - seen.begin());
            if (at == seen.end()) seen.push_back(t);
        }
        of[size_t(e)] = previous;
    }
    const std::vector<int> rankOf = SortedRanks(seen);
    for (int e = first; e <= last; ++e) of[size_t(e)] = rankOf[size_t(of[size_t(e)])];
    return of;
}

// The first four numbers of a sort key: the note's chapter (version, kind,
// book, chapter).
using ChapterOfEntry = std::array<int, 4>;

template <size_t N>
ChapterOfEntry ChapterPart(const std::array<int, N>& key) {
    return {key[0], key[1], key[2], key[3]};
}

struct ChapterOfEntryHash {
    size_t operator()(const ChapterOfEntry& k) const {
        size_t h = 0;
        for (const int part : k) h = h * 0x9E3779B97F4A7C15ull + size_t(unsigned(part));
        return h ^ (h >> 29);
    }
};

// Each entry's chapter as its rank among the chapters of entries 1..n.
template <size_t N>
std::vector<int> ChapterRanks(const std::vector<std::array<int, N>>& keys, int n, int& chapterCount) {
    std::unordered_map<ChapterOfEntry, int, ChapterOfEntryHash> seen;
    std::vector<ChapterOfEntry> chapters;
    std::vector<int> of(size_t(n) + 1, 0);
    for (int e = 1; e <= n; ++e) {
        const ChapterOfEntry chapter = ChapterPart(keys[size_t(e)]);
        // Entries of one chapter mostly follow each other.
        if (e > 1 && chapter == chapters[size_t(of[size_t(e - 1)])]) {
            of[size_t(e)] = of[size_t(e - 1)];
            continue;
        }
        const auto [at, added] = seen.try_emplace(chapter, int(chapters.size()));
        if (added) chapters.push_back(chapter);
        of[size_t(e)] = at->second;
    }
    const std::vector<int> rankOf = SortedRanks(chapters);
    for (int e = 1; e <= n; ++e) of[size_t(e)] = rankOf[size_t(of[size_t(e)])];
    chapterCount = int(chapters.size());
    return of;
}

// Entries 1..n (their indexes) stably ordered by `keys`, whose first four
// numbers name the chapter: gathered by chapter first (in index order), then
// sorted within each chapter, where notes are few, by the rest of the key.
template <size_t N>
std::vector<int> StableOrder(const std::vector<std::array<int, N>>& keys, int n) {
    int chapterCount = 0;
    const std::vector<int> chapterOf = ChapterRanks(keys, n, chapterCount);
    std::vector<int> start(size_t(chapterCount) + 2, 0);
    for (int e = 1; e <= n; ++e) ++start[size_t(chapterOf[size_t(e)]) + 2];
    start[0] = start[1] = 1;
    for (size_t c = 2; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<int> order(size_t(n) + 1, 0);
    for (int e = 1; e <= n; ++e) order[size_t(start[size_t(chapterOf[size_t(e)]) + 1]++)] = e;
    // start[c + 1] is now where chapter c ends, start[c] where it begins.
    auto inChapterBefore = [&](int a, int b) {
        const auto& ka = keys[size_t(a)];
        const auto& kb = keys[size_t(b)];
        for (size_t i = 4; i < N; ++i)
            if (ka[i] != kb[i]) return ka[i] < kb[i];
        return a < b;
    };
    for (int c = 0; c < chapterCount; ++c) {
        const auto first = order.begin() + start[size_t(c)], end = order.begin() + start[size_t(c) + 1];
        if (end - first > 1) std::sort(first, end, inChapterBefore);
    }
    return order;
}

using ListKey = std::array<int, 11>;

// Which entries (1..n) stand in a chapter that holds notes of both layouts.
// Only there do places in reading terms differ from what the rows and
// characters say: each layout's notes keep their rows' order.
std::vector<bool> InMixedChapters(const Entries& list, int n, const std::vector<int>& nature) {
    std::unordered_map<ChapterOfEntry, int, ChapterOfEntryHash> layouts;
    auto chapterOf = [&](int e) {
        const NoteRec& r = *list[size_t(e)];
        return ChapterOfEntry{r.VersionIndex, nature[size_t(e)], r.Volume, r.Chapter};
    };
    // Entries of one chapter mostly follow each other: a run of them is
    // looked up once.
    std::vector<int*> layoutOf(size_t(n) + 1, nullptr);
    for (int e = 1; e <= n; ++e) {
        const ChapterOfEntry chapter = chapterOf(e);
        layoutOf[size_t(e)] = e > 1 && chapter == chapterOf(e - 1) ? layoutOf[size_t(e - 1)] : &layouts[chapter];
        *layoutOf[size_t(e)] |= list[size_t(e)]->Status == 1 ? 1 : 2;
    }
    std::vector<bool> mixed(size_t(n) + 1, false);
    for (int e = 1; e <= n; ++e) mixed[size_t(e)] = *layoutOf[size_t(e)] == 3;
    return mixed;
}

// The list order's keys of entries 1..n, the kind as its rank and the place
// in the chapter: in reading terms where the chapter holds notes of both
// layouts (which reads it, once a run), else as the row and character give it,
// the same order without reading anything. With `waiting`, the chapters of
// both layouts are not read: their entries (marked there) keep the order they
// come in, every one a key of its own (its index in `list`).
std::vector<ListKey> ListKeys(const Entries& list, int n, std::vector<bool>* waiting = nullptr) {
    const std::vector<int> nature = TextRanks(list, 1, n, [](const NoteRec& r) -> const QString& { return r.Nature; });
    const std::vector<bool> mixed = InMixedChapters(list, n, nature);
    if (!waiting) {
        Entries toRead{nullptr};
        for (int e = 1; e <= n; ++e)
            if (mixed[size_t(e)]) toRead.push_back(list[size_t(e)]);
        PrepareReadingPlaces(toRead, 1, int(toRead.size()) - 1);
    }
    std::vector<ListKey> keys(size_t(n) + 1);
    for (int e = 1; e <= n; ++e) {
        const NoteRec& r = *list[size_t(e)];
        ReadingPlace p{r.ParaghId, r.WordId, 1, 0, 0};
        if (mixed[size_t(e)]) p = waiting ? ReadingPlace{e, 0, 0, 0, 0} : NoteReadingPlace(r);
        keys[size_t(e)] = {r.VersionIndex, nature[size_t(e)], r.Volume, r.Chapter, p[0], p[1], p[2], p[3], p[4], r.Y, r.X};
    }
    if (waiting) *waiting = mixed;
    return keys;
}

// The order the list has always had: an exchange sort (for each place i, every
// later entry that comes before entry i is exchanged with it). Distinct entries
// end in list order; entries equal in every key end in the order that loop
// leaves them in, which is worked out here without running it, in n log n:
//  - the loop moves an entry of value v only while it is the first of its
//    equals and no smaller entry stands before it: it then jumps to the place
//    of the next smaller entry, behind the equals in between;
//  - so, reading the entries of value v and the smaller ones in their first
//    order, each smaller entry turns the run of equals gathered so far by one
//    (its first goes last), and the next equals join the run at its end.
// Returns the first indexes (1-based) in their new order, entry 0 unused.
// The entries may be one chapter's of a longer list, standing after
// `placesBefore` others there: `earlierBefore[e]` then counts the entries of
// other chapters that stand before entry e at first and before it at last.
std::vector<int> ExchangeSortOrder(const std::vector<ListKey>& keys, int n, const std::vector<int>& earlierBefore = {},
                                   int placesBefore = 0) {
    auto before = [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; };
    std::vector<int> order = StableOrder(keys, n);

    // rank[e]: the number of the group of equals of entry e; groupStart: where each group begins.
    std::vector<int> rank(size_t(n) + 1, 0);
    std::vector<int> groupStart{1};
    for (int place = 2; place <= n; ++place) {
        if (before(order[size_t(place - 1)], order[size_t(place)])) groupStart.push_back(place);
        rank[size_t(order[size_t(place)])] = int(groupStart.size()) - 1;
    }
    const int groups = int(groupStart.size());
    if (groups == n) return order;  // no two entries equal
    groupStart.push_back(n + 1);

    // smallerBefore[e]: how many smaller entries stand before entry e at first (a Fenwick tree over the groups).
    std::vector<int> tree(size_t(groups) + 1, 0), smallerBefore(size_t(n) + 1, 0);
    for (int e = 1; e <= n; ++e) {
        if (!earlierBefore.empty()) smallerBefore[size_t(e)] = earlierBefore[size_t(e)];
        for (int g = rank[size_t(e)]; g > 0; g -= g & -g) smallerBefore[size_t(e)] += tree[size_t(g)];
        for (int g = rank[size_t(e)] + 1; g <= groups; g += g & -g) ++tree[size_t(g)];
    }

    std::deque<int> run;
    for (int g = 0; g < groups; ++g) {
        const int first = groupStart[size_t(g)], end = groupStart[size_t(g) + 1];
        if (end - first < 2) continue;
        run.clear();
        int smallerSeen = 0;
        auto turn = [&](int smaller) {
            if (run.empty()) return;
            for (int t = (smaller - smallerSeen) % int(run.size()); t > 0; --t) {
                run.push_back(run.front());
                run.pop_front();
            }
        };
        for (int place = first; place < end; ++place) {
            const int e = order[size_t(place)];
            turn(smallerBefore[size_t(e)]);
            smallerSeen = smallerBefore[size_t(e)];
            run.push_back(e);
        }
        turn(placesBefore + first - 1);  // every smaller entry has been passed by the end
        std::copy(run.begin(), run.end(), order.begin() + first);
    }
    return order;
}

// The waiting chapter holding entry `entry`, or none (Waiting's end).
std::vector<WaitingChapter>::iterator WaitingChapterOf(int entry) {
    std::vector<WaitingChapter>& waiting = NoteListBas().Waiting;
    const auto after = std::upper_bound(waiting.begin(), waiting.end(), entry,
                                        [](int e, const WaitingChapter& w) { return e < w.First; });
    if (after == waiting.begin() || entry > std::prev(after)->Last) return waiting.end();
    return std::prev(after);
}

// The entry of note `n` (its chapter put in order first when it waits).
int EntryByIdentity(const NoteRec& n);

int EntryOf(const NoteRec& n) {
    const int entry = EntryByIdentity(n);
    if (WaitingChapterOf(entry) == NoteListBas().Waiting.end()) return entry;
    OrderChapterOf(entry);  // its entries move: look again
    return EntryByIdentity(n);
}

// The entry of note `n`: the one of its identity at its place, else the only
// one of its identity; 0 when there is none or the identity alone cannot tell.
int EntryByIdentity(const NoteRec& n) {
    const NoteListState& s = NoteListBas();
    int byId = 0, idCount = 0;
    for (int e = 1; e <= s.NoteListCount; ++e) {
        const NoteRec& entry = s.NoteList[size_t(e)];
        if (entry.Id != n.Id) continue;
        if (SameNote(entry, n)) return e;
        byId = e;
        ++idCount;
    }
    return idCount == 1 ? byId : 0;
}

// Puts `note` into the ordered list where appending it and sorting would:
// behind its equals, each later group of equals turned by one (its first goes
// last) as the exchange sort turns it. One pass, no sorting. Returns its index.
// A waiting chapter is passed over (its entries compare with the note by
// chapter alone, and are not in order yet): its groups are turned when it is
// put in order. Only the note's own chapter is put in order first.
int InsertListed(NoteRec note) {
    NoteListState& s = NoteListBas();
    const int n = s.NoteListCount;
    auto& list = s.NoteList;
    const auto chapterBefore = [](const NoteRec& a, const NoteRec& b) { return CompareChapters(a, b) < 0; };
    const auto ownChapter = std::lower_bound(list.begin() + 1, list.begin() + n + 1, note, chapterBefore);
    if (ownChapter != list.begin() + n + 1 && CompareChapters(*ownChapter, note) == 0)
        OrderChapterOf(int(ownChapter - list.begin()));
    list.resize(size_t(n) + 1);
    const auto begin = list.begin();
    const int place = int(std::upper_bound(begin + 1, begin + n + 1, note, ListedBefore) - begin);
    auto waiting = std::lower_bound(s.Waiting.begin(), s.Waiting.end(), place,
                                    [](const WaitingChapter& w, int p) { return w.First < p; });
    const auto laterWaiting = waiting;
    for (int first = place, end = place; first <= n; first = end) {
        if (waiting != s.Waiting.end() && waiting->First == first) {
            ++waiting->Turns;
            end = waiting->Last + 1;
            ++waiting;
            continue;
        }
        for (end = first + 1; end <= n && !ListedBefore(list[size_t(first)], list[size_t(end)]);) ++end;
        if (end - first > 1) std::rotate(begin + first, begin + first + 1, begin + end);
    }
    list.insert(begin + place, std::move(note));
    ++s.NoteListCount;
    for (auto w = laterWaiting; w != s.Waiting.end(); ++w) ++w->First, ++w->Last;
    return place;
}

// Removes entry `entry`, which stands in no waiting chapter (EntryOf and
// Entry put its chapter in order): the others keep their order.
void RemoveEntry(int entry) {
    NoteListState& s = NoteListBas();
    s.NoteList.erase(s.NoteList.begin() + entry);
    --s.NoteListCount;
    for (WaitingChapter& w : s.Waiting)
        if (w.First > entry) --w.First, --w.Last;
}

void ResetNavigator() {
    if (SelNotePadFrm::IsLoaded()) SelNotePadFrm::ResetNotePad();
}

// One note is current in the whole window: the other panes' current notes
// are cleared (and drawn so), as placing, moving and opening a note do.
void ClearOtherCurrentNotes(int k) {
    for (int j = 1; j <= WindowBas().WinCount; ++j) {
        if (j == k || PaneAt(j).CurNote <= 0) continue;
        PaneAt(j).CurNote = 0;
        DrawWindowText(j, false);
    }
}

// The current entry's note becomes the window's one current note; its line
// is brought into view, and then its icon, which may stand far from it (a
// note placed below the last line).
void BringNoteIntoView(int k) {
    WindowRec& r = PaneAt(k);
    r.CurNote = FindNoteInWindow(k, NoteListBas().CurNoteNo);
    ClearOtherCurrentNotes(k);
    if (r.CurNote <= 0) return;
    const int line = NoteLineIndex(k, r.CurNote);
    BringLineIntoView(k, line);
    BringBandIntoView(k, line, r.Notes[size_t(r.CurNote)].Y, kNoteIconHeight);
}

// The notes of versions installed, in the order of "version, nature, volume,
// chapter, paraghid, wordid" (entries 1..n); equal rows keep their stored
// order, as the database's own sort leaves them. A version not installed
// cannot be shown: its notes stay stored, unlisted.
Entries InQueryOrder(const std::vector<NoteRec>& notes) {
    Entries stored{nullptr};
    stored.reserve(notes.size() + 1);
    for (const NoteRec& n : notes)
        if (n.VersionIndex != 0) stored.push_back(&n);
    const int n = int(stored.size()) - 1;
    const std::vector<int> version = TextRanks(stored, 1, n, [](const NoteRec& r) -> const QString& { return r.VersionId; });
    const std::vector<int> nature = TextRanks(stored, 1, n, [](const NoteRec& r) -> const QString& { return r.Nature; });
    std::vector<std::array<int, 6>> keys(size_t(n) + 1);
    for (int e = 1; e <= n; ++e) {
        const NoteRec& r = *stored[size_t(e)];
        keys[size_t(e)] = {version[size_t(e)], nature[size_t(e)], r.Volume, r.Chapter, r.ParaghId, r.WordId};
    }
    return Reordered(stored, StableOrder(keys, n));
}

// Entries 1..n of `list` in the list's order.
Entries ListOrder(const Entries& list) {
    const int n = int(list.size()) - 1;
    return Reordered(list, ExchangeSortOrder(ListKeys(list, n), n));
}

// The chapters of both layouts among `order` (entries of `list` in the list's
// order but for those chapters, whose entries keep their first order), each
// with what its own ordering needs to end as the whole list's would.
std::vector<WaitingChapter> WaitingChapters(const std::vector<ListKey>& keys, const std::vector<int>& order,
                                            const std::vector<bool>& mixed, int n) {
    std::vector<WaitingChapter> waiting;
    std::vector<int> placeOf(size_t(n) + 1, 0), chapterOf(size_t(n) + 1, -1);
    for (int place = 1; place <= n; ++place) {
        const int e = order[size_t(place)];
        placeOf[size_t(e)] = place;
        if (!mixed[size_t(e)]) continue;
        const int previous = order[size_t(place - 1)];
        if (place > 1 && mixed[size_t(previous)] && ChapterPart(keys[size_t(previous)]) == ChapterPart(keys[size_t(e)]))
            ++waiting.back().Last;
        else
            waiting.push_back({place, place, place - 1, {}});
        chapterOf[size_t(e)] = int(waiting.size()) - 1;
    }
    // The entries before each one at first, counted by their last places (a
    // Fenwick tree): those before its chapter's first place are of others.
    std::vector<int> tree(size_t(n) + 1, 0);
    for (int e = 1; e <= n; ++e) {
        if (chapterOf[size_t(e)] >= 0) {
            WaitingChapter& w = waiting[size_t(chapterOf[size_t(e)])];
            int earlier = 0;
            for (int p = w.First - 1; p > 0; p -= p & -p) earlier += tree[size_t(p)];
            w.EarlierBefore.push_back(earlier);
        }
        for (int p = placeOf[size_t(e)]; p <= n; p += p & -p) ++tree[size_t(p)];
    }
    return waiting;
}

// As ListOrder, but the chapters holding notes of both layouts are not read:
// they go to `waiting`.
Entries ListOrderWithoutReading(const Entries& list, std::vector<WaitingChapter>& waiting) {
    const int n = int(list.size()) - 1;
    std::vector<bool> mixed;
    const std::vector<ListKey> keys = ListKeys(list, n, &mixed);
    const std::vector<int> order = ExchangeSortOrder(keys, n);
    if (std::find(mixed.begin(), mixed.end(), true) != mixed.end()) waiting = WaitingChapters(keys, order, mixed, n);
    return Reordered(list, order);
}

// Puts waiting chapter `w` (NoteList's entries w.First..w.Last) in order.
void OrderWaitingChapter(const WaitingChapter& w) {
    NoteListState& s = NoteListBas();
    const int m = w.Last - w.First + 1;
    Entries chapter{nullptr};
    for (int e = w.First; e <= w.Last; ++e) chapter.push_back(&s.NoteList[size_t(e)]);
    std::vector<int> earlierBefore{0};
    earlierBefore.insert(earlierBefore.end(), w.EarlierBefore.begin(), w.EarlierBefore.end());
    const std::vector<int> order = ExchangeSortOrder(ListKeys(chapter, m), m, earlierBefore, w.Turns);
    std::vector<NoteRec> ordered;
    ordered.reserve(size_t(m));
    for (int i = 1; i <= m; ++i) ordered.push_back(std::move(s.NoteList[size_t(w.First + order[size_t(i)] - 1)]));
    std::move(ordered.begin(), ordered.end(), s.NoteList.begin() + w.First);
}

// Reads together the chapters of waiting chapters first..last (by index in
// Waiting): each book's tables once.
void PrepareWaiting(size_t first, size_t last) {
    NoteListState& s = NoteListBas();
    Entries notes{nullptr};
    for (size_t c = first; c <= last; ++c)
        for (int e = s.Waiting[c].First; e <= s.Waiting[c].Last; ++e) notes.push_back(&s.NoteList[size_t(e)]);
    PrepareReadingPlaces(notes, 1, int(notes.size()) - 1);
}

void OrderChapterOf(int entry) {
    NoteListState& s = NoteListBas();
    if (s.Waiting.empty()) return;
    const auto holding = WaitingChapterOf(entry);
    if (holding == s.Waiting.end()) return;
    const size_t c = size_t(holding - s.Waiting.begin());
    // The book's tables are read whole: its other waiting chapters are read
    // with this one (a step to the next chapter then reads nothing).
    auto book = [&](size_t i) {
        const NoteRec& n = s.NoteList[size_t(s.Waiting[i].First)];
        return std::make_pair(n.VersionIndex, n.Volume);
    };
    size_t first = c, last = c;
    while (first > 0 && book(first - 1) == book(c)) --first;
    while (last + 1 < s.Waiting.size() && book(last + 1) == book(c)) ++last;
    PrepareWaiting(first, last);
    OrderWaitingChapter(s.Waiting[c]);
    s.Waiting.erase(s.Waiting.begin() + std::ptrdiff_t(c));
}

// The list becomes the notes `ordered` points at (entries 1..n, pointers
// into `notes`), rearranged in place: a fresh copy of every note would cost
// as much memory again, and for many notes its first touch is most of the
// time. Entry 0 is `notes[0]` when `hasEntryZero` (a list sorted again), else
// an empty note appended; the notes not pointed at go.
void TakeOrdered(NoteListState& s, const Entries& ordered, std::vector<NoteRec>& notes, bool hasEntryZero) {
    const size_t listed = ordered.size();
    // from[p]: the note that place p takes; the places after the list take the rest.
    std::vector<size_t> from(notes.size() + (hasEntryZero ? 0 : 1));
    for (size_t p = 1; p < listed; ++p) from[p] = size_t(ordered[p] - notes.data());
    if (!hasEntryZero) notes.emplace_back();  // may move the notes: the pointers are read
    const size_t total = notes.size();
    from[0] = hasEntryZero ? 0 : total - 1;
    std::vector<bool> placed(total, false);
    for (size_t p = 0; p < listed; ++p) placed[from[p]] = true;
    for (size_t i = 0, p = listed; i < total; ++i)
        if (!placed[i]) from[p++] = i;
    // Each cycle of the permutation moved round once.
    std::vector<bool> done(total, false);
    for (size_t start = 0; start < total; ++start) {
        if (done[start] || from[start] == start) continue;
        NoteRec held = std::move(notes[start]);
        size_t p = start;
        for (; from[p] != start; p = from[p]) {
            notes[p] = std::move(notes[from[p]]);
            done[p] = true;
        }
        notes[p] = std::move(held);
        done[p] = true;
    }
    notes.resize(listed);
    s.NoteList.swap(notes);
    s.NoteListCount = int(listed) - 1;
}

}  // namespace

void LoadNoteList(ChapterOrder order) {
    NoteListState& s = NoteListBas();
    dao::Database* db = MainBas().MainDb.get();
    if (db && db->IsOpen()) {
        // Read in stored order and put in order here, which is cheaper than
        // having the database sort whole rows. The list knows notes by
        // identity and place: their texts and dates are not read (most of a
        // row, for a user with many notes).
        // Room for every row and the list's empty entry 0.
        auto notes = notepad::ReadNotes(*db,
                                        "select id, version, nature, volume, chapter, paraghid, wordid, X, Y, status "
                                        "from notepad",
                                        [](const NoteRec&) { return true; }, {}, notepad::StoredNoteCount(*db) + 1);
        // A table that cannot be read at all leaves the list as it was.
        if (notes) {
            std::vector<WaitingChapter> waiting;
            const Entries stored = InQueryOrder(*notes);
            TakeOrdered(s, order == ChapterOrder::Now ? ListOrder(stored) : ListOrderWithoutReading(stored, waiting),
                        *notes, false);
            s.Waiting = std::move(waiting);
        }
    }
    if (s.CurNoteNo > s.NoteListCount) s.CurNoteNo = s.NoteListCount;
}

void EraseNoteList() {
    NoteListState& s = NoteListBas();
    s.NoteList.assign(1, NoteRec());
    s.NoteListCount = 0;
    s.Waiting.clear();
    // The chapters read for the notes' places stay for the run (the versions'
    // texts do not change while it lasts): a later opening reads none again.
}

int SortNoteList() {
    OrderWaitingChapters();
    NoteListState& s = NoteListBas();
    const int n = s.NoteListCount;
    if (n < 2) return n;
    Entries list{nullptr};
    for (int e = 1; e <= n; ++e) list.push_back(&s.NoteList[size_t(e)]);
    const Entries ordered = ListOrder(list);
    const auto last = std::find(ordered.begin(), ordered.end(), list[size_t(n)]);
    const int lastPlace = int(last - ordered.begin());
    std::vector<NoteRec> notes = std::move(s.NoteList);
    TakeOrdered(s, ordered, notes, true);
    return lastPlace;
}

const NoteRec& ListedNote(int entry) { return Entry(entry); }

void OrderWaitingChapters() {
    NoteListState& s = NoteListBas();
    if (s.Waiting.empty()) return;
    PrepareWaiting(0, s.Waiting.size() - 1);
    for (const WaitingChapter& w : s.Waiting) OrderWaitingChapter(w);
    s.Waiting.clear();
}

bool NotePositionBefore(int a, int b) {
    const NoteRec& first = Entry(a);
    return PositionBefore(first, Entry(b));
}

void GotoSelectedNote() {
    const NoteListState& s = NoteListBas();
    if (!IsListed(s.CurNoteNo)) return;
    const NoteRec& n = Entry(s.CurNoteNo);
    VisitPlace place;
    place.VersionId = n.VersionId;
    place.VersionIndex = n.VersionIndex;
    place.Nature = n.Nature;
    place.Volume = n.Volume;
    place.Chapter = n.Chapter;
    place.ParaghFlag = NoteLayoutFlag(n);
    place.LayoutBound = true;
    // The pane that already shows the note first, so that a visit never
    // reloads another pane and always ends with the note current.
    ShowPlaceInPane(place, BringNoteIntoView);
}

int FindNoteInWindow(int k, int entry) {
    if (!IsListed(entry) || k < 1 || k > WindowBas().WinCount) return 0;
    return FindNoteCopy(PaneAt(k), Entry(entry), false);
}

int NoteLineIndex(int k, int note) {
    const WindowRec& r = PaneAt(k);
    if (note < 1 || note > r.NoteCount || note >= int(r.Notes.size())) return 1;
    const NoteRec& n = r.Notes[size_t(note)];
    if (n.ParaghId < 1 || n.ParaghId > r.RowCount || n.ParaghId >= qint32(r.Rows.size())) return 1;
    const auto& row = r.Rows[size_t(n.ParaghId)];
    int chars = 0;
    for (qint32 line = row.FirstLine; line >= 1 && line <= row.LastLine && line < qint32(r.Lines.size()); ++line) {
        const auto& l = r.Lines[size_t(line)];
        for (qint32 w = l.FirstWord; w >= 1 && w <= l.LastWord && w < qint32(r.Words.size()); ++w) {
            const int before = chars;
            chars += CharCount(r.Words[size_t(w)].Text);
            if (before < n.WordId && n.WordId <= chars) return line;
        }
    }
    return 1;
}

void DeleteSelectedNote() {
    NoteListState& s = NoteListBas();
    if (!IsListed(s.CurNoteNo)) return;
    // By identity and place: the row goes even when no pane shows the note, and only this note goes.
    if (!DeleteNote(Entry(s.CurNoteNo))) return;
    RemoveEntry(s.CurNoteNo);
    if (s.CurNoteNo > s.NoteListCount) s.CurNoteNo = s.NoteListCount;
    ResetNavigator();
    GotoSelectedNote();
    for (int k = 1; k <= WindowBas().WinCount; ++k) {
        if (const int i = FindNoteInWindow(k, s.CurNoteNo)) {
            PaneAt(k).CurNote = i;
            DrawWindowText(k, false);
            break;
        }
    }
    if (MainFrm::IsLoaded()) MainFrm::RefreshForm();
}

void ListAddedNote(const NoteRec& note) {
    if (!SelNotePadFrm::IsLoaded() || note.VersionIndex == 0) return;
    NoteListBas().CurNoteNo = InsertListed(note);
    ResetNavigator();
}

void ListMovedNote(const NoteRec& before, const NoteRec& moved) {
    if (!SelNotePadFrm::IsLoaded()) return;
    NoteListState& s = NoteListBas();
    const int entry = EntryOf(before);
    if (entry == 0) return;
    RemoveEntry(entry);
    s.CurNoteNo = InsertListed(moved);
    ResetNavigator();
}

void ForgetListedNote(const NoteRec& note) {
    if (!SelNotePadFrm::IsLoaded()) return;
    NoteListState& s = NoteListBas();
    const int entry = EntryOf(note);
    if (entry == 0) return;
    RemoveEntry(entry);
    // The current note stays current when an earlier entry went.
    if (entry < s.CurNoteNo) --s.CurNoteNo;
    if (s.CurNoteNo > s.NoteListCount) s.CurNoteNo = s.NoteListCount;
    ResetNavigator();
}
