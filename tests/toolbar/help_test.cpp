// The help button on the real window over the built data: it opens the user
// guide's page of the interface's language with the desktop's browser.
#include "mainwindow/MainFrm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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
                          {1033, "guide.en.html", "en"}};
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

}  // namespace
