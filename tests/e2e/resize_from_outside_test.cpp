// The real Ketrin on a real X server (Xvfb) under a small window manager,
// three panes open on the whole 1600 x 1000 screen; the window manager then
// gives the window 900 x 650 (xdotool windowsize, as a tiling or keyboard
// shortcut does). The window then looks as the program started at that size:
// its panes, bars and text laid out for the new size.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/XServer.h"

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

// Starts the window manager, runs the program, and once the program is idle
// (it makes the ready file) has the window manager resize its window, the
// pointer out of the way; the window's place is written for the test.
QString ResizeScript(const QString& ready, const QString& geometry) {
    return QString(R"(evilwm >/dev/null 2>&1 &
wm=$!
"$@" &
app=$!
i=0
while [ ! -e '%1' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done
xdotool mousemove 1590 990
id=$(xdotool search --onlyvisible --pid $app | head -n 1)
xdotool windowsize "$id" %3 %4
sleep 0.5
xdotool getwindowgeometry --shell "$id" > '%2'
wait $app
status=$?
kill $wm
exit $status
)")
        .arg(ready, geometry)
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
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("evilwm").isEmpty() ||
        QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb, evilwm or xdotool is not installed";

    // The program started at the new size, on a screen of that size.
    const fixture::ProgramRun started;
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), started.Folder().Data()));
    ASSERT_TRUE(started.WriteSettingsFile(kThreePaneSettings));
    const QString screen = started.OffscreenScreen(kNewWidth, kNewHeight);
    ASSERT_FALSE(screen.isEmpty());
    const QString startedShot = started.File("started.png");
    QProcess direct;
    started.Start(direct, "wait:800;grab:" + startedShot + ";key:Escape", {"nologo"}, screen);
    ASSERT_TRUE(direct.waitForFinished(60000));
    const QImage expected = QImage(startedShot).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), QSize(kNewWidth, kNewHeight));

    // The program on the whole screen, resized by the window manager.
    fixture::ProgramRun program;
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()));
    ASSERT_TRUE(program.WriteSettingsFile(kThreePaneSettings));
    const fixture::XServer x("1600x1000x24");
    ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
    program.SetEnvironment("DISPLAY", x.Display());
    const QString ready = program.File("ready"), geometry = program.File("geometry"),
                  shot = program.File("resized.png");
    QProcess ketrin;
    ketrin.setProcessChannelMode(QProcess::MergedChannels);
    program.StartUnder(ketrin, {"sh", "-c", ResizeScript(ready, geometry), "sh"},
                       "wait:800;touch:" + ready + ";wait:4000;grab:" + shot + ";key:Escape", {"nologo"}, "xcb");
    ASSERT_TRUE(ketrin.waitForFinished(90000));
    const QString output = QString::fromLocal8Bit(ketrin.readAll());
    EXPECT_EQ(ketrin.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(program.MessageBoxShown()) << "a message box was shown";

    const QPoint place = WindowPlace(geometry);
    ASSERT_GE(place.x(), 0) << output.toStdString();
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
