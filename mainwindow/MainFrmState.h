#pragma once
// What the main window's other modules (its pane chrome) need of its private
// state. Internal to mainwindow/: other callers go through MainFrm.h.
#include "mainwindow/SkinBas.h"
#include "mainwindow/MainFrm.h"
#include "platform/Gdi.h"

namespace MainFrm {

// The window's picture holder, through which every resource picture is copied.
skin::TmpPict& PanePict();
// FormW and FormH: the client width and height in pixels.
int FormWidth();
int FormHeight();

}  // namespace MainFrm
