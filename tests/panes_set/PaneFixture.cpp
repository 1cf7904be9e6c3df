/*
 * Builds the program state that pane tests run in and takes it down again. SetUp opens the main
 * database and loads the start-up tables; a test then writes version databases, calls Start to
 * fill the version table, and prepares panes with ShowPanes before loading one. Steps reported
 * meanwhile collect in one list until TakeSteps empties it.
 */
#include "tests/panes_set/PaneFixture.h"

#include "annotations/NotePadBas.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "platform/Gdi.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

namespace fixture {

void PaneTest::SetUp() {
    ResetProgramState(folder.Config());
    ResetNotePadBasForTests();
    MainBasState& m = MainBas();
    m.AppPath = folder.App();
    m.DataPath = folder.Data();
    m.LocaleKind = 3;
    OpenMainDb(folder.Data() + "vorla.idx");
    LoadUiStrings();
    LoadVolumeTable();
    MemSurface().MemDC = platform::CreateCompatibleDC(0);
    SetStepSink([this](const QString& step) { steps << step; });
}

void PaneTest::TearDown() {
    // The sink captures this fixture, so it is removed first; a step reported later would write to
    // a destroyed object.
    SetStepSink(nullptr);
    ResetWindowBasForTests();
    platform::DeleteDC(MemSurface().MemDC);
    MemSurface() = MemSurfaceState();
    if (MainBas().MainDb) MainBas().MainDb->Close();
}

void PaneTest::Start(const QByteArray& versionLines) {
    folder.WriteDataFile("version.txt", versionLines);
    ASSERT_TRUE(LoadVersionTable());
    LoadSettings();
}

void PaneTest::WriteDb(const QString& dbName, bool chinese, const VersionDbContent& content) {
    WriteVersionDb(folder.Data() + (chinese ? "general/" : "") + dbName + ".idx", content);
}

void PaneTest::ShowPanes(int count, int width, int height) {
    WindowBasState& w = WindowBas();
    w.WinCount = count;
    for (int n = 1; n <= 4; ++n) w.WinRec[n].WinClosed = n <= count ? 0 : -1;
    CompactWindowOrder();
    for (int k = 1; k <= count; ++k) {
        InitWindow(k);
        WindowRec& r = PaneAt(k);
        // Panes stand side by side with a gap of 5: at width 400, pane 2 starts at 80 + 405 = 485.
        r.Left = 80 + (k - 1) * (width + 5);
        r.Top = 4;
        r.Width = width;
        r.Height = height;
    }
}

WindowRec& PaneTest::LoadPaneOne(int version, const QString& kind, int paragraph, const QString& code) {
    VersionRec& v = VersionBas().VersionTable[version];
    // Kind and layout go into the version's entry for record 1 before the load, which depends on
    // them.
    v.Nature[1] = kind;
    v.ParaghFlag[1] = paragraph;
    WindowRec& r = PaneAt(1);
    r.Version = version;
    r.Code = code;
    LoadWindowContent(1);
    return r;
}

QStringList PaneTest::TakeSteps() {
    QStringList taken = steps;
    steps.clear();
    return taken;
}

}  // namespace fixture
