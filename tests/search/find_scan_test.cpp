// The occurrence scan on its own: a term found at every place a verse can
// hold it (the scan looks at several places at once), and the comparison
// forms of letters, apostrophes and other characters.
#include "platform/CodePage.h"
#include "search/FindBas.h"
#include "search/FindScan.h"

#include <gtest/gtest.h>

namespace {

struct Occurrences {
    int count = 0;
    QString items;
    bool operator==(const Occurrences&) const = default;
};

void ParseQuery(const QString& query, bool matchCase) {
    ResetFindBasForTests();
    FindBas().FindCondition = query;
    FindBas().MatchCaseFlag = matchCase ? -1 : 0;
    ParseFindCondition();
}

Occurrences Chinese(const QString& query, const QString& text) {
    ParseQuery(query, true);
    const ScanQuery scan = PrepareScanQuery(ScanFold::None);
    std::u16string items = u"kept|";  // what the buffer held before stays as it was
    Occurrences found;
    found.count = CountChineseOccurrences(scan, text, PrepareScanText(text, ScanFold::None), items);
    EXPECT_EQ(items.substr(0, 5), u"kept|");
    found.items = QString::fromStdU16String(items.substr(5));
    return found;
}

Occurrences English(const QString& query, const QString& text, bool matchCase) {
    ParseQuery(query, matchCase);
    const ScanFold fold = matchCase ? ScanFold::Apostrophe : ScanFold::CaseAndApostrophe;
    const ScanQuery scan = PrepareScanQuery(fold);
    std::u16string items;
    Occurrences found;
    found.count = CountEnglishOccurrences(scan, text, PrepareScanText(text, fold), items);
    found.items = QString::fromStdU16String(items);
    return found;
}

// Every occurrence from the left, without overlap, the plain way.
Occurrences Plainly(const QString& term, const QString& text) {
    Occurrences found;
    QStringList items;
    for (qsizetype at = text.indexOf(term); at >= 0; at = text.indexOf(term, at + term.size())) {
        ++found.count;
        items << QString("%1,%2,SEARCH").arg(at).arg(term.size());
    }
    found.items = items.join('|');
    return found;
}

class FindScanTest : public ::testing::Test {
protected:
    void SetUp() override { codepage::SetCharsPerHanzi(1); }
    void TearDown() override { ResetFindBasForTests(); }
};

// Terms of one to five characters at every place of verses up to forty
// characters long, alone, twice, next to a near miss (first and last
// character right, one between wrong) and overlapping themselves.
TEST_F(FindScanTest, ATermIsFoundAtEveryPlace) {
    const QStringList terms{"a", "ab", "abc", "abcde", "aa", "aba"};
    for (const QString& term : terms) {
        QString nearMiss = term;
        if (nearMiss.size() > 2) nearMiss[1] = 'z';
        for (int length = 0; length <= 40; ++length) {
            for (int at = 0; at + term.size() <= length; ++at) {
                QString alone(length, 'x');
                alone.replace(at, term.size(), term);
                QString twice = alone;
                twice.replace(length - term.size(), term.size(), term);
                QString missed = alone;
                if (at + 2 * term.size() <= length) missed.replace(at + term.size(), term.size(), nearMiss);
                for (const QString& text : {alone, twice, missed}) {
                    SCOPED_TRACE((term + " in " + text).toStdString());
                    EXPECT_EQ(Chinese(term, text), Plainly(term, text));
                }
            }
        }
    }
}

TEST_F(FindScanTest, TermsLongerThanTheVerseOrAtItsVeryEnd) {
    EXPECT_EQ(Chinese("abcdefghij", "abcdefghi").count, 0);
    EXPECT_EQ(Chinese("ij", "abcdefghij"), (Occurrences{1, "8,2,SEARCH"}));
    EXPECT_EQ(Chinese("j", "abcdefghij"), (Occurrences{1, "9,1,SEARCH"}));
    EXPECT_EQ(Chinese("aa", "aaaaaaaaaaaaaaaaa"), Plainly("aa", "aaaaaaaaaaaaaaaaa"));
    EXPECT_EQ(Chinese("aa", "aaaaaaaaaaaaaaaaa").count, 8);
}

// The comparison form of the English executor, a character of each kind in
// verses long enough to be looked at eight places at a time.
TEST_F(FindScanTest, EnglishComparisonFormsOfLetters) {
    const struct {
        const char* query;
        const char* text;  // UTF-8
        bool matchCase;
        Occurrences expected;
    } cases[] = {
        {"king", "And the KING said unto the King", false, {2, "8,4,SEARCH|27,4,SEARCH"}},
        {"King", "And the KING said unto the King", true, {1, "27,4,SEARCH"}},
        {"king", "the \u212Aing of old", false, {1, "4,4,SEARCH"}},         // the Kelvin sign folds to k
        {"\u00e9cole", "an \u00c9COLE and an \u00e9cole", false, {2, "3,5,SEARCH|16,5,SEARCH"}},
        {"\u00e9cole", "an \u00c9COLE and an \u00e9cole", true, {1, "16,5,SEARCH"}},
        {"\u03c3\u03bf\u03c6\u03b9\u03b1", "\u03a3\u039f\u03a6\u0399\u0391 \u03ba\u03b1\u03b9 \u03c3\u03bf\u03c6\u03b9\u03b1", false, {2, "0,5,SEARCH|10,5,SEARCH"}},
        {"Lord's", "the Lord\u2019s house and the LORD's", false, {2, "4,6,SEARCH|25,6,SEARCH"}},
        {"Lord's", "the Lord\u2019s house and the LORD's", true, {1, "4,6,SEARCH"}},
        {"!", "a\x01 b \x01!", true, {1, "6,1,SEARCH"}},                    // controls stay themselves
        {"!", "a\x01 b \x01!a\x01 b \x01!", true, {2, "6,1,SEARCH|13,1,SEARCH"}},
        {"[", "a{b;c[d\x1b", false, {1, "5,1,SEARCH"}},                       // so do signs beside the letters
        {"@", "a@b`c@d`e", false, {2, "1,1,SEARCH|5,1,SEARCH"}},
        {"[", "a[b{c[d{e", false, {2, "1,1,SEARCH|5,1,SEARCH"}},
        {"the", "THEthe the-the,xthe", false, {2, "7,3,SEARCH|11,3,SEARCH"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(English(QString::fromUtf8(c.query), QString::fromUtf8(c.text), c.matchCase), c.expected);
    }
}

}  // namespace
