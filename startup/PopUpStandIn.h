#pragma once
#include "startup/StepLog.h"

// What a pop-up window that is not built yet keeps, so that the pop-up group
// can open, hide and close it: its open flag and whether it is shown. Each such
// window's module holds one until the window itself replaces it.

class PopUpStandIn {
public:
    explicit PopUpStandIn(const char* name) : name_(name) {}

    // Loads the window (its open flag becomes -1) and shows it. Loading
    // stands for the window's first activation too: BusyFlag is cleared and
    // the normal pointer restored, so an opener that leaves the flag set for
    // the window to clear never leaves the program busy for good.
    void Show();
    // Hides it; it stays loaded.
    void Hide();
    void Unload();
    // The open flag is -1: loaded.
    bool IsLoaded() const { return open_ == -1; }
    // Loaded and not hidden.
    bool IsShown() const { return IsLoaded() && shown_; }

private:
    const char* name_;
    int open_ = 0;  // -1 from load to unload
    bool shown_ = false;
};

// A pop-up window that is not built yet offers the calls the pop-up group
// makes, each backed by one PopUpStandIn:
//   Show     loads the window (its open flag becomes -1) and shows it
//   Hide     hides it; it stays loaded
//   Refresh  repaints it (nothing to paint yet)
//   Unload   closes it
//   IsLoaded its open flag is -1
//   IsShown  loaded and not hidden
//   ForgetPlace  forgets where the window was, so that its next opening
//            places it anew (a stand-in has no place: it logs the call)
// Its header declares them with DECLARE_POP_UP_STAND_IN and its source file
// defines them with DEFINE_POP_UP_STAND_IN; the real window replaces both.
#define DECLARE_POP_UP_STAND_IN(Name) \
    namespace Name {                  \
    void Show();                      \
    void Hide();                      \
    void Refresh();                   \
    void Unload();                    \
    bool IsLoaded();                  \
    bool IsShown();                   \
    void ForgetPlace();               \
    }

#define DEFINE_POP_UP_STAND_IN(Name)                              \
    namespace Name {                                              \
    namespace {                                                   \
    PopUpStandIn& Window() {                                      \
        static PopUpStandIn window(#Name);                        \
        return window;                                            \
    }                                                             \
    }                                                             \
    void Show() { Window().Show(); }                              \
    void Hide() { Window().Hide(); }                              \
    void Refresh() {}                                             \
    void Unload() { Window().Unload(); }                          \
    bool IsLoaded() { return Window().IsLoaded(); }               \
    bool IsShown() { return Window().IsShown(); }                 \
    void ForgetPlace() { LogStep(#Name ".ForgetPlace"); }         \
    }
