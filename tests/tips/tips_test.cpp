// The tips window over a main database with a small table "tips" whose
// pictures are plain colours, so the tip on show is read off the window's
// face. The window is driven with synthetic mouse and key events; the main
// window is loaded headless as its owner.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MdbPictBas.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/TipsFrm.h"
#include "platform/Dao.h"
#include "platform/Resources.h"
#include "platform/SkinForm.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "tests/startup/StartupFixture.h"
#include "tests/common/MainWindowFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Places on the tips window (client pixels).
const QPoint kPictureProbe(27, 53);  // inside the picture, clear of the counter
const QPoint kPreviousButton(210, 165);
const QPoint kNextButton(276, 165);
const QPoint kCloseButton(313, 12);
const QPoint kTickBox(14, 164);

// One row of table "tips". The name is the table's primary key, so a list must not hold the same
// name twice. The photo is stored as given, which lets a test pass bytes that are no picture at
// all.
struct Tip {
    QString name;
    QByteArray photo;
};

// Gives each tip number its own opaque colour: tip 1 is (20, 235, 91) and tip 12 is (240, 70,
// 102). The numbers must stay at 12 or below: at 13 red would be 260, and qRgb keeps the low eight
// bits, so 4.
QRgb TipColour(int id) { return qRgb(20 * id, 250 - 15 * id, 90 + id); }

// The default size is that of the picture area, x 7 to 316 and y 33 to 149. PNG loses nothing, so
// a pixel read off the window can be compared with the fill colour exactly.
QByteArray Png(QRgb colour, QSize size = QSize(310, 117)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Numbers start at 1, as CurTipsId does. The zero padding keeps the names in number order when
// sorted as text: "tip02" comes before "tip10", where "tip2" would come after it.
std::vector<Tip> NumberedTips(int count) {
    std::vector<Tip> tips;
    for (int id = 1; id <= count; ++id) tips.push_back({QString("tip%1").arg(id, 2, 10, QChar('0')), Png(TipColour(id))});
    return tips;
}

// Delivers the event before it returns, so a test can check the result on the next line. `held` is
// the state after the event: the left button for a press, none for a release.
void SendMouse(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// Runs the tips window inside this process. A test calls UseTips, then StartMain, then Open unless
// the window is to come up by itself; after that it sends events and compares TipsBas() and the
// pixels on the window's face. The state behind MainBas() and TipsBas() is global and outlives a
// test, which is why SetUp resets it.
class TipsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::ResetProgramState(folder.Config());
        MainBas().AppPath = folder.App();
        MainBas().DataPath = folder.Data();
    }

    void TearDown() override {
        // The tips window goes before the main window that owns it, and the database after both.
        // The checks are needed because tests may end with the window already closed or with no
        // database.
        if (TipsFrm::IsLoaded()) TipsFrm::Unload();
        fixture::UnloadMainWindow();
        if (MainBas().MainDb) MainBas().MainDb->Close();
    }

    // Writes table "tips" (nothing: no table) into the folder's main database
    // and opens that database as the program's.
    void UseTips(const std::optional<std::vector<Tip>>& tips) {
        // The program's own handle is given up before the file is opened again to write the table.
        // The writing handle is closed in turn before OpenMainDb, so the two are not open
        // together.
        if (MainBas().MainDb) MainBas().MainDb->Close();
        MainBas().MainDb.reset();
        const QString path = folder.Data() + "vorla.idx";
        // No value and an empty list are different cases: the first leaves the database without
        // the table, the second makes the table with no rows.
        if (tips) {
            auto db = dao::OpenDatabase(path, true, false, QString(";pwd=") + fixture::kMainPassword);
            db->CreateTable("tips", {{"name", dao::FieldType::Text}, {"photo", dao::FieldType::Binary}});
            db->CreateIndex("tips", {"PrimaryKey", {"name"}, true});
            auto rs = db->OpenRecordset("tips", dao::dbOpenTable);
            for (const Tip& tip : *tips) {
                rs->AddNew();
                rs->Fields("name") = tip.name;
                rs->Fields("photo") = tip.photo;
                rs->Update();
            }
            rs->Close();
            db->Close();
        }
        fixture::OpenMainDb(path);
    }

    // The main window, idle; the tips open at its first activation when asked.
    void StartMain(bool tipsAtStart = false) {
        // Written before the main window is shown, because its first activation decides by this
        // setting whether the tips open.
        WriteSetting("LoadTipsFlag", tipsAtStart ? "True" : "False");
        // Filler captions, one text for indexes 0 to 160, so that the window has strings to show
        // without the real text tables.
        TextTables().UiStrings = QStringList(161, QString("Caption"));
        fixture::ShowMainWindowUntilIdle(fixture::Activation::Event);
    }

    // Shows the tips window and lets its first activation make the program idle.
    void Open() {
        // The activation is sent by hand, so it does not depend on a window system. A failed
        // ASSERT here leaves this helper but not the test that called it, which then goes on.
        TipsFrm::Show();
        ASSERT_TRUE(TipsFrm::IsLoaded());
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(TipsFrm::Form(), &activate);
        ASSERT_EQ(MainBas().BusyFlag, 0);
    }

    // Reads the list anew at the next opening, as a new run would.
    void ForgetTheList() {
        // The window is unloaded first, then the loaded mark is cleared, so the next Show reads
        // the table and the stored tip again. Write CurTipsId after this call, so that nothing
        // done while unloading can replace it.
        if (TipsFrm::IsLoaded()) TipsFrm::Unload();
        TipsBas().TipsLoaded = 0;
    }

    static QWidget* Form() { return TipsFrm::Form(); }

    static void Move(QPoint at) { SendMouse(Form(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    static void Press(QPoint at) { SendMouse(Form(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    static void Release(QPoint at) { SendMouse(Form(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // The move comes first so that the window knows which button the pointer is over before the
    // press. A click on the close button unloads the window, so Form() must not be used after it
    // without a check.
    static void Click(QPoint at) {
        Move(at);
        Press(at);
        Release(at);
    }
    static void Key(int qtKey) {
        QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QApplication::sendEvent(Form(), &event);
    }

    // Reads the form's own image, not the screen. The alpha byte is forced to 255 because
    // TipColour gives opaque values and the comparison covers all four bytes.
    static QRgb At(QPoint p) { return TipsFrm::Form()->BackImage().pixel(p) | 0xFF000000u; }
    static QRgb Shown() { return At(kPictureProbe); }

    fixture::ProgramFolder folder;
};

// ---- The tip on show ---------------------------------------------------------------

TEST_F(TipsWindow, OpensOnTheStoredTipAndAStoredTipOutOfRangeGivesTipOne) {
    UseTips(NumberedTips(12));
    StartMain();
    // With 12 tips, 12 is the last number accepted and 13 the first refused. "seven" is no number,
    // and 70000 does not fit in 16 bits; both must give tip 1 like the other bad values.
    const struct {
        const char* stored;
        int shown;
    } cases[] = {{"5", 5}, {"12", 12}, {"13", 1}, {"0", 1}, {"-4", 1}, {"seven", 1}, {"70000", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ForgetTheList();
        WriteSetting("CurTipsId", c.stored);
        Open();
        EXPECT_EQ(TipsBas().TipsCount, 12);
        EXPECT_EQ(TipsBas().CurTipsId, c.shown);
        EXPECT_EQ(Shown(), TipColour(c.shown));
    }
}

TEST_F(TipsWindow, TheButtonsWrapAroundAtBothEnds) {
    UseTips(NumberedTips(12));
    StartMain();
    Open();
    ASSERT_EQ(TipsBas().CurTipsId, 1);
    // Back from tip 1 lands on 12, and forward from 12 lands on 1. The colour is checked besides
    // the number, since the number could change without the picture being drawn.
    Click(kPreviousButton);
    EXPECT_EQ(TipsBas().CurTipsId, 12);
    EXPECT_EQ(Shown(), TipColour(12));
    Click(kNextButton);
    EXPECT_EQ(TipsBas().CurTipsId, 1);
    EXPECT_EQ(Shown(), TipColour(1));
    Click(kNextButton);
    EXPECT_EQ(Shown(), TipColour(2));
}

TEST_F(TipsWindow, TheKeysStepButStopAtTheFirstAndTheLastTip) {
    UseTips(NumberedTips(12));
    StartMain();
    Open();
    const struct {
        int from;
        int key;
        int to;
    } cases[] = {
        {1, Qt::Key_PageUp, 1},     {1, Qt::Key_Left, 1},    {1, Qt::Key_Up, 1},
        {1, Qt::Key_PageDown, 2},   {1, Qt::Key_Right, 2},   {1, Qt::Key_Down, 2},
        {12, Qt::Key_PageDown, 12}, {12, Qt::Key_Right, 12}, {12, Qt::Key_Down, 12},
        {12, Qt::Key_Up, 11},       {7, Qt::Key_PageUp, 6},  {7, Qt::Key_Left, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
        // Sets the number without drawing, so the face still shows the tip of an earlier case.
        // That is why the colour is compared below only when the key moves to another tip, which
        // draws it.
        TipsBas().CurTipsId = c.from;
        Key(c.key);
        EXPECT_EQ(TipsBas().CurTipsId, c.to);
        if (c.to != c.from) EXPECT_EQ(Shown(), TipColour(c.to));
    }
}

TEST_F(TipsWindow, WithOneTipTheButtonsShowItAgainAndTheKeysDoNothing) {
    UseTips(NumberedTips(1));
    StartMain();
    Open();
    // Both buttons wrap from tip 1 to tip 1, so they show the same picture again. For the keys tip
    // 1 is the first and the last at once, so they stop in both directions.
    for (QPoint button : {kPreviousButton, kNextButton}) {
        Click(button);
        EXPECT_EQ(TipsBas().CurTipsId, 1);
        EXPECT_EQ(Shown(), TipColour(1));
    }
    for (int key : {Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Left, Qt::Key_Right}) {
        Key(key);
        EXPECT_EQ(TipsBas().CurTipsId, 1);
    }
}

TEST_F(TipsWindow, AReleaseOverNextAfterAPressOverPreviousShowsTheNextTip) {
    UseTips(NumberedTips(12));
    StartMain();
    // Can be written this late because the window has not been opened yet, and the stored tip is
    // read at the first opening.
    WriteSetting("CurTipsId", "4");
    Open();
    Move(kPreviousButton);
    Press(kPreviousButton);
    Move(kNextButton);
    Release(kNextButton);
    // The place of the release decides: 4 becomes 5. Had the press counted as a click on Previous,
    // the result would be 3 or, with both counted, 4.
    EXPECT_EQ(TipsBas().CurTipsId, 5);
    EXPECT_EQ(Shown(), TipColour(5));
}

TEST_F(TipsWindow, EachOpeningShowsTheTipAfterTheOneShownAtClosing) {
    UseTips(NumberedTips(12));
    StartMain();
    const struct {
        int closedOn;
        int next;
    } cases[] = {{5, 6}, {12, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closedOn);
        ForgetTheList();
        WriteSetting("CurTipsId", QString::number(c.closedOn));
        Open();
        Click(kCloseButton);
        EXPECT_FALSE(TipsFrm::IsLoaded());
        // Brings the number held in memory into the settings, so the next line reads what a later
        // run would find: 6 after closing on 5, and 1 after closing on 12.
        SaveSettings();
        EXPECT_EQ(ReadTextSetting("CurTipsId", ""), QString::number(c.next));
        // Opened again without ForgetTheList, so this covers a second opening in the same run,
        // with the list already loaded.
        Open();
        EXPECT_EQ(TipsBas().CurTipsId, c.next);
        EXPECT_EQ(Shown(), TipColour(c.next));
    }
}

TEST_F(TipsWindow, ADoubleClickInTheTopLeftCornerClosesTheWindow) {
    UseTips(NumberedTips(3));
    StartMain();
    Open();
    // The real cursor is moved to the same point the event carries, so the window gets one answer
    // whichever of the two it asks.
    QCursor::setPos(Form()->mapToGlobal(QPoint(40, 10)));
    QMouseEvent outside(QEvent::MouseButtonDblClick, QPointF(40, 10), QPointF(Form()->mapToGlobal(QPoint(40, 10))),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form(), &outside);
    ASSERT_TRUE(TipsFrm::IsLoaded()) << "beyond the 29 x 24 corner";
    QCursor::setPos(Form()->mapToGlobal(QPoint(10, 10)));
    QMouseEvent corner(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(Form()->mapToGlobal(QPoint(10, 10))),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Form(), &corner);
    EXPECT_FALSE(TipsFrm::IsLoaded());
}

// ---- The tick box ---------------------------------------------------------------------

TEST_F(TipsWindow, TheTickBoxTogglesTheFlagWhichIsStoredAtExitWithTheWindowStillOpen) {
    UseTips(NumberedTips(2));
    StartMain(true);
    ASSERT_TRUE(TipsFrm::IsLoaded()) << "opened at the main window's first activation";
    // The flag is -1 for yes and 0 for no in memory, but "True" and "False" in the settings.
    ASSERT_EQ(TipsBas().LoadTipsFlag, -1);
    const QImage ticked = platform::LoadResPicture(582);
    const QImage unticked = platform::LoadResPicture(581);
    ASSERT_FALSE(ticked.isNull());
    // A pixel where the two pictures differ.
    QPoint probe(-1, -1);
    // Searches the 14 x 14 box row by row. The break leaves just the inner loop; the test on
    // probe.x() ends the outer one. Without a differing pixel the later checks could not tell
    // ticked from unticked, so the ASSERT stops the test.
    for (int y = 0; y < 14 && probe.x() < 0; ++y)
        for (int x = 0; x < 14; ++x)
            if (ticked.pixel(x, y) != unticked.pixel(x, y)) {
                probe = QPoint(x, y);
                break;
            }
    ASSERT_GE(probe.x(), 0);
    // (7, 157) is the box's top left corner on the window, so the probe, found inside the picture,
    // is shifted by it. kTickBox, at (14, 164), is the middle of the same box.
    EXPECT_EQ(At(QPoint(7, 157) + probe), ticked.pixel(probe) | 0xFF000000u);

    Click(kTickBox);
    EXPECT_EQ(TipsBas().LoadTipsFlag, 0);
    EXPECT_EQ(At(QPoint(7, 157) + probe), unticked.pixel(probe) | 0xFF000000u);
    EXPECT_TRUE(TipsFrm::IsLoaded()) << "the tick leaves the window open";
    SaveSettings();
    EXPECT_EQ(ReadTextSetting("LoadTipsFlag", ""), "False");

    // The caption toggles it too.
    Click(QPoint(30, 165));
    // The click was at x 30, to the right of the box, which ends at x 20.
    EXPECT_EQ(TipsBas().LoadTipsFlag, -1);
    EXPECT_EQ(At(QPoint(7, 157) + probe), ticked.pixel(probe) | 0xFF000000u);
}

// ---- Esc ---------------------------------------------------------------------------------

TEST_F(TipsWindow, EscInTheTipsWindowDoesNothing) {
    UseTips(NumberedTips(3));
    StartMain();
    Open();
    Key(Qt::Key_Escape);
    EXPECT_TRUE(TipsFrm::IsShown());
    EXPECT_EQ(TipsBas().CurTipsId, 1);
    EXPECT_TRUE(MainFrm::IsLoaded());
}

TEST_F(TipsWindow, ShownAtStartEscInTheMainWindowClosesThemAndTheNextEscQuits) {
    UseTips(NumberedTips(3));
    StartMain(true);
    ASSERT_TRUE(TipsFrm::IsShown());
    // Sends Esc to the main window although the tips window is open. The widget is fetched anew at
    // each call, so the main window must still be loaded, which the ASSERT between the two calls
    // makes sure of.
    auto esc = [] {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(MainFrm::Widget(), &event);
    };
    esc();
    EXPECT_FALSE(TipsFrm::IsLoaded()) << "a tips window left loaded behind Esc would take every later Esc";
    ASSERT_TRUE(MainFrm::IsLoaded());
    esc();
    EXPECT_FALSE(MainFrm::IsLoaded()) << "the next Esc quits";
}

TEST_F(TipsWindow, NotShownAtStartWhenNotWanted) {
    UseTips(NumberedTips(3));
    StartMain(false);
    EXPECT_FALSE(TipsFrm::IsLoaded());
}

// ---- Missing data ---------------------------------------------------------------------

TEST_F(TipsWindow, WithoutTipsTheWindowSaysSoAndItsButtonsAndKeysDoNothing) {
    // The case without a table must come first: the folder is a member and outlives the TearDown
    // and SetUp called here, so a table written in one pass would still be in its database in the
    // next.
    for (const bool tableExists : {false, true}) {
        SCOPED_TRACE(tableExists ? "empty table" : "no table");
        TearDown();
        SetUp();
        UseTips(tableExists ? std::optional<std::vector<Tip>>(std::vector<Tip>{}) : std::nullopt);
        WriteSetting("CurTipsId", "7");
        StartMain(true);
        EXPECT_FALSE(TipsFrm::IsLoaded()) << "nothing to show at start";
        Open();
        EXPECT_EQ(TipsBas().TipsCount, 0);
        // The message: text-coloured pixels in the middle of the picture area.
        int textPixels = 0;
        // Renders the widget itself instead of reading BackImage, so text drawn while painting is
        // counted too.
        const QImage face = Form()->grab().toImage();
        for (int y = 33; y < 150; ++y)
            for (int x = 7; x < 317; ++x)
                if (qRed(face.pixel(x, y)) < 100 && qGreen(face.pixel(x, y)) < 100) ++textPixels;
        // A few dark specks in the window's face would not be enough to pass for a message.
        EXPECT_GT(textPixels, 20);
        Click(kNextButton);
        Click(kPreviousButton);
        Key(Qt::Key_PageDown);
        EXPECT_TRUE(TipsFrm::IsLoaded());
        Click(kCloseButton);
        EXPECT_FALSE(TipsFrm::IsLoaded());
        SaveSettings();
        // With tips, closing stores the number after the one shown. With none there is nothing to
        // step to, and 7 must neither advance nor fall back to 1, so the user's place is still
        // there when the tips return.
        EXPECT_EQ(ReadTextSetting("CurTipsId", ""), "7") << "the stored place is kept";
    }
}

TEST_F(TipsWindow, ATipWhosePictureCannotBeLoadedLeavesNoOtherTipOnShow) {
    UseTips(std::vector<Tip>{{"a", Png(TipColour(1))}, {"b", QByteArray("not a picture")}});
    StartMain();
    Open();
    ASSERT_EQ(Shown(), TipColour(1));
    Click(kNextButton);
    // The number moves on although the picture cannot be decoded, so a broken tip does not block
    // the way to those after it.
    EXPECT_EQ(TipsBas().CurTipsId, 2);
    EXPECT_NE(Shown(), TipColour(1));
    const QImage body = platform::LoadResPicture(593);
    // The face is a picture repeated as tiles from y 25 down. The probe at (27, 53) therefore
    // shows the tile's pixel at 27 modulo its width and 28 modulo its height.
    EXPECT_EQ(Shown(), body.pixel(kPictureProbe.x() % body.width(), (kPictureProbe.y() - 25) % body.height()) |
                           0xFF000000u)
        << "the picture area shows the window's face";
}

TEST_F(TipsWindow, APictureLargerThanTheAreaIsCutAndLeavesTheButtonsAlone) {
    UseTips(std::vector<Tip>{{"big", Png(TipColour(3), QSize(600, 400))}});
    StartMain();
    Open();
    EXPECT_EQ(Shown(), TipColour(3));
    // Drawn uncut from the area's corner at (7, 33), a 600 x 400 picture would cover both points
    // checked here: this one lies below the area's last row, 149, and the next to the right of its
    // last column, 316.
    EXPECT_NE(At(QPoint(200, 170)), TipColour(3)) << "the previous button is still there";
    EXPECT_NE(At(QPoint(318, 60)), TipColour(3)) << "nothing beyond the picture area";
}

// ---- Looking a picture up ---------------------------------------------------------------

TEST_F(TipsWindow, APictureIsLookedUpByThePartOfItsNameBeforeTheFirstDot) {
    // The small pictures do, as one pixel is read. "alpha.b.c" has a row of its own, yet the
    // lookup cuts it to "alpha" and must return that row's colour. "beta.png" is cut to "beta",
    // which no row has, so its own row is never found.
    UseTips(std::vector<Tip>{{"alpha", Png(TipColour(1), QSize(4, 4))},
                             {"alpha.b.c", Png(TipColour(2), QSize(4, 4))},
                             {"beta.png", Png(TipColour(3), QSize(4, 4))},
                             {"broken", QByteArray("\x89PNG garbage")},
                             {"empty", QByteArray()}});
    const struct {
        const char* name;
        std::optional<QRgb> colour;  // nothing: no picture
    } cases[] = {
        {"alpha", TipColour(1)},     {"alpha.b.c", TipColour(1)}, {"alpha.", TipColour(1)},
        {"beta.png", std::nullopt},  {"beta", std::nullopt},      {"missing", std::nullopt},
        {"broken", std::nullopt},    {"empty", std::nullopt},     {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = LoadMdbPicture(c.name);
        // An ASSERT, so that no pixel is read from a null picture when one was expected.
        ASSERT_EQ(picture.isNull(), !c.colour.has_value());
        if (c.colour) EXPECT_EQ(picture.pixel(1, 1) | 0xFF000000u, *c.colour);
    }
    // The pointer is cleared as well as closed, so the lookup meets no database at all and must
    // return a null picture. TearDown checks the pointer for this case.
    MainBas().MainDb->Close();
    MainBas().MainDb.reset();
    EXPECT_TRUE(LoadMdbPicture("alpha").isNull()) << "no main database";
}

}  // namespace
