// The real Ketrin, started headless on a copy of the built data set with four
// panes open (the Chinese sample by verse and by paragraph, KJV Psalm 119, the
// WEB John 3 by paragraph): its grabbed face shows many lines of text in each
// pane. The same run under a virtual X display, to look at by eye, is in the
// README's developer notes.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/XServer.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using fixture::Ink;
using fixture::InkIn;

// The settings of the four panes (version numbers in "version.txt" order:
// 1 cunpshen, 3 kjv, 4 gnt).
const char* const kFourPaneSettings = R"([Lumora%201.0]
DisplayMode=4
NotPlayLogoAviFlag=True
LoadTipsFlag=False
WinClosed1=False
WinClosed2=False
WinClosed3=False
WinClosed4=False
Version1=1
Code1=43:3:1
Volume1=43
Chapter1=3
ParaghFlag1_1=False
Version2=1
Code2=43:3:1
Volume2=43
Chapter2=3
ParaghFlag1_2=True
Version3=3
Code3=19:119:1
Volume3=19
Chapter3=119
ParaghFlag3_3=False
Version4=4
Code4=43:3:1
Volume4=43
Chapter4=3
ParaghFlag4_4=True
)";

TEST(FourPanes, EveryPaneOfTheRealProgramShowsItsText) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    // The built data replaces the small data folder of the program's own.
    const fixture::ProgramRun program;
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()));
    ASSERT_TRUE(program.WriteSettingsFile(kFourPaneSettings));
    const QString screen = program.OffscreenScreen(1600, 1000);
    ASSERT_FALSE(screen.isEmpty());

    const QString shot = program.File("four.png");
    QProcess ketrin;
    program.Start(ketrin, "settle;grab:" + shot + ";key:Escape", {"nologo"}, screen);
    ASSERT_TRUE(ketrin.waitForFinished(60000));
    EXPECT_EQ(ketrin.exitCode(), 0);
    EXPECT_FALSE(program.MessageBoxShown()) << "a message box was shown";

    const QImage face = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(face.size(), QSize(1600, 1000));
    // Four panes in two rows and two columns right of the tool bar and above
    // the bottom bar; the text area of each lies inside its quarter below the
    // title strip, clear of the left margin (numbers, glyphs) and the scroll bar.
    const int left = 75, top = 4, right = 1600 - 2, bottom = 1000 - 25;
    const int midX = (left + right) / 2, midY = (top + bottom) / 2;
    const QRect quarters[] = {QRect(QPoint(left, top), QPoint(midX, midY)),
                              QRect(QPoint(midX, top), QPoint(right, midY)),
                              QRect(QPoint(left, midY), QPoint(midX, bottom)),
                              QRect(QPoint(midX, midY), QPoint(right, bottom))};
    for (int k = 0; k < 4; ++k) {
        const QRect text = quarters[k].adjusted(40, 45, -40, -15);
        const Ink ink = InkIn(face, text);
        EXPECT_GE(ink.bands, 8) << "pane " << k + 1 << ": lines of text";
        EXPECT_GT(ink.pixels, 3000) << "pane " << k + 1;
    }
}

// The same program on a real X server (Xvfb), as a desktop starts it: the
// platform's own services (the session bus among them) come up and go down
// with it, and the pointer's enter and leave events are real. Its orderly
// exit must end clean, in the sanitized build too, and write the settings:
// with the four panes, and with the tips window shown at start as on a first
// run (Esc hides it, the next Esc quits, unloading it).
TEST(FourPanes, TheRealProgramOnAnXServerEndsCleanAndWritesItsSettings) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    struct Case {
        const char* what;
        QByteArray settings;
        const char* actions;
    };
    const Case cases[] = {
        {"four panes", kFourPaneSettings, "settle;key:Escape"},
        {"the tips window at start", "[Lumora%201.0]\nNotPlayLogoAviFlag=True\n",
         "shown:TipsFrm;settle;key:Escape;settle;key:Escape"},
    };
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ProgramRun program;
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()));
        ASSERT_TRUE(program.WriteSettingsFile(c.settings));

        const fixture::XServer x("1600x1000x24");
        ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
        program.SetEnvironment("DISPLAY", x.Display());
        QProcess ketrin;
        ketrin.setProcessChannelMode(QProcess::MergedChannels);
        program.Start(ketrin, c.actions, {"nologo"}, "xcb");
        ASSERT_TRUE(ketrin.waitForFinished(90000));
        const QString output = QString::fromLocal8Bit(ketrin.readAll());
        EXPECT_EQ(ketrin.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(ketrin.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains("Sanitizer")) << output.toStdString();
        EXPECT_FALSE(program.MessageBoxShown()) << "a message box was shown";
        EXPECT_FALSE(program.StoredSetting("DisplayMode").isEmpty()) << "the settings were written at the quit";
    }
}

}  // namespace
