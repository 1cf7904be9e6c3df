#pragma once
// The real main window loaded headless, as the window tests drive it.
//
// What callers may rely on:
//  - WaitFor lets events through (20 ms slices) until `done` holds or `ms`
//    pass, and says whether it holds at the end;
//  - ShowMainWindowUntilIdle shows the window, activates it (as the window
//    manager would, or by sending the activation event straight to it) and
//    fails the running test unless it reaches idle (BusyFlag 0) in `ms`;
//  - UnloadMainWindow unloads it when loaded and lets its events and deferred
//    deletions run, so the next test starts without a window.
#include <functional>

namespace fixture {

bool WaitFor(const std::function<bool()>& done, int ms = 3000);

enum class Activation { Request, Event };
void ShowMainWindowUntilIdle(Activation activation = Activation::Request, int ms = 3000);

void UnloadMainWindow();

}  // namespace fixture
