// The help button on the real window over the built data: it opens the user
// guide's page of the interface's language with the desktop's browser (the
// simplified page wherever the interface reads the simplified texts).
#include "mainwindow/AboutFrm.h"
#include "mainwindow/MainFrm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class BuiltDataHelp : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("help/guide.en.html")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        platform::SetDesktopOpenerForTests([this](const QString& path) {
            opened << path;
            return true;
        });
    }
    void TearDown() override {
        fixture::UnloadMainWindow();
        platform::SetDesktopOpenerForTests(nullptr);
        platform::SetSystemLcidForTests(0);
    }
    fixture::BuiltDataWindow data;
    QStringList opened;
};

TEST_F(BuiltDataHelp, TheHelpButtonOpensTheGuideInTheInterfacesLanguage) {
    struct Case {
        int lcid;
        const char* page;
        const char* language;
    };
    const Case cases[] = {{1028, "guide.zh-Hant.html", "zh-Hant"},
                          {2052, "guide.zh-Hans.html", "zh-Hans"},
                          {1033, "guide.zh-Hans.html", "zh-Hans"}};
    for (const Case& c : cases) {
        fixture::UnloadMainWindow();
        ASSERT_TRUE(data.Install());
        platform::SetSystemLcidForTests(c.lcid);
        data.Start({{"DisplayMode", "1"}});
        opened.clear();
        fixture::UserClick(MainFrm::Widget(), MainFrm::ImgButnRect(1).center());
        ASSERT_EQ(opened.size(), 1) << c.lcid;
        EXPECT_EQ(QFileInfo(opened[0]).fileName(), c.page);
        EXPECT_EQ(QFileInfo(opened[0]).dir().dirName(), "help");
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
        ASSERT_TRUE(fixture::WaitFor([] { return AboutFrm::IsShown() && MainBas().BusyFlag == 0; }));
        QWidget* about = nullptr;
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
        AboutFrm::Unload();
    }
}

}  // namespace
