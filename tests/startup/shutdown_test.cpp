// The pop-up group (unload all, close all but one, Esc) with the stand-in
// windows, the deletion of export files and the order of the shutdown.
#include "tests/startup/StartupFixture.h"

#include "annotations/BookMarkFrm.h"
#include "annotations/MarkColorFrm.h"
#include "annotations/NotePadFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "export/ExportFrm.h"
#include "mainwindow/AboutFrm.h"
#include "mainwindow/DIYFrm.h"
#include "mainwindow/TipsFrm.h"
#include "mainwindow/UndoBas.h"
#include "navigation/CommentFrm.h"
#include "navigation/SelBibleFrm.h"
#include "panes/WindowBas.h"
#include "platform/PrivateFolder.h"
#include "platform/Settings.h"
#include "platform/System.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "startup/ExitBas.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the program's pop-up windows, export clean-up and shutdown for real, and checks what they
// did by the steps they report. The table below holds plain function pointers for each pop-up, so
// one loop can show, query or unload them by number. A step sink set by the fixture collects the
// reported names into a list, and tests compare that list with the exact order expected. The
// export tests point the temporary folder elsewhere before the clean-up and put it back
// afterwards. The shutdown tests first load data and settings, then run the whole exit and check
// both the steps and the state left behind.
struct StandIn {
    // Also the prefix of the window's steps: the tests build "FindFrm.Hide" and "FindFrm.Unload"
    // from it, so it must match the reported name exactly.
    QString name;
    void (*show)();
    bool (*isLoaded)();
    // Not the same as loaded: a window that Esc hid answers false here and may still answer true
    // to isLoaded.
    bool (*isShown)();
    void (*unload)();
};

// Numbered as the group numbers them: index = number.
const StandIn kPopUps[11] = {
    {},
    {"SelBibleFrm", SelBibleFrm::Show, SelBibleFrm::IsLoaded, SelBibleFrm::IsShown, SelBibleFrm::Unload},
    {"FindFrm", FindFrm::Show, FindFrm::IsLoaded, FindFrm::IsShown, FindFrm::Unload},
    {"BookMarkFrm", BookMarkFrm::Show, BookMarkFrm::IsLoaded, BookMarkFrm::IsShown, BookMarkFrm::Unload},
    {"ExportFrm", ExportFrm::Show, ExportFrm::IsLoaded, ExportFrm::IsShown, ExportFrm::Unload},
    {"SelNotePadFrm", SelNotePadFrm::Show, SelNotePadFrm::IsLoaded, SelNotePadFrm::IsShown,
     SelNotePadFrm::Unload},
    {"MarkColorFrm", MarkColorFrm::Show, MarkColorFrm::IsLoaded, MarkColorFrm::IsShown, MarkColorFrm::Unload},
    {"TipsFrm", TipsFrm::Show, TipsFrm::IsLoaded, TipsFrm::IsShown, TipsFrm::Unload},
    {"DIYFrm", DIYFrm::Show, DIYFrm::IsLoaded, DIYFrm::IsShown, DIYFrm::Unload},
    {"NotePadFrm", NotePadFrm::Show, NotePadFrm::IsLoaded, NotePadFrm::IsShown, NotePadFrm::Unload},
    {"CommentFrm", CommentFrm::Show, CommentFrm::IsLoaded, CommentFrm::IsShown, CommentFrm::Unload},
};

class PopUpGroup : public ::testing::Test {
protected:
    // The sink goes in last, so nothing reported by the reset or by these unloads gets into the
    // list and each test begins with no steps.
    void SetUp() override {
        fixture::ResetProgramState(folder.Config());
        for (int n = 1; n <= 10; ++n) kPopUps[n].unload();
        SetStepSink([this](const QString& step) { steps << step; });
    }
    // The sink holds a pointer to this fixture, so it is taken away before the unloads and before
    // the fixture goes.
    void TearDown() override {
        SetStepSink(nullptr);
        // Real windows left loaded would be destroyed after the application.
        for (int n = 1; n <= 10; ++n) kPopUps[n].unload();
    }
    // Shows in number order, which differs from the order UnloadSubForms uses, so an unload order
    // seen in a test cannot simply be the order of showing.
    void ShowAll() {
        for (int n = 1; n <= 10; ++n) kPopUps[n].show();
    }
    // Filled by the sink in the order of reporting. Tests clear it midway to look at one call
    // alone.
    QStringList steps;
    fixture::ProgramFolder folder;
};

TEST_F(PopUpGroup, UnloadSubFormsUnloadsTheLoadedOnesNoteEditorFirst) {
    ShowAll();
    UnloadSubForms();
    // By number this is 9, 4, 1, 3, 6, 5, 2, 7, 8, 10. The list was not cleared after ShowAll, so
    // the comparison also requires that showing a window reports no step.
    EXPECT_EQ(steps, (QStringList{"NotePadFrm.Unload", "ExportFrm.Unload", "SelBibleFrm.Unload",
                                  "BookMarkFrm.Unload", "MarkColorFrm.Unload", "SelNotePadFrm.Unload",
                                  "FindFrm.Unload", "TipsFrm.Unload", "DIYFrm.Unload", "CommentFrm.Unload"}));
    for (int n = 1; n <= 10; ++n) EXPECT_FALSE(kPopUps[n].isLoaded()) << n;

    steps.clear();
    FindFrm::Show();
    UnloadSubForms();
    EXPECT_EQ(steps, QStringList{"FindFrm.Unload"}) << "windows not loaded are left alone";
}

TEST_F(PopUpGroup, CloseOtherSubFormsKeepsOnlyTheNumberedOne) {
    // Zero matches no window, so that round expects all ten to go. With 3, for example, nine
    // windows go and 18 steps are expected, a Hide and an Unload for each, in number order rather
    // than in the order of UnloadSubForms.
    for (int keep = 0; keep <= 10; ++keep) {
        SCOPED_TRACE(keep);
        ShowAll();
        steps.clear();
        CloseOtherSubForms(keep);
        QStringList expected;
        for (int n = 1; n <= 10; ++n) {
            EXPECT_EQ(kPopUps[n].isLoaded(), n == keep) << kPopUps[n].name.toStdString();
            if (n != keep) expected << kPopUps[n].name + ".Hide" << kPopUps[n].name + ".Unload";
        }
        EXPECT_EQ(steps, expected);
        // Takes away the one window kept, so that the next round starts with none loaded. The step
        // it reports is dropped by the clear after the next ShowAll.
        UnloadSubForms();
    }
}

TEST_F(PopUpGroup, EscHidesTheFirstShownPopUpAndLeavesMostOfThemLoaded) {
    EXPECT_EQ(CloseTopSubForm(), 0) << "nothing loaded: Esc quits";
    FindFrm::Show();
    BookMarkFrm::Show();
    // -1 means that a window took the key, 0 that none did. FindFrm goes first although
    // BookMarkFrm was shown after it, so the latest window shown does not have precedence.
    EXPECT_EQ(CloseTopSubForm(), -1);
    EXPECT_TRUE(FindFrm::IsLoaded());
    EXPECT_FALSE(FindFrm::IsShown());
    EXPECT_TRUE(BookMarkFrm::IsShown());
    // A window that Esc hid stays loaded but no longer takes the key: the next
    // Esc goes to the next shown window, and with none shown Esc goes on.
    EXPECT_EQ(CloseTopSubForm(), -1);
    EXPECT_EQ(steps, (QStringList{"FindFrm.Hide", "BookMarkFrm.Hide"}));
    EXPECT_FALSE(BookMarkFrm::IsShown());
    EXPECT_TRUE(BookMarkFrm::IsLoaded());
    EXPECT_EQ(CloseTopSubForm(), 0) << "only hidden windows left: Esc is not swallowed";
}

TEST_F(PopUpGroup, EscUnloadsTheNoteEditorAndTheCommentaryPopUp) {
    // These two are unloaded as well as hidden. Each round leaves its window unloaded, so 10 is
    // tried without 9 in the way, and the last call finds nothing to close.
    for (int number : {9, 10}) {
        steps.clear();
        kPopUps[number].show();
        EXPECT_EQ(CloseTopSubForm(), -1);
        EXPECT_FALSE(kPopUps[number].isLoaded());
        EXPECT_EQ(steps, (QStringList{kPopUps[number].name + ".Hide", kPopUps[number].name + ".Unload"}));
    }
    EXPECT_EQ(CloseTopSubForm(), 0);
}

TEST_F(PopUpGroup, TheAboutBoxGoesWithEveryNumberButZeroAndFirstOnEsc) {
    AboutFrm::Show();
    ASSERT_TRUE(AboutFrm::IsLoaded());
    BookMarkFrm::Show();
    // The About box is not in the numbered table, so it cannot be the one kept. Here 3 keeps
    // BookMarkFrm and the box still goes.
    CloseOtherSubForms(3);
    EXPECT_FALSE(AboutFrm::IsLoaded());
    EXPECT_TRUE(BookMarkFrm::IsLoaded());

    AboutFrm::Show();
    FindFrm::Show();
    steps.clear();
    EXPECT_EQ(CloseTopSubForm(), -1);
    EXPECT_FALSE(AboutFrm::IsLoaded()) << "Esc unloads the About box first";
    // The empty list also shows that unloading the About box reports no step of its own. Its place
    // in an order therefore has to be found by asking at the other windows' steps.
    EXPECT_TRUE(steps.isEmpty()) << "the pop-ups behind it are untouched";
    EXPECT_TRUE(FindFrm::IsShown());

    // In the unload order the About box comes after SelBibleFrm and before BookMarkFrm.
    AboutFrm::Show();
    SelBibleFrm::Show();
    QStringList aboutLoadedAt;
    // Replaces the fixture's sink and notes at each step whether the About box is still loaded.
    // BookMarkFrm and FindFrm are loaded from the parts above, so the box's state is sampled on
    // both sides of its unload. The captured list is local to this test, and TearDown removes the
    // sink before it unloads anything.
    SetStepSink([&aboutLoadedAt](const QString& step) {
        aboutLoadedAt << step + (AboutFrm::IsLoaded() ? " about" : " -");
    });
    UnloadSubForms();
    EXPECT_EQ(aboutLoadedAt, (QStringList{"SelBibleFrm.Unload about", "BookMarkFrm.Unload -",
                                          "FindFrm.Unload -"}));
}

// Creates an empty file, or empties one already there, and closes it on return. False when it
// cannot be opened, for instance when its folder is missing.
bool Touch(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// Export files go into the program's own folder in the temporary folder, one
// per user and data folder: only "Export" + digits + ".txt" there is the
// program's. The same names beside it (the user's Export2024.txt), in the
// folder of a copy on another data folder, or in the program folder stay.
TEST_F(PopUpGroup, DeleteExportFilesTakesOnlyNumberedExportFilesOfItsOwnFolder) {
    QTemporaryDir temp, otherData;
    platform::SetTempPathForTests(temp.path());
    const QString bare = temp.path() + "/";
    MainBas().AppPath = folder.App();
    // Kept so that the switch below can be undone. The own folder's name depends on the user's
    // data folder, so asking for it under another data folder gives the path a second copy would
    // use.
    const QString dataFolder = platform::UserDataFolder();
    platform::SetUserDataFolderForTests(otherData.path() + "/");
    const QString otherCopys = GetOwnTempFolder();
    ASSERT_TRUE(platform::MakePrivateFolder(otherCopys));
    platform::SetUserDataFolderForTests(dataFolder);
    const QString exports = GetOwnTempFolder();
    ASSERT_NE(exports, otherCopys);
    ASSERT_TRUE(exports.startsWith(bare));
    ASSERT_TRUE(platform::MakePrivateFolder(exports));
    // The number may have any length tried here, from the one digit of Export5.txt to the four of
    // Export1000.txt.
    const QStringList gone = {"Export001.txt", "Export002.txt", "Export010.txt", "Export1000.txt", "Export5.txt",
                              "Export2024.txt"};
    // Each name misses the pattern in its own way: no digits, a letter or a minus sign among them,
    // another ending, something after the ending, another prefix, or other letter case.
    const QStringList kept = {"Export notes.txt", "Export.txt", "Export12a.txt", "Export-3.txt", "Export5.doc",
                              "Export001.txt.bak", "notes.txt", "exports.txt", "EXPORT004.TXT", "txt001.txt"};
    for (const QString& name : gone + kept) ASSERT_TRUE(Touch(exports + name));
    for (const QString& name : gone) ASSERT_TRUE(Touch(bare + name) && Touch(otherCopys + name));
    ASSERT_TRUE(Touch(folder.App() + "Export003.txt"));
    // A folder whose name fits the pattern: the clean-up must look at the kind of entry as well as
    // at its name.
    QDir(exports).mkdir("Export9.txt");
    DeleteExportFiles();
    platform::SetTempPathForTests(std::nullopt);
    for (const QString& name : gone) EXPECT_FALSE(QFile::exists(exports + name)) << name.toStdString();
    for (const QString& name : kept) EXPECT_TRUE(QFile::exists(exports + name)) << name.toStdString();
    for (const QString& name : gone) {
        EXPECT_TRUE(QFile::exists(bare + name)) << "the user's own " << name.toStdString();
        EXPECT_TRUE(QFile::exists(otherCopys + name)) << "another copy's " << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(folder.App() + "Export003.txt")) << "the program folder is not where exports go";
    EXPECT_TRUE(QFileInfo(exports + "Export9.txt").isDir());
}

// What stands in the own folder's place and is not the user's own folder is
// not where the program's files went: nothing in it is removed. Emptied of
// export files, the own folder goes too.
TEST_F(PopUpGroup, DeleteExportFilesTouchesNoFolderThatIsNotTheUsersOwn) {
    QTemporaryDir temp, elsewhere;
    platform::SetTempPathForTests(temp.path());
    struct Restore {
        // Declared after the temporary folders, so it is destroyed before them: the override is
        // lifted while the folder it names still exists, also when an assertion leaves the test
        // early.
        ~Restore() { platform::SetTempPathForTests(std::nullopt); }
    } restore;
    const QString own = GetOwnTempFolder();
    // Without the closing slash the path names the entry itself, which is what making or removing
    // a link needs.
    const QString ownPath = own.chopped(1);
    const QString target = elsewhere.path() + "/files";
    struct Case {
        const char* what;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to a folder", [&] { return QDir().mkdir(target) && QFile::link(target, ownPath); }},
        {"a folder open to others",
         [&] {
             // Owner and others get everything and the group nothing, mode 0707. The folder
             // belongs to the user all the same, so ownership alone must not be enough for the
             // clean-up.
             return QDir().mkdir(ownPath) && QFile::setPermissions(ownPath, QFile::ReadOwner | QFile::WriteOwner |
                                                                              QFile::ExeOwner | QFile::ReadOther |
                                                                              QFile::WriteOther | QFile::ExeOther);
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.plant()) << c.what;
        ASSERT_TRUE(Touch(own + "Export001.txt")) << c.what;
        DeleteExportFiles();
        EXPECT_TRUE(QFile::exists(own + "Export001.txt")) << c.what;
        ASSERT_TRUE(QFile::remove(own + "Export001.txt"));
        // Clears the place for the next case. Removing as a file takes the link away but fails on
        // a real folder, which the rmdir after it handles; the link's target goes last.
        QFile::remove(ownPath);
        QDir().rmdir(ownPath);
        QDir().rmdir(target);
    }
    ASSERT_TRUE(platform::MakePrivateFolder(own));
    ASSERT_TRUE(Touch(own + "Export001.txt"));
    DeleteExportFiles();
    EXPECT_FALSE(QFileInfo::exists(ownPath)) << "an empty own folder is not left behind";
    ASSERT_TRUE(platform::MakePrivateFolder(own));
    ASSERT_TRUE(Touch(own + "txt001.txt"));
    DeleteExportFiles();
    EXPECT_TRUE(QFile::exists(own + "txt001.txt")) << "a copy file stays, and its folder with it";
}

// When $TMPDIR cannot serve, the clean-up looks where the export files went
// instead (the own folder in the system's temporary folder), never at the
// filesystem's root.
TEST_F(PopUpGroup, DeleteExportFilesLooksWhereExportsGoWhenTmpdirCannotServe) {
    QTemporaryDir users, system;
    struct Restore {
        ~Restore() {
            platform::SetTempPathForTests(std::nullopt);
            platform::SetFallbackTempPathForTests(std::nullopt);
        }
    } restore;
    ASSERT_TRUE(Touch(users.path() + "/plain"));
    platform::SetFallbackTempPathForTests(system.path());
    const QString exports = system.path() + "/" + OwnTempFolderName() + "/";
    // In turn a path that does not exist, a plain file, a path below a plain file, and places
    // where the program's folder is not to be made. Each must lead to the same fallback folder.
    for (const QString& tmpdir : {users.path() + "/missing", users.path() + "/plain", users.path() + "/plain/sub",
                                  QString("/proc"), QString("/"), QString()}) {
        // From the second round on the folder is already there, because txt001.txt stayed in it,
        // so this call must also succeed on an existing folder of the user's own.
        ASSERT_TRUE(platform::MakePrivateFolder(exports));
        ASSERT_TRUE(Touch(exports + "Export001.txt"));
        ASSERT_TRUE(Touch(exports + "txt001.txt"));
        platform::SetTempPathForTests(tmpdir);
        DeleteExportFiles();
        EXPECT_FALSE(QFile::exists(exports + "Export001.txt")) << tmpdir.toStdString();
        EXPECT_TRUE(QFile::exists(exports + "txt001.txt")) << tmpdir.toStdString();
    }
}

// Adds loaded data and settings to the pop-up fixture, so that ExitProgram has tables, a database
// and a pane to release.
class ShutdownTest : public PopUpGroup {
protected:
    void SetUp() override {
        PopUpGroup::SetUp();
        qputenv("LUMORA_APP_DIR", folder.App().toUtf8());
        // Start-up may report steps too. The sink is off while data and settings load, so the list
        // holds only what happens afterwards.
        SetStepSink(nullptr);
        ASSERT_TRUE(InitData());
        LoadSettings();
        // Marks pane 1 as in use, which gives the shutdown a pane to close: "CloseWindow 1" in the
        // expected steps.
        WindowBas().WinRec[1].Inited = -1;
        SetStepSink([this](const QString& step) {
            steps << step;
            // Taken at the moment of the step, since looking after ExitProgram could not tell
            // whether the flag was set before or after the editor was unloaded.
            if (step == "NotePadFrm.Unload") exitingAtNoteUnload = MainBas().Exiting;
        });
    }
    void TearDown() override {
        qunsetenv("LUMORA_APP_DIR");
        PopUpGroup::TearDown();
    }
    // Flags are -1 when set. Starting at 0 makes the check fail also when the editor's unload step
    // never comes.
    int exitingAtNoteUnload = 0;
};

TEST_F(ShutdownTest, StepsRunInOrderAndTheSettingsAreWritten) {
    NotePadFrm::Show();
    FindFrm::Show();
    // Sets up a search result on show: pane 3 holds "SEARCH", the kind to return to is "BIBLE",
    // and the undo stack has one snapshot, at index 0, with a window count of 3. This is what
    // brings PopUndo and RestoreWindowsAfterFind into the steps.
    FindBas().FindResultShown = -1;
    FindBas().FindSavedKind = "BIBLE";
    PaneAt(3).Nature = "SEARCH";
    UndoBas().UndoStack = {UndoSnapshot{3}};
    UndoBas().UndoTop = 0;
    QTemporaryDir temp;
    platform::SetTempPathForTests(temp.path());
    const QString exports = GetOwnTempFolder();
    ASSERT_TRUE(platform::MakePrivateFolder(exports));
    ASSERT_TRUE(Touch(exports + "Export001.txt"));

    ExitProgram();
    platform::SetTempPathForTests(std::nullopt);

    // The order carries meaning. The view from before the search comes back first, so that
    // SaveSettings does not store the search view; settings are saved before the pane closes, so
    // that it is stored as open; the main database closes last.
    EXPECT_EQ(steps, (QStringList{"PopUndo", "RestoreWindowsAfterFind", "Exiting", "NotePadFrm.Unload",
                                  "FindFrm.Unload", "RemovePinyinFont", "SaveSettings", "CloseWindow 1",
                                  "ReleaseAllWindows", "FreeBookMark", "FreeSharedTables",
                                  "ReleaseFindResult", "DeleteExportFiles", "EraseOutLine",
                                  "ReleaseCommentRes", "CloseMainDb"}));
    EXPECT_EQ(exitingAtNoteUnload, -1) << "the palette and editor see the program exiting";
    EXPECT_EQ(PaneAt(3).Nature, "BIBLE");
    EXPECT_EQ(UndoBas().CurSnapshot.WinCount, 3) << "the newest snapshot is restored";
    EXPECT_EQ(MainBas().BusyFlag, -1);
    EXPECT_FALSE(MainBas().MainDb);
    EXPECT_TRUE(TextTables().UiStrings.isEmpty());
    EXPECT_EQ(VersionBas().VersionCount, 0);
    EXPECT_FALSE(QFile::exists(exports + "Export001.txt"));
    settings::FlushSettings();
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "WinClosed1", ""), "False")
        << "written before the panes were closed";
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "Nature2_1", ""), "BIBLE");

    steps.clear();
    ExitProgram();
    EXPECT_TRUE(steps.isEmpty()) << "a second road of closing does not run the shutdown again";
}

TEST_F(ShutdownTest, WithoutSearchResultsNoViewIsRestored) {
    ExitProgram();
    EXPECT_FALSE(steps.contains("PopUndo"));
    EXPECT_FALSE(steps.contains("RestoreWindowsAfterFind"));
    // With no search on show the shutdown begins by setting the exiting flag, the step that
    // otherwise comes third.
    EXPECT_EQ(steps.first(), "Exiting");
    EXPECT_EQ(steps.last(), "CloseMainDb");
}

}  // namespace
