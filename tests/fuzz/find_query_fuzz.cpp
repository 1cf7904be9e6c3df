// Fuzz target: the search's query text, run as the search window runs it over
// a small version database (an English, a Chinese and a "cunpgod" version of
// a few verses in three books). Whatever the query, the run must end, and
// every hit must be a verse of the searched version, listed once, whose
// "SEARCH" items (one per counted occurrence, term by term) lie inside its text.
// A violation aborts with the reason.
//
// Input: one byte of switches, then the query in UTF-8. Switches: 0-1 the
// version (0 and 3 English, 1 Chinese, 2 "cunpgod"), 4 match case, 8 the
// Palvo edition (GBK pairs), 16 a range of books 40 to 43 instead of the
// whole Bible.
#include "search/FindBas.h"
#include "startup/BibleBas.h"
#include "startup/Edition.h"
#include "startup/Public.h"
#include "tests/search/SearchFixture.h"

#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using searchfixture::SearchData;
using searchfixture::Verse;

constexpr size_t kMaxInput = 4096;

void Fail(const char* why) {
    std::fprintf(stderr, "search fault: %s\n", why);
    std::abort();
}

std::vector<Verse> EnglishVerses() {
    return {{1, 1, "1", "In the beginning God created the heaven and the earth."},
            {1, 1, "2", "And the earth was without form, and void; and darkness was upon the face of the deep."},
            {40, 5, "3", "Blessed are the poor in spirit: for theirs is the kingdom of heaven.", "0,7,I|8,3,T1"},
            {43, 3, "16", "For God so loved the world, that he gave his only begotten Son, 100% [sure]_ it's \"so\"."},
            {43, 3, "16-17", "Caesar and C\u00e6sar, \u00c9GLISE \u00e9cole \u03a3\u039f\u03a6\u038a\u0391 \u01c5 loved, LOVED."},
            {66, 22, "21", "The grace of our Lord Jesus Christ be with you all. Amen. aaaa aa a"}};
}

std::vector<Verse> ChineseVerses() {
    return {{1, 1, "1", QString::fromUtf8("起初神创造天地。")},
            {1, 1, "2", QString::fromUtf8("地是空虚混沌，渊面黑暗；神的灵运行在水面上。aaaa Abc")},
            {40, 5, "3", QString::fromUtf8("虚心的人有福了！因为天国是他们的。"), "0,2,I"},
            {43, 3, "16", QString::fromUtf8("\u3000神爱世人，甚至将他的独生子赐给他们，叫一切信他的，不至灭亡，反得永生。")},
            {43, 3, "17", QString::fromUtf8("神愛世人甲丙乙 ％＿［］")}};
}

SearchData& Data() {
    // Made once and kept to the end of the process.
    static SearchData* data = [] {
        auto* made = new SearchData;
        made->WriteVersion(searchfixture::kEnglish, EnglishVerses());
        made->WriteVersion(searchfixture::kChinese, ChineseVerses());
        made->WriteVersion(searchfixture::kGodName, ChineseVerses());
        return made;
    }();
    return *data;
}

int SearchItemCount(const QString& tags, int chars) {
    int items = 0;
    for (const QString& item : tags.split('|')) {
        if (!item.endsWith(",SEARCH")) continue;
        const QStringList parts = item.split(',');
        if (parts.size() != 3) Fail("a search item is not start,length,SEARCH");
        bool startOk = false, lengthOk = false;
        const qint64 start = parts[0].toLongLong(&startOk), length = parts[1].toLongLong(&lengthOk);
        if (!startOk || !lengthOk) Fail("a search item holds no numbers");
        if (start < 0 || length < 1 || start + length > chars) Fail("a search item outside its verse");
        ++items;
    }
    return items;
}

void CheckHits() {
    const FindBasState& s = FindBas();
    if (s.FindHitCount < 0 || size_t(s.FindHitCount) + 1 > s.FindHits.size()) Fail("hit count beyond the list");
    QSet<QString> seen;
    for (int i = 1; i <= s.FindHitCount; ++i) {
        const FindHit& hit = s.FindHits[size_t(i)];
        if (hit.Volume < 1 || hit.Volume > 66) Fail("a hit outside the books");
        if (hit.Count < 1) Fail("a hit without an occurrence");
        const QString key = QString::number(hit.Volume) + ":" + hit.ChpVer;
        if (seen.contains(key)) Fail("a verse listed twice");
        seen.insert(key);
        const int chars = std::max(CharCount(hit.Text), CharCount(ReplaceGodName(hit.Text)));
        if (SearchItemCount(hit.Tags, chars) != hit.Count) Fail("search items and the count differ");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    SearchData& search = Data();
    const uint8_t switches = data[0];
    const int versions[] = {searchfixture::kEnglish, searchfixture::kChinese, searchfixture::kGodName,
                            searchfixture::kEnglish};
    SetCurrentEdition(switches & 8 ? PalvoEdition() : KetrinEdition());
    ClearFindRange();
    InitFindCondition();
    FindBasState& s = FindBas();
    s.MatchCaseFlag = switches & 4 ? -1 : 0;
    if (switches & 16) {
        s.FromBook = 40;
        s.FromChapter = 1;
        s.ToBook = 43;
        s.ToChapter = 3;
    } else {
        for (int k = 1; k <= kSelFindCount; ++k) s.SelFind[k].Ticked = -1;
    }
    const QString query = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const FindStatus status = search.Run(versions[switches & 3], query);
    if (status == FindStatus::OpenFailed) Fail("the version database did not open");
    if (status != FindStatus::Done && s.FindHitCount != 0) Fail("a refused search left hits");
    CheckHits();
    ReleaseFindWork();
    return 0;
}
