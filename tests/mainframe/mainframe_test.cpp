// The main window's load, frame, activation and unload, and the logo, driven
// in-process on the offscreen platform.
#include "annotations/ColorBas.h"
#include "mainwindow/AboutFrm.h"
#include "mainwindow/MainFrm.h"
#include "navigation/SelBibleBas.h"
#include "mainwindow/TipsBas.h"
#include "platform/Gdi.h"
#include "platform/PrivateFolder.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "startup/ExitBas.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "platform/Settings.h"
#include "tests/startup/StartupFixture.h"
#include "tests/common/MainWindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QCursor>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using fixture::WaitFor;

// ---- Placement ------------------------------------------------------------------

struct PlacementCase {
    // Work area and screen are in pixels, the wanted place in twips, 15 to a pixel. A null work
    // area stands for a platform that reports none.
    QRect workArea;
    QSize screen;
    MainFrm::TwipsPlace want;
};

TEST(MainFrmPlacement, WorkAreaGivesLeftTopWidthHeightInThirtyTwoBitTwips) {
    // 2560 * 15 is 38400, above the 16-bit limit of 32767; 2184 * 15 = 32760 is the last width
    // that fits. In the third case the width is 1800 * 15 = 27000, where taking the right edge
    // would give 28500.
    const PlacementCase cases[] = {
        // Wider than 2,184 pixels: 16-bit twips would wrap to a negative width.
        {QRect(0, 0, 2560, 1400), QSize(2560, 1440), {0, 0, 38400, 21000}},
        {QRect(0, 0, 3840, 2110), QSize(3840, 2160), {0, 0, 57600, 31650}},
        // A work area that does not start at (0, 0): width and height, not right and bottom.
        {QRect(100, 30, 1800, 1000), QSize(1920, 1080), {1500, 450, 27000, 15000}},
        // No work area: the whole screen from (0, 0).
        {QRect(), QSize(1920, 1080), {0, 0, 28800, 16200}},
    };
    for (const PlacementCase& c : cases) {
        const MainFrm::TwipsPlace got = MainFrm::MaxPlacement(c.workArea, c.screen);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
        EXPECT_GT(got.width, 0);
    }
}

TEST(MainFrmPlacement, TwipsToPixelsRoundsToNearest) {
    EXPECT_EQ(MainFrm::TwipsToPixels(38400), 2560);
    EXPECT_EQ(MainFrm::TwipsToPixels(57600), 3840);
    EXPECT_EQ(MainFrm::TwipsToPixels(22), 1);  // 1.47
    EXPECT_EQ(MainFrm::TwipsToPixels(7), 0);   // 0.47
    // -22 / 15 is -1.47, and the nearest pixel is -1; rounding down would give -2 and shift a
    // window that lies left of the screen.
    EXPECT_EQ(MainFrm::TwipsToPixels(-22), -1);
}

// ---- The loaded window ----------------------------------------------------------------

QRgb PixelOf(int picture, int x, int y) { return platform::LoadResPicture(picture).pixel(x, y) | 0xFF000000u; }

// The main window and the state behind calls such as MainBas() and SettingsBas() are shared by the
// whole test process. Each test therefore starts from a reset with its own settings and program
// folders, and TearDown takes down whatever windows are still up.
class MainFrmWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: the values and the setting written below are laid on top of the reset
        // state.
        fixture::ResetProgramState(config_.path());
        MainBas().AppPath = app_.path() + "/";
        // Export files go to the temporary folder: the test's own.
        platform::SetTempPathForTests(app_.path());
        TipsBas().LoadTipsFlag = 0;
        // UI texts 0..160 as "U<code>".
        QStringList texts;
        // Each text names its own code, so a tooltip tells which entry it was read from. The loop
        // includes 160 because button 14 takes its tip from there.
        for (int code = 0; code <= 160; ++code) texts << QString("U%1").arg(code);
        TextTables().UiStrings = texts;
        // The tips are off both in memory and in the stored settings, so neither source brings
        // them up over the window under test.
        WriteSetting("LoadTipsFlag", "False");
    }
    void TearDown() override {
        // The About box goes before the main window it lies over. The temporary path is given back
        // last, so file work done while the windows unload still stays in the test's folder.
        if (AboutFrm::IsLoaded()) AboutFrm::Unload();
        fixture::UnloadMainWindow();
        platform::SetTempPathForTests(std::nullopt);
    }

    // Shows the window and lets the first activation happen.
    void ShowAndActivate() {
        fixture::ShowMainWindowUntilIdle();
    }

    // Grabs the window with its child widgets as drawn now, so it must be called again after each
    // change. The 32-bit RGB format reads back with full alpha, which matches what PixelOf
    // returns.
    QImage Face() const { return MainFrm::Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // In the program's own folder of the temporary folder, where exports go.
    QString ExportFile(int n) const { return GetOwnTempFolder() + QString("Export%1.txt").arg(n, 3, 10, QChar('0')); }
    // Leaves an empty file. Its folder is made first, because opening a file for writing doesn't
    // create the folder; the file closes when the QFile goes out of scope.
    void Touch(const QString& path) const {
        platform::MakePrivateFolder(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }

    // Both folders are deleted with their contents when the fixture is destroyed, which is after
    // TearDown has unloaded the windows.
    QTemporaryDir config_;
    QTemporaryDir app_;
};

TEST_F(MainFrmWindow, FillsTheWorkAreaAndHoldsItsPlaceInTwips) {
    ShowAndActivate();
    const QRect work = platform::ScreenWorkArea().value();
    const MainFrm::FrameInfo f = MainFrm::Frame();
    EXPECT_EQ(MainFrm::Widget()->geometry(), work);
    EXPECT_EQ(f.formW, work.width());
    EXPECT_EQ(f.formH, work.height());
    // The frame size is kept in pixels but the maximised place in twips, hence the factor 15.
    EXPECT_EQ(f.maxPlace.width, work.width() * 15);
    EXPECT_EQ(f.maxPlace.left, work.left() * 15);
}

TEST_F(MainFrmWindow, CaptionIsTheWindowTitleOrUiText157UnderLocaleKindTwo) {
    // Set before the window is shown, since the caption is expected to be settled by then.
    MainBas().LocaleKind = 3;
    ShowAndActivate();
    EXPECT_EQ(MainFrm::Widget()->windowTitle(), "Lumora 1.0");
    MainFrm::Unload();
    // The unload just above leaves shutdown and settings state behind. Both are reset so that the
    // second load in this test starts like the first.
    ResetExitBasForTests();
    ResetSettingsBasForTests();
    // Index 157 needs a list of at least 158 entries. The others are empty, so only that entry can
    // supply the caption.
    TextTables().UiStrings = QStringList(158, QString());
    TextTables().UiStrings[157] = "U157";
    MainBas().LocaleKind = 2;
    ShowAndActivate();
    EXPECT_EQ(MainFrm::Widget()->windowTitle(), "U157");
}

TEST_F(MainFrmWindow, TwentyButtonsAtTheirPlacesWithTooltipsFromTheUiTexts) {
    ShowAndActivate();
    const MainFrm::FrameInfo f = MainFrm::Frame();
    // Buttons at the bottom and on the right are placed from the frame's size, those at the top
    // left at fixed pixels. In a frame 800 wide, button 12 starts at 800 - 168 = 632.
    const int W = f.formW;
    const int H = f.formH;
    EXPECT_EQ(f.lastButn, 19);
    // Indexes run from 0 to 19; one past the end gives a null rectangle rather than an error.
    EXPECT_TRUE(MainFrm::ImgButnRect(20).isNull());
    struct Place {
        int button;
        QRect rect;
        QString tip;
    };
    // The tip is not always the button's own number: 14 to 19 read other codes, such as 160 for
    // button 14. Undo and redo, 5 and 6, are left out here and checked after the loop.
    const Place places[] = {
        {0, {8, H - 165, 61, 160}, "U0"},      {1, {5, 8, 17, 19}, "U1"},
        {3, {39, 8, 17, 19}, "U3"},            {4, {56, 8, 17, 19}, "U4"},
        {7, {20, 33, 40, 32}, "U7"},           {9, {22, 208, 35, 37}, "U9"},
        {11, {24, 165, 34, 37}, "U11"},        {12, {W - 168, H - 25, 22, 21}, "U12"},
        {13, {W - 138, H - 25, 21, 22}, "U13"}, {14, {W - 110, H - 25, 22, 20}, "U160"},
        {15, {W - 118, H - 13, 9, 6}, "U48"},  {16, {W - 80, H - 25, 22, 20}, "U128"},
        {17, {W - 50, H - 25, 20, 20}, "U129"}, {18, {W - 210, H - 21, 14, 16}, "U134"},
        {19, {W - 232, H - 25, 22, 21}, "U135"},
    };
    for (const Place& p : places) {
        EXPECT_EQ(MainFrm::ImgButnRect(p.button), p.rect) << "button " << p.button;
        EXPECT_EQ(MainFrm::ImgButnToolTip(p.button), p.tip) << "button " << p.button;
        EXPECT_TRUE(MainFrm::ImgButnVisible(p.button)) << "button " << p.button;
    }
    // Undo and redo stay hidden while both stacks are empty.
    EXPECT_FALSE(MainFrm::ImgButnVisible(5));
    EXPECT_FALSE(MainFrm::ImgButnVisible(6));
}

TEST_F(MainFrmWindow, FramePicturesLandAtTheirPixels) {
    ShowAndActivate();
    const int W = MainFrm::Frame().formW;
    const int H = MainFrm::Frame().formH;
    const QImage face = Face();
    // A probe pairs a pixel of the window with the pixel of the picture that must land there. At
    // the right edge, column 3 of picture 346 falls on W - 1, so that picture starts at W - 4. The
    // left bar starts at y 4 and repeats every 480 pixels, so y 500 shows row 16 of its second
    // copy.
    const struct {
        QPoint at;
        int picture;
        QPoint inPicture;
    } probes[] = {
        {{0, 0}, 330, {0, 0}},                // top-left corner
        {{W - 1, 0}, 346, {3, 0}},            // top-right corner
        {{W - 1, H - 1}, 338, {1, 5}},        // bottom-right corner
        {{0, H - 1}, 324, {0, 4}},            // bottom-left corner
        {{5, 4 + 480 + 16}, 323, {1, 16}},    // second copy of the left bar, not cut
        {{20, 40}, 345, {5, 8}},              // button block of the left bar
        {{6, 9}, 335, {1, 1}},                // window buttons, maximised look
        {{10, H - 160}, 628, {2, 5}},         // About block
        {{76, H - 24}, 601, {1, 1}},          // bottom bar, left part
        {{W - 176, H - 24}, 605, {1, 1}},     // bottom bar, right part
        {{W - 234, H - 24}, 603, {1, 1}},     // bottom bar, tips and colour-tool block
        {{75 + 320, H - 24}, 602, {0, 1}},    // filler after the left part
        {{W - 138, H - 25}, 609, {0, 0}},     // mark-colour button, normal look
    };
    for (const auto& p : probes) {
        EXPECT_EQ(face.pixel(p.at), PixelOf(p.picture, p.inPicture.x(), p.inPicture.y()))
            << "picture " << p.picture << " at " << p.at.x() << "," << p.at.y();
    }
}

TEST_F(MainFrmWindow, MarkColourSwatchShowsTheCurrentColourInEitherLook) {
    // Stored before the window loads, because the current colour is taken from the settings at
    // that time.
    WriteSetting("CurMarkColor", "5");  // palette entry 5 is RGB(203,253,228)
    ShowAndActivate();
    const QRect b13 = MainFrm::ImgButnRect(13);
    // This point lies 10 right and 18 down within button 13. The patch of colour must cover the
    // button's picture there in both looks, while the corner pixel read below tells which picture
    // is underneath: 313 when lit, 609 otherwise.
    const QPoint swatch = b13.topLeft() + QPoint(2 + 8, 16 + 2);
    const QRgb want = qRgb(203, 253, 228);
    EXPECT_EQ(Face().pixel(swatch), want);
    MainFrm::ShowMarkColorButton(true);
    EXPECT_EQ(Face().pixel(swatch), want);
    EXPECT_EQ(Face().pixel(b13.topLeft()), PixelOf(313, 0, 0));
    MainFrm::ShowMarkColorButton(false);
    EXPECT_EQ(Face().pixel(swatch), want);
    EXPECT_EQ(Face().pixel(b13.topLeft()), PixelOf(609, 0, 0));
}

TEST_F(MainFrmWindow, FirstActivationDeletesExportFilesAndMakesTheProgramIdleOnce) {
    // The names are padded to three digits, Export001.txt and Export010.txt. Two lengths of number
    // make sure the clean-up goes beyond single digits.
    Touch(ExportFile(1));
    Touch(ExportFile(10));
    ShowAndActivate();
    EXPECT_EQ(MainBas().BusyFlag, 0);
    EXPECT_FALSE(MainFrm::Frame().firstActivate);
    EXPECT_FALSE(QFile::exists(ExportFile(1)));
    EXPECT_FALSE(QFile::exists(ExportFile(10)));
    // A later activation deletes nothing.
    Touch(ExportFile(2));
    // Sent straight to the window, so the second activation doesn't depend on the platform moving
    // the focus. The firstActivate flag is already cleared, which keeps the new file alive.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(MainFrm::Widget(), &activate);
    EXPECT_TRUE(QFile::exists(ExportFile(2)));
}

TEST_F(MainFrmWindow, HoverShowsThePictureAndTheSurfaceDropsIt) {
    ShowAndActivate();
    QWidget* w = MainFrm::Widget();
    // Buttons are child widgets, so the one under a point has to be looked up. The mouse events
    // then go to it in its own coordinates.
    QWidget* help = w->childAt(MainFrm::ImgButnRect(1).topLeft() + QPoint(3, 3));
    ASSERT_NE(help, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), help->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(help, &move);
    // The button alone is grabbed, so (1, 1) counts from its own corner. The check after the mouse
    // has left reads the same spot in the whole window, where the frame picture 335 shows again.
    EXPECT_EQ(help->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(1, 1), PixelOf(302, 1, 1));
    // The window's own surface under the mouse ends the hover look.
    QMouseEvent away(QEvent::MouseMove, QPointF(400, 300), w->mapToGlobal(QPointF(400, 300)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &away);
    EXPECT_EQ(Face().pixel(MainFrm::ImgButnRect(1).topLeft() + QPoint(1, 1)), PixelOf(335, 1, 1));
}

// A missing file or key gives an empty string, which is how the tests tell that nothing was
// stored. Callers flush the settings first, so that pending writes are in the file.
QString StoredSetting(const QString& config, const QString& key) {
    QSettings ini(config + "/Lumora.ini", QSettings::IniFormat);
    return ini.value("Lumora 1.0/" + key).toString();
}

TEST_F(MainFrmWindow, EscWithNothingOpenRunsTheShutdownAndUnloads) {
    ShowAndActivate();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainFrm::Widget(), &esc);
    EXPECT_TRUE(ExitProgramRan());
    EXPECT_FALSE(MainFrm::IsLoaded());
    // Shutdown leaves the program busy, so input that still arrives is ignored.
    EXPECT_EQ(MainBas().BusyFlag, -1);
    settings::FlushSettings();
    EXPECT_FALSE(StoredSetting(config_.path(), "DisplayMode").isEmpty());
}

TEST_F(MainFrmWindow, EscWhileBusyDoesNothing) {
    ShowAndActivate();
    // Busy is -1 and idle is 0. The key press is dropped entirely: neither the shutdown runs nor
    // the window unloads.
    MainBas().BusyFlag = -1;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainFrm::Widget(), &esc);
    EXPECT_TRUE(MainFrm::IsLoaded());
    EXPECT_FALSE(ExitProgramRan());
    // Back to idle, so that TearDown unloads the window from its normal state.
    MainBas().BusyFlag = 0;
}

TEST_F(MainFrmWindow, EscClosesTheAboutBoxFirst) {
    ShowAndActivate();
    MainFrm::ImgButnClick(0);
    ASSERT_TRUE(AboutFrm::IsLoaded());
    // Opening the box makes the program busy for a while, and Esc is ignored during that time, so
    // the key may only be sent after this wait.
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainFrm::Widget(), &esc);
    EXPECT_FALSE(AboutFrm::IsLoaded());
    EXPECT_TRUE(MainFrm::IsLoaded());
    EXPECT_FALSE(ExitProgramRan());
}

TEST_F(MainFrmWindow, TheWindowManagersCloseAlsoRunsTheShutdown) {
    ShowAndActivate();
    // QWidget::close() sends the same close event as a window manager's button, so this goes
    // through the window's own close handling and not the Esc key.
    MainFrm::Widget()->close();
    EXPECT_TRUE(ExitProgramRan());
    EXPECT_FALSE(MainFrm::IsLoaded());
    settings::FlushSettings();
    EXPECT_FALSE(StoredSetting(config_.path(), "DisplayMode").isEmpty());
}

TEST_F(MainFrmWindow, TheDrawingSurfaceLivesFromLoadToUnload) {
    ShowAndActivate();
    const MemSurfaceState& m = MemSurface();
    ASSERT_NE(m.MemDC, 0);
    EXPECT_NE(m.PenBlack, 0);
    const QRect screen = platform::ScreenRect().value();
    const QImage* surface = platform::DcSurface(m.MemDC);
    ASSERT_NE(surface, nullptr);
    // The surface covers the whole screen, not just the work area, so it is large enough for the
    // window at its largest.
    EXPECT_EQ(surface->size(), screen.size());
    const platform::SIZE text = platform::GetTextExtentPoint32(m.MemDC, "Abc");
    EXPECT_GT(text.cx, 0);  // FontText is selected
    // Counted while the window is loaded. Only a drop is asked for after the unload, so the test
    // doesn't depend on how many objects the window makes.
    const int liveBefore = platform::LiveGdiObjectCount();
    MainFrm::Unload();
    EXPECT_EQ(MemSurface().MemDC, 0);
    EXPECT_LT(platform::LiveGdiObjectCount(), liveBefore);
}

// ---- The logo ----------------------------------------------------------------------

TEST_F(MainFrmWindow, AboutBoxOpensCentredOverTheMainWindowAndClosesOnTheSecondClick) {
    ShowAndActivate();
    MainFrm::ImgButnClick(0);
    ASSERT_TRUE(AboutFrm::IsLoaded());
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }));
    const QWidget* main = MainFrm::Widget();
    const QWidget* about = nullptr;
    // The box is recognised among the top-level windows by its fixed size of 385 x 247 pixels.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != main && top->isVisible() && top->size() == QSize(385, 247)) about = top;
    ASSERT_NE(about, nullptr);
    // The box is centred in the part to the right of a strip 70 pixels wide, not in the whole
    // window. With a window 800 wide at x 0 that is 70 + (800 - 70 - 385) / 2 = 242. Vertically
    // the full height counts.
    EXPECT_EQ(about->x(), main->x() + 70 + (main->width() - 70 - 385) / 2);
    EXPECT_EQ(about->y(), main->y() + (main->height() - 247) / 2);
    MainFrm::ImgButnClick(0);
    EXPECT_FALSE(AboutFrm::IsLoaded());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// Hidden windows are passed over, so a null result means that no window of this size is showing.
// The first match wins, so the size must be unique among the visible windows.
QWidget* VisibleWindowOfSize(const QSize& size) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->size() == size) return top;
    return nullptr;
}

// Delivers the event before returning, so a test can check the result on its next line. The point
// is in the widget's coordinates. As in Qt's own events, a press counts its button as held and a
// release no longer does; a move carries no button, even in the middle of a drag.
void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class LogoRoad : public MainFrmWindow {
protected:
    void SetUp() override {
        MainFrmWindow::SetUp();
        // Points the program at a folder with the fixture's data, which the logo loads.
        qputenv("LUMORA_APP_DIR", folder_.App().toUtf8());
        // With LogoMode and BusyFlag both at -1, AboutFrm comes up as the start-up logo that loads
        // the data; with the main window already idle it is the About box instead.
        MainBas().LogoMode = -1;
        MainBas().BusyFlag = -1;
    }
    void TearDown() override {
        // The windows are unloaded while the variable still names the data folder; only then is it
        // removed.
        MainFrmWindow::TearDown();
        qunsetenv("LUMORA_APP_DIR");
    }
    fixture::ProgramFolder folder_;
};

TEST_F(LogoRoad, TheLogoIsCentredLoadsTheDataAndHandsOverAfterASecond) {
    QElapsedTimer clock;
    clock.start();
    AboutFrm::Show();
    QWidget* logo = VisibleWindowOfSize(QSize(385, 247));
    ASSERT_NE(logo, nullptr);
    const QRect screen = platform::ScreenRect().value();
    EXPECT_EQ(logo->pos(), QPoint((screen.width() - 385) / 2, (screen.height() - 247) / 2));
    // An open main database together with an idle flag means loading is over. The main window
    // isn't loaded yet at that point, as the next lines check: the logo stays for the rest of its
    // second.
    ASSERT_TRUE(WaitFor([] { return MainBas().MainDb != nullptr && MainBas().BusyFlag == 0; }));
    EXPECT_EQ(MainBas().LogoMode, 0);
    EXPECT_FALSE(MainFrm::IsLoaded());
    ASSERT_TRUE(WaitFor([] { return MainFrm::IsLoaded() && !AboutFrm::IsLoaded(); }, 5000));
    // The clock started before the logo was shown. The bound lies below the full second, which
    // leaves room for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 900);
}

TEST_F(LogoRoad, AClickOnTheLogoHandsOverAtOnce) {
    AboutFrm::Show();
    ASSERT_TRUE(WaitFor([] { return MainBas().MainDb != nullptr && MainBas().BusyFlag == 0; }));
    QWidget* logo = VisibleWindowOfSize(QSize(385, 247));
    ASSERT_NE(logo, nullptr);
    // The click is sent as soon as the data is in. The main window must be up when the release
    // returns, without another wait, so the hand-over can't be the work of the logo's own timer.
    SendMouse(logo, QEvent::MouseButtonPress, {100, 100});
    SendMouse(logo, QEvent::MouseButtonRelease, {100, 100});
    EXPECT_TRUE(MainFrm::IsLoaded());
    EXPECT_FALSE(AboutFrm::IsLoaded());
}

TEST_F(LogoRoad, EscOnTheLoadedLogoHandsOverAtOnce) {
    AboutFrm::Show();
    // Esc counts only once the data is loaded; the test for the busy logo shows that an earlier
    // one is ignored.
    ASSERT_TRUE(WaitFor([] { return MainBas().MainDb != nullptr && MainBas().BusyFlag == 0; }));
    QWidget* logo = VisibleWindowOfSize(QSize(385, 247));
    ASSERT_NE(logo, nullptr);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The hand-over unloads the logo, so the logo pointer must not be used after this line.
    QApplication::sendEvent(logo, &esc);
    EXPECT_TRUE(MainFrm::IsLoaded());
    EXPECT_FALSE(AboutFrm::IsLoaded());
    EXPECT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; })) << "the main window's first activation makes it idle";
}

TEST_F(LogoRoad, ClicksWhileTheDataLoadsDoNothing) {
    // Busy: the logo is still loading the data.
    AboutFrm::Show();
    QWidget* logo = VisibleWindowOfSize(QSize(385, 247));
    ASSERT_NE(logo, nullptr);
    // No events are processed between showing the logo and the input below, so the data can't
    // finish loading in between and the busy state holds for both attempts.
    ASSERT_EQ(MainBas().BusyFlag, -1);
    SendMouse(logo, QEvent::MouseButtonRelease, {100, 100});
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(logo, &esc);
    EXPECT_FALSE(MainFrm::IsLoaded());
    EXPECT_TRUE(AboutFrm::IsLoaded());
    // The ignored input must not stop the normal hand-over. Waiting for it also means that
    // TearDown doesn't cut into a load that is still running.
    ASSERT_TRUE(WaitFor([] { return MainFrm::IsLoaded(); }, 5000));
}

TEST_F(MainFrmWindow, TheAboutBoxLinkLightsUpUnderTheMouseAndADragLessClickClosesIt) {
    ShowAndActivate();
    MainFrm::ImgButnClick(0);
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }));
    QWidget* about = VisibleWindowOfSize(QSize(385, 247));
    ASSERT_NE(about, nullptr);
    // Draws the box afresh on each call, so every check sees the look after the latest mouse move.
    const auto face = [about] { return about->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    EXPECT_EQ(face().pixel(26 + 5, 209 + 5), PixelOf(606, 5, 5));
    SendMouse(about, QEvent::MouseMove, {100, 220});
    // The lit picture 600 starts at x 25, one pixel left of the plain picture 606 at x 26, so the
    // same inner pixel (5, 5) is read one column further left.
    EXPECT_EQ(face().pixel(25 + 5, 209 + 5), PixelOf(600, 5, 5));
    SendMouse(about, QEvent::MouseMove, {100, 100});
    EXPECT_EQ(face().pixel(26 + 5, 209 + 5), PixelOf(606, 5, 5));
    // A press and release away from the link without moving closes the box.
    SendMouse(about, QEvent::MouseButtonPress, {100, 100});
    SendMouse(about, QEvent::MouseButtonRelease, {100, 100});
    EXPECT_FALSE(AboutFrm::IsLoaded());
    EXPECT_TRUE(MainFrm::IsLoaded());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(MainFrmWindow, ALongerDragMovesTheAboutBoxAndLeavesItOpen) {
    ShowAndActivate();
    MainFrm::ImgButnClick(0);
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }));
    QWidget* about = VisibleWindowOfSize(QSize(385, 247));
    ASSERT_NE(about, nullptr);
    const QPoint startPlace = about->pos();
    const QPoint pressAt(100, 100);
    // The real pointer is moved along with the sent events, because a drag may be read from the
    // pointer's place on the screen. Where the platform can't move it, the test is skipped.
    QCursor::setPos(about->mapToGlobal(pressAt));
    if (QCursor::pos() != about->mapToGlobal(pressAt)) GTEST_SKIP() << "the platform cannot move the pointer";
    SendMouse(about, QEvent::MouseButtonPress, pressAt);
    // The mouse leaves the box during the drag: the frame still follows it.
    QCursor::setPos(about->mapToGlobal(pressAt) + QPoint(-300, 260));
    SendMouse(about, QEvent::MouseMove, pressAt + QPoint(-300, 260));
    // Both targets are worked out from the box's current place. The final offset of (-40, 30)
    // therefore holds only if the box itself stays put until the release; had it moved with the
    // first step, this target would be (-340, 290) from the start.
    QCursor::setPos(about->mapToGlobal(pressAt) + QPoint(-40, 30));
    SendMouse(about, QEvent::MouseMove, pressAt + QPoint(-40, 30));
    SendMouse(about, QEvent::MouseButtonRelease, pressAt + QPoint(-40, 30));
    EXPECT_TRUE(AboutFrm::IsLoaded());
    EXPECT_EQ(about->pos(), startPlace + QPoint(-40, 30));
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(MainFrmWindow, MaximiseButtonSwapsBetweenTheWorkAreaAndTheNormalPlace) {
    ShowAndActivate();
    const QRect work = platform::ScreenWorkArea().value();
    // While maximised, all eight resize zones are inside out, with right less than left, so no
    // point can fall into one and the frame can't be dragged to another size.
    for (int zone = 1; zone <= 8; ++zone) EXPECT_LT(MainFrm::FrameZone(zone).right, MainFrm::FrameZone(zone).left);
    // A leftover place that the size change must throw away; -1000 is the value that asks for
    // centring again.
    SelBibleBas().SelBibleFrmLeft = 4500;  // where the chooser was last
    MainFrm::ImgButnClick(3);
    // A reference, so the later checks read the values as the click has left them.
    const SettingsBasState& set = SettingsBas();
    EXPECT_EQ(set.Maximized, 0);
    EXPECT_EQ(SelBibleBas().SelBibleFrmLeft, -1000) << "the chooser is centred over the window again";
    EXPECT_TRUE(MainFrm::ImgButnVisible(12));
    EXPECT_FALSE(MainFrm::ImgButnVisible(5)) << "undo stays hidden while its stack is empty";
    EXPECT_FALSE(MainFrm::ImgButnVisible(6));
    // Units are mixed here: the normal left and top are kept in twips, the normal width and height
    // in pixels. Only the first two are converted.
    const QRect normal(MainFrm::TwipsToPixels(set.NormalLeft), MainFrm::TwipsToPixels(set.NormalTop), set.NormalWidth,
                       set.NormalHeight);
    EXPECT_EQ(MainFrm::Widget()->geometry(), normal);
    EXPECT_EQ(MainFrm::Frame().formW, set.NormalWidth);
    EXPECT_EQ(MainFrm::ImgButnToolTip(3), "U21");
    // Buttons tied to the right and bottom edges move with the new size by the same offsets as
    // when maximised.
    EXPECT_EQ(MainFrm::ImgButnRect(12).topLeft(), QPoint(set.NormalWidth - 168, set.NormalHeight - 25));
    const platform::RECT right = MainFrm::FrameZone(3);
    // Zone 3 starts three pixels in from the right edge and ends ten pixels above the bottom. At
    // normal size the zones have a real extent again.
    EXPECT_EQ(right.left, set.NormalWidth - 3);
    EXPECT_EQ(right.bottom, set.NormalHeight - 10);
    EXPECT_EQ(Face().pixel(6, 9), PixelOf(336, 1, 1));  // the window buttons' normal-size look
    EXPECT_EQ(MainBas().BusyFlag, 0);
    // The same button goes back to the work area: its tip returns to text 3 and the zones turn
    // empty again.
    MainFrm::ImgButnClick(3);
    EXPECT_EQ(MainFrm::Widget()->geometry(), work);
    EXPECT_EQ(MainFrm::ImgButnToolTip(3), "U3");
    EXPECT_LT(MainFrm::FrameZone(1).right, MainFrm::FrameZone(1).left);
}

// The link opens the user guide that ships with the program (the help
// button's page), nothing without one.
TEST_F(MainFrmWindow, AClickOnTheAboutBoxLinkOpensTheUserGuideAndLeavesTheBoxOpen) {
    QStringList opened;
    // Addresses are collected here instead of being opened on the desktop. The function refers to
    // the local list, so it is taken out again at the end of the test.
    platform::SetDesktopOpenerForTests([&opened](const QString& address) {
        opened << address;
        return true;
    });
    const QString guide = QDir(qEnvironmentVariable("LUMORA_DATA_DIR")).filePath("guide.zh-Hans.html");
    struct Case {
        QString helpFile;
        QStringList wantOpened;
    };
    // With no help file set, a click on the link opens nothing, but the box still stays open and
    // the program idle.
    const Case cases[] = {{guide, {guide}}, {QString(), {}}};
    ShowAndActivate();
    for (const Case& c : cases) {
        MainBas().HelpFile = c.helpFile;
        opened.clear();
        MainFrm::ImgButnClick(0);
        ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }));
        QWidget* about = VisibleWindowOfSize(QSize(385, 247));
        ASSERT_NE(about, nullptr);
        // The same point lights up the link in the test above. Press and release both fall on it,
        // so this counts as a click on the link and not as the click elsewhere that closes the
        // box.
        SendMouse(about, QEvent::MouseMove, {100, 220});
        SendMouse(about, QEvent::MouseButtonPress, {100, 220});
        SendMouse(about, QEvent::MouseButtonRelease, {100, 220});
        EXPECT_EQ(opened, c.wantOpened);
        EXPECT_TRUE(AboutFrm::IsLoaded());
        EXPECT_EQ(MainBas().BusyFlag, 0);
        // Button 0 toggles the box, so it is closed here; otherwise the next round's first click
        // would close it instead of opening it.
        MainFrm::ImgButnClick(0);
        ASSERT_FALSE(AboutFrm::IsLoaded());
    }
    platform::SetDesktopOpenerForTests(nullptr);
}

}  // namespace
