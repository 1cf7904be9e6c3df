#pragma once
// What the main window's other modules (its pane chrome) need of its private
// state. Internal to mainwindow/: other callers go through MainFrm.h.
#include "mainwindow/SkinBas.h"
#include "platform/Gdi.h"

namespace MainFrm {

// The context over the window's persistent image; 0 while the window is not loaded.
platform::HDC FormDc();
// The window's picture holder, through which every resource picture is copied.
skin::TmpPict& PanePict();
// FormW and FormH: the client width and height in pixels.
int FormWidth();
int FormHeight();

}  // namespace MainFrm
