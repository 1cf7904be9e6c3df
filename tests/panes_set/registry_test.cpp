// The registry of open version databases: one connection per file, shared,
// closed when no open pane uses it, reopened into the same entry; a file that
// cannot be opened is reported and leaves the pane empty.
#include "tests/panes_set/PaneFixture.h"

#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/SettingsBas.h"
#include "startup/VersionBas.h"

#include <QFile>

namespace {

using fixture::Messages;

class Registry : public fixture::PaneTest {
protected:
    // Whether another opener can get the file now (the registry opens exclusively).
    bool FileIsFree(const QString& path) {
        try {
            dao::OpenDatabase(path, true, true, BibleDbConnect())->Close();
            return true;
        } catch (const dao::DaoError&) {
            return false;
        }
    }
    void GivePane(int position, const QString& path, int index) {
        WindowRec& r = PaneAt(position);
        r.DbPath = path;
        r.DbIndex = index;
        r.WinClosed = 0;
    }
};

TEST_F(Registry, TwoPanesShareOneConnectionThatClosesWithTheLastAndReopensInTheSameEntry) {
    Start("kjv,kjv,King James Version,kjv,0,0,0\n");
    WriteDb("kjv");
    WindowBas().WinCount = 2;
    const QString path = folder.Data() + "kjv.idx";

    const int first = OpenBibleDatabase(path);
    const int second = OpenBibleDatabase(path);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(WindowBas().OpenDbCount, 1);
    ASSERT_NE(OpenDb(1), nullptr);
    EXPECT_FALSE(FileIsFree(path)) << "opened exclusively";

    GivePane(1, path, first);
    GivePane(2, path, second);
    PaneAt(1).WinClosed = -1;
    CloseBibleDatabase(1);
    EXPECT_EQ(WindowBas().OpenDbList[1].State, "OPEN") << "pane 2 still shows it";
    EXPECT_NE(OpenDb(1), nullptr);

    PaneAt(2).WinClosed = -1;
    CloseBibleDatabase(2);
    EXPECT_EQ(WindowBas().OpenDbList[1].State, "CLOSE");
    EXPECT_EQ(OpenDb(1), nullptr);
    EXPECT_TRUE(FileIsFree(path));
    CloseBibleDatabase(2);  // an entry already closed is not closed again
    EXPECT_EQ(WindowBas().OpenDbList[1].State, "CLOSE");

    EXPECT_EQ(OpenBibleDatabase(path), 1);
    EXPECT_EQ(WindowBas().OpenDbCount, 1);
    ASSERT_NE(OpenDb(1), nullptr);
    EXPECT_NO_THROW(OpenDb(1)->OpenRecordset("TagMark")->Close());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Registry, PathsThatDifferOnlyInCaseAreTwoEntries) {
    Start("kjv,kjv,King James Version,kjv,0,0,0\n");
    WriteDb("kjv");
    WriteDb("KJV");
    EXPECT_EQ(OpenBibleDatabase(folder.Data() + "kjv.idx"), 1);
    EXPECT_EQ(OpenBibleDatabase(folder.Data() + "KJV.idx"), 2);
    EXPECT_EQ(OpenBibleDatabase(folder.Data() + "kjv.idx"), 1);
    EXPECT_EQ(WindowBas().OpenDbCount, 2);
}

TEST_F(Registry, CloseUnusedKeepsADatabaseAnOpenPaneShowsAndClosesOneNoPaneShows) {
    Start("kjv,kjv,King James Version,kjv,0,0,0\ngnt,gnt,World English Bible,web,0,1,0\n");
    WriteDb("kjv");
    WriteDb("web");
    const int kjv = OpenBibleDatabase(folder.Data() + "kjv.idx");
    const int web = OpenBibleDatabase(folder.Data() + "web.idx");
    // A pane kept beyond the shown ones counts while it is not closed.
    WindowBas().WinCount = 1;
    GivePane(3, folder.Data() + "kjv.idx", kjv);
    CloseUnusedBibleDatabase(kjv);
    CloseUnusedBibleDatabase(web);
    EXPECT_EQ(WindowBas().OpenDbList[kjv].State, "OPEN");
    EXPECT_EQ(WindowBas().OpenDbList[web].State, "CLOSE");
    CloseUnusedBibleDatabase(0);
    CloseUnusedBibleDatabase(99);
    CloseAllBibleDatabases();
    EXPECT_EQ(WindowBas().OpenDbList[kjv].State, "CLOSE");
    EXPECT_EQ(WindowBas().OpenDbCount, 2) << "the list keeps its entries";
}

TEST_F(Registry, ChineseVersionsLieInTheLocalesSubfolder) {
    Start("kjv,kjv,King James Version,kjv,0,0,0\ncunpshen,cunp,CUNP,cunp,1,1,1\n");
    EXPECT_EQ(BibleDatabasePath(1), folder.Data() + "kjv.idx");
    EXPECT_EQ(BibleDatabasePath(2), folder.Data() + "general/cunp.idx");
    MainBas().LocaleKind = 2;
    EXPECT_EQ(BibleDatabasePath(2), folder.Data() + "chinese/cunp.idx");
    EXPECT_EQ(BibleDatabasePath(1), folder.Data() + "kjv.idx");
}

TEST_F(Registry, AFileThatCannotBeOpenedIsReportedAndLeavesNoEntry) {
    Start("kjv,kjv,King James Version,kjv,0,0,0\n");
    const QString path = folder.Data() + "kjv.idx";
    EXPECT_EQ(OpenBibleDatabase(path), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Open " + path + " error!");
    EXPECT_EQ(Messages()[0].title, "Lumora 1.0") << "under the title the main window shows";
    EXPECT_EQ(WindowBas().OpenDbCount, 0);
    EXPECT_EQ(OpenDb(0), nullptr);

    // Not a database at all: still the same unreadable file, told once a run.
    folder.WriteDataFile("kjv.idx", QByteArray(2048, 'x'));
    EXPECT_EQ(OpenBibleDatabase(path), 0);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(WindowBas().OpenDbCount, 0);

    // Once the file is there, the next request opens it.
    QFile::remove(path);
    WriteDb("kjv");
    EXPECT_EQ(OpenBibleDatabase(path), 1);
    EXPECT_EQ(Messages().size(), 1u);

    // A failure after that open is news again.
    CloseAllBibleDatabases();
    QFile::remove(path);
    EXPECT_EQ(OpenBibleDatabase(path), 0);
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_EQ(OpenBibleDatabase(path), 0);
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(Registry, AReopenThatFailsKeepsTheEntryClosedAndReportsIt) {
    Start("kjv,kjv,King James Version,kjv,0,0,0\n");
    WriteDb("kjv");
    const QString path = folder.Data() + "kjv.idx";
    ASSERT_EQ(OpenBibleDatabase(path), 1);
    CloseAllBibleDatabases();
    QFile::remove(path);
    EXPECT_EQ(OpenBibleDatabase(path), 0);
    EXPECT_EQ(WindowBas().OpenDbList[1].State, "CLOSE");
    EXPECT_EQ(Messages().size(), 1u);
}

// The program goes on: the pane shows nothing, the settings keep the pane's
// place, and the pane loads once the file is there.
TEST_F(Registry, APaneWhoseDatabaseCannotBeOpenedStaysEmptyAndItsSettingsSurvive) {
    WriteSetting("Code1", "1:2:4");
    WriteSetting("Volume1", "1");
    WriteSetting("Chapter1", "2");
    WriteSetting("CurSaveLine1", "7");
    WriteSetting("FontSize1", "30");
    Start("kjv,kjv,King James Version,kjv,0,0,0\n");
    WindowBas().FirstLoad = -1;
    ShowPanes(1);

    LoadWindowContent(1);
    const WindowRec& r = PaneAt(1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Open " + folder.Data() + "kjv.idx error!");
    EXPECT_EQ(r.RowCount, 0);
    EXPECT_EQ(r.LineCount, 0);
    EXPECT_EQ(r.DbIndex, 0);
    EXPECT_EQ(r.TagRsState, "");
    EXPECT_FALSE(r.HasScroll);
    EXPECT_EQ(r.NeedReload, 0);
    EXPECT_EQ(r.TitleHeight, 27) << "the frame is still laid out";

    SaveSettings();
    EXPECT_EQ(ReadTextSetting("Code1", ""), "1:2:4");
    EXPECT_EQ(ReadTextSetting("Volume1", ""), "1");
    EXPECT_EQ(ReadTextSetting("Chapter1", ""), "2");
    EXPECT_EQ(ReadTextSetting("CurSaveLine1", ""), "7");
    EXPECT_EQ(ReadTextSetting("FontSize1", ""), "30");
    EXPECT_EQ(ReadTextSetting("WinClosed1", ""), "False");

    // Closing it at exit keeps its place too.
    CloseWindow(1);
    EXPECT_EQ(r.Code, "1:2:4");

    // A later run with the file in place shows the pane.
    WriteDb("kjv");
    PaneAt(1).WinClosed = 0;
    LoadWindowContent(1);
    EXPECT_GT(PaneAt(1).RowCount, 0);
    EXPECT_EQ(Messages().size(), 1u);
}

}  // namespace

namespace {

// A version database that opens but lacks its tables: reported, the pane
// stays empty and the program goes on.
TEST_F(Registry, ADatabaseWithoutItsTablesLeavesThePaneEmptyToo) {
    Start("kjv,kjv,King James Version,kjv,0,0,0\n");
    dao::CreateDatabase(folder.Data() + "kjv.idx", BibleDbConnect().mid(5))->Close();
    ShowPanes(1);
    PaneAt(1).Code = "1:1:1";
    LoadWindowContent(1);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "Open " + folder.Data() + "kjv.idx error!");
    EXPECT_EQ(PaneAt(1).RowCount, 0);
    EXPECT_EQ(PaneAt(1).TagRsState, "");
    EXPECT_FALSE(PaneAt(1).NeedReload);
    EXPECT_EQ(PaneAt(1).Code, "1:1:1");
}

}  // namespace
