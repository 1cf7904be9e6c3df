#pragma once
// The host of a skinned window: a frameless top-level window whose face is a
// persistent back image (QImage, Format_RGB32). The owning form draws into the
// image and asks for a refresh; the host turns Qt events into the form events
// the program is written against (Load, Unload, Activate, DblClick, KeyDown,
// KeyPress, MouseDown/Move/Up) with Windows key numbers, button and shift
// codes and client pixels.
//
// Lifetime: Load runs once, on the first Show (or an explicit Load call);
// Unload runs once per Load, whichever road closes the window: the form's own
// Unload call, a close by the window manager, or the application quitting
// (the last two unless onQueryUnload refuses the close).
// After an Unload the next Show loads the window again. The host must not be
// deleted from inside one of its own callbacks (an onUnload run by a close
// is inside the window's close event): use deleteLater() there.
//
// The pointer: a press, and the pointer's coming over the face as a pop-up
// menu closes (the menu held the mouse while it showed), are preceded by a
// move to where the pointer is when the form last saw it elsewhere (or saw it
// leave), so that what the form follows by moves (the element under the
// pointer, the pointer's look) is that of the spot at once. Coming so over a
// control of the face (a button), the control gets that move.
//
// The keyboard: a click on the face never takes the focus from the window's
// controls; keys reach the control that holds the focus (the form sees them
// first, see PreviewKeyDown), or the form itself when none does.
//
// The wheel: every 120 units of delta (touchpad deltas are summed) become one
// KeyDown of Up (38) or Down (40) on the same window (a wheel event whose
// delta is 0 gives one Down; a sideways one none); onWheelNotch runs first
// so the form can record what lies under the pointer.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform {

// Windows virtual-key numbers of the keys the program handles.
enum VirtualKey : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_F1 = 112,  // F1..F24 follow in order
};

// Shift state bits and mouse buttons as the form events carry them.
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr int kAltMask = 4;
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

// Qt key -> Windows virtual-key number (letters 'A'..'Z', digits '0'..'9',
// the keys above, F-keys); 0 for a key without one.
int VirtualKeyFromQt(int qtKey);
int ShiftFromQt(Qt::KeyboardModifiers modifiers);
// One button, or for moves the buttons held, as the bit set above.
int ButtonsFromQt(Qt::MouseButtons buttons);
// The character code a key gives to the key-press event (Ctrl+letter is the
// control character: Ctrl+C 3; Enter 13, Esc 27, Backspace 8); 0 for none.
int KeyPressCodeFromQt(const QKeyEvent* event);

// The window pointer numbers besides the resource cursors.
constexpr int kFormCursorNormal = 0;
constexpr int kFormCursorHourglass = -1;
constexpr int kFormCursorTextBeam = -2;  // while a selection is dragged

// Units of wheel delta that make one notch.
constexpr int kWheelNotch = 120;

class SkinForm : public QWidget {
    Q_OBJECT

public:
    // With an owner the window is a tool window: it stays above its owner and
    // has no task-bar entry. Without one it is the main window.
    explicit SkinForm(QWidget* owner = nullptr);
    ~SkinForm() override;

    // ---- Form events (all optional) ----
    std::function<void()> onLoad;
    std::function<void()> onUnload;
    // Asked before a close by the window manager, or by the application as
    // it quits (not before Unload): false refuses it, the window stays
    // loaded and shown (an application's quit is then not made).
    std::function<bool()> onQueryUnload;
    std::function<void()> onActivate;  // every activation; the form counts the first
    std::function<void()> onDblClick;
    // keyCode and keyAscii are passed by reference: setting them to 0 swallows
    // the key, so a control holding the focus does not see it.
    std::function<void(int& keyCode, int shift)> onKeyDown;
    std::function<void(int& keyCode, int shift)> onKeyUp;
    std::function<void(int& keyAscii)> onKeyPress;
    std::function<void(int button, int shift, int x, int y)> onMouseDown;
    std::function<void(int buttons, int shift, int x, int y)> onMouseMove;
    std::function<void(int button, int shift, int x, int y)> onMouseUp;
    // The pointer left the window (the hover-tracking "capture lost").
    std::function<void()> onMouseLeave;
    // Runs before the Up/Down key of a wheel notch; x, y in client pixels,
    // delta +120 or -120 (0 for a notch without delta, which gives Down).
    std::function<void(int x, int y, int delta)> onWheelNotch;
    // The window was moved (by DragForm or otherwise): new left and top.
    std::function<void(int left, int top)> onMove;
    std::function<void(int width, int height)> onResize;

    // ---- Lifetime ----
    void Load();         // runs onLoad once per load; Show calls it
    void Show();         // loads when needed, shows
    void Hide();
    void Unload();       // runs onUnload (once), hides; from then until the next
                         // load no mouse, key or wheel input reaches the handlers
    bool IsLoaded() const { return loaded_; }

    // ---- Face ----
    // The persistent image the form paints on; client-sized, Format_RGB32.
    // The object stays the same for the window's life (a DC may wrap it);
    // its pixels are kept across resizes where they still fit, new areas
    // take the back colour. It is a null image until the window is first
    // sized (a resize or placement call) or shown: what is drawn into it
    // before then is lost.
    QImage& BackImage();
    void Refresh();                          // repaint the whole face
    void Refresh(int x, int y, int w, int h);  // repaint one rectangle
    void SetBackColor(QRgb color);           // fills new image areas
    // A hidden window gets its resize event only when shown: after a resize
    // or placement call, this gives it now (the face takes the new size, and
    // onResize runs) so that what is drawn before the window shows is kept.
    void FitFaceToSize();

    // ---- Placement (pixels, screen coordinates) ----
    // A tool window is placed wholly inside the available area of the screen
    // its main window is on (pinned to the area's left and top where it is
    // larger): by SetLeft, SetTop and MoveTo, and when it shows. The main
    // window goes where it is put.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void MoveTo(int left, int top, int width, int height);
    // Raises the window. A tool window becomes the top one of its owner's; the
    // main window is raised and its shown tool windows are raised again above
    // it, in the order they had: a window manager may ignore that a tool
    // window belongs to the main window (and with none, nothing keeps it above).
    // The main window's activation raises its shown tool windows so too.
    // A modal box that shows (a message box) stays above every window raised
    // so, and above a window that shows anew.
    void BringToFront();
    // The shown tool windows, the top one first, as the program last stacked
    // them (a window comes on top when it shows or is brought to the front).
    static QList<SkinForm*> ShownToolWindowsTopFirst();
    void SetOwner(QWidget* owner);  // nullptr: main window again
    // An unowned window without a task-bar entry, shown before the main window
    // exists (the start-up logo). It counts as a window of the program's: a
    // message box over it that closes does not end the program. Ignored while
    // the window has an owner.
    void SetSplashWindow(bool on);
    void SetCaption(const QString& programText);

    // ---- Pointer ----
    // The window's pointer by resource number (0 the normal arrow,
    // kFormCursorHourglass the hourglass, kFormCursorTextBeam the text beam). Changes
    // the pointer only when `number` differs from the one held; true when it
    // changed. Defined apart (SkinFormCursor.cpp) because it loads resources.
    bool SetFormCursor(int number);
    // The same with a given loader (tests, or callers with their own cursors).
    bool SetFormCursorWith(int number, const std::function<QCursor(int)>& load);
    int FormCursor() const { return cursorNumber_; }

    // Deliver a wheel delta as the wheel event does (tests, hooks).
    void DeliverWheel(int delta, int x, int y);
    // Deliver a key as the window's own key event does; false when swallowed.
    // Controls call it first so the form sees keys before them.
    bool PreviewKeyDown(int qtKey, Qt::KeyboardModifiers modifiers);
    bool PreviewKeyPress(int& keyAscii);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ApplyWindowFlags();
    QPoint OnMainWindowsScreen(QPoint topLeft, QSize size) const;
    void ApplyTransientParent();
    void GiveKeyboardToOwner();
    static void RaiseToolWindowsOf(QWidget* ownerWindow);
    QWidget* MainOwnerWindow() const;
    void FitBackImage(const QSize& size);
    bool HasOwnSize() const;
    void UnloadOnQuit();
    void SeePointerAt(QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers);

    QPointer<QWidget> owner_;
    bool splash_ = false;
    QImage back_;
    QRgb backColor_ = qRgb(255, 255, 255);
    bool loaded_ = false;
    bool inUnload_ = false;
    bool unloaded_ = false;  // unloaded and not loaded again
    int cursorNumber_ = 0;
    int wheelRemainder_ = 0;
    std::optional<QPoint> pointerSeenAt_;  // by the last move given to the form; none once it left
};

}  // namespace platform
