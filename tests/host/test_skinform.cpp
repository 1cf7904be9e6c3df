// The window host turns Qt events into the form events with Windows codes.
#include "platform/SkinForm.h"

#include "platform/Controls.h"
#include "platform/ImageMemory.h"

#include "test_host_app.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdint>

using namespace platform;

namespace {

// Feeds hand-made Qt events to a window and checks the numbers its handlers receive, along with
// its load state, back image, placement, cursor and window kind. Each test gets a fresh form of
// 300 by 200 pixels, and the handlers append a line to a shared log as they run. Events go in
// through sendEvent, which returns after the handlers have run, so the log can be compared at
// once. The comparisons take the whole log in order, so an extra event fails a test just as a
// missing one does, and tests with several phases clear the log between them.
class SkinFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist first: Qt does not allow a widget to be built
        // without one.
        HostApp();
        form = std::make_unique<SkinForm>();
        // The size matters beyond placement: the back image tests count on 300 by 200, and a form
        // that was never placed has a null image.
        form->MoveTo(100, 80, 300, 200);
        // The key comes by reference, so a handler can change it; a test below sets it to 0. Both
        // key handlers write to one log, which is how the tests see that the down comes before the
        // press.
        form->onKeyDown = [this](int& key, int shift) { log << QString("down %1 %2").arg(key).arg(shift); };
        form->onKeyPress = [this](int& ascii) { log << QString("press %1").arg(ascii); };
    }

    // The held buttons follow Qt's rule, the state after the event: a press includes the button
    // just pressed, a release no longer does. For a move the button is NoButton and what is down
    // shows in the held set alone.
    void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                   Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent event(type, QPointF(at), QPointF(form->mapToGlobal(at)), button, held, mods);
        QCoreApplication::sendEvent(form.get(), &event);
    }
    void SendKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(form.get(), &event);
    }
    // The delta goes in as the vertical angle, where 120 is one notch of an ordinary wheel and a
    // positive value turns away from the user. The pixel delta stays null.
    void SendWheel(int delta, QPoint at = {50, 60}) {
        QWheelEvent event(QPointF(at), QPointF(form->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form.get(), &event);
    }

    std::unique_ptr<SkinForm> form;
    QStringList log;
};

TEST_F(SkinFormTest, MouseEventsCarryButtonShiftAndPixels) {
    form->onMouseDown = [this](int b, int s, int x, int y) { log << QString("down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y); };
    form->onMouseMove = [this](int b, int s, int x, int y) { log << QString("move %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y); };
    form->onMouseUp = [this](int b, int s, int x, int y) { log << QString("up %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y); };

    // Buttons are numbered 1 left, 2 right and 4 middle. The modifiers add up from 1 for Shift, 2
    // for Control and 4 for Alt, so Control with Alt is expected as 6.
    struct Case {
        Qt::MouseButton button;
        Qt::KeyboardModifiers mods;
        int code;
        int shift;
    } cases[] = {
        {Qt::LeftButton, Qt::NoModifier, 1, 0},
        {Qt::RightButton, Qt::ShiftModifier, 2, 1},
        {Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier, 4, 6},
    };
    for (const Case& c : cases) {
        SendMouse(QEvent::MouseMove, {10, 20}, Qt::NoButton, Qt::NoButton);  // the pointer comes to the press
        // Drops the approaching move, so that the log holds just the press, drag, release and free
        // move that follow.
        log.clear();
        SendMouse(QEvent::MouseButtonPress, {10, 20}, c.button, c.button, c.mods);
        // A move names no button of its own, so the expected code has to come from the held set.
        SendMouse(QEvent::MouseMove, {15, 27}, Qt::NoButton, c.button, c.mods);
        // Here it is the other way round: nothing is held any more, so the code has to come from
        // the released button itself.
        SendMouse(QEvent::MouseButtonRelease, {16, 28}, c.button, Qt::NoButton, c.mods);
        SendMouse(QEvent::MouseMove, {17, 29}, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        EXPECT_EQ(log, (QStringList{QString("down %1 %2 10 20").arg(c.code).arg(c.shift),
                                    QString("move %1 %2 15 27").arg(c.code).arg(c.shift),
                                    QString("up %1 %2 16 28").arg(c.code).arg(c.shift), "move 0 0 17 29"}));
    }
}

// The pointer may rest over the window with no move seen there (it moved
// while a pop-up menu held the mouse, or a window over it went): a press
// there is preceded by a move to it, with the buttons held besides the
// pressed one; a press where the last move left the pointer is not.
TEST_F(SkinFormTest, APressWhereNoMoveBroughtThePointerIsPrecededByOne) {
    form->onMouseDown = [this](int b, int s, int x, int y) { log << QString("down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y); };
    form->onMouseMove = [this](int b, int s, int x, int y) { log << QString("move %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y); };
    form->onMouseLeave = [this] { log << "leave"; };
    QEvent leave(QEvent::Leave);

    SendMouse(QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::NoButton);
    // Leaving makes the form forget where the pointer was. That is why the press at the very same
    // 30, 40 is expected to bring a second move.
    QCoreApplication::sendEvent(form.get(), &leave);
    SendMouse(QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {30, 40}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, (QStringList{"move 0 0 30 40", "leave", "move 0 0 30 40", "down 1 0 30 40"}))
        << "back where it left, the pointer is seen again before the press";

    log.clear();
    SendMouse(QEvent::MouseButtonPress, {30, 40}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(log, QStringList{"down 1 0 30 40"}) << "pressed again where it was seen: no move";

    log.clear();
    // Both buttons are held and the right one is the new one, so the move carries 1, the left
    // button alone, and the press carries 2. Shift is 1 in both.
    SendMouse(QEvent::MouseButtonPress, {50, 60}, Qt::RightButton, Qt::LeftButton | Qt::RightButton,
              Qt::ShiftModifier);
    EXPECT_EQ(log, (QStringList{"move 1 1 50 60", "down 2 1 50 60"})) << "pressed where no move brought it";
}

// The pointer comes over the window with no move there when a pop-up menu
// that held the mouse closes (the click that dismissed it went to the menu):
// the form sees it there at once, so the pointer takes the look of that spot
// before it moves. Coming over the window at any other time, or back where
// it was last seen, tells the form nothing: the moves that follow do.
TEST_F(SkinFormTest, ThePointerComingOverTheWindowAsAPopUpMenuClosesIsSeenWhereItIs) {
    form->onMouseDown = [this](int b, int s, int x, int y) { log << QString("down %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y); };
    form->onMouseMove = [this](int b, int s, int x, int y) { log << QString("move %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y); };
    form->onMouseLeave = [this] { log << "leave"; };
    const auto enter = [this](QPoint at) {
        QEnterEvent event{QPointF(at), QPointF(at), QPointF(form->mapToGlobal(at))};
        QCoreApplication::sendEvent(form.get(), &event);
    };
    // The menu is a real one, and popup returns at once where exec would wait for a choice.
    // Neither the menu nor this helper knows the form, so the form has to notice the closing by
    // itself, and remember it after the menu object is gone.
    const auto showAndCloseAMenu = [] {
        QMenu menu;
        menu.addAction("item");
        menu.popup(QPoint(10, 10));
        menu.hide();
    };
    QEvent leave(QEvent::Leave);

    SendMouse(QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::NoButton);
    QCoreApplication::sendEvent(form.get(), &leave);
    enter({70, 80});
    EXPECT_EQ(log, (QStringList{"move 0 0 30 40", "leave"})) << "coming over the window with no menu closed";

    log.clear();
    QCoreApplication::sendEvent(form.get(), &leave);
    showAndCloseAMenu();
    enter({70, 80});
    EXPECT_EQ(log, (QStringList{"leave", "move 0 0 70 80"})) << "seen where it came over the window as a menu closed";

    log.clear();
    // The notice of a closed menu serves for one entry: the one before used it up, so this entry
    // at a new place stays silent.
    enter({90, 100});
    EXPECT_EQ(log, QStringList{}) << "coming over it again once the closing has been seen";

    log.clear();
    // The last place the form was told of is still 70, 80, since the silent entry at 90, 100 did
    // not count as seen. A press at 70, 80 therefore needs no move before it. The release leaves
    // no line because no handler is set for it.
    SendMouse(QEvent::MouseButtonPress, {70, 80}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {70, 80}, Qt::LeftButton, Qt::NoButton);
    showAndCloseAMenu();
    enter({70, 80});
    EXPECT_EQ(log, QStringList{"down 1 0 70 80"}) << "where it was last seen, neither the press nor coming over it again "
                                                     "tells the form of a move";
}

// Coming over a control of the face (a button) as a pop-up menu closes is the
// control's move, in its own pixels: it, not the form, follows moves over it.
TEST_F(SkinFormTest, ThePointerComingOverAControlAsAPopUpMenuClosesIsThatControlsMove) {
    ImageButton button(form.get());
    // The button covers x 200 to 239 and y 20 to 49. The point 210, 35 lies in it, and taking off
    // the corner gives the 10, 15 expected in the button's own pixels.
    button.Move(200, 20, 40, 30);
    button.onMouseMove = [this](int b, int s, int x, int y) {
        log << QString("button move %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y);
    };
    // Set to catch a mistake: if the form took the move as well, a second line would appear in the
    // log.
    form->onMouseMove = [this](int b, int s, int x, int y) { log << QString("move %1 %2 %3 %4").arg(b).arg(s).arg(x).arg(y); };
    QMenu menu;
    menu.addAction("item");
    menu.popup(QPoint(10, 10));
    menu.hide();
    const QPoint onTheButton(210, 35);
    QEnterEvent enter{QPointF(onTheButton), QPointF(onTheButton), QPointF(form->mapToGlobal(onTheButton))};
    // The event goes to the form, not to the button, so the form itself has to find the control
    // under the point and pass the move on.
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_EQ(log, QStringList{"button move 0 0 10 15"});
}

// Qt sends a double click in place of the second press, so the handlers see down, up, dblclick,
// up. Code that pairs each up with a down must allow for the last one.
TEST_F(SkinFormTest, DoubleClickIsNotASecondPress) {
    form->onMouseDown = [this](int, int, int, int) { log << "down"; };
    form->onMouseUp = [this](int, int, int, int) { log << "up"; };
    form->onDblClick = [this] { log << "dblclick"; };
    SendMouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    SendMouse(QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(log, (QStringList{"down", "up", "dblclick", "up"}));
}

TEST_F(SkinFormTest, LeavingTheWindowIsReported) {
    int left = 0;
    form->onMouseLeave = [&] { ++left; };
    QEvent leave(QEvent::Leave);
    // The form has not been loaded here and still reports the leave. Input is cut off by an
    // unload, not by the lack of a first load.
    QCoreApplication::sendEvent(form.get(), &leave);
    EXPECT_EQ(left, 1);
}

// A window's state goes with its unload, while the widget lingers until it is
// deleted later: the pointer leaving as it hides (on a real display) and any
// input still queued must not reach the window's handlers.
TEST_F(SkinFormTest, AnUnloadedFormPassesNoInputUntilItIsLoadedAgain) {
    form->onMouseLeave = [this] { log << "leave"; };
    form->onMouseMove = [this](int, int, int, int) { log << "move"; };
    form->onMouseDown = [this](int, int, int, int) { log << "down"; };
    form->onKeyDown = [this](int&, int) { log << "key"; };
    form->onUnload = [this] { log << "unload"; };
    // Escape would also give a press through the fixture's handler. With none set, the key adds
    // the single line "key", and the form has to cope with an empty handler.
    form->onKeyPress = nullptr;
    // Sends a leave, a move, a press and a key. The move goes to the same 5, 5 as the press, so
    // the press adds no move of its own and a live form logs exactly four lines.
    auto sendAll = [this] {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(form.get(), &leave);
        SendMouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
        SendMouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
        QCoreApplication::sendEvent(form.get(), &key);
    };
    form->Load();
    sendAll();
    EXPECT_EQ(log, (QStringList{"leave", "move", "down", "key"}));
    log.clear();
    form->Unload();
    sendAll();
    EXPECT_EQ(log, QStringList{"unload"}) << "nothing after the unload";
    log.clear();
    form->Load();
    sendAll();
    EXPECT_EQ(log, (QStringList{"leave", "move", "down", "key"})) << "loaded again";
}

TEST_F(SkinFormTest, KeysArriveAsWindowsCodes) {
    // The expected lines are the key down, then a press if the key gives a character. Shift
    // changes the character and not the key: A is down 65 either way, with press 97 or 65. Control
    // with C gives 3, which is 67 less 64, whether or not Qt supplies the text. Enter gives press
    // 13 even with empty text, while Alt with X gives no press.
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        QString text;
        QStringList expected;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", {"down 27 0", "press 27"}},
        {Qt::Key_Return, Qt::NoModifier, "\r", {"down 13 0", "press 13"}},
        {Qt::Key_Enter, Qt::NoModifier, "", {"down 13 0", "press 13"}},
        {Qt::Key_Left, Qt::NoModifier, "", {"down 37 0"}},
        {Qt::Key_Up, Qt::ShiftModifier, "", {"down 38 1"}},
        {Qt::Key_Right, Qt::NoModifier, "", {"down 39 0"}},
        {Qt::Key_Down, Qt::NoModifier, "", {"down 40 0"}},
        {Qt::Key_PageUp, Qt::NoModifier, "", {"down 33 0"}},
        {Qt::Key_PageDown, Qt::NoModifier, "", {"down 34 0"}},
        {Qt::Key_End, Qt::NoModifier, "", {"down 35 0"}},
        {Qt::Key_Home, Qt::NoModifier, "", {"down 36 0"}},
        {Qt::Key_Delete, Qt::NoModifier, "", {"down 46 0"}},
        {Qt::Key_F1, Qt::NoModifier, "", {"down 112 0"}},
        {Qt::Key_F12, Qt::NoModifier, "", {"down 123 0"}},
        {Qt::Key_A, Qt::NoModifier, "a", {"down 65 0", "press 97"}},
        {Qt::Key_A, Qt::ShiftModifier, "A", {"down 65 1", "press 65"}},
        {Qt::Key_C, Qt::ControlModifier, "", {"down 67 2", "press 3"}},
        {Qt::Key_C, Qt::ControlModifier, "\x03", {"down 67 2", "press 3"}},
        {Qt::Key_X, Qt::AltModifier, "", {"down 88 4"}},
        {Qt::Key_5, Qt::NoModifier, "5", {"down 53 0", "press 53"}},
    };
    for (const Case& c : cases) {
        log.clear();
        SendKey(c.qtKey, c.mods, c.text);
        EXPECT_EQ(log, c.expected) << c.qtKey;
    }
}

TEST_F(SkinFormTest, KeyDownSetToZeroSwallowsTheKeyPress) {
    form->onKeyDown = [this](int& key, int) {
        log << "down";
        // Writes through the reference. The fixture's press handler is still set, so the lack of
        // "press 27" in the log shows that the form read the key back and stopped.
        key = 0;
    };
    SendKey(Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(log, QStringList{"down"});
}

TEST_F(SkinFormTest, WheelNotchesBecomeUpAndDownKeys) {
    QStringList notches;
    // Writes to two lists: the shared log shows the order against the key, and the separate one
    // holds the position and delta.
    form->onWheelNotch = [&](int x, int y, int delta) {
        notches << QString("%1 %2 %3").arg(x).arg(y).arg(delta);
        log << "notch";
    };
    SendWheel(120, {40, 50});
    EXPECT_EQ(log, (QStringList{"notch", "down 38 0"})) << "the hook runs before the key";
    EXPECT_EQ(notches, QStringList{"40 50 120"});

    log.clear();
    SendWheel(-120);
    EXPECT_EQ(log, (QStringList{"notch", "down 40 0"}));

    // Deltas add up until they reach 120 either way. Five times -30 makes -150: one down key, with
    // -30 kept. In the last case the turn drops the 100, so -100 and -20 make a full notch; a
    // plain sum would be -20 and give nothing.
    struct Case {
        std::vector<int> deltas;
        QStringList keys;
        const char* why;
    } cases[] = {
        {{40, 40}, {}, "less than a notch gives nothing"},
        {{40, 40, 40}, {"down 38 0"}, "small deltas add up to one notch"},
        {{-30, -30, -30, -30, -30}, {"down 40 0"}, "and downwards, keeping the rest"},
        {{240}, {"down 38 0", "down 38 0"}, "two notches at once"},
        {{100, -100, -20}, {"down 40 0"}, "turning back forgets the other way's rest"},
    };
    for (const Case& c : cases) {
        // A new form for each case, because the rest of an unfinished notch stays in the form and
        // would leak into the next case.
        SkinForm fresh;
        QStringList keys;
        fresh.onKeyDown = [&](int& key, int shift) { keys << QString("down %1 %2").arg(key).arg(shift); };
        for (int d : c.deltas) fresh.DeliverWheel(d, 0, 0);
        EXPECT_EQ(keys, c.keys) << c.why;
    }
}

TEST_F(SkinFormTest, LoadAndUnloadRunOncePerLoad) {
    int loads = 0, unloads = 0;
    form->onLoad = [&] { ++loads; };
    form->onUnload = [&] { ++unloads; };
    form->Show();
    // The form is already loaded, so this second call must not run the load handler again.
    form->Show();
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(form->IsLoaded());
    form->Unload();
    form->Unload();
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(form->isVisible());
    // An unload is not final: the same object can be shown again, and the load handler then runs a
    // second time.
    form->Show();
    EXPECT_EQ(loads, 2) << "showing an unloaded window loads it again";
}

TEST_F(SkinFormTest, CloseByTheWindowManagerUnloads) {
    int unloads = 0;
    form->onUnload = [&] { ++unloads; };
    form->Show();
    QCloseEvent close;
    QCoreApplication::sendEvent(form.get(), &close);
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(form->IsLoaded());
    QCloseEvent again;
    // The first close has already unloaded the form, so this one must find nothing left to do.
    QCoreApplication::sendEvent(form.get(), &again);
    EXPECT_EQ(unloads, 1) << "an unloaded window is not unloaded again";
}

TEST_F(SkinFormTest, ApplicationQuitUnloads) {
    int unloads = 0;
    form->onUnload = [&] { ++unloads; };
    form->Show();
    // The quit is queued to run once the loop is going, since a quit asked for before exec would
    // have no effect. Nothing here calls Unload, so the count shows that the ending application
    // does it, and once.
    QTimer::singleShot(0, HostApp(), &QCoreApplication::quit);
    HostApp()->exec();
    EXPECT_EQ(unloads, 1);
}

TEST_F(SkinFormTest, ActivationOnlyWhileLoaded) {
    int activations = 0;
    form->onActivate = [&] { ++activations; };
    QEvent activate(QEvent::WindowActivate);
    // Sent before any load, so it must not be counted. The two after the load both count, though
    // no deactivation comes between them.
    QCoreApplication::sendEvent(form.get(), &activate);
    EXPECT_EQ(activations, 0);
    form->Load();
    QCoreApplication::sendEvent(form.get(), &activate);
    QCoreApplication::sendEvent(form.get(), &activate);
    EXPECT_EQ(activations, 2);
}

TEST_F(SkinFormTest, BackImageIsTheFaceAndKeepsItsPixelsAcrossResizes) {
    QImage& image = form->BackImage();
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.size(), QSize(300, 200));
    image.setPixel(10, 10, qRgb(200, 0, 0));
    // Drawing code may keep a reference to the image: a resize changes the size and pixels of this
    // same object and does not put another in its place.
    const QImage* same = &form->BackImage();
    form->SetWidth(400);
    form->SetHeight(250);
    EXPECT_EQ(same, &form->BackImage());
    EXPECT_EQ(form->BackImage().size(), QSize(400, 250));
    EXPECT_EQ(form->BackImage().pixel(10, 10), qRgb(200, 0, 0));
    form->Refresh();
    // Has the widget paint itself into a picture, so the check covers the painting and not just
    // the stored image.
    QImage shown = form->grab().toImage();
    EXPECT_EQ(shown.pixel(10, 10), qRgb(200, 0, 0)) << "the window paints its back image";
}

TEST_F(SkinFormTest, AFaceIsMadeOnlyOnceTheWindowHasASizeOfItsOwn) {
    // A form makes its DC as it creates the window and places it at its
    // load: no image of the toolkit's default size is made before that.
    SkinForm fresh;
    EXPECT_TRUE(fresh.BackImage().isNull());
    // The address is taken while the image is still null, and has to stay good once placing the
    // form gives it a size.
    const QImage* face = &fresh.BackImage();
    fresh.MoveTo(10, 20, 120, 90);
    EXPECT_EQ(&fresh.BackImage(), face);
    EXPECT_EQ(fresh.BackImage().size(), QSize(120, 90));
    EXPECT_EQ(fresh.BackImage().format(), QImage::Format_RGB32);
    EXPECT_EQ(fresh.BackImage().pixel(119, 89), qRgb(255, 255, 255));
    SkinForm shownUnsized;
    // This is Qt's own show, with no placing before it. The face then takes whatever size the
    // widget has.
    shownUnsized.show();
    EXPECT_EQ(shownUnsized.BackImage().size(), shownUnsized.size()) << "a window shown as it is has a face";
}

TEST_F(SkinFormTest, AResizeKeepsWhatStillFitsAndGivesNewAreasTheBackColour) {
    form->BackImage().fill(qRgb(10, 20, 30));
    // Marks the last pixel of the 300 by 200 face, the first to be lost if a resize copied one row
    // or column too few.
    form->BackImage().setPixel(299, 199, qRgb(200, 0, 0));
    // Set after the fill, and it does not repaint what is there: pixel 0, 0 keeps its old colour
    // below, and the new one appears in added areas.
    form->SetBackColor(qRgb(0, 90, 0));
    form->MoveTo(100, 80, 340, 230);
    const QImage& image = form->BackImage();
    EXPECT_EQ(image.size(), QSize(340, 230));
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(image.pixel(299, 199), qRgb(200, 0, 0));
    // Opposite corners of the two added strips: x 300 to 339 on the right, and y 200 to 229 along
    // the bottom.
    for (const QPoint p : {QPoint(300, 0), QPoint(339, 199), QPoint(0, 200), QPoint(339, 229)})
        EXPECT_EQ(image.pixel(p), qRgb(0, 90, 0)) << p.x() << "," << p.y();
    form->MoveTo(100, 80, 250, 150);
    EXPECT_EQ(form->BackImage().size(), QSize(250, 150));
    EXPECT_EQ(form->BackImage().pixel(249, 149), qRgb(10, 20, 30));
    // Back to the first size. The marked pixel was cut off at 250 by 150, so its place now counts
    // as new and takes the back colour.
    form->MoveTo(100, 80, 300, 200);
    EXPECT_EQ(form->BackImage().pixel(299, 199), qRgb(0, 90, 0)) << "what a shrink cut off is gone";
}

TEST_F(SkinFormTest, AWindowSizedFaceTakesTheLargeImagesMemoryAtEverySize) {
    // Huge-page memory: its first write costs a page fault a 2 MiB block
    // instead of one every 4 KiB.
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        // The second size shrinks the same form, so the alignment has to hold for a resized face
        // as well as for the first one.
        form->MoveTo(0, 0, size.width(), size.height());
        const QImage& face = form->BackImage();
        ASSERT_EQ(face.size(), size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(face.constBits()) % kHugePageBytes, 0u) << size.width();
        EXPECT_EQ(face.pixel(size.width() - 1, size.height() - 1), qRgb(255, 255, 255));
    }
}

// The four setters run one after another and the values are read at the end, so a setter that
// disturbed an earlier one would show.
TEST_F(SkinFormTest, PlacementInPixels) {
    form->SetLeft(33);
    form->SetTop(44);
    form->SetWidth(123);
    form->SetHeight(77);
    EXPECT_EQ(form->Left(), 33);
    EXPECT_EQ(form->Top(), 44);
    EXPECT_EQ(form->Width(), 123);
    EXPECT_EQ(form->Height(), 77);
}

TEST_F(SkinFormTest, CursorChangesOnlyWhenTheNumberDiffers) {
    int loads = 0;
    // Counts its calls and returns a hand, a shape that neither built-in cursor has, so the checks
    // can tell where a cursor came from.
    auto loader = [&](int) {
        ++loads;
        return QCursor(Qt::PointingHandCursor);
    };
    EXPECT_TRUE(form->SetFormCursorWith(203, loader));
    // The same number again returns false and does not call the loader, which saves loading the
    // cursor on repeated calls.
    EXPECT_FALSE(form->SetFormCursorWith(203, loader));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(form->cursor().shape(), Qt::PointingHandCursor);
    // The hourglass and the normal cursor come from Qt's own shapes. The loader is passed but not
    // called, so the count is still 1 at the end.
    EXPECT_TRUE(form->SetFormCursorWith(kFormCursorHourglass, loader));
    EXPECT_EQ(form->cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(form->SetFormCursorWith(kFormCursorNormal, loader));
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(loads, 1);
}

TEST_F(SkinFormTest, ToolWindowStaysWithItsOwner) {
    // The owner is shown first because a widget has no window handle until its native window is
    // made, and the handles are compared below.
    form->Show();
    SkinForm tool(form.get());
    tool.Show();
    EXPECT_TRUE(tool.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(tool.windowType(), Qt::Tool) << "no task-bar entry, above its owner";
    ASSERT_NE(tool.windowHandle(), nullptr);
    EXPECT_EQ(tool.windowHandle()->transientParent(), form->windowHandle());
    // A Qt parent deletes its children, so the owner is recorded on the native window alone, and
    // whoever made the tool window still has to delete it.
    EXPECT_EQ(tool.parent(), nullptr) << "the form keeps sole ownership";
    EXPECT_EQ(form->windowType(), Qt::Window);
}

TEST_F(SkinFormTest, SplashWindowIsAToolWindowWithoutOwner) {
    SkinForm logo;
    logo.SetSplashWindow(true);
    logo.Show();
    EXPECT_EQ(logo.windowType(), Qt::Tool) << "a tool window has no task-bar entry";
    EXPECT_EQ(logo.windowHandle()->transientParent(), nullptr);
    EXPECT_TRUE(logo.windowFlags() & Qt::FramelessWindowHint);
    form->Show();
    // The owner changes while the window is on screen. Qt hides a widget when its window flags
    // change, so the form has to show itself again to pass the last check.
    logo.SetOwner(form.get());
    EXPECT_EQ(logo.windowType(), Qt::Tool) << "an owned window is a tool window";
    EXPECT_TRUE(logo.isVisible()) << "changing the kind keeps a shown window shown";
}

}  // namespace
