// The kinds of pane as one table: the pane set reaches a kind's loading,
// frame, fitting and copy, and the hooks of every pane, only through the
// table; the owners fill their rows at start; a start that forgot them stops
// with a message; and the pane set's sources name no higher module.
#include "tests/panes_set/PaneFixture.h"

#include "tests/common/TestChild.h"

#include "mainwindow/PaneKindSetup.h"
#include "panes/CopyBas.h"
#include "panes/PaneKinds.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "startup/MainBas.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using fixture::PaneTest;

class PaneKindTable : public PaneTest, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        RegisterPaneKinds();
        PaneTest::TearDown();
    }

    // A row whose hooks only record that they were reached.
    PaneKind RecordingKind() {
        PaneKind kind;
        kind.Load = [this](int position) { calls << QString("load %1").arg(position); };
        kind.LayoutFrame = [this](int position) { calls << QString("frame %1").arg(position); };
        kind.Relayout = [this](int position) { calls << QString("relayout %1").arg(position); };
        kind.Copy = [this](int position, int mode) { calls << QString("copy %1 %2").arg(position).arg(mode); };
        kind.FollowLinked = [this](int moved, int target, bool redrawNow) {
            calls << QString("follow %1 %2 %3").arg(moved).arg(target).arg(redrawNow);
        };
        return kind;
    }

    QStringList calls;
};

TEST_P(PaneKindTable, ThePaneSetReachesEachHookOfTheKindThroughTheTable) {
    const QString kind = GetParam();
    ShowPanes(2);
    RegisterPaneKind(kind, RecordingKind());
    PaneAt(2).Nature = kind.toLower();  // a load reads the kind in any case

    LoadWindowContent(2);
    ASSERT_EQ(PaneAt(2).Nature, kind);
    LayoutWindowFrame(2);
    RelayoutWindow(2);
    CopyWindowText(2, CopyToClipboard);
    PaneAt(2).LockFlag = -1;  // linked: it follows pane 1
    SyncLinkedWindows(1, true, -1);

    EXPECT_EQ(calls, QStringList({"load 2", "frame 2", "frame 2", "relayout 2", "copy 2 10", "follow 1 2 1"}));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PaneKindTable,
                         ::testing::Values("BIBLE", "INTRO", "COMMENT", "SEARCH", "OUTLINE", "PINYIN", "ZHUYIN"));

TEST_F(PaneKindTable, EveryPaneCallsThePaneSetHooksThroughTheTable) {
    ShowPanes(1);
    PaneSetHooks hooks;
    hooks.CreateMoreFonts = [this](WindowRec& r, platform::LOGFONT&) {
        calls << QString("fonts %1").arg(r.FontSize);
    };
    hooks.ContentFreed = [this](int position) { calls << QString("freed %1").arg(position); };
    hooks.IsReading = [](int) { return false; };
    hooks.ScrolledByDrag = [](int, bool) {};
    hooks.Drawn = [this](int position) { calls << QString("drawn %1").arg(position); };
    RegisterPaneSetHooks(hooks);
    PaneAt(1).FontSize = 19;

    CreateWindowFonts(1);
    DrawWindowText(1, false);
    FreeWindowContent(1);

    EXPECT_EQ(calls, QStringList({"fonts 19", "drawn 1", "freed 1"}));
}

// Which hooks each owner fills: the results pane and the outline bring their
// own source, frame and copy; the phonetic kinds build on the verse text and
// lay its rows out their own way; the text kinds keep the text pane's way.
TEST_F(PaneKindTable, EachOwnerFillsTheRowOfItsKind) {
    struct Row {
        const char* kind;
        bool verseText, wholeBook, resultTree, load, frame, relayout, rows, layoutRow, sameItem, copy, copyItems,
            leads, follows;
    };
    const Row rows[] = {
        // kind     verse  book   tree   load   frame  relay  rows   layRow item   copy   items  leads  follows
        {"BIBLE",   true,  false, false, false, false, false, true,  false, false, false, false, true,  true},
        {"INTRO",   false, true,  false, false, false, false, true,  false, false, false, false, true,  true},
        {"COMMENT", false, false, false, false, false, false, false, false, false, false, false, true,  true},
        {"SEARCH",  false, false, true,  true,  true,  true,  false, false, false, true,  false, false, false},
        {"OUTLINE", false, true,  false, true,  true,  true,  false, false, true,  false, true,  false, true},
        {"PINYIN",  true,  false, false, false, false, false, true,  true,  false, false, false, true,  true},
        {"ZHUYIN",  true,  false, false, false, false, false, true,  true,  false, false, false, true,  true},
    };
    for (const Row& row : rows) {
        const PaneKind& k = PaneKindOf(row.kind);
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(k.VerseText, row.verseText);
        EXPECT_EQ(k.WholeBook, row.wholeBook);
        EXPECT_EQ(k.ResultTree, row.resultTree);
        EXPECT_EQ(bool(k.Load), row.load);
        EXPECT_EQ(bool(k.LayoutFrame), row.frame);
        EXPECT_EQ(bool(k.Relayout), row.relayout);
        EXPECT_EQ(bool(k.LoadRows), row.rows);
        EXPECT_EQ(bool(k.LayoutRow), row.layoutRow);
        EXPECT_EQ(bool(k.SameItem), row.sameItem);
        EXPECT_EQ(bool(k.Copy), row.copy);
        EXPECT_EQ(bool(k.CopyItems), row.copyItems);
        EXPECT_EQ(k.LeadsLinkedPanes, row.leads);
        EXPECT_EQ(bool(k.FollowLinked), row.follows);
    }
    // The verse pointer: always in a Bible pane, in the phonetic panes only
    // under release "2.0", never in the others.
    for (const char* release : {"1.0", "2.0"}) {
        MainBas().ReleaseVersion = release;
        SCOPED_TRACE(release);
        for (const QString& name : PaneKindNames()) {
            const PaneKind& k = PaneKindOf(name);
            const bool expected = name == "BIBLE" || (QString(release) == "2.0" && k.LayoutRow);
            EXPECT_EQ(k.VersePointer && k.VersePointer(), expected) << name.toStdString();
        }
    }
    const PaneSetHooks& hooks = PaneSetHooksOf();
    EXPECT_TRUE(hooks.CreateMoreFonts && hooks.ContentFreed && hooks.IsReading && hooks.ScrolledByDrag && hooks.Drawn);
    EXPECT_EQ(MissingPaneKinds(), "");
}

TEST_F(PaneKindTable, AStartWithoutRegistrationStopsAtTheFirstPaneNamingWhatIsMissing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildrenTemporaryFolder childrenTemporary;
    ShowPanes(1);
    ResetPaneKindsForTests();
    EXPECT_EQ(MissingPaneKinds(), "BIBLE, INTRO, COMMENT, SEARCH, OUTLINE, PINYIN, ZHUYIN, pane-set hooks");
    EXPECT_DEATH(LayoutWindowFrame(1), "not registered.*BIBLE.*RegisterPaneKinds");

    // One owner left out: its kinds are named.
    RegisterPaneKinds();
    PaneKinds().Kinds.erase("OUTLINE");
    PaneKinds().Complete = false;
    EXPECT_EQ(MissingPaneKinds(), "OUTLINE");
    EXPECT_DEATH(LoadWindowContent(1), "missing: OUTLINE\\)");
}

// The pane set lies below the search, the navigation and the phonetics: its
// sources include none of their headers (they reach them through the table).
TEST(PaneSetSources, IncludeNothingFromTheSearchTheNavigationOrThePhonetics) {
    const QString panes = QDir(qEnvironmentVariable("LUMORA_SOURCE_DIR")).filePath("panes");
    const QRegularExpression upward(R"(^\s*#\s*include\s*[<"](search|navigation|phonetics)/)");
    QStringList found;
    int files = 0;
    QDirIterator it(panes, {"*.cpp", "*.h"}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << file.fileName().toStdString();
        ++files;
        QTextStream in(&file);
        for (int line = 1; !in.atEnd(); ++line) {
            const QString text = in.readLine();
            if (upward.match(text).hasMatch())
                found << QString("%1:%2: %3").arg(QFileInfo(file).fileName()).arg(line).arg(text.trimmed());
        }
    }
    EXPECT_GT(files, 10) << "the pane set's sources are in " << panes.toStdString();
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

}  // namespace
