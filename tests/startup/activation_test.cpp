// The start-up's busy span ends with the first activation of the window that
// is shown, even under a window manager that withholds focus from new windows:
// the first-activation steps run once the window is shown, and only once,
// whether the activation never comes, comes at once or comes later. Also the
// About box's link, which must go dark when the pointer leaves the box from it.
#include "mainwindow/AboutFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "platform/PrivateFolder.h"
#include "platform/Resources.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using fixture::WaitFor;

// Swallows every window activation while installed: the window manager that
// never gives a new window the focus.
class WithheldActivation : public QObject {
public:
    WithheldActivation() { qApp->installEventFilter(this); }
    ~WithheldActivation() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
};

void Activate(QWidget* window) {
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
}

class FirstActivation : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::EnsureApp();
        fixture::ResetProgramState(config_.path());
        MainBas().AppPath = app_.path() + "/";
        // Export files go to the temporary folder: the test's own.
        platform::SetTempPathForTests(app_.path());
        TipsBas().LoadTipsFlag = 0;
        QStringList texts;
        for (int code = 0; code <= 160; ++code) texts << QString("U%1").arg(code);
        TextTables().UiStrings = texts;
        QSettings ini(config_.path() + "/Lumora.ini", QSettings::IniFormat);
        ini.setValue("Lumora 1.0/LoadTipsFlag", "False");
    }
    void TearDown() override {
        if (AboutFrm::IsLoaded()) AboutFrm::Unload();
        fixture::UnloadMainWindow();
        platform::SetTempPathForTests(std::nullopt);
    }
    // In the program's own folder of the temporary folder, where exports go.
    QString ExportFile(int n) const { return GetOwnTempFolder() + QString("Export%1.txt").arg(n, 3, 10, QChar('0')); }
    void Touch(const QString& path) const {
        platform::MakePrivateFolder(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QTemporaryDir config_;
    QTemporaryDir app_;
};

// How the window manager treats the new main window.
enum class Manager { NeverActivates, ActivatesAtOnce, ActivatesLater };

TEST_F(FirstActivation, TheMainWindowBecomesIdleOnceWhateverTheWindowManagerDoes) {
    struct Case {
        Manager manager;
        const char* what;
    };
    const Case cases[] = {
        {Manager::NeverActivates, "never activates"},
        {Manager::ActivatesAtOnce, "activates during the show"},
        {Manager::ActivatesLater, "activates after the program is idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ResetProgramState(config_.path());
        MainBas().AppPath = app_.path() + "/";
        MainBas().UserPath = app_.path() + "/";  // where the export files are left
        MainBas().BusyFlag = -1;
        Touch(ExportFile(1));
        {
            auto withheld = std::make_unique<WithheldActivation>();
            if (c.manager == Manager::ActivatesAtOnce) withheld.reset();
            MainFrm::Show();
            ASSERT_TRUE(MainFrm::IsLoaded());
            if (c.manager == Manager::ActivatesAtOnce) {
                Activate(MainFrm::Widget());
                // The first-activation steps ran; what the show put off must not run them again.
                Touch(ExportFile(2));
            }
            ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }, 3000)) << "the program stays busy";
            EXPECT_FALSE(MainFrm::Frame().firstActivate);
            EXPECT_FALSE(QFile::exists(ExportFile(1))) << "the export files left over are deleted";
        }
        // An activation after the first one repeats nothing.
        Touch(ExportFile(3));
        MainBas().BusyFlag = -1;  // some operation under way when the window is activated again
        Activate(MainFrm::Widget());
        QApplication::processEvents();
        EXPECT_EQ(MainBas().BusyFlag, -1) << "a later activation does not end another operation's busy span";
        EXPECT_TRUE(QFile::exists(ExportFile(3)));
        if (c.manager == Manager::ActivatesAtOnce) EXPECT_TRUE(QFile::exists(ExportFile(2)));
        MainBas().BusyFlag = 0;
        fixture::UnloadMainWindow();
        QFile::remove(ExportFile(2));
        QFile::remove(ExportFile(3));
    }
}

TEST_F(FirstActivation, TheLogoLoadsTheDataAndHandsOverWithoutAnActivation) {
    fixture::ProgramFolder folder;
    qputenv("LUMORA_APP_DIR", folder.App().toUtf8());
    MainBas().LogoMode = -1;
    MainBas().BusyFlag = -1;
    {
        WithheldActivation withheld;
        AboutFrm::Show();
        ASSERT_TRUE(WaitFor([] { return MainBas().MainDb != nullptr && MainBas().BusyFlag == 0; }));
        EXPECT_EQ(MainBas().LogoMode, 0);
        // A second of logo, then the main window, itself never activated.
        ASSERT_TRUE(WaitFor([] { return MainFrm::IsLoaded() && !AboutFrm::IsLoaded(); }, 5000));
        EXPECT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }));
    }
    qunsetenv("LUMORA_APP_DIR");
}

TEST_F(FirstActivation, TheAboutBoxEndsTheToolbarsBusySpanWithoutAnActivation) {
    fixture::ShowMainWindowUntilIdle();
    WithheldActivation withheld;
    MainFrm::ImgButnClick(0);
    ASSERT_TRUE(AboutFrm::IsLoaded());
    EXPECT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }));
}

// ---- The About box's link -------------------------------------------------------------

QRgb PixelOf(int picture, int x, int y) { return platform::LoadResPicture(picture).pixel(x, y) | 0xFF000000u; }

void SendMove(QWidget* w, QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

TEST_F(FirstActivation, TheLinkGoesDarkWhenThePointerLeavesTheBoxStraightFromIt) {
    fixture::ShowMainWindowUntilIdle();
    MainFrm::ImgButnClick(0);
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }));
    QWidget* about = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->size() == QSize(385, 247)) about = w;
    ASSERT_NE(about, nullptr);
    const auto linkPixel = [about](int x) {
        return about->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(x + 5, 209 + 5);
    };
    // The link line's bottom edge is the box's: the pointer can leave downward from it.
    SendMove(about, {100, 220});
    ASSERT_EQ(linkPixel(25), PixelOf(600, 5, 5)) << "lit under the pointer";
    ASSERT_EQ(about->cursor().shape(), Qt::BitmapCursor) << "the hand";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(about, &leave);
    EXPECT_EQ(linkPixel(26), PixelOf(606, 5, 5)) << "the normal look once the pointer is gone";
    EXPECT_NE(about->cursor().shape(), Qt::BitmapCursor);
    // Coming back lights it again.
    SendMove(about, {100, 220});
    EXPECT_EQ(linkPixel(25), PixelOf(600, 5, 5));
}

}  // namespace
