#include "platform/SkinForm.h"

#include "platform/CodePage.h"
#include "platform/ImageMemory.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <ranges>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The tool windows, the bottom one first, in the order the program last put
// each on top; the window system's own stacking is not asked (a window
// manager's frames hide it).
std::vector<QPointer<SkinForm>>& StackedToolWindows() {
    static std::vector<QPointer<SkinForm>> stacked;
    return stacked;
}

// The modal box the user has to answer (a message box, the font dialog)
// stands over every window of the program: one the program raises or shows
// goes under it, or a window manager that does not keep a dialog above the
// others would let it bury the box and take the clicks meant for its OK.
void KeepModalWindowOnTop() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) modal->raise();
}

void PutOnTopOfStack(SkinForm* form) {
    auto& stacked = StackedToolWindows();
    std::erase_if(stacked, [form](const QPointer<SkinForm>& f) { return f.isNull() || f == form; });
    stacked.emplace_back(form);
}

// Notes that a pop-up menu closed (while it showed it held the mouse, so the
// windows under it saw no move), until a form sees the pointer come over it.
class PopupCloseWatch : public QObject {
public:
    using QObject::QObject;
    bool closed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
            closed = true;
        return false;
    }
};

PopupCloseWatch* PopupWatch() {
    static QPointer<PopupCloseWatch> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new PopupCloseWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
    return watch;
}

// Whether a pop-up menu closed since a form last saw the pointer come over it.
bool TakePopupClosed() {
    PopupCloseWatch* watch = PopupWatch();
    return watch && std::exchange(watch->closed, false);
}

}  // namespace

int VirtualKeyFromQt(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // same codes as 'A'..'Z'
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;  // same codes as '0'..'9'
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        default: return 0;
    }
}

int ShiftFromQt(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= kShiftMask;
    if (modifiers & Qt::ControlModifier) shift |= kCtrlMask;
    if (modifiers & Qt::AltModifier) shift |= kAltMask;
    return shift;
}

int ButtonsFromQt(Qt::MouseButtons buttons) {
    int result = 0;
    if (buttons & Qt::LeftButton) result |= kLeftButton;
    if (buttons & Qt::RightButton) result |= kRightButton;
    if (buttons & Qt::MiddleButton) result |= kMiddleButton;
    return result;
}

int KeyPressCodeFromQt(const QKeyEvent* event) {
    Qt::KeyboardModifiers mods = event->modifiers();
    int key = event->key();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return key - Qt::Key_A + 1;
    if (!event->text().isEmpty()) return event->text().at(0).unicode();
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab: return 9;
        default: return 0;
    }
}

SkinForm::SkinForm(QWidget* owner) : QWidget(nullptr), owner_(owner) {
    ApplyWindowFlags();
    setMouseTracking(true);
    // The face never takes the keyboard: a click on it leaves the focus in the
    // window's text or combo box, and a window without one gets its keys all
    // the same (they go to the window when no control holds the focus).
    setFocusPolicy(Qt::NoFocus);
    // The back image is the whole face: no background fill, no flicker. It
    // is made once the window has a size of its own (see BackImage).
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { UnloadOnQuit(); });
    PopupWatch();
}

SkinForm::~SkinForm() = default;

void SkinForm::ApplyWindowFlags() {
    // A tool window stays above its owner and has no task-bar entry. The
    // owner is a transient parent, not a Qt parent, so the form that holds
    // this host keeps sole ownership of it.
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    // A splash window is a tool window too, rather than the platform's splash
    // kind: window managers may never give that kind the focus, and the logo
    // does its work at its first activation.
    flags |= (owner_ || splash_) ? Qt::Tool : Qt::Window;
    bool wasVisible = isVisible();
    setWindowFlags(flags);
    // The toolkit quits when the last window that counts closes, and an
    // unowned tool window does not count: the splash window, the program's
    // only window then, counts, or the OK of a message box over it would end
    // the program.
    if (splash_ && !owner_) setAttribute(Qt::WA_QuitOnClose, true);
    ApplyTransientParent();
    if (wasVisible) show();
}

void SkinForm::ApplyTransientParent() {
    if (!owner_) {
        if (windowHandle()) windowHandle()->setTransientParent(nullptr);
        return;
    }
    QWidget* ownerWindow = owner_->window();
    ownerWindow->winId();  // make sure both native windows exist
    winId();
    if (windowHandle() && ownerWindow->windowHandle())
        windowHandle()->setTransientParent(ownerWindow->windowHandle());
}

void SkinForm::SetOwner(QWidget* owner) {
    owner_ = owner;
    ApplyWindowFlags();
}

void SkinForm::SetSplashWindow(bool on) {
    splash_ = on;
    ApplyWindowFlags();
}

void SkinForm::SetCaption(const QString& programText) { setWindowTitle(codepage::ToUnicode(programText)); }

// ---- Lifetime ----

void SkinForm::Load() {
    if (loaded_) return;
    loaded_ = true;
    unloaded_ = false;
    if (onLoad) onLoad();
}

void SkinForm::Show() {
    Load();
    if (!loaded_) return;  // the load unloaded it again
    ApplyTransientParent();
    const bool appears = !isVisible();
    // Placed before it was sized, or beside a main window moved since.
    if (appears && HasOwnSize()) move(OnMainWindowsScreen(pos(), size()));
    show();
    if (appears && owner_) PutOnTopOfStack(this);  // a window mapped anew stands on top
    if (appears) KeepModalWindowOnTop();
}

void SkinForm::Hide() { hide(); }

void SkinForm::Unload() {
    if (!loaded_ || inUnload_) return;
    inUnload_ = true;
    if (onUnload) onUnload();
    loaded_ = false;
    // The window's state is gone: the pointer leaving as the form hides (on a
    // real display), or any input still queued for it, must not reach it.
    unloaded_ = true;
    hide();
    wheelRemainder_ = 0;
    inUnload_ = false;
}

void SkinForm::UnloadOnQuit() { Unload(); }

void SkinForm::closeEvent(QCloseEvent* event) {
    if (loaded_ && !inUnload_ && onQueryUnload && !onQueryUnload()) {
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

// ---- Face ----

void SkinForm::FitBackImage(const QSize& size) {
    const QSize wanted = size.expandedTo(QSize(1, 1));
    if (back_.size() == wanted) return;
    if (!back_.isNull() && back_.format() != QImage::Format_RGB32) back_.convertTo(QImage::Format_RGB32);
    // Every pixel is written once: the old pixels where they still fit, the
    // back colour elsewhere. A window-sized image is large; filling it first
    // and copying over the fill would touch all of it twice.
    QImage fitted = NewBlackImage(wanted.width(), wanted.height());
    const int keptWidth = std::min(back_.width(), wanted.width());
    const int keptHeight = std::min(back_.height(), wanted.height());
    for (int y = 0; y < wanted.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(fitted.scanLine(y));
        int x = 0;
        if (y < keptHeight) {
            const auto* old = reinterpret_cast<const QRgb*>(back_.constScanLine(y));
            std::copy(old, old + keptWidth, row);
            x = keptWidth;
        }
        std::fill(row + x, row + wanted.width(), backColor_);
    }
    back_ = std::move(fitted);  // same QImage object: a DC wrapping it stays valid
}

bool SkinForm::HasOwnSize() const { return isVisible() || testAttribute(Qt::WA_Resized); }

QImage& SkinForm::BackImage() {
    // A hidden window gets its resize event only when shown; the image
    // follows the size at once. Before the window is first sized (a form
    // makes its DC before its load places it) there is no image yet: one of
    // the toolkit's default size would be thrown away at the placement.
    if (HasOwnSize()) FitBackImage(size());
    return back_;
}

void SkinForm::SetBackColor(QRgb color) { backColor_ = color; }

void SkinForm::FitFaceToSize() {
    if (BackImage().size() == size()) return;
    QResizeEvent resized(size(), BackImage().size());
    QCoreApplication::sendEvent(this, &resized);
}

void SkinForm::Refresh() { update(); }

void SkinForm::Refresh(int x, int y, int w, int h) { update(x, y, w, h); }

void SkinForm::paintEvent(QPaintEvent* event) {
    FitBackImage(size());
    QPainter painter(this);
    QRect area = event->rect();
    painter.drawImage(area.topLeft(), back_, area);
}

// ---- Placement ----

// Every tool window is placed through here, wherever the program puts it:
// beside a main window that lies mostly past the screen's edge, it still
// opens where it can be seen and used.
QPoint SkinForm::OnMainWindowsScreen(QPoint topLeft, QSize size) const {
    if (!owner_) return topLeft;
    const QWidget* main = MainOwnerWindow();
    QScreen* screen = main ? QGuiApplication::screenAt(main->geometry().center()) : nullptr;
    if (!screen && main) screen = main->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return topLeft;
    const QRect area = screen->availableGeometry();
    return {std::max(area.left(), std::min(topLeft.x(), area.left() + area.width() - size.width())),
            std::max(area.top(), std::min(topLeft.y(), area.top() + area.height() - size.height()))};
}

void SkinForm::SetLeft(int left) { move(OnMainWindowsScreen(QPoint(left, y()), size())); }
void SkinForm::SetTop(int top) { move(OnMainWindowsScreen(QPoint(x(), top), size())); }
void SkinForm::SetWidth(int width) { resize(width, height()); }
void SkinForm::SetHeight(int height) { resize(width(), height); }

void SkinForm::MoveTo(int left, int top, int width, int height) {
    move(OnMainWindowsScreen(QPoint(left, top), QSize(width, height)));
    resize(width, height);
}

void SkinForm::BringToFront() {
    raise();
    if (owner_) PutOnTopOfStack(this);
    else if (!splash_) RaiseToolWindowsOf(this);
    KeepModalWindowOnTop();
    activateWindow();
}

QList<SkinForm*> SkinForm::ShownToolWindowsTopFirst() {
    QList<SkinForm*> shown;
    const auto& stacked = StackedToolWindows();
    for (auto f = stacked.rbegin(); f != stacked.rend(); ++f)
        if (!f->isNull() && (*f)->isVisible()) shown.append(f->data());
    return shown;
}

// The main window a tool window belongs to, through the tool windows that own it.
QWidget* SkinForm::MainOwnerWindow() const {
    QWidget* owner = owner_ ? owner_->window() : nullptr;
    while (const auto* form = qobject_cast<const SkinForm*>(owner)) {
        if (!form->owner_) break;
        owner = form->owner_->window();
    }
    return owner;
}

// The shown tool windows of `ownerWindow` in their order, then the small
// windows it holds itself (its menus), which stand over everything.
void SkinForm::RaiseToolWindowsOf(QWidget* ownerWindow) {
    for (SkinForm* form : ShownToolWindowsTopFirst() | std::views::reverse)
        if (form->MainOwnerWindow() == ownerWindow) form->raise();
    for (QObject* child : ownerWindow->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow() && widget->isVisible()) widget->raise();
    }
    KeepModalWindowOnTop();
}

void SkinForm::resizeEvent(QResizeEvent* event) {
    FitBackImage(size());
    QWidget::resizeEvent(event);
    if (onResize) onResize(width(), height());
}

void SkinForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (onMove) onMove(x(), y());
}

// ---- Pointer ----

bool SkinForm::SetFormCursorWith(int number, const std::function<QCursor(int)>& load) {
    if (number == cursorNumber_) return false;
    cursorNumber_ = number;
    if (number == kFormCursorNormal)
        unsetCursor();
    else if (number == kFormCursorHourglass)
        setCursor(Qt::WaitCursor);
    else if (number == kFormCursorTextBeam)
        setCursor(Qt::IBeamCursor);
    else
        setCursor(load ? load(number) : QCursor(Qt::ArrowCursor));
    return true;
}

// ---- Input ----

bool SkinForm::event(QEvent* event) {
    // A window manager that raises the main window as it activates it may
    // ignore that the tool windows belong to it: they come back above it.
    if (event->type() == QEvent::WindowActivate && !owner_ && !splash_) RaiseToolWindowsOf(this);
    if (event->type() == QEvent::WindowActivate && loaded_ && onActivate) onActivate();
    if (event->type() == QEvent::Hide && !event->spontaneous()) GiveKeyboardToOwner();
    return QWidget::event(event);
}

// A tool window that goes while it has the keyboard (or while the program
// has it and no window of its own does, the state its going may already have
// left behind) hands it to its owner: the window system would otherwise leave
// it with no window, or with one the user did not choose, and the owner's keys
// (Esc) would stop working. Another program's keyboard is never taken.
void SkinForm::GiveKeyboardToOwner() {
    const QWidget* active = QApplication::activeWindow();
    const bool programHasKeyboard = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (!owner_ || !(active == this || (!active && programHasKeyboard))) return;
    QWidget* owner = owner_->window();
    if (!owner->isVisible()) return;
    owner->raise();
    RaiseToolWindowsOf(owner);  // the others stay above it
    owner->activateWindow();
}

bool SkinForm::PreviewKeyDown(int qtKey, Qt::KeyboardModifiers modifiers) {
    int keyCode = VirtualKeyFromQt(qtKey);
    if (unloaded_) return false;
    if (keyCode == 0 || !onKeyDown) return true;
    onKeyDown(keyCode, ShiftFromQt(modifiers));
    return keyCode != 0;
}

bool SkinForm::PreviewKeyPress(int& keyAscii) {
    if (unloaded_) return false;
    if (keyAscii == 0) return true;
    if (onKeyPress) onKeyPress(keyAscii);
    return keyAscii != 0;
}

void SkinForm::keyPressEvent(QKeyEvent* event) {
    event->accept();
    if (!PreviewKeyDown(event->key(), event->modifiers())) return;
    int keyAscii = KeyPressCodeFromQt(event);
    PreviewKeyPress(keyAscii);
}

void SkinForm::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (unloaded_) return;
    int keyCode = VirtualKeyFromQt(event->key());
    if (keyCode != 0 && onKeyUp) onKeyUp(keyCode, ShiftFromQt(event->modifiers()));
}

// The pointer can come to rest over the face with no move seen there: it
// moved while another window held the mouse (the toolkit's pop-up menu, which
// a click on this window dismisses), or a window over it went away. The form
// then still holds what it saw last (the pointer's look it set when the
// pointer left, say): a press, and the pointer's coming over the face as a
// pop-up menu closes, are preceded by a move to where the pointer is. Only
// then: a window system may send the coming over with a spot the pointer
// has already left.
void SkinForm::SeePointerAt(QPoint p, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
    if (unloaded_ || pointerSeenAt_ == p) return;
    pointerSeenAt_ = p;
    if (onMouseMove) onMouseMove(ButtonsFromQt(held), ShiftFromQt(modifiers), p.x(), p.y());
}

// A control of the face (a button of the window's bars) sees the moves over
// it itself, not the form: the coming over it is its move.
void SkinForm::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!TakePopupClosed()) return;
    const QPoint p = event->position().toPoint();
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    QWidget* control = childAt(p);
    if (!control) {
        SeePointerAt(p, held, modifiers);
        return;
    }
    QMouseEvent move(QEvent::MouseMove, control->mapFrom(this, event->position()), event->globalPosition(),
                     Qt::NoButton, held, modifiers);
    QCoreApplication::sendEvent(control, &move);
}

void SkinForm::mousePressEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    if (unloaded_) return;
    SeePointerAt(p, event->buttons() & ~event->button(), event->modifiers());
    if (onMouseDown) onMouseDown(ButtonsFromQt(event->button()), ShiftFromQt(event->modifiers()), p.x(), p.y());
}

void SkinForm::mouseMoveEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    pointerSeenAt_ = p;
    if (!unloaded_ && onMouseMove) onMouseMove(ButtonsFromQt(event->buttons()), ShiftFromQt(event->modifiers()), p.x(), p.y());
}

void SkinForm::mouseReleaseEvent(QMouseEvent* event) {
    QPoint p = event->position().toPoint();
    if (!unloaded_ && onMouseUp) onMouseUp(ButtonsFromQt(event->button()), ShiftFromQt(event->modifiers()), p.x(), p.y());
}

void SkinForm::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click is the double click, not a press.
    if (!unloaded_ && onDblClick) onDblClick();
}

void SkinForm::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointerSeenAt_.reset();
    if (!unloaded_ && onMouseLeave) onMouseLeave();
}

void SkinForm::wheelEvent(QWheelEvent* event) {
    event->accept();
    // A sideways turn, or the start or end of a touchpad gesture, carries no
    // vertical delta and is no notch.
    const QPoint angle = event->angleDelta();
    if (angle.y() == 0 && (angle.x() != 0 || event->phase() != Qt::NoScrollPhase)) return;
    QPoint p = event->position().toPoint();
    if (!unloaded_) DeliverWheel(angle.y(), p.x(), p.y());
}

void SkinForm::DeliverWheel(int delta, int x, int y) {
    // A notch without delta counts as a turn toward the user: Down.
    if (delta == 0) {
        if (onWheelNotch) onWheelNotch(x, y, 0);
        int keyCode = VK_DOWN;
        if (onKeyDown) onKeyDown(keyCode, 0);
        return;
    }
    // A turn the other way forgets what the last one left over.
    if ((wheelRemainder_ > 0 && delta < 0) || (wheelRemainder_ < 0 && delta > 0)) wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    while (std::abs(wheelRemainder_) >= kWheelNotch) {
        int notch = wheelRemainder_ > 0 ? kWheelNotch : -kWheelNotch;
        wheelRemainder_ -= notch;
        if (onWheelNotch) onWheelNotch(x, y, notch);
        int keyCode = notch > 0 ? VK_UP : VK_DOWN;
        if (onKeyDown) onKeyDown(keyCode, 0);
    }
}

}  // namespace platform
