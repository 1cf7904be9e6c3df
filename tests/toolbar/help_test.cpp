// The help button on the real window over the built data: it opens the user
// guide's page of the interface's language with the desktop's browser (the
// simplified page wherever the interface reads the simplified texts).
#include "mainwindow/AboutFrm.h"
#include "mainwindow/MainFrm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "tests/common/FakeOpener.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <QFileInfo>
#include <QWidget>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Every test starts with the built data installed and a recorder in place of the desktop's opener,
// so that a press on any way to the guide leaves a path in opened and starts no browser. Tests
// that loop over languages unload the window and install the data again before each start.
class BuiltDataHelp : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once, but TearDown still runs, so TearDown must manage without
        // a window or installed data.
        if (!fixture::BuiltDataWindow::Built("help/guide.en.html")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        // The lambda holds this fixture and reads viewerStarts at each call, so a test can change
        // the answer after the program has started.
        platform::SetDesktopOpenerForTests([this](const QString& path) {
            opened << path;
            return viewerStarts;
        });
    }
    void TearDown() override {
        // The window goes first, while the recorder is still there to take a call; then the
        // recorder is removed, because it points into this fixture and must not outlive it.
        fixture::UnloadMainWindow();
        platform::SetDesktopOpenerForTests(nullptr);
        platform::SetSystemLcidForTests(0);
    }
    fixture::BuiltDataWindow data;
    QStringList opened;
    // The recorder's answer to the program: true for a viewer that came up, false for one that
    // could not start.
    bool viewerStarts = true;
};

TEST_F(BuiltDataHelp, TheHelpButtonOpensTheGuideInTheInterfacesLanguage) {
    struct Case {
        int lcid;
        const char* page;
        const char* language;
    };
    // Windows locale ids: Traditional Chinese (Taiwan), Simplified Chinese (PRC) and US English.
    // The last has no page of its own here and must end at the simplified one.
    const Case cases[] = {{1028, "guide.zh-Hant.html", "zh-Hant"},
                          {2052, "guide.zh-Hans.html", "zh-Hans"},
                          {1033, "guide.zh-Hans.html", "zh-Hans"}};
    for (const Case& c : cases) {
        // Each round is a whole new start. The locale has to be set before Start, so that the
        // program comes up in that language.
        fixture::UnloadMainWindow();
        ASSERT_TRUE(data.Install());
        platform::SetSystemLcidForTests(c.lcid);
        data.Start({{"DisplayMode", "1"}});
        // Cleared after the start, so the count below is of the click alone.
        opened.clear();
        fixture::UserClick(MainFrm::Widget(), MainFrm::ImgButnRect(1).center());
        // Fatal, because the lines below index opened[0].
        ASSERT_EQ(opened.size(), 1) << c.lcid;
        EXPECT_EQ(QFileInfo(opened[0]).fileName(), c.page);
        EXPECT_EQ(QFileInfo(opened[0]).dir().dirName(), "help");
        // The page is read as well, since a file with the right name could still hold the other
        // language's text.
        QFile page(opened[0]);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << opened[0].toStdString();
        EXPECT_TRUE(page.readAll().contains(QString("<html lang=\"%1\">").arg(c.language).toUtf8()));
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
}

// The About box's link line opens the same shipped page, never an address
// on the network.
TEST_F(BuiltDataHelp, TheAboutBoxLinkOpensTheGuideThatShipsWithTheProgram) {
    struct Case {
        int lcid;
        const char* page;
    };
    const Case cases[] = {{1028, "guide.zh-Hant.html"}, {2052, "guide.zh-Hans.html"}};
    for (const Case& c : cases) {
        fixture::UnloadMainWindow();
        ASSERT_TRUE(data.Install());
        platform::SetSystemLcidForTests(c.lcid);
        data.Start({{"DisplayMode", "1"}});
        fixture::UserClick(MainFrm::Widget(), MainFrm::ImgButnRect(0).center());
        // Shown is not enough: the busy flag falls only at the box's first activation, and a click
        // before that could be dropped.
        ASSERT_TRUE(fixture::WaitFor([] { return AboutFrm::IsShown() && MainBas().BusyFlag == 0; }));
        QWidget* about = nullptr;
        // The box is known only by its size, 385 by 247 pixels. If its layout changes, this size
        // and the click point below, (163, 220) in the box, must change with it.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != MainFrm::Widget() && top->isVisible() && top->size() == QSize(385, 247)) about = top;
        ASSERT_NE(about, nullptr);
        opened.clear();
        fixture::UserClick(about, QPoint(26 + 137, 209 + 11));  // the middle of the link line
        ASSERT_EQ(opened.size(), 1) << c.lcid;
        EXPECT_EQ(opened[0], MainBas().HelpFile);
        EXPECT_EQ(QFileInfo(opened[0]).fileName(), c.page);
        EXPECT_TRUE(QFileInfo(opened[0]).isFile()) << opened[0].toStdString();
        EXPECT_EQ(MainBas().BusyFlag, 0);
        // The next round's unloading names only the main window, so the box is closed here.
        AboutFrm::Unload();
    }
}

// A desktop without a viewer: each way to the guide says so and names the
// page, which the user can still open by hand; the window stays usable.
TEST_F(BuiltDataHelp, EachWayToTheGuideSaysSoWhenTheViewerCannotStart) {
    enum class Way { HelpButton, F1, F8, AboutLink };
    for (Way way : {Way::HelpButton, Way::F1, Way::F8, Way::AboutLink}) {
        // The number shown in failures: 0 the help button, 1 F1, 2 F8, 3 the About link.
        const int at = int(way);
        fixture::UnloadMainWindow();
        ASSERT_TRUE(data.Install());
        platform::SetSystemLcidForTests(2052);
        data.Start({{"DisplayMode", "1"}});
        // Set only after the start; the recorder looks at it when it is called.
        viewerStarts = false;
        // The window that gets the key or click: the main window, or the About box for its link.
        QWidget* window = MainFrm::Widget();
        if (way == Way::AboutLink) {
            fixture::UserClick(window, MainFrm::ImgButnRect(0).center());
            ASSERT_TRUE(fixture::WaitFor([] { return AboutFrm::IsShown() && MainBas().BusyFlag == 0; }));
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top != MainFrm::Widget() && top->isVisible() && top->size() == QSize(385, 247)) window = top;
            // Still the main window here would mean that no box of the expected size was found.
            ASSERT_NE(window, MainFrm::Widget());
        }
        // Both lists are emptied after the box is up, so what they hold next comes from the one
        // action under test.
        fixture::Messages().clear();
        opened.clear();
        switch (way) {
            case Way::HelpButton: fixture::UserClick(window, MainFrm::ImgButnRect(1).center()); break;
            case Way::F1: fixture::UserKey(window, Qt::Key_F1); break;
            case Way::F8: fixture::UserKey(window, Qt::Key_F8); break;
            case Way::AboutLink: fixture::UserClick(window, QPoint(26 + 137, 209 + 11)); break;
        }
        ASSERT_EQ(opened.size(), 1) << at;
        ASSERT_TRUE(fixture::WaitFor([] { return !fixture::Messages().empty(); })) << "a message, way " << at;
        ASSERT_EQ(fixture::Messages().size(), 1u) << at;
        const QString text = fixture::Messages()[0].text;
        // Four lines are expected: the failure, the opener with its reason, the hint, and the bare
        // path.
        EXPECT_EQ(text.split('\n'), QStringList({UiString(380), "xdg-open " + UiString(384), UiString(387),
                                                 MainBas().HelpFile}))
            << at;
        // The literal text guards the table itself: comparing only with UiString would also pass
        // if the table held the wrong language.
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("无法打开使用说明。"))) << at;
        EXPECT_TRUE(text.endsWith("\n" + MainBas().HelpFile)) << at;
        EXPECT_TRUE(MainBas().HelpFile.endsWith("help/guide.zh-Hans.html")) << at;
        EXPECT_EQ(MainBas().BusyFlag, 0) << at;
        if (AboutFrm::IsLoaded()) AboutFrm::Unload();
        // Back to a working viewer, so the next round starts like the first.
        viewerStarts = true;
    }
}

// The desktop's own opener, xdg-open, found on PATH and watched: on a
// desktop without a browser it exits 3 at once, or fails otherwise, or is
// not there at all. F1 pressed on the window says which, in the interface's
// script, with the page's path on a line of its own.
TEST_F(BuiltDataHelp, F1SaysWhyTheDesktopDidNotOpenThePageAndWhereItIs) {
    // Takes away the recorder that SetUp put in, so F1 goes through the program's real way of
    // starting xdg-open.
    platform::SetDesktopOpenerForTests(nullptr);
    struct Case {
        const char* what;
        int lcid;
        int exitStatus;      // -1: no xdg-open on PATH
        // A function and not a string, because the texts can be read only after Start has loaded
        // the case's language.
        QString (*reason)();  // the second line, in the interface's texts
    };
    // Status 3 has a text of its own, another status is named by its number (4 gives a line ending
    // in "4"), and a missing opener is named itself.
    const Case cases[] = {
        {"no method available", 2052, 3, [] { return UiString(386); }},
        {"no method available, traditional", 1028, 3, [] { return UiString(386); }},
        {"the action failed", 2052, 4, [] { return "xdg-open " + UiString(385) + "4"; }},
        {"no opener", 1033, -1, [] { return UiString(383) + "xdg-open"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, so one case's xdg-open cannot serve the next; with -1 nothing
        // is installed in it.
        fixture::FakeOpener desktop;
        ASSERT_TRUE(desktop.Valid());
        if (c.exitStatus >= 0) ASSERT_FALSE(desktop.Install(c.exitStatus).isEmpty());
        fixture::UnloadMainWindow();
        ASSERT_TRUE(data.Install());
        platform::SetSystemLcidForTests(c.lcid);
        data.Start({{"DisplayMode", "1"}});
        fixture::Messages().clear();
        fixture::UserKey(MainFrm::Widget(), Qt::Key_F1);
        // A longer limit than elsewhere, because a child process has to start and exit before the
        // message can come.
        ASSERT_TRUE(fixture::WaitFor([] { return !fixture::Messages().empty(); }, 10000))
            << "the message that the page was not opened";
        ASSERT_EQ(fixture::Messages().size(), 1u);
        const QString reason = c.reason();
        const QString page = MainBas().HelpFile;
        EXPECT_EQ(fixture::Messages()[0].text.split('\n'), QStringList({UiString(380), reason, UiString(387), page}));
        EXPECT_TRUE(page.endsWith(c.lcid == 1028 ? "guide.zh-Hant.html" : "guide.zh-Hans.html")) << page.toStdString();
        EXPECT_TRUE(UiString(380).startsWith(QString::fromUtf8(c.lcid == 1028 ? "無法開啟" : "无法打开")));
        if (c.exitStatus >= 0) EXPECT_EQ(desktop.Arguments(), QStringList{page}) << "the page's path, its one argument";
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
}

// A viewer that starts says nothing more.
TEST_F(BuiltDataHelp, AViewerThatStartsBringsNoMessage) {
    // One start only, so the data installed by SetUp is enough; viewerStarts keeps its default of
    // true.
    platform::SetSystemLcidForTests(2052);
    data.Start({{"DisplayMode", "1"}});
    fixture::Messages().clear();
    fixture::UserKey(MainFrm::Widget(), Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(fixture::Messages().empty());
}

}  // namespace
