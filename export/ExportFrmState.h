#pragma once
// The export window's own state, shared by the files of the window (lifetime
// and input, the face, the range lists, the log). Not for other modules.
#include "export/ExportFrm.h"
#include "mainwindow/SkinBas.h"
#include "platform/Controls.h"
#include "platform/SkinForm.h"
#include "platform/Timer.h"

#include <memory>

namespace ExportFrm {

constexpr int kCloseButn = 1;
constexpr int kAddButn = 2;
constexpr int kExportButn = 3;
constexpr int kClearButn = 4;
constexpr int kHandCursor = 203;
constexpr int kFormW = 372;
constexpr int kFormH = 318;
constexpr int kLogHeight = 80;
constexpr int kListHeight = 24;  // H: the height of every combo box
constexpr platform::COLORREF kPanelColor = platform::RGB(197, 208, 217);

struct ExportFrmState {
    std::unique_ptr<platform::ComboBox> VersionList;
    std::unique_ptr<platform::ComboBox> FromList[4];  // 1..3
    std::unique_ptr<platform::ComboBox> ToList;
    std::unique_ptr<platform::TextBox> Text1;
    std::unique_ptr<platform::Timer> Timer1;
    platform::HGDIOBJ OldFont = 0;
    skin::TmpPict TmpPict;
    Face face;
    int ExportFrmOpen = 0;  // -1 from the load to the unload
    int TypingList = 0;
    int TypingTicks = 0;
};

ExportFrmState& State();
// The window's host and the drawing surface over its face; nullptr / 0 while
// there is none.
platform::SkinForm* Frm();
platform::HDC FrmDc();
bool Busy();
void RefreshWindow();

// The face (ExportFrmFace.cpp).
void ComputeFormSize();
void DrawForm();
void DrawSelectContent(int clearFlag);
void ShowImgButn(int button, int state);
void ShowArrowButn(int arrow, bool hover);
void ShowSelContentTick(int option, bool on);
// Wipes the clear button's place with the body texture (the list is empty).
void WipeClearButton();

// The range lists (ExportFrmLists.cpp).
void InitList();
void ArrowButnClick(int arrow);
void ConnectLists();
// The options of a version into the window, with what it offers checked and
// its chosen kind one it offers.
void LoadVersionOptions(int version);

// The log box (ExportFrmLog.cpp).
void ConnectLog();
// Puts the log (lines joined by CR LF) into the box; its change event runs.
void ShowLog(const QString& log);

}  // namespace ExportFrm
