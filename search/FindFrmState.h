#pragma once
// The search window's own state, shared by the files of the window (lifetime
// and keys, face and hover, input, starting a search). Not for other modules.
#include "mainwindow/SkinBas.h"
#include "mainwindow/ToolWindowShell.h"
#include "platform/Controls.h"
#include "platform/SkinForm.h"
#include "search/FindFrm.h"

#include <memory>

namespace FindFrm {

constexpr int kWidth = 346;
constexpr int kHeight = 409;
constexpr int kButnSum = 5;
constexpr int kCloseButn = 1;
constexpr int kFindButn = 2;
constexpr int kAndButn = 3;
constexpr int kOrButn = 4;
constexpr int kNotButn = 5;
constexpr int kHandCursor = 203;
constexpr int kRadioOff = 579;
constexpr int kRadioOn = 580;
constexpr int kTickOff = 581;
constexpr int kTickOn = 582;

struct FindFrmState {
    std::unique_ptr<platform::ComboBox> Combo1;
    skin::TmpPict TmpPict;
    Face face;
    QString PrefillText;
    int FindFrmOpen = 0;  // -1 from the load to the unload
};

FindFrmState& State();
// The window's shell, and its host and the surface over the host's face
// while there is one (nullptr / 0 otherwise).
ToolWindowShell& Shell();
platform::SkinForm* Frm();
platform::HDC FrmDc();

bool Busy();

// Painting (FindFrmFace.cpp).
void DrawForm();
void DrawVersion1();
void DrawVolumeZone();
void ShowImgButn(int button, int state);
void ShowSelFind(int k, bool hot);
void ShowVersionItem(int version, bool hot);
void PaintVersionRadio(int version);
void PaintMatchCaseTick();
void RefreshWindow();
void FormMouseMove(int buttons, int shift, int x, int y);
void FormMouseDown(int button, int shift, int x, int y);

// Input (FindFrmInput.cpp).
void FormMouseUp(int button, int shift, int x, int y);
// Closes the window as its close button, corner and Esc do.
void CloseByUser();
// Ends a range pick under way: hides, repaints and unloads the chooser.
void CloseRangePicker();

}  // namespace FindFrm
