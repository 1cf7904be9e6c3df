// The real Ketrin, headless: the chooser opened by the toolbar button, a book,
// a chapter and a verse clicked with go-at-once on, the abbreviation option
// switched; the pane's position and the chooser's settings are read back
// from the settings the program writes when Esc ends it.
#include "mainwindow/MainFrm.h"
#include "navigation/SelBibleBas.h"
#include "navigation/SelBibleFrm.h"
#include "platform/Dao.h"
#include "platform/Gdi.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/ProgramFonts.h"
#include "tests/common/ProgramRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace platform;

// Where the chooser's items and options lie, asked of the chooser itself
// in-process on the same data and screen as the program will have.
struct ChooserPoints {
    QPoint book1, chapter3, verse5, abbreviations;
};

QPoint ItemCentre(int k, int item) {
    for (const ListItemRect& r : SelList(k).ItemRects)
        if (r.Item == item) return QPoint((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    return QPoint(-1, -1);
}

ChooserPoints MeasureChooser(const fixture::ProgramFolder& folder) {
    fixture::ResetProgramState(folder.Config());
    qputenv("LUMORA_APP_DIR", folder.App().toUtf8());
    EXPECT_TRUE(InitData());
    CreateTextFonts();
    MemSurfaceState& m = MemSurface();
    m.MemDC = CreateCompatibleDC();
    SelectObject(m.MemDC, CreateCompatibleBitmap(1600, 1200));
    SelBibleFrm::Show();
    ChooserPoints p{ItemCentre(2, 1), ItemCentre(3, 3), ItemCentre(4, 5), QPoint()};
    const RECT option = SelBibleFrm::FrmState().OptionRects[4];
    p.abbreviations = QPoint((option.left + option.right) / 2, (option.top + option.bottom) / 2);
    SelBibleFrm::Unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeleteDC(m.MemDC);
    m = MemSurfaceState();
    DeleteFonts();
    MainBas().MainDb->Close();
    qunsetenv("LUMORA_APP_DIR");
    return p;
}

QString At(const QPoint& p) { return QString("mouse:SelBibleFrm:%1,%2").arg(p.x()).arg(p.y()); }

TEST(ChooserEndToEnd, ClicksSendThePaneToTheChosenVerseAndTheSettingsKeepTheOptions) {
    fixture::VersionDbContent text;
    text.versesPerChapter = 40;
    const fixture::ProgramRun program(text);
    const fixture::ProgramFolder& folder = program.Folder();
    {
        auto db = dao::OpenDatabase(folder.Data() + "vorla.idx", true, false, QString(";pwd=") + fixture::kMainPassword);
        auto rs = db->OpenRecordset("VerseSum_kjv");
        rs->AddNew();
        rs->Fields("chpkey") = "01003";
        rs->Fields("versesum") = 40;
        rs->Update();
        rs->Close();
        db->Close();
    }
    const ChooserPoints p = MeasureChooser(folder);
    ASSERT_GE(p.book1.x(), 0);
    ASSERT_GE(p.chapter3.x(), 0);
    ASSERT_GE(p.verse5.x(), 0);

    const QString idle = program.File("idle");
    const QStringList actions = {
        "touch:" + idle, "settle", "click:7", "shown:SelBibleFrm", At(p.book1), "settle", At(p.chapter3), "settle",
        At(p.verse5), "settle", At(p.abbreviations), "settle", "click:7", "settle", "key:Escape"};
    const int exitCode = program.Run(actions.join(';'));
    ASSERT_NE(exitCode, -1) << "the program ends by Esc";
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(QFile::exists(idle));
    EXPECT_FALSE(program.MessageBoxShown());

    auto stored = [&](const QString& key) { return program.StoredSetting(key); };
    EXPECT_EQ(stored("Code1"), "1:3:5") << "book 1, chapter 3, verse 5 at the pane's top";
    EXPECT_EQ(stored("Version1"), "1");
    EXPECT_EQ(stored("SelBibleAbFlag"), "True");
    EXPECT_EQ(stored("SelBibleJumpAtonce"), "True");
    EXPECT_EQ(stored("SelBibleAreaId"), "3");
    EXPECT_GE(stored("SelBibleFrmH").toInt(), 230);
}

}  // namespace
