// The real Ketrin on a real X server (Xvfb) under a small window manager
// (evilwm) seen to manage it, three panes open on the whole 1600 x 1000
// screen; the window manager then gives the window 900 x 650 (xdotool
// windowsize, as a tiling or keyboard shortcut does). The window then looks
// as the program started at that size: its panes, bars and text laid out for
// the new size.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/ScreenDrive.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

const char* const kThreePaneSettings = R"([Lumora%201.0]
DisplayMode=3
NotPlayLogoAviFlag=True
LoadTipsFlag=False
WinClosed1=False
WinClosed2=False
WinClosed3=False
Version1=3
Code1=43:3:1
Volume1=43
Chapter1=3
ParaghFlag3_1=False
Version2=4
Code2=43:3:1
Volume2=43
Chapter2=3
ParaghFlag4_2=True
Version3=3
Code3=19:119:1
Volume3=19
Chapter3=119
ParaghFlag3_3=False
)";

constexpr int kNewWidth = 900;
constexpr int kNewHeight = 650;

// Once the program is idle (the ready file), the pointer out of the way, the
// window manager resizes the window; once it has the new size and the program
// has settled, the window's place is written for the test (geometry) and the
// program told (resized).
QString ResizeDrive() {
    return QString(R"sh(wait_for ready
xdotool mousemove 1590 990
id=$(window main)
xdotool windowsize "$id" %1 %2
resized() { [ "$(xdotool getwindowgeometry --shell "$id" | awk -F= '$1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { print w "x" $2 }')" = %1x%2 ]; }
wait_until "the window manager to give the window %1x%2" 30 resized
settle
place_of main geometry
touch "$dir/resized"
)sh")
        .arg(kNewWidth)
        .arg(kNewHeight);
}

// The X and Y of xdotool's shell form of a window's geometry.
QPoint WindowPlace(const QString& geometryFile) {
    QFile file(geometryFile);
    if (!file.open(QIODevice::ReadOnly)) return QPoint(-1, -1);
    const QString text = QString::fromUtf8(file.readAll());
    const auto value = [&](const char* key) {
        const QRegularExpressionMatch m = QRegularExpression(QString("^%1=(\\d+)$").arg(key),
                                                             QRegularExpression::MultilineOption)
                                              .match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QPoint(value("X"), value("Y"));
}

// Pixels of `a` and `b` (the same size) that differ.
int DifferingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

TEST(ResizeFromOutside, AWindowManagersNewSizeIsLaidOutAsAStartAtThatSize) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty() ||
        QStandardPaths::findExecutable("xwininfo").isEmpty())
        GTEST_SKIP() << "Xvfb, xdotool or xwininfo is not installed";
    if (const QString refused = fixture::ScreenDrive::WindowManagerRefused(); !refused.isEmpty())
        GTEST_SKIP() << "no window manager runs here: " << refused.toStdString();

    // The program started at the new size, on a screen of that size.
    const fixture::ProgramRun started;
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), started.Folder().Data()));
    ASSERT_TRUE(started.WriteSettingsFile(kThreePaneSettings));
    const QString screen = started.OffscreenScreen(kNewWidth, kNewHeight);
    ASSERT_FALSE(screen.isEmpty());
    const QString startedShot = started.File("started.png");
    QProcess direct;
    started.Start(direct, "settle;grab:" + startedShot + ";key:Escape", {"nologo"}, screen);
    ASSERT_TRUE(direct.waitForFinished(120000)) << "the program started at the new size did not end in 120 s";
    const QImage expected = QImage(startedShot).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), QSize(kNewWidth, kNewHeight));

    // The program on the whole screen, resized by the window manager.
    fixture::ProgramRun program;
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()));
    ASSERT_TRUE(program.WriteSettingsFile(kThreePaneSettings));
    const QString folder = program.File("drive");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shot = folder + "/resized.png";
    fixture::ScreenDrive drive(program, folder, "1600x1000x24");
    const int exitCode = drive.Run(true, "settle;touch:" + folder + "/ready;await:" + folder + "/resized;grab:" + shot +
                                             ";key:Escape",
                                   ResizeDrive());
    const std::string output = drive.Output().toStdString();
    EXPECT_EQ(drive.NoWindowManager().toStdString(), "") << "the window manager ran before, not now";
    ASSERT_EQ(drive.DriveFailure().toStdString(), "") << output;
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_FALSE(program.MessageBoxShown()) << "a message box was shown";

    const QPoint place = WindowPlace(folder + "/geometry");
    ASSERT_GE(place.x(), 0) << output;
    const QImage whole = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(whole.size(), QSize(1600, 1000));
    const QImage resized = whole.copy(QRect(place, QSize(kNewWidth, kNewHeight)));
    // The bottom bar stands at the new bottom, as at a start at that size.
    const QRect bottomBar(0, kNewHeight - 25, kNewWidth, 25);
    EXPECT_EQ(resized.copy(bottomBar), expected.copy(bottomBar)) << "the bottom bar";
    // Panes, splitters and text as at the start (a hover look may differ a little).
    EXPECT_LT(DifferingPixels(resized, expected), kNewWidth * kNewHeight / 50);
}

}  // namespace
