// End to end on the built data: the real main window, a search run through the
// engine over the complete King James text or the Chinese sample (in both
// editions), its results taken over by pane 3, a book opened, a verse followed
// into pane 1 with its hits highlighted, and undo back to the reading view.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmHover.h"
#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "search/FindBas.h"
#include "search/FindResults.h"
#include "search/FindTree.h"
#include "search/FindView.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    fixture::SendMouse(MainFrm::Widget(), type, p, button, held);
}

void MoveAndClick(const HotSpot& spot) {
    const QPoint p((spot.X1 + spot.X2) / 2, (spot.Y1 + spot.Y2) / 2);
    Send(QEvent::MouseMove, p - QPoint(1, 0), Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

const HotSpot* SpotOf(int position, const QString& tag) {
    const WindowRec& r = PaneAt(position);
    for (int i = 1; i <= r.HotSpotCount; ++i)
        if (r.HotSpots[i].Tag == tag) return &r.HotSpots[i];
    return nullptr;
}


// The text of the words of a pane whose style list holds "SEARCH", joined (a
// hit may be cut into pieces by other marks or by a line end).
QString Highlighted(int position) {
    QString text;
    const WindowRec& r = PaneAt(position);
    for (qint32 w = 1; w <= r.WordCount; ++w)
        if (r.Words[size_t(w)].Tags.split(',').contains("SEARCH")) text += r.Words[size_t(w)].Text;
    return text;
}

// Whether `text` is `hit` said over and over, at least once.
bool OnlyHits(const QString& text, const QString& hit) {
    return !text.isEmpty() && text.size() % hit.size() == 0 && text == hit.repeated(text.size() / hit.size());
}

class BuiltDataResults : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        SetCurrentEdition(GetParam() == 2 ? PalvoEdition() : KetrinEdition());
        MainFrm::Hover() = MainFrm::HoverState();
    }
    void TearDown() override {
        fixture::UnloadMainWindow();
        SetCurrentEdition(KetrinEdition());
    }
    // One pane reading `version` at `code`.
    void Start(int version, const QString& code) {
        data.Start({{"DisplayMode", "1"},
                    {"Version1", QString::number(version)},
                    {"Code1", code},
                    {QString("ParaghFlag%1_1").arg(version), "False"}});
    }
    // The search window's run over one version, then the results shown.
    static void Search(int version, const QString& unicodeQuery) {
        InitFindCondition();
        VersionBasState& v = VersionBas();
        for (int i = 1; i <= v.VersionCount; ++i) v.VersionTable[i].FindChecked = i == version ? -1 : 0;
        PrepareFindRun(codepage::ToProgramText(unicodeQuery));
        ASSERT_EQ(RunFind(), FindStatus::Done) << FindBas().FindReport.toStdString();
        ASSERT_GT(FindBas().FindHitCount, 0);
        KeepFindResult();
        ReleaseFindWork();
        ShowFindResultWindow();
        QApplication::processEvents();
    }

    fixture::BuiltDataWindow data;
};

using KjvResults = BuiltDataResults;

TEST_P(KjvResults, TheOverTheWholeTextOpensItsLargestBookAndFollowsAVerse) {
    Start(3, "43:3:1");
    const QStringList before = fixture::PanePlaces();
    Search(3, "the");
    const FindBasState& f = FindBas();
    const FindTreeState& t = FindTree();
    ASSERT_EQ(PaneAt(3).Nature, "SEARCH");
    EXPECT_EQ(t.FindVerseCount, f.KeptFindHitCount) << "every verse with a hit has its entry";
    qint64 occurrences = 0;
    for (qint32 i = 1; i <= f.KeptFindHitCount; ++i) occurrences += f.KeptFindHits[size_t(i)].Count;
    EXPECT_EQ(t.FindNodes[1].Caption, QString("Count: %1 ").arg(occurrences)) << "one term: occurrences counted";

    qint32 largest = 0;
    for (qint32 n = 2; n <= t.FindNodeCount; ++n) {
        const TreeNode& node = t.FindNodes[size_t(n)];
        if (node.Level == 2 && (!largest || node.LastChild - node.FirstChild >
                                                t.FindNodes[size_t(largest)].LastChild - t.FindNodes[size_t(largest)].FirstChild))
            largest = n;
    }
    ASSERT_GT(largest, 0);
    const qint32 closedLines = PaneAt(3).LineCount;
    ClickResultNode(3, "RESULTHEAD," + QString::number(largest));
    const TreeNode& book = t.FindNodes[size_t(largest)];
    EXPECT_EQ(book.Expanded, -1);
    EXPECT_GE(PaneAt(3).LineCount, closedLines + book.LastChild - book.FirstChild + 1);
    EXPECT_EQ(PaneAt(3).Lines[size_t(PaneAt(3).Scroll.Value)].Node, largest) << "the book's caption is on top";

    const ResultVerse& first = t.FindVerseEntries[size_t(book.FirstChild)];
    const HotSpot* verse = SpotOf(3, "FIND," + QString::number(first.HitIndex));
    ASSERT_NE(verse, nullptr) << "the book's first verse is on the page";
    MoveAndClick(*verse);
    const FindHit& hit = f.KeptFindHits[size_t(first.HitIndex)];
    EXPECT_EQ(PaneAt(1).Volume, hit.Volume);
    EXPECT_EQ(QString("%1:%2").arg(PaneAt(1).Chapter).arg(GetTopVerse(1)), hit.ChpVer);
    EXPECT_TRUE(OnlyHits(Highlighted(1).toLower(), "the")) << Highlighted(1).toStdString();

    MainFrm::ImgButnClick(5);
    EXPECT_EQ(fixture::PanePlaces(), before);
    EXPECT_EQ(FindBas().FindResultShown, 0);
}

// Undo that leaves the results keeps nothing for redo: a redo step taken
// before the search stays the next one, and redo restores that view, which
// the user had, with no results pane.
TEST_P(KjvResults, UndoLeavingTheResultsKeepsTheEarlierRedoStep) {
    Start(3, "43:3:1");
    const QStringList john3 = fixture::PanePlaces();
    QWidget* main = MainFrm::Widget();
    auto clickButton = [main](int butn) { fixture::UserClick(main, MainFrm::ImgButnRect(butn).center()); };
    const ShortRect next = PaneAt(1).TitleArrows[6];
    ASSERT_GT(next.W, 0) << "the pane's next-chapter arrow is laid out";
    fixture::UserClick(main, QPoint(next.X + next.W / 2, next.Y + next.H / 2));
    ASSERT_EQ(PaneAt(1).Chapter, 4);
    const QStringList john4 = fixture::PanePlaces();
    clickButton(5);  // undo: John 3, with John 4 kept for redo
    ASSERT_EQ(fixture::PanePlaces(), john3);
    ASSERT_EQ(UndoBas().RedoTop, 0);

    Search(3, "love");
    ASSERT_EQ(PaneAt(3).Nature, "SEARCH");
    clickButton(5);  // undo: the results are left
    EXPECT_EQ(FindBas().FindResultShown, 0);
    EXPECT_EQ(fixture::PanePlaces(), john3);
    EXPECT_EQ(UndoBas().RedoTop, 0) << "the step from before the search is still the next";
    ASSERT_TRUE(MainFrm::ImgButnVisible(6)) << "redo enabled";

    clickButton(6);  // redo
    EXPECT_EQ(fixture::PanePlaces(), john4);
    EXPECT_EQ(WindowBas().WinCount, 1);
    EXPECT_EQ(UndoBas().RedoTop, -1);
    EXPECT_FALSE(MainFrm::ImgButnVisible(6));
}

INSTANTIATE_TEST_SUITE_P(Ketrin, KjvResults, ::testing::Values(1));

struct ChineseCase {
    int version;          // 1 cunpshen, 2 cunpgod
    const char* query;    // as typed
    int shownName;        // 0: the hits read as typed; else the UI text they read as
};

class ChineseResults : public BuiltDataResults {};

TEST_P(ChineseResults, ANameSearchHighlightsTheNameAsShown) {
    for (const ChineseCase& c : {ChineseCase{1, "神", 0}, ChineseCase{2, "上帝", 163}}) {
        if (MainFrm::IsLoaded()) MainFrm::Unload();
        Start(c.version, "43:3:1");
        const QStringList before = fixture::PanePlaces();
        Search(c.version, QString::fromUtf8(c.query));
        const QString shown = c.shownName ? UiString(c.shownName) : codepage::ToProgramText(QString::fromUtf8(c.query));
        ClickResultNode(3, "RESULTHEAD,3");  // the first book
        EXPECT_TRUE(OnlyHits(Highlighted(3), shown)) << "results of version " << c.version;

        const qint32 entry = FindTree().FindNodes[3].FirstChild;
        const HotSpot* verse = SpotOf(3, "FIND," + QString::number(FindTree().FindVerseEntries[size_t(entry)].HitIndex));
        ASSERT_NE(verse, nullptr);
        MoveAndClick(*verse);
        EXPECT_TRUE(OnlyHits(Highlighted(1), shown)) << "pane 1 of version " << c.version;
        MainFrm::ImgButnClick(5);
        EXPECT_EQ(fixture::PanePlaces(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ChineseResults, ::testing::Values(1, 2));

}  // namespace
