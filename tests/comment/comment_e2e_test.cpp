// End to end on the built data: the real main window shows Genesis 1 of the
// World English Bible with its footnote markers; the pop-up opened at a
// marker's hot spot (the call the main window's hover makes once it rests
// 500 ms there) shows that footnote's text, and the main window's leave check
// closes it once the pointer has stayed away from it.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"
#include "navigation/CommentBas.h"
#include "navigation/CommentFrm.h"
#include "navigation/CommentPopUp.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "tests/startup/StartupFixture.h"
#include "tests/common/MainWindowFixture.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

namespace {

using fixture::WaitFor;

QString BuiltData() { return QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("data"); }

// The text of the footnote `key` as the data file holds it.
QString FootnoteInData(const QString& key) {
    auto db = dao::OpenDatabase(BuiltData() + "/web.idx", false, true, BibleDbConnect());
    auto query = db->CreateQueryDef("", "select * from comment");
    auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
    QString content;
    for (; !rs->Eof(); rs->MoveNext())
        if (rs->Fields("id").Text() == key) content = rs->Fields("content").Text();
    rs->Close();
    return content;
}

class WebFootnote : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::EnsureApp();
        if (!QFile::exists(BuiltData() + "/web.idx")) GTEST_SKIP() << "the data set was not built";
        const QString data = app.path() + "/data/";
        QDir().mkpath(data);
        for (const char* name : {"vorla.idx", "web.idx", "version.txt", "pysign.txt"})
            ASSERT_TRUE(QFile::copy(BuiltData() + "/" + name, data + name)) << name;
        qputenv("LUMORA_APP_DIR", (app.path() + "/").toUtf8());
        fixture::ResetProgramState(config.path() + "/");
        QSettings ini(config.path() + "/Lumora.ini", QSettings::IniFormat);
        ini.setValue("Lumora 1.0/DisplayMode", "1");
        ini.setValue("Lumora 1.0/Version1", "4");  // gnt, the World English Bible
        ini.setValue("Lumora 1.0/Code1", "1:1:1");
        ini.setValue("Lumora 1.0/CommentFlag1", "True");
        ini.setValue("Lumora 1.0/LoadTipsFlag", "False");
        ini.sync();
        ASSERT_TRUE(InitData());
        fixture::ShowMainWindowUntilIdle(fixture::Activation::Request, 5000);
    }
    void TearDown() override {
        if (CommentFrm::IsLoaded()) CommentFrm::Unload();
        fixture::UnloadMainWindow();
        qunsetenv("LUMORA_APP_DIR");
    }
    QTemporaryDir app;
    QTemporaryDir config;
};

TEST_F(WebFootnote, RestingOnAMarkerShowsItsFootnoteAndLeavingClosesIt) {
    const WindowRec& pane = PaneAt(1);
    ASSERT_GT(pane.CommentRefCount, 0) << "Genesis 1 carries footnotes";
    int spot = 0;
    for (int i = 1; i <= pane.HotSpotCount && !spot; ++i)
        if (pane.HotSpots[i].Tag.startsWith('C')) spot = i;
    ASSERT_GT(spot, 0) << "a footnote marker is drawn";
    const HotSpot& marker = pane.HotSpots[spot];
    const QString key = marker.Tag.mid(marker.Tag.indexOf('-') + 1);
    const QString expected = FootnoteInData(key);
    ASSERT_FALSE(expected.isEmpty()) << key.toStdString();

    // What the main window's hover does after resting on the marker.
    CommentBasState& s = CommentBas();
    s.CommentSpot = QPoint((marker.X1 + marker.X2) / 2, (marker.Y1 + marker.Y2) / 2);
    MainBas().BusyFlag = -1;
    s.CommentWin = 1;
    s.CommentHotSpot = marker.Tag;
    CommentFrm::Show();
    CommentPopUp().CommentLeaveCount = 0;
    MainFrm::State().CheckCommentTimer.SetInterval(100);
    MainFrm::State().CheckCommentTimer.SetEnabled(true);
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }, 5000));

    EXPECT_EQ(s.CommentText, expected);
    QWidget* popup = CommentFrm::Widget();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    const QPoint main = MainFrm::Widget()->pos();
    EXPECT_EQ(popup->x(), std::min(main.x() + s.CommentSpot.x() + 15,
                                   platform::ScreenRect()->width() - 20 - popup->width()));
    const QImage face = popup->grab().toImage();
    bool textDrawn = false;
    for (int y = 5; y < face.height() - 5 && !textDrawn; ++y)
        for (int x = 10; x < face.width() - 5 && !textDrawn; ++x) textDrawn = face.pixel(x, y) != qRgb(255, 255, 223);
    EXPECT_TRUE(textDrawn);

    // The pointer over the pop-up keeps it; four ticks away close it.
    platform::Timer& leave = MainFrm::State().CheckCommentTimer;
    QCursor::setPos(popup->geometry().center());
    for (int tick = 0; tick < 6; ++tick) leave.FireForTests();
    EXPECT_TRUE(CommentFrm::IsLoaded());
    EXPECT_EQ(CommentPopUp().CommentLeaveCount, 0);
    QCursor::setPos(popup->geometry().bottomRight() + QPoint(200, 200));
    for (int tick = 0; tick < 3; ++tick) leave.FireForTests();
    EXPECT_TRUE(CommentFrm::IsLoaded());
    leave.FireForTests();
    EXPECT_FALSE(CommentFrm::IsLoaded());
}

}  // namespace
