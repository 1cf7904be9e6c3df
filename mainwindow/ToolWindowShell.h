#pragma once
// What every tool window around the main window repeats: its host window,
// made at the first Show and dropped at its unload; the drawing surface over
// the host's face; Show / Hide / Refresh / Unload / IsLoaded / IsShown over
// the window's own open flag; and its first activation, which ends the
// opener's busy span and must run once even when the window manager withholds
// the focus from the new window.
//
// A window keeps its own module, state and names, and owns one shell:
//  - `wire` gives a new host its events (load, unload, mouse, keys ...);
//  - its load calls BeginLoad (the open flag becomes -1, the first activation
//    is pending); its activation handler (`activate`, which Show also runs from
//    the event loop while the first activation is pending) does the first
//    activation's work when TakeFirstActivation says so; its unload ends with
//    Release (the flag becomes 0, the surface and the host go);
//  - Hide and Unload of a window of the pop-up group are logged as steps
//    "<name>.Hide" / "<name>.Unload", so that the order in which the group
//    closes its windows can be traced (Trace::Steps).
#include "platform/Gdi.h"

#include <QString>
#include <functional>
#include <memory>

namespace platform {
class SkinForm;
}

class ToolWindowShell {
public:
    enum class Trace { Steps, None };
    ToolWindowShell(const char* name, int& openFlag, std::function<void(platform::SkinForm&)> wire,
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

    // The host and the surface over its face; nullptr / 0 while there is none.
    platform::SkinForm* Form() const { return form_.get(); }
    platform::HDC Dc() const { return dc_; }

private:
    const char* name_;
    Trace trace_;
    int& openFlag_;
    std::function<void(platform::SkinForm&)> wire_;
    std::function<void()> activate_;
    std::unique_ptr<platform::SkinForm> form_;
    platform::HDC dc_ = 0;
    bool firstActivationPending_ = false;
};

// In a window's source file, inside its namespace: the window's shell (named
// `name`, over the open flag `openFlag`, traced or not as an optional third
// argument says), built from the window's own `Wire` and `FormActivate`, which
// the file defines; and `Host()`, the host while the window is loaded.
#define TOOL_WINDOW_SHELL(name, openFlag, ...)                                                       \
    void FormActivate();                                                                             \
    void Wire(platform::SkinForm& form);                                                             \
    ToolWindowShell& Shell() {                                                                       \
        static ToolWindowShell shell(name, openFlag, Wire, FormActivate __VA_OPT__(, ) __VA_ARGS__); \
        return shell;                                                                                \
    }                                                                                                \
    [[maybe_unused]] platform::SkinForm& Host() { return *Shell().Form(); }

// The calls every tool window offers, as its shell answers them (a window
// that repaints in its own way defines Refresh itself).
#define TOOL_WINDOW_CALLS                              \
    void Show() { Shell().Show(); }                    \
    void Hide() { Shell().Hide(); }                    \
    void Unload() { Shell().Unload(); }                \
    bool IsLoaded() { return Shell().IsLoaded(); }     \
    bool IsShown() { return Shell().IsShown(); }
