// Whole searches over the built data, in-process, the way the search window
// runs them, against a plain reference: every verse of the covered books read
// in id order, the candidates chosen with QString::contains, the occurrences
// counted with regular expressions, the stored marks looked up in a copy of
// "TagMark". Every field of every hit must agree, the marks included.
#include "tests/bibletexts/BuiltData.h"

#include "search/FindBas.h"
#include "tools/common/ToolData.h"
#include "tools/find/FindTool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace {

// ---- The reference ----------------------------------------------------------------

struct RefVerse {
    // The sort key of a book. Hits are expected in this order, so it is kept as a number: as text,
    // 10 would come before 9.
    qint64 id = 0;
    QString chpVer;
    QString content;
};

// One version read whole into memory. ReadVersion fills it, and ReferenceHits then works from it
// without touching the database again.
struct RefVersion {
    // Indexed by book number, 1 to 66, so slot 0 stays empty. A book without a table in this
    // version is an empty vector.
    std::array<std::vector<RefVerse>, 67> books;  // in id order
    QHash<QString, QString> tagMarks;             // "book:chapter:verse" -> marks
    // The largest chapter number met in the book's verses, 0 for a book without verses.
    // ReferenceHits uses it as the upper end of a book that a range runs through.
    std::array<int, 67> chapters{};               // chapters per book
};

// Read once per version for all the cases.
const RefVersion& ReadVersion(const QString& id) {
    // The returned references point into this map. Inserting another version into a std::map
    // leaves existing elements where they are, so a reference from an earlier call stays valid; a
    // container that moves its elements would break that.
    static std::map<QString, RefVersion> read;
    auto found = read.find(id);
    if (found != read.end()) return found->second;
    // The entry is created before anything is read. An id that the version list lacks therefore
    // gives an empty version, which the fixture's check for a non-empty expectation turns into a
    // failure.
    RefVersion& version = read[id];
    auto mainDb = builtdata::OpenMainDb();
    const auto tables = builtdata::BookTables(*mainDb);
    mainDb->Close();
    for (const auto& entry : builtdata::ReadVersionList()) {
        if (entry.Id() != id) continue;
        auto db = builtdata::OpenVersionDb(builtdata::VersionDbPath(entry));
        for (int book = 1; book <= 66; ++book) {
            if (!db->HasTable(tables[book])) continue;
            const QStringList ids = builtdata::Column(*db, tables[book], "id");
            const QStringList places = builtdata::Column(*db, tables[book], "chpver");
            const QStringList texts = builtdata::Column(*db, tables[book], "content");
            auto& verses = version.books[book];
            for (int i = 0; i < ids.size(); ++i) verses.push_back({ids[i].toLongLong(), places[i], texts[i]});
            // The column reads above ask for no order, so the rows are sorted here. Rows with
            // equal ids keep the order in which they were read.
            std::stable_sort(verses.begin(), verses.end(), [](const RefVerse& a, const RefVerse& b) { return a.id < b.id; });
            // The chapter is the part before the colon: "3:16" gives 3.
            for (const RefVerse& verse : verses) version.chapters[book] = std::max(version.chapters[book], verse.chpVer.section(':', 0, 0).toInt());
        }
        const QStringList keys = builtdata::Column(*db, "TagMark", "tagkey");
        const QStringList marks = builtdata::Column(*db, "TagMark", "content");
        // Insert replaces the value of a key already present, so walking the rows backwards leaves
        // the marks of the earliest one.
        for (int i = keys.size() - 1; i >= 0; --i) version.tagMarks.insert(keys[i], marks[i]);  // the first row of a key wins
        db->Close();
    }
    return version;
}

struct RefTerm {
    QString text;
    bool negated = false;
};

// The query language for the cases below: pieces between <AND>, <OR>, <NOT>.
std::vector<std::vector<RefTerm>> ParseGroups(const QString& query) {
    std::vector<std::vector<RefTerm>> groups(1);
    static const QRegularExpression tag("<(AND|OR|NOT)>");
    QString before = "AND";
    // An OR opens its group even when the piece after it is empty, so a group without terms can
    // result; IsCandidate treats such a group as not met. Empty pieces are dropped, which Exact
    // relies on to move forward.
    const auto add = [&](const QString& piece) {
        if (before == "OR") groups.emplace_back();
        if (!piece.isEmpty()) groups.back().push_back({piece, before == "NOT"});
    };
    qsizetype from = 0;
    for (auto it = tag.globalMatch(query); it.hasNext();) {
        const auto match = it.next();
        // The piece must be added before the new tag is stored, since add still needs the tag on
        // the piece's left.
        add(query.mid(from, match.capturedStart() - from));
        before = match.captured(1);
        from = match.capturedEnd();
    }
    add(query.mid(from));
    return groups;
}

QString PlainApostrophes(QString text) { return text.replace(QChar(0x2019), QChar('\'')); }

// What the database selects: in some group every plain term is in the verse
// and no negated one, without regard to case, either apostrophe for either.
bool IsCandidate(const std::vector<std::vector<RefTerm>>& groups, const QString& content) {
    const QString text = PlainApostrophes(content);
    for (const auto& group : groups) {
        // Without this start value a group with no terms would be met by every verse.
        bool met = !group.empty();
        // The comparison binds tighter than the &&. A plain term needs contains to be true, a
        // negated one needs it to be false; a single miss keeps met false for the rest of the
        // group.
        for (const RefTerm& term : group) met = met && text.contains(PlainApostrophes(term.text), Qt::CaseInsensitive) != term.negated;
        if (met) return true;
    }
    return false;
}

// One "start,length,SEARCH" item per occurrence, with their count.
struct RefItems {
    int count = 0;
    QStringList items;
};

// Builds one pattern for the term and runs it over the unchanged text, so the positions fit the
// verse as stored. For "Lord's" the pattern is Lord, then a class of both apostrophes, then s,
// with a test on either side that no ASCII letter or digit adjoins.
RefItems WholeWords(const QString& term, const QString& content, bool matchCase) {
    QStringList pieces = PlainApostrophes(term).split('\'');
    // The pieces are escaped before they are joined. Escaping the joined pattern would turn the
    // apostrophe class into literal text.
    for (QString& piece : pieces) piece = QRegularExpression::escape(piece);
    QString pattern = pieces.join("['\\x{2019}]");
    static const QRegularExpression alnum("^[A-Za-z0-9]$");
    // The side tests apply just where the term itself ends in a letter or digit. "amen," gets the
    // left test but none on the right, so it is still found in "amen,so".
    if (alnum.match(term.left(1)).hasMatch()) pattern = "(?<![A-Za-z0-9])" + pattern;
    if (alnum.match(term.right(1)).hasMatch()) pattern += "(?![A-Za-z0-9])";
    const QRegularExpression word(pattern, matchCase ? QRegularExpression::NoPatternOption
                                                      : QRegularExpression::CaseInsensitiveOption);
    RefItems found;
    for (auto it = word.globalMatch(content); it.hasNext();) {
        const auto match = it.next();
        ++found.count;
        found.items << QString("%1,%2,SEARCH").arg(match.capturedStart()).arg(match.capturedLength());
    }
    return found;
}

// Case-sensitive and without word boundaries. Each search resumes behind the last occurrence, so
// "aa" in "aaaa" is found at 0 and 2, not at 1. The term must not be empty, or the position would
// stop advancing.
RefItems Exact(const QString& term, const QString& content) {
    RefItems found;
    for (qsizetype at = content.indexOf(term); at >= 0; at = content.indexOf(term, at + term.size())) {
        ++found.count;
        found.items << QString("%1,%2,SEARCH").arg(at).arg(term.size());
    }
    return found;
}

// Adds up the occurrences of all groups that do not fail. Items follow the order of the terms in
// the query, not their place in the verse, and a term standing in two groups is counted twice.
RefItems Occurrences(const std::vector<std::vector<RefTerm>>& groups, const QString& content, bool chinese, bool matchCase) {
    RefItems verse;
    for (const auto& group : groups) {
        RefItems counted;
        bool failed = false;
        for (const RefTerm& term : group) {
            // Negation has done its work in IsCandidate, and just for its own group. With
            // "God<OR>Lord<NOT>spirit" a verse holding all three words is selected through God,
            // and its Lord is counted as well.
            if (term.negated) continue;
            const RefItems found = chinese ? Exact(term.text, content) : WholeWords(term.text, content, matchCase);
            // Only the English executor needs every term of a group.
            if (!chinese && found.count == 0) failed = true;
            counted.count += found.count;
            counted.items += found.items;
        }
        if (failed) continue;
        verse.count += counted.count;
        verse.items += counted.items;
    }
    return verse;
}

struct Case {
    const char* version;
    const char* query;  // UTF-8
    const char* from;   // "" or "book:chapter"
    const char* to;
    bool matchCase;
    bool chinese;
};

// "book:chpver count tags text" of every hit, in the order searched.
QStringList ReferenceHits(const Case& c) {
    const RefVersion& version = ReadVersion(c.version);
    const auto groups = ParseGroups(QString::fromUtf8(c.query));
    // The chapters searched per book, in book order (0: the whole book).
    std::vector<std::pair<int, std::pair<int, int>>> units;
    const QString from = c.from, to = c.to;
    if (from.isEmpty()) {
        // 1000 acts as an open upper end, so no chapter count is needed for a search over the
        // whole text.
        for (int book = 1; book <= 66; ++book) units.push_back({book, {1, 1000}});
    } else {
        int firstBook = from.section(':', 0, 0).toInt(), firstChapter = from.section(':', 1).toInt();
        int lastBook = to.section(':', 0, 0).toInt(), lastChapter = to.section(':', 1).toInt();
        // Pairs compare by book first and chapter second, so 43:3 to 40:5 is turned round into
        // 40:5 to 43:3.
        if (std::make_pair(firstBook, firstChapter) > std::make_pair(lastBook, lastChapter)) {
            std::swap(firstBook, lastBook);
            std::swap(firstChapter, lastChapter);
        }
        for (int book = firstBook; book <= lastBook; ++book) {
            // Only the first and last book are cut. For 40:5 to 43:3, book 40 runs from 5 to its
            // last chapter, 41 and 42 are whole, and 43 runs from 1 to 3.
            units.push_back({book, {book == firstBook ? firstChapter : 1, book == lastBook ? lastChapter : version.chapters[book]}});
        }
    }
    QStringList hits;
    for (const auto& [book, chapters] : units) {
        for (const RefVerse& verse : version.books[book]) {
            const int chapter = verse.chpVer.section(':', 0, 0).toInt();
            if (chapter < chapters.first || chapter > chapters.second) continue;
            if (!IsCandidate(groups, verse.content)) continue;
            const RefItems found = Occurrences(groups, verse.content, c.chinese, c.matchCase);
            // Selection works on substrings and counting on whole words, so a verse that has "the"
            // just inside "other" is a candidate but no hit.
            if (found.count == 0) continue;
            const QString key = QString("%1:%2").arg(book).arg(verse.chpVer);
            QStringList tags;
            // Stored marks come before the search marks. Empty marks are left out, or the joined
            // text would begin with a stray separator.
            if (!version.tagMarks.value(key).isEmpty()) tags << version.tagMarks.value(key);
            tags += found.items;
            // The last two values go in through one call. Filled in one after the other, a percent
            // sign with a digit in the marks could be taken for a placeholder.
            hits << QString("%1 %2 %3 %4").arg(key).arg(found.count).arg(tags.join('|'), verse.content);
        }
    }
    return hits;
}

// ---- The search -----------------------------------------------------------------------

// The program's data opened once, from a copy of the built data folder.
class BuiltDataSearch : public ::testing::Test {
protected:
    // Runs once for the suite. Without built data it returns with opened_ still false, and SetUp
    // skips the tests.
    static void SetUpTestSuite() {
        if (builtdata::DataDir().isEmpty()) return;
        programFolder_ = new QTemporaryDir;
        const QString data = programFolder_->filePath("data");
        opened_ = CopyFolder(builtdata::DataDir(), data);
        qputenv("LUMORA_APP_DIR", programFolder_->path().toUtf8());
        QString error;
        // A failed copy short-circuits, so OpenProgramData is not run on half a folder; the error
        // text is then empty.
        opened_ = opened_ && tooldata::OpenProgramData(error);
        if (!opened_) ADD_FAILURE() << "the copied data cannot be opened: " << qPrintable(error);
    }

    // The copy goes with the suite (the open files stay readable until the
    // process ends, and no test of the suite runs after this).
    static void TearDownTestSuite() {
        qunsetenv("LUMORA_APP_DIR");
        delete programFolder_;
        programFolder_ = nullptr;
    }

    void SetUp() override {
        // The skip has to come before the assertion, because opened_ is also false when there is
        // no data.
        if (builtdata::DataDir().isEmpty()) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(opened_);
    }

    static bool CopyFolder(const QString& from, const QString& to) {
        QDir().mkpath(to);
        for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = QDir(to).filePath(entry.fileName());
            // Folders are copied by recursion, files by QFile::copy, which refuses to overwrite an
            // existing target. The first failure ends the whole copy.
            if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target)) return false;
        }
        return true;
    }

    // Runs the real search for a case and writes its hits in the format of ReferenceHits. The
    // chinese flag is not passed on: it tells the reference alone which counting rule to expect.
    static QStringList SearchHits(const Case& c) {
        findtool::Options options;
        options.version = c.version;
        options.query = QString::fromUtf8(c.query);
        options.from = c.from;
        options.to = c.to;
        options.matchCase = c.matchCase;
        QString error;
        // Expectations rather than assertions, since the fatal ASSERT macros can be used just in
        // functions that return void.
        EXPECT_TRUE(findtool::ApplyConditions(options, error)) << qPrintable(error);
        EXPECT_EQ(findtool::RunQuery(options.query), FindStatus::Done) << qPrintable(FindBas().FindReport);
        QStringList hits;
        const FindBasState& s = FindBas();
        for (int i = 1; i <= s.FindHitCount; ++i) {
            const FindHit& hit = s.FindHits[i];
            hits << QString("%1:%2 %3 %4 %5").arg(hit.Volume).arg(hit.ChpVer).arg(hit.Count).arg(hit.Tags, hit.Text);
        }
        // The hits must be copied out before this call, which empties the working list.
        ReleaseFindWork();
        return hits;
    }

    static inline QTemporaryDir* programFolder_ = nullptr;
    static inline bool opened_ = false;
};

TEST_F(BuiltDataSearch, HitsAndMarksAgreeWithAPlainReading) {
    const Case cases[] = {
        {"kjv", "the", "", "", false, false},
        {"kjv", "love<AND>world", "", "", false, false},
        {"kjv", "God<OR>Lord<NOT>spirit", "", "", false, false},
        {"kjv", "Lord's", "", "", false, false},
        {"kjv", "The<OR>LORD", "", "", true, false},
        {"kjv", "Jesus", "43:3", "40:5", false, false},
        {"gnt", "God's<OR>don't", "", "", false, false},
        {"cunpshen", "神說", "", "", false, true},
        {"cunpshen", "神<OR>愛", "19:1", "43:3", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3-%4").arg(c.version, QString::fromUtf8(c.query), c.from, c.to).toStdString());
        const QStringList expected = ReferenceHits(c);
        // Two empty lists would agree, so a case that finds nothing could not prove anything.
        EXPECT_FALSE(expected.isEmpty());
        const QStringList hits = SearchHits(c);
        EXPECT_EQ(hits.size(), expected.size());
        // The first difference, readable, rather than two lists of thousands.
        const auto differ = std::mismatch(hits.begin(), hits.end(), expected.begin(), expected.end());
        if (differ.first != hits.end() || differ.second != expected.end()) {
            ADD_FAILURE() << "searched:  " << qPrintable(differ.first != hits.end() ? *differ.first : QString("(none)"))
                          << "\nreference: " << qPrintable(differ.second != expected.end() ? *differ.second : QString("(none)"));
        }
    }
}

}  // namespace
