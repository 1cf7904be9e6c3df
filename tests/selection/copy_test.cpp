// Copying: the selection, its plain form, a whole pane, the copy files and the
// header of the search report.
#include "tests/selection/SelectionFixture.h"

#include "panes/CopyBas.h"
#include "panes/TextSelection.h"
#include "platform/PrivateFolder.h"
#include "platform/System.h"
#include "startup/BibleBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace seltest {
namespace {

class Copy : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        AddRow("3:1", {{"#1", "In the beginning "}, {"was the Word, "}});
        AddRow("3:2", {{"#2", "and the Word was "}, {"with God."}});
        WindowRec& r = drawtest::Pane();
        r.Rows[1].Label = "1";
        r.Rows[1].Text = "In the beginning was the Word, ";
        r.Rows[2].Label = "2";
        r.Rows[2].Text = "and the Word was with God.";
        r.Volume = 43;
        BibleBas().VolEName[43] = "John";
        platform::SetTempPathForTests(temp.path());
        platform::SetProcessLauncherForTests([this](const QString&, const QStringList& args) {
            opened << args;
            return true;
        });
    }
    // The launcher holds a pointer to this fixture and must be taken out before the fixture is
    // gone. The global states are put back to their defaults so that no later test sees this one's
    // names.
    void TearDown() override {
        platform::SetTempPathForTests(std::nullopt);
        platform::SetProcessLauncherForTests(nullptr);
        BibleBas() = BibleBasState();
        VersionBas() = VersionBasState();
        TextTables() = TextTablesState();
        SelectionTest::TearDown();
    }
    QTemporaryDir temp;
    QStringList opened;
};

TEST_F(Copy, FromTheMiddleOfOneVerseToTheMiddleOfTheNext) {
    Drag(XAfter(2, 4), MidY(2), XAfter(3, 5), MidY(3));
    // With true the call answers whether there is something to copy, -1 here and 0 for an empty
    // band; with false it copies and returns 0.
    EXPECT_EQ(CopySelectedText(CopyToClipboard, true), -1);
    EXPECT_EQ(CopySelectedText(CopyToClipboard, false), 0);
    EXPECT_EQ(platform::ClipboardGetText(), "the Word, \r\n3:2 and ");
    // The plain form leaves out both the line end and the verse reference that the clipboard text
    // has between the verses.
    EXPECT_EQ(GetSelectedPlainText(), "the Word, and ");
    EXPECT_EQ(WindowBas().PlainCopyFlag, 0);
}

TEST_F(Copy, TwoLinesOfOneVerseJoinWithoutALineEnd) {
    Drag(XAfter(1, 4), MidY(1), XAfter(2, 3), MidY(2));
    CopySelectedText(CopyToClipboard, false);
    EXPECT_EQ(platform::ClipboardGetText(), "the beginning was");
}

TEST_F(Copy, AnEmptyBandIsNothingAndNoSelectionCopiesNothing) {
    // Press and release at the same point give a selection without width.
    Drag(40, MidY(1), 40, MidY(1));
    EXPECT_EQ(CopySelectedText(CopyToClipboard, true), 0);
    WindowBas().CurSelection.Win = 0;  // FirstWin - 1: none
    platform::ClipboardSetText("kept");
    EXPECT_EQ(CopySelectedText(CopyToClipboard, false), 0);
    EXPECT_EQ(platform::ClipboardGetText(), "kept");
    EXPECT_EQ(GetSelectedPlainText(), "");
}

TEST_F(Copy, AWholeEnglishPaneInVerseLayout) {
    CopyWindowText(1, CopyToClipboard);
    EXPECT_EQ(platform::ClipboardGetText(),
              "John Chapter 3\r\n\r\n3:1  In the beginning was the Word, \r\n3:2  and the Word was with God.");
}

TEST_F(Copy, ACopyFileTakesTheNextFreeNumberEndsInCrLfAndOpensInTheViewer) {
    // Opening a QFile for writing doesn't create missing folders, so the folder has to be there
    // first.
    ASSERT_TRUE(platform::MakePrivateFolder(QFileInfo(CopyFileName(1)).path()));
    for (int n : {1, 2, 3, 4}) {
        QFile f(CopyFileName(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile::remove(CopyFileName(2));
    // Characters 4 to 7 of the line, counting the verse number, are "the"; the file adds the line
    // end that a clipboard copy of part of a verse doesn't have.
    Drag(XAfter(1, 4), MidY(1), XAfter(1, 7), MidY(1));
    CopySelectedText(CopyToNotepad, false);
    QFile written(CopyFileName(2));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the gap at 002 is filled first";
    EXPECT_EQ(written.readAll(), QByteArray("the\r\n"));
    EXPECT_EQ(opened, QStringList{QFileInfo(CopyFileName(2)).absoluteFilePath()});
    // Numbers 1 to 4 are all taken again, so this copy goes to 5.
    CopyWindowText(1, CopyToNotepad);
    EXPECT_TRUE(QFile::exists(CopyFileName(5)));
}

// The report's header from a hand-made result set.
class Report : public Copy {
protected:
    void SetUp() override {
        Copy::SetUp();
        VersionBasState& v = VersionBas();
        v.VersionTable.resize(2);
        v.VersionTable[1].ShortName = "KJV";
        v.VersionCount = 1;
        TextTablesState& t = TextTables();
        // Each string names its own index, so an expected text shows which one was used: ticked
        // item 4 gives U100, 5 gives U101 and 9 gives U105.
        for (int code = 0; code <= 110; ++code) t.UiStrings << QString("U%1").arg(code);
        BibleBas().VolESimName[40] = "Mt";
        BibleBas().VolESimName[43] = "Jn";
        report.VersionIndex = 1;
        report.TargetKind = "BIBLE";
        report.Condition = "word";
    }
    // The third line of the report, after the version and the condition.
    QString ScopeLine() const { return BuildSearchReport(report).section("\r\n", 2, 2); }
    FindReport report;
};

TEST_F(Report, ScopesInTheEnglishHeader) {
    struct Case {
        std::vector<int> ticked;
        const char* scope;
    } cases[] = {
        {{1}, "Scopes: whole book"},
        {{2}, "Scopes: the OLd Testament"},
        {{4, 5}, "Scopes: U100, U101"},
        {{4, 5, 3}, "Scopes: U100, U101, the New Testament"},
        {{9}, "Scopes: U105"},
    };
    for (const Case& c : cases) {
        // Ticks are kept by item number, so the order in a case's list has no effect: the New
        // Testament, item 3, is named after items 4 and 5 because the report puts it there.
        // Clearing keeps one case's ticks out of the next.
        report.Ticked = {};
        for (int item : c.ticked) report.Ticked[item] = true;
        EXPECT_EQ(ScopeLine(), c.scope);
    }
    EXPECT_EQ(BuildSearchReport(report).section("\r\n", 0, 1), "Version: KJV\r\nCondition: word");
}

// Each chapter moves with its book when the ends are swapped: John 3 to Matthew 5 becomes Matthew
// 5 to John 3. With no first book the other end stands alone, and the chapter 3 still set is left
// out.
TEST_F(Report, ARangeGivenBackwardsIsReportedInReadingOrder) {
    report.FromBook = 43;
    report.FromChapter = 3;
    report.ToBook = 40;
    report.ToChapter = 5;
    EXPECT_EQ(ScopeLine(), "Scopes: From Mt Chpapter 5 to Jn Chpapter 3");
    report.FromBook = 0;
    EXPECT_EQ(ScopeLine(), "Scopes: Mt Chapter5");
}

TEST_F(Report, TheBodyNumbersGroupsAndItemsAndListsTheVersesOfOpenBooks) {
    // Entry 0 is a filler; the nodes of the report start at 1.
    report.Nodes.resize(1);
    report.Nodes.push_back({"3 hits", 0, 0, 0, 0, 0});
    report.Nodes.push_back({"Gospels", -1, 1, 0, 0, 0});
    // The third value is the depth: 0 has no number, 1 gives "1)" and 2 gives "1.1)". John has -1
    // as its second value and its two verses are listed; Mark has 0 there and shows its heading
    // alone, so no verse was added for it.
    report.Nodes.push_back({"John (2)", -1, 2, 1, 2, 0});
    report.Nodes.push_back({"Mark (1)", 0, 2, 3, 3, 0});
    report.Verses.push_back({"Jn 1:1", "In the beginning"});
    report.Verses.push_back({"Jn 1:2", "The same"});
    const QString body = BuildSearchReport(report).section("\r\n", 3);
    EXPECT_EQ(body, "3 hits\r\n\r\n1)Gospels\r\n 1.1)John (2)\r\n\r\nJn 1:1  In the beginning\r\n\r\nJn 1:2  The same"
                    "\r\n\r\n 1.2)Mark (1)");
}

}  // namespace
}  // namespace seltest
