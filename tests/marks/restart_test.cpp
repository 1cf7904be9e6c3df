// End to end on a private copy of the built data: a selection dragged in the
// real main window takes a colour; the program shuts down (the main window
// unloads), starts again, and the mark is there and painted; a third start
// by paragraph shows it in that layout too.
#include "annotations/ColorBas.h"
#include "mainwindow/MainFrm.h"
#include "panes/TextSelection.h"
#include "panes/WindowDraw.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Runs the program three times over one temporary application folder and one temporary settings
// folder, so that what a run stores at exit is what the next one reads. SetUp copies the built
// files and writes the first run's settings; StartProgram then clears the in-memory state and
// brings the main window up to idle. The test drags a selection with synthetic mouse events,
// colours it, and compares both the pane's mark records and the number of pixels in the mark's
// colour from run to run. Each run must end with UnloadMainWindow before StartProgram is called
// again.
QString BuiltData() { return QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("data"); }


class MarksRestart : public ::testing::Test {
protected:
    // A skip or failed assertion here still leads to TearDown, which therefore has to cope with no
    // window having been shown.
    void SetUp() override {
        fixture::EnsureApp();
        if (!QFile::exists(BuiltData() + "/kjv.idx")) GTEST_SKIP() << "the data set was not built";
        const QString data = app.path() + "/data/";
        QDir().mkpath(data);
        for (const char* name : {"vorla.idx", "kjv.idx", "version.txt", "pysign.txt"})
            ASSERT_TRUE(QFile::copy(BuiltData() + "/" + name, data + name)) << name;
        // QFile::copy carries the source's permissions over, so a read-only built file would
        // otherwise give a copy the program cannot store marks in.
        for (const char* name : {"vorla.idx", "kjv.idx"})
            QFile::setPermissions(data + name, QFile::ReadOwner | QFile::WriteOwner);
        qputenv("LUMORA_APP_DIR", (app.path() + "/").toUtf8());
        QSettings ini(config.path() + "/Lumora.ini", QSettings::IniFormat);
        ini.setValue("Lumora 1.0/DisplayMode", "1");
        ini.setValue("Lumora 1.0/Version1", QString::number(fixture::kBuiltKjv));
        ini.setValue("Lumora 1.0/Code1", "1:1:1");
        ini.setValue("Lumora 1.0/ParaghFlag3_1", "False");
        ini.setValue("Lumora 1.0/LoadTipsFlag", "False");
        ini.sync();
    }
    // The window goes first, while the variable still names the private folder, and the two
    // temporary folders are deleted only after this returns.
    void TearDown() override {
        fixture::UnloadMainWindow();
        qunsetenv("LUMORA_APP_DIR");
    }
    // One run of the program up to idle.
    void StartProgram() {
        fixture::ResetProgramState(config.path() + "/");
        ASSERT_TRUE(InitData());
        fixture::ShowMainWindowUntilIdle(fixture::Activation::Request, 5000);
    }
    // `held` is the button state after the event, as Qt defines it: a press includes its own
    // button, a release no longer does.
    static void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* w = MainFrm::Widget();
        QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    static QPoint LinePoint(const WindowRec& r, int line, int x) {
        return {r.TextRect.X + x,
                r.TextRect.Y + (line - r.Scroll.Value) * (r.LineHeight + r.LineSpacing) + r.LineHeight / 2};
    }
    // Counts exact matches, taking the colour apart because a COLORREF and a QRgb order their
    // bytes differently. The mask drops alpha, which is not part of the comparison.
    static int PixelsOf(platform::COLORREF colour) {
        const QImage image = MainFrm::Widget()->grab().toImage();
        const QRgb want = qRgb(platform::GetRValue(colour), platform::GetGValue(colour), platform::GetBValue(colour));
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) ++n;
        return n;
    }
    QTemporaryDir app;
    QTemporaryDir config;
};

TEST_F(MarksRestart, AMarkAppliedInOneRunIsShownInTheNextRunsInBothLayouts) {
    StartProgram();
    WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.Version, fixture::kBuiltKjv);
    ASSERT_EQ(r.ParaghFlag, 0);
    ASSERT_GT(r.RowCount, 2);
    const int into = r.Rows[2].FirstLine;  // the second verse's first line
    Mouse(QEvent::MouseButtonPress, LinePoint(r, 1, 40), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, LinePoint(r, into, 120), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, LinePoint(r, into, 120), Qt::LeftButton, Qt::NoButton);
    WindowBasState& set = WindowBas();
    ASSERT_EQ(set.CurSelection.Win, 1) << "the drag made a selection";

    // What the mark button does with a selection.
    const platform::COLORREF colour = ColorBas().MarkColors[ColorBas().CurMarkColor];
    // The baseline has to be taken before the mark exists, since later counts only mean something
    // against it.
    const int unmarked = PixelsOf(colour);  // the bottom bar's swatch shows it too
    set.CurSelection.Color = colour;
    ApplyMarkColor();
    // One below the first pane number is no pane, so the redraw shows the mark without the
    // selection over it.
    set.CurSelection.Win = set.FirstWin - 1;
    DrawWindowText(1, true);
    ASSERT_EQ(r.ColorMarkCount, 1);
    // Kept as a copy, because the next start resets the state it comes from. The text must begin
    // in row 1 and reach row 2, as in "1:4,2:9".
    const QString range = r.ColorMarks[1].MarkArea;
    EXPECT_TRUE(range.startsWith("1:") && range.contains(",2:")) << range.toStdString();
    const int painted = PixelsOf(colour);
    EXPECT_GT(painted, unmarked);
    fixture::UnloadMainWindow();

    StartProgram();
    const WindowRec& again = PaneAt(1);
    ASSERT_EQ(again.ColorMarkCount, 1);
    EXPECT_EQ(again.ColorMarks[1].MarkArea, range);
    EXPECT_EQ(again.ColorMarks[1].Color, colour);
    EXPECT_EQ(again.ColorMarks[1].StartLine, 1);
    // Same layout and same mark, so the count must match exactly, swatch included.
    EXPECT_EQ(PixelsOf(colour), painted);

    // The next run shows the chapter by paragraph (stored at exit).
    VersionBas().VersionTable[fixture::kBuiltKjv].ParaghFlag[1] = -1;
    fixture::UnloadMainWindow();
    StartProgram();
    const WindowRec& byParagraph = PaneAt(1);
    ASSERT_EQ(byParagraph.ParaghFlag, -1);
    ASSERT_EQ(byParagraph.ColorMarkCount, 1);
    // Paragraph layout breaks the lines differently, so neither the start line nor the pixel count
    // can be held to the earlier values; the mark only has to be placed and painted.
    EXPECT_GT(byParagraph.ColorMarks[1].StartLine, 0);
    EXPECT_EQ(byParagraph.ColorMarks[1].Color, colour);
    EXPECT_GT(PixelsOf(colour), unmarked);
}

}  // namespace
