/*
 * Runs the life of a tool window's host. Show makes the form and its drawing surface when there is
 * none and wires the window's handlers to it; the window's load then calls BeginLoad and
 * PlaceHost. Unloading runs the window's clean-up, then Release, which resets the open flag and
 * lets go of the form, so the next Show starts afresh. The open flag and the place belong to the
 * window and are reached by reference and pointer, so they must outlive the shell.
 */
#include "mainwindow/ToolWindowShell.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "platform/System.h"
#include "platform/SkinForm.h"
#include "startup/Edition.h"
#include "startup/Public.h"
#include "startup/StepLog.h"

#include <QFont>
#include <QTimer>

TwipsPoint CentredRightOfStrip(int width, int height) {
    constexpr int twips = MainFrm::kTwipsPerPixel;
    QRect main(0, 0, 0, 0);
    if (const QWidget* w = MainFrm::Widget()) main = w->geometry();
    else if (const auto screen = platform::ScreenRect()) main = *screen;
    // Reckoned in twips, so half pixels survive the division. In pixels, a main window 1000 wide
    // and a tool window 324 wide give (1000 - 70 - 324) / 2 + 70 = 373 from the main window's left
    // edge.
    return {skin::RoundHalfEven((main.width() * twips - 70 * twips - width * twips) / 2.0) + 70 * twips +
                main.left() * twips,
            skin::RoundHalfEven((main.height() * twips - height * twips) / 2.0) + main.top() * twips};
}

ToolWindowShell::ToolWindowShell(const char* name, int& openFlag, std::function<ToolWindowEvents()> events,
                                 std::function<void()> activate, ToolWindowPlace place, Trace trace)
    : name_(name),
      trace_(trace),
      openFlag_(openFlag),
      events_(std::move(events)),
      activate_(std::move(activate)),
      place_(place) {}

ToolWindowShell::ToolWindowShell(const char* name, int& openFlag, std::function<ToolWindowEvents()> events,
                                 std::function<void()> activate, Trace trace)
    : ToolWindowShell(name, openFlag, std::move(events), std::move(activate), ToolWindowPlace{}, trace) {}

ToolWindowShell::~ToolWindowShell() = default;

void ToolWindowShell::Show() {
    if (!form_) {
        form_ = std::make_unique<platform::SkinForm>(MainFrm::Widget());
        form_->setObjectName(name_);  // how test actions find the window
        form_->setFont(QFont(CurrentEdition().toolFontName));
        // Surface and handlers must be ready before the form is shown, because the window's load
        // paints through Dc().
        dc_ = platform::DcFromImage(&form_->BackImage());
        Wire(*form_);
    }
    form_->Show();
    form_->BringToFront();
    // A window manager may withhold focus from the new window: the first
    // activation's work (which ends the opener's busy span) must not wait for
    // an activation that never comes. It runs once, whichever comes first.
    if (firstActivationPending_) QTimer::singleShot(0, form_.get(), [this] {
        if (IsLoaded()) activate_();
    });
}

void ToolWindowShell::Wire(platform::SkinForm& form) {
    ToolWindowEvents events = events_();
    if (events.caption) form.SetCaption(events.caption);
    form.onLoad = events.load;
    form.onActivate = activate_;
    form.onKeyDown = events.keyDown;
    form.onKeyPress = events.keyPress;
    form.onMouseDown = events.mouseDown;
    form.onMouseMove = events.mouseMove;
    form.onMouseUp = events.mouseUp;
    form.onMouseLeave = events.mouseLeave;
    form.onDblClick = events.dblClick;
    form.onQueryUnload = events.queryUnload;
    if (place_.left && place_.kept == ToolWindowPlace::Kept::OnEveryMove) form.onMove = [this](int left, int top) {
        // Moves made before BeginLoad or after Release do not count and must not overwrite the
        // remembered place.
        if (!IsLoaded()) return;
        *place_.left = left * MainFrm::kTwipsPerPixel;
        *place_.top = top * MainFrm::kTwipsPerPixel;
    };
    // The handlers are copied into the closure because `events` ends with this function. The order
    // matters: the clean-up still needs the surface and the host, which Release takes away.
    form.onUnload = [this, unload = events.unload, afterRelease = events.afterRelease] {
        if (unload) unload();
        Release();  // the next Show makes a new window
        if (afterRelease) afterRelease();
    };
    if (events.extra) events.extra(form);
}

void ToolWindowShell::Hide() {
    if (trace_ == Trace::Steps) LogStep(QString(name_) + ".Hide");
    if (form_) form_->Hide();
}

void ToolWindowShell::Refresh() {
    if (form_) form_->Refresh();
}

void ToolWindowShell::Unload() {
    if (trace_ == Trace::Steps) LogStep(QString(name_) + ".Unload");
    if (form_) form_->Unload();
}

bool ToolWindowShell::IsShown() const { return IsLoaded() && form_ && form_->isVisible(); }

void ToolWindowShell::BeginLoad() {
    openFlag_ = -1;
    firstActivationPending_ = true;
}

bool ToolWindowShell::TakeFirstActivation() {
    // True once for each BeginLoad; Release also withdraws a pending activation, so a late timer
    // finds nothing to do.
    if (!firstActivationPending_) return false;
    firstActivationPending_ = false;
    return true;
}

void ToolWindowShell::Release() {
    openFlag_ = 0;
    firstActivationPending_ = false;
    if (dc_ != 0) platform::DeleteDC(dc_);
    dc_ = 0;
    // An unloaded window is gone (this may run inside the host's own close
    // event); the next Show makes a new one.
    if (form_) form_.release()->deleteLater();
}

void ToolWindowShell::PlaceHost(int width, int height, const std::function<TwipsPoint()>& first) {
    if (!form_ || !place_.left) return;
    // Both must be 0 for the place to be worked out; left 0 with top 300 counts as placed and is
    // used as it stands.
    if (*place_.left == 0 && *place_.top == 0) {
        const TwipsPoint place = first();
        *place_.left = place.left;
        *place_.top = place.top;
    }
    form_->MoveTo(MainFrm::TwipsToPixels(*place_.left), MainFrm::TwipsToPixels(*place_.top), width, height);
    form_->FitFaceToSize();
}

void ToolWindowShell::RememberPlace() {
    if (!form_ || !place_.left) return;
    *place_.left = form_->x() * MainFrm::kTwipsPerPixel;
    *place_.top = form_->y() * MainFrm::kTwipsPerPixel;
}

void ToolWindowShell::ForgetPlace() {
    if (!place_.left) return;
    *place_.left = 0;
    *place_.top = 0;
}

void ToolWindowShell::DragByTitle() {
    // For a window that keeps its place only at the end of a drag, no move handler is installed,
    // so this callback is what stores it.
    DragForm(form_.get(), [this] { RememberPlace(); });
}
