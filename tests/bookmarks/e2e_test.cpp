// End to end, headless, with synthetic events on the real windows: the
// bookmark window opened as the toolbar opens it, the view bookmarked, the
// passage changed, the bookmark gone back to, Esc in the bookmark window and
// then in the main window; the settings written at the end hold the
// bookmarked passage and the table holds the bookmark.
#include "tests/bookmarks/BookMarkWindowFixture.h"

#include "annotations/BookMarkBas.h"
#include "annotations/BookMarkContent.h"
#include "annotations/BookMarkFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "platform/Settings.h"
#include "startup/ExitBas.h"
#include "startup/MainBas.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>

namespace {

using bookmarks_fixture::BookMarkWindowTest;

class BookMarkEndToEnd : public BookMarkWindowTest {};

TEST_F(BookMarkEndToEnd, TheViewGoneBackToIsTheOneTheSettingsKeep) {
    StartMain();
    PaneAt(1).Scroll.Value = 9;
    // What the toolbar's bookmark button does for a closed window.
    CloseOtherSubForms(3);
    Open();
    Click(ButtonCentre(1));
    ASSERT_EQ(BookMarkBas().LineCount, 1);
    UpdatePositionText(1);
    const QString markedCode = PaneAt(1).Code;
    const int markedChapter = PaneAt(1).Chapter;

    ClickTitleArrow(1, 6);
    ClickTitleArrow(1, 6);
    ASSERT_NE(PaneAt(1).Chapter, markedChapter);

    Click(ButtonCentre(3));
    EXPECT_EQ(PaneAt(1).Chapter, markedChapter);

    Key(Qt::Key_Escape);
    EXPECT_FALSE(BookMarkFrm::IsLoaded());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    MainKey(Qt::Key_Escape);
    ASSERT_FALSE(MainFrm::IsLoaded()) << "Esc with nothing open quits";

    settings::FlushSettings();
    auto stored = [](const char* key) { return settings::GetSetting("Lumora", "1.0", key, ""); };
    EXPECT_EQ(stored("Chapter1"), QString::number(markedChapter));
    EXPECT_EQ(stored("Code1"), markedCode);

    auto db = dao::OpenDatabase(folder.Data() + "vorla.idx", true, true, QString(";pwd=") + fixture::kMainPassword);
    auto rs = db->OpenRecordset("BookMark");
    ASSERT_FALSE(rs->Eof());
    const auto view = ParseBookMarkContent(rs->Fields("content").Text());
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->Wins[size_t(view->WinRecIdx[size_t(view->WinSlot[1])])].Chapter, markedChapter);
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof()) << "one bookmark stored";
    rs->Close();
    db->Close();
}

}  // namespace
