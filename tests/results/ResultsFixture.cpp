/*
 * Puts a hand-made search result into the program's global find state and reads the laid-out pane
 * back as plain strings a test can compare. SetUp fills the version, book name and UI text tables.
 * A test then calls Keep, builds the tree itself and calls ShowResultsPane, in that order, because
 * the layout works from the tree. Texts go in through P and come out through U, so tests can be
 * written in Unicode whichever edition is set.
 */
#include "tests/results/ResultsFixture.h"

#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "search/FindTree.h"
#include "search/FindView.h"
#include "startup/BibleBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

namespace fixture {

void ResultsTest::SetUp() {
    PaneTest::SetUp();
    // The edition has to be set before the first P below, because P converts the names into the
    // program text of the edition in force.
    codepage::SetCharsPerHanzi(Edition());
    Start("kjv,KJV,King James Version,kjv,0,0,0\ncunpshen,CUNP,CUNP,cunp,1,0,0\n"
          "cunpgod,CUNPGOD,CUNP God,cunpgod,1,0,0\n");
    QStringList& ui = TextTables().UiStrings;
    ui.clear();
    for (int code = 0; code <= 170; ++code) ui << QString("ui%1").arg(code);
    ui[162] = P(QString::fromUtf8("神"));
    ui[163] = P(QString::fromUtf8("上帝"));
    BibleBasState& b = BibleBas();
    for (int book = 1; book <= 66; ++book) {
        b.VolEName[book] = QString("Book%1").arg(book);
        b.VolESimName[book] = QString("Bk%1").arg(book);
        b.VolGbName[book] = P(QString::fromUtf8("书%1").arg(book));
        b.VolGbSimName[book] = P(QString::fromUtf8("书%1").arg(book));
    }
    InitFindCondition();
}

void ResultsTest::TearDown() {
    // The edition is global state, so it goes back to 1 here and a run with 2 does not leak into
    // tests of other fixtures.
    codepage::SetCharsPerHanzi(1);
    PaneTest::TearDown();
}

int ResultsTest::Edition() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // GetParam may only be called in a parameterised test, so value_param is checked first and a
    // TEST_F gets edition 1.
    return info && info->value_param() ? GetParam() : 1;
}

void ResultsTest::Keep(int version, const std::vector<KeptHit>& hits) {
    FindBasState& s = FindBas();
    FindVersion v;
    v.VersionId = VersionBas().VersionTable[version].Id;
    v.VersionIndex = version;
    FindTarget bible;
    bible.Name = "BIBLE";
    // Hits count from 1, so 0 to 0 marks an empty range; three hits give 1 to 3.
    bible.FirstHit = hits.empty() ? 0 : 1;
    bible.LastHit = qint32(hits.size());
    v.Targets.push_back(bible);
    v.TargetCount = 1;
    if (!hits.empty()) {
        v.HitTargets.push_back(1);
        v.HitTargetCount = 1;
    }
    v.CurTarget = 1;
    // Releasing comes before the new fields are filled, since done afterwards it would drop the
    // new result too.
    ReleaseFindResult();
    s.KeptFindCondition = "query";
    s.KeptFindVersions = {FindVersion(), v};
    s.KeptFindVersionCount = 1;
    // Slot 0 is a filler that keeps hit numbers equal to indexes.
    s.KeptFindHits = {FindHit()};
    for (const KeptHit& h : hits) s.KeptFindHits.push_back(FindHit{h.book, h.chpver, P(h.text), h.count, P(h.tags)});
    s.KeptFindHitCount = qint32(hits.size());
    SetUpFindView();
}

WindowRec& ResultsTest::ShowResultsPane(int width, int height) {
    ShowPanes(1, width, height);
    WindowRec& r = PaneAt(1);
    r.Nature = "SEARCH";
    LoadWindowContent(1);
    return r;
}

QStringList ResultsTest::Nodes() {
    QStringList nodes;
    const FindTreeState& t = FindTree();
    for (qint32 n = 1; n <= t.FindNodeCount; ++n) {
        const TreeNode& node = t.FindNodes[size_t(n)];
        nodes << QString("%1|%2|%3|%4").arg(U(node.Caption)).arg(node.Level).arg(node.Expanded).arg(node.Count);
    }
    return nodes;
}

QStringList ResultsTest::ShownLines() {
    QStringList lines;
    const WindowRec& r = PaneAt(1);
    for (qint32 l = 1; l <= r.LineCount; ++l) {
        QString text;
        for (qint32 w = r.Lines[size_t(l)].FirstWord; w <= r.Lines[size_t(l)].LastWord; ++w)
            text += r.Words[size_t(w)].Text;
        lines << U(text);
    }
    return lines;
}

QStringList ResultsTest::LineWords(qint32 line) {
    QStringList words;
    const WindowRec& r = PaneAt(1);
    for (qint32 w = r.Lines[size_t(line)].FirstWord; w <= r.Lines[size_t(line)].LastWord; ++w) {
        const WordEntry& word = r.Words[size_t(w)];
        words << QString("%1:%2:%3").arg(word.X).arg(U(word.Text)).arg(word.Tags);
    }
    return words;
}

QString ResultsTest::P(const QString& unicode) { return codepage::ToProgramText(unicode); }
QString ResultsTest::U(const QString& program) { return codepage::ToUnicode(program); }

}  // namespace fixture
