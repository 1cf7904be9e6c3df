#pragma once
// What every tool window around the main window repeats: its host window,
// made at the first Show and dropped at its unload; the drawing surface over
// the host's face; Show / Hide / Refresh / Unload / IsLoaded / IsShown over
// the window's own open flag; and its first activation, which ends the
// opener's busy span and must run once even when the window manager withholds
// the focus from the new window.
//
// A window keeps its own module, state and names, and owns one shell:
//  - `events` names the window's own handlers (ToolWindowEvents), which the
//    shell gives every new host; the host's unload runs the window's clean-up,
//    then Release, then whatever the window does once the host has gone;
//  - a window with a place for the run (ToolWindowPlace, twips) gets it kept
//    on every move of the host (unless it keeps it only at the end of a drag),
//    PlaceHost, RememberPlace, ForgetPlace and DragByTitle;
//  - its load calls BeginLoad (the open flag becomes -1, the first activation
//    is pending); its activation handler (`activate`, which Show also runs from
//    the event loop while the first activation is pending) does the first
//    activation's work when TakeFirstActivation says so; Release (run by the
//    host's unload) sets the flag to 0 and drops the surface and the host;
//  - Hide and Unload of a window of the pop-up group are logged as steps
//    "<name>.Hide" / "<name>.Unload", so that the order in which the group
//    closes its windows can be traced (Trace::Steps).
#include "platform/Gdi.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace platform {
class SkinForm;
}

// A window's own handlers; any may be left empty. The activation handler is
// given to the shell apart (see above).
struct ToolWindowEvents {
    const char* caption = nullptr;  // none: the host keeps its default
    std::function<void()> load;
    std::function<void(int& keyCode, int shift)> keyDown;
    std::function<void(int& keyAscii)> keyPress;
    std::function<void(int button, int shift, int x, int y)> mouseDown;
    std::function<void(int buttons, int shift, int x, int y)> mouseMove;
    std::function<void(int button, int shift, int x, int y)> mouseUp;
    std::function<void()> mouseLeave;
    std::function<void()> dblClick;
    std::function<bool()> queryUnload;   // before a close by the window manager or the quit: false keeps the window
    std::function<void()> unload;        // the window's clean-up, while the host is still there
    std::function<void()> afterRelease;  // the window's work once the host has gone
    std::function<void(platform::SkinForm&)> extra;  // anything else a new host needs
};

// A window's place, in twips.
struct TwipsPoint {
    qint32 left = 0;
    qint32 top = 0;
};

// The place of a window of `width` x `height` pixels centred over the part of
// the main window right of its 70-pixel left strip (over the screen while
// there is no main window).
TwipsPoint CentredRightOfStrip(int width, int height);

// Where a window opens next in this run, in twips (the window's own fields).
struct ToolWindowPlace {
    // Kept on every move of the host, or only at the end of a drag by the
    // title strip (and where the window calls RememberPlace itself).
    enum class Kept { OnEveryMove, AtDragEnd };
    qint32* left = nullptr;
    qint32* top = nullptr;
    Kept kept = Kept::OnEveryMove;
};

class ToolWindowShell {
public:
    enum class Trace { Steps, None };
    ToolWindowShell(const char* name, int& openFlag, std::function<ToolWindowEvents()> events,
                    std::function<void()> activate, ToolWindowPlace place, Trace trace = Trace::Steps);
    ToolWindowShell(const char* name, int& openFlag, std::function<ToolWindowEvents()> events,
                    std::function<void()> activate, Trace trace = Trace::Steps);
    ~ToolWindowShell();
    ToolWindowShell(const ToolWindowShell&) = delete;
    ToolWindowShell& operator=(const ToolWindowShell&) = delete;

    // Makes the host when there is none, loads and shows it, brings it to the
    // front; a pending first activation runs from the event loop if no
    // activation came first.
    void Show();
    void Hide();
    void Refresh();
    void Unload();
    bool IsLoaded() const { return openFlag_ == -1; }
    bool IsShown() const;

    // For the window's load, activation and unload (see above).
    void BeginLoad();
    bool TakeFirstActivation();
    void Release();

    // The window's place (for a window given one): moving the host there with
    // the window's size in pixels, after storing `first()` as the place when
    // there is none yet (both 0), the face taking the size at once; the
    // host's place now; 0, 0 (the next opening places it anew); a drag by the
    // title strip that remembers where it ends.
    void PlaceHost(int width, int height, const std::function<TwipsPoint()>& first);
    void RememberPlace();
    void ForgetPlace();
    void DragByTitle();

    // The host and the surface over its face; nullptr / 0 while there is none.
    platform::SkinForm* Form() const { return form_.get(); }
    platform::HDC Dc() const { return dc_; }

private:
    void Wire(platform::SkinForm& form);

    const char* name_;
    Trace trace_;
    int& openFlag_;
    std::function<ToolWindowEvents()> events_;
    std::function<void()> activate_;
    ToolWindowPlace place_;
    std::unique_ptr<platform::SkinForm> form_;
    platform::HDC dc_ = 0;
    bool firstActivationPending_ = false;
};

// In a window's source file, inside its namespace: the window's shell (named
// `name`, over the open flag `openFlag`; a ToolWindowPlace and a Trace may
// follow), built from the window's own `Events` and `FormActivate`, which the
// file defines; and `Host()`, the host while the window is loaded.
#define TOOL_WINDOW_SHELL(name, openFlag, ...)                                                         \
    void FormActivate();                                                                               \
    ToolWindowEvents Events();                                                                         \
    ToolWindowShell& Shell() {                                                                         \
        static ToolWindowShell shell(name, openFlag, Events, FormActivate __VA_OPT__(, ) __VA_ARGS__); \
        return shell;                                                                                  \
    }                                                                                                  \
    [[maybe_unused]] platform::SkinForm& Host() { return *Shell().Form(); }

// The calls every tool window offers, as its shell answers them (a window
// that repaints in its own way defines Refresh itself).
#define TOOL_WINDOW_CALLS                              \
    void Show() { Shell().Show(); }                    \
    void Hide() { Shell().Hide(); }                    \
    void Unload() { Shell().Unload(); }                \
    bool IsLoaded() { return Shell().IsLoaded(); }     \
    bool IsShown() { return Shell().IsShown(); }
