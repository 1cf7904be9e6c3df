// Running a search: the books and chapters it covers, one candidate query per
// unit, the occurrence scan of every candidate verse, and the kept results.
#include "search/FindBas.h"
#include "search/FindScan.h"

#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/VersionBas.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kBookCount = 66;

// A whole book, or one chapter of it. A chapter number never stands for the
// whole book: a range end may name chapter 0, which holds no verse.
struct FindUnit {
    int book = 0;
    int chapter = 0;
    bool wholeBook = false;
};

FindUnit WholeBook(int book) { return {book, 0, true}; }

bool IsBook(int book) { return book >= 1 && book <= kBookCount; }

void AddBookUnits(std::vector<FindUnit>& units, int book, int firstChapter, int lastChapter) {
    for (int chapter = firstChapter; chapter <= lastChapter; ++chapter) units.push_back({book, chapter, false});
}

std::vector<FindUnit> ScopeUnits() {
    const FindBasState& s = FindBas();
    std::vector<FindUnit> units;
    for (int item = 4; item <= kSelFindCount; ++item) {
        if (s.SelFind[item].Ticked != -1) continue;
        const BookGroupRec& group = s.BookGroup[item - 3];
        for (int book = group.FirstBook; book <= group.LastBook; ++book) {
            if (IsBook(book)) units.push_back(WholeBook(book));
        }
    }
    return units;
}

std::vector<FindUnit> RangeUnits() {
    const FindBasState& s = FindBas();
    int firstBook = s.FromBook, firstChapter = s.FromChapter;
    int lastBook = s.ToBook, lastChapter = s.ToChapter;
    if (firstBook > lastBook || (firstBook == lastBook && firstChapter > lastChapter)) {
        std::swap(firstBook, lastBook);
        std::swap(firstChapter, lastChapter);
    }
    std::vector<FindUnit> units;
    for (int book = firstBook; book <= lastBook; ++book) {
        if (!IsBook(book)) continue;
        if (book != firstBook && book != lastBook) {
            units.push_back(WholeBook(book));
            continue;
        }
        const int from = book == firstBook ? firstChapter : 1;
        const int to = book == lastBook ? lastChapter : BibleBas().VolChapterSum[book];
        AddBookUnits(units, book, from, to);
    }
    return units;
}

// The units of the search in the order their hits are listed.
std::vector<FindUnit> CoverageUnits() {
    const FindBasState& s = FindBas();
    const bool fromSet = s.FromBook >= 1;
    const bool toSet = s.ToBook >= 1;
    if (fromSet && toSet) return RangeUnits();
    if (fromSet || toSet) {
        const int book = fromSet ? s.FromBook : s.ToBook;
        const int chapter = fromSet ? s.FromChapter : s.ToChapter;
        if (!IsBook(book)) return {};
        return {{book, chapter, false}};
    }
    return ScopeUnits();
}

QString UnitQuery(const FindUnit& unit, const QString& condition) {
    QString sql = "select * from " + BibleBas().VolTableName[unit.book] + " where " + condition;
    if (!unit.wholeBook) sql += " and chpver like '" + QString::number(unit.chapter) + ":*'";
    return sql + " order by id";
}

// What an executor needs beside the version's database.
struct ExecutorRun {
    dao::Database* db = nullptr;
    QString condition;       // the candidate condition
    bool exact = true;       // the database selects exactly the candidates
    bool chinese = false;
    ScanQuery literal;       // the query for the check of inexact candidates
    ScanQuery occurrences;   // the query the occurrences are counted with
};

// A hit whose Tags FillHitTags gives it once the run has scanned every row.
void AppendHit(int book, QString chpVer, QString text, int count) {
    FindBasState& s = FindBas();
    FindHit hit;
    hit.Volume = book;
    hit.ChpVer = std::move(chpVer);
    hit.Text = std::move(text);
    hit.Count = count;
    s.FindHits.push_back(std::move(hit));
    ++s.FindHitCount;
}

// What one executor run keeps beside the hit list: the comparison forms of
// the current row, used again for every row, and the "SEARCH" items of all
// its hits in one buffer, so that a row costs no allocation of its own.
struct RunBuffers {
    ScanText verse;
    ScanText literal;
    std::u16string items;
    std::vector<std::pair<size_t, size_t>> hitItems;  // per new hit: its span of `items`
};

// One row of a candidate query. A row that the database selected only because
// its LIKE could not say the query exactly is checked first; a candidate that
// has occurrences becomes a hit.
void ScanCandidate(const ExecutorRun& run, int book, QString chpVer, QString text, RunBuffers& buffers) {
    const ScanText& verse = buffers.verse;
    PrepareScanText(text, run.occurrences.fold, buffers.verse);
    if (!run.exact) {
        const bool sameForm = run.literal.fold == run.occurrences.fold;
        if (!sameForm) PrepareScanText(text, run.literal.fold, buffers.literal);
        if (!RowMeetsQuery(run.literal, sameForm ? verse : buffers.literal)) return;
    }
    const size_t itemsStart = buffers.items.size();
    const int count = run.chinese ? CountChineseOccurrences(run.occurrences, text, verse, buffers.items)
                                  : CountEnglishOccurrences(run.occurrences, text, verse, buffers.items);
    if (count == 0) {
        buffers.items.resize(itemsStart);
        return;
    }
    AppendHit(book, std::move(chpVer), std::move(text), count);
    buffers.hitItems.emplace_back(itemsStart, buffers.items.size());
}

// Short runs of characters are copied one by one: a call to copy a dozen of
// them costs more than the copy, tens of thousands of times over.
char16_t* CopyShort(const char16_t* from, size_t count, char16_t* to) {
    for (size_t i = 0; i < count; ++i) to[i] = from[i];
    return to + count;
}

// "book:chapter:verse", the key of a verse's row in "TagMark".
QString TagMarkKey(int book, const QString& chpVer) {
    char16_t digits[12];
    int n = 0;
    for (unsigned rest = static_cast<unsigned>(book); n == 0 || rest != 0; rest /= 10) digits[n++] = static_cast<char16_t>(u'0' + rest % 10);
    QString key(n + 1 + chpVer.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(key.data());
    while (n > 0) *out++ = digits[--n];
    *out++ = u':';
    CopyShort(reinterpret_cast<const char16_t*>(chpVer.constData()), static_cast<size_t>(chpVer.size()), out);
    return key;
}

// The stored marks followed by the "SEARCH" items, in one allocation.
QString HitTags(const QString& stored, const std::u16string& items, std::pair<size_t, size_t> span) {
    const size_t length = span.second - span.first;
    const bool joined = !stored.isEmpty();
    QString tags(stored.size() + (joined ? 1 : 0) + static_cast<qsizetype>(length), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(tags.data());
    out = CopyShort(reinterpret_cast<const char16_t*>(stored.constData()), static_cast<size_t>(stored.size()), out);
    if (joined) *out++ = u'|';
    CopyShort(items.data() + span.first, length, out);
    return tags;
}

// Gives the run's hits their Tags: the stored marks ("TagMark" by
// book:chapter:verse) and then the "SEARCH" items. The marks are read once
// all candidates are scanned, for all hits together: a common word has tens
// of thousands of hits, and the table is then read in one pass instead of
// one seek per hit.
void FillHitTags(dao::Recordset& tagMarks, qint32 firstHit, const RunBuffers& buffers) {
    FindBasState& s = FindBas();
    QStringList keys;
    keys.reserve(s.FindHitCount - firstHit + 1);
    for (qint32 i = firstHit; i <= s.FindHitCount; ++i) keys << TagMarkKey(s.FindHits[i].Volume, s.FindHits[i].ChpVer);
    const QStringList marks = tagMarks.SeekEach(keys, "content");
    for (qint32 i = firstHit; i <= s.FindHitCount; ++i)
        s.FindHits[i].Tags = HitTags(marks[i - firstHit], buffers.items, buffers.hitItems[static_cast<size_t>(i - firstHit)]);
}

// Both executors: the same candidates, the same marks, their own occurrence rules.
void RunExecutor(const ExecutorRun& run) {
    auto tagMarks = run.db->OpenLookup("TagMark", "PrimaryKey");
    const qint32 firstHit = FindBas().FindHitCount + 1;
    RunBuffers buffers;
    for (const FindUnit& unit : CoverageUnits()) {
        auto query = run.db->CreateQueryDef(QString(), UnitQuery(unit, run.condition));
        // Read once, first to last: no copy of the rows is kept.
        auto rows = query->OpenRecordset(dao::dbOpenForwardOnly);
        dao::FieldRef content = rows->Fields("content");
        dao::FieldRef chpVer = rows->Fields("ChpVer");
        for (; !rows->Eof(); rows->MoveNext()) ScanCandidate(run, unit.book, chpVer.Text(), content.Text(), buffers);
        rows->Close();
        query->Close();
    }
    FillHitTags(*tagMarks, firstHit, buffers);
    tagMarks->Close();
}

ExecutorRun PrepareExecutor(bool chinese) {
    ExecutorRun run;
    run.db = OpenDb(FindBas().FindDbIndex);
    run.condition = MakeLikeCondition("content");
    run.exact = LikeConditionIsExact();
    run.chinese = chinese;
    run.literal = PrepareScanQuery(ScanFold::CaseAndApostrophe);
    const ScanFold fold = chinese ? ScanFold::None
                          : FindBas().MatchCaseFlag == -1 ? ScanFold::Apostrophe : ScanFold::CaseAndApostrophe;
    run.occurrences = fold == ScanFold::CaseAndApostrophe ? run.literal : PrepareScanQuery(fold);
    return run;
}

void FindChineseBible() { RunExecutor(PrepareExecutor(true)); }
void FindEnglishBible() { RunExecutor(PrepareExecutor(false)); }

void RebuildHitTargets(FindVersion& version) {
    version.HitTargets = {0};
    version.HitTargetCount = 0;
    for (int t = 1; t <= version.TargetCount; ++t) {
        const FindTarget& target = version.Targets[t];
        if (target.FirstHit == 0 || target.LastHit < target.FirstHit) continue;
        version.HitTargets.push_back(t);
        ++version.HitTargetCount;
    }
    version.CurTarget = 1;
}

void SearchTarget(FindTarget& target, bool chinese) {
    FindBasState& s = FindBas();
    if (!chinese && s.ConditionHasHanzi == -1) {
        target.FirstHit = target.LastHit = 0;
        return;
    }
    if (target.Name != QLatin1String("BIBLE")) return;
    target.FirstHit = s.FindHitCount + 1;
    if (chinese) FindChineseBible();
    else FindEnglishBible();
    target.LastHit = s.FindHitCount;
}

void ClearHits() {
    FindBasState& s = FindBas();
    s.FindHits = {FindHit()};
    s.FindHitCount = 0;
}

FindStatus Refuse(FindStatus status, const QString& report) {
    ClearHits();
    FindBas().LastFindStatus = status;
    FindBas().FindReport = report;
    return status;
}

// One version of the search; throws dao::DaoError from the database.
FindStatus SearchVersion(FindVersion& version) {
    FindBasState& s = FindBas();
    const VersionRec& rec = VersionBas().VersionTable[version.VersionIndex];
    const bool chinese = rec.Chinese == -1;
    const QString path = BibleDatabasePath(version.VersionIndex);
    s.FindDbIndex = OpenBibleDatabase(path);
    if (s.FindDbIndex == 0 || !OpenDb(s.FindDbIndex))
        return Refuse(FindStatus::OpenFailed, "The text of " + rec.ShortName + " cannot be opened: " + path);
    struct CloseAfterRun {
        int index;
        ~CloseAfterRun() { CloseUnusedBibleDatabase(index); }
    } close{s.FindDbIndex};
    for (int t = 1; t <= version.TargetCount; ++t) SearchTarget(version.Targets[t], chinese);
    RebuildHitTargets(version);
    return FindStatus::Done;
}

}  // namespace

FindStatus RunFind() {
    FindBasState& s = FindBas();
    ClearHits();
    s.LastFindStatus = FindStatus::Done;
    s.FindReport.clear();
    ParseFindCondition();
    if (!ParsedQueryHasTerm())
        return Refuse(FindStatus::NoTerm, "The query holds no word to search for, only operators.");
    for (int v = 1; v <= s.FindVersionCount; ++v) {
        FindVersion& version = s.FindVersions[v];
        if (version.VersionIndex < 1 || version.VersionIndex > VersionBas().VersionCount) continue;
        try {
            const FindStatus status = SearchVersion(version);
            if (status != FindStatus::Done) return status;
        } catch (const dao::DaoError& error) {
            return Refuse(FindStatus::DatabaseFailed, "The search failed: " + error.Reason());
        }
    }
    return FindStatus::Done;
}

void KeepFindResult() {
    ReleaseFindResult();
    FindBasState& s = FindBas();
    s.KeptFindCondition = s.TypedFindCondition;
    // Value copies: freeing the working lists leaves these intact.
    s.KeptFindVersions = s.FindVersions;
    s.KeptFindVersionCount = s.FindVersionCount;
    s.KeptFindHits = s.FindHits;
    s.KeptFindHitCount = s.FindHitCount;
}

void ReleaseFindWork() {
    FindBasState& s = FindBas();
    s.FindVersions = {FindVersion()};
    s.FindVersionCount = 0;
    ClearHits();
}
