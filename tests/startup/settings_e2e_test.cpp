// Stored positions that name no chapter or verse of their book, read by the
// real main window on a private copy of the built data: the pane shows a
// chapter the book has, and what is written back at the quit is that place.
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "platform/Settings.h"
#include "startup/MainBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>
#include <optional>

namespace {

QString Stored(const QString& key) {
    return settings::GetSetting(MainBas().SettingsApp, MainBas().SettingsSection, key, QString());
}

TEST(StoredPosition, AChapterOrVerseTheBookLacksIsBroughtIntoItsRange) {
    if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
    struct Case {
        const char* code;
        int book, chapter, verse;
    };
    const Case cases[] = {
        {"66:999:999", 66, 22, 21},  // Revelation has 22 chapters, its last 21 verses
        {"1:0:0", 1, 1, 1},
        {"43:3:99", 43, 3, 36},
        {"19:151:1", 19, 150, 1},
        {"43:3:16", 43, 3, 16},  // a sound position stays as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::optional<fixture::BuiltDataWindow> data;
        data.emplace();
        ASSERT_TRUE(data->Install());
        data->Start({{"Version1", QString::number(fixture::kBuiltKjv)}, {"Code1", c.code}, {"Chapter1", "7"}});
        const WindowRec& r = PaneAt(1);
        EXPECT_EQ(r.Volume, c.book);
        EXPECT_EQ(r.Chapter, c.chapter);
        EXPECT_EQ(r.Verse, c.verse);
        EXPECT_GT(r.RowCount, 0) << "the chapter's text is shown";

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(MainFrm::Widget(), &escape);
        QApplication::processEvents();
        ASSERT_FALSE(MainFrm::IsLoaded()) << "Esc with nothing open quits";
        fixture::UnloadMainWindow();
        EXPECT_EQ(Stored("Chapter1"), QString::number(c.chapter)) << "what is written back is the place shown";
        EXPECT_TRUE(Stored("Code1").startsWith(QString("%1:%2:").arg(c.book).arg(c.chapter)))
            << Stored("Code1").toStdString();
    }
}

}  // namespace
