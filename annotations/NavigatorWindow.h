#pragma once
// What the notes navigator and the mark palette share: a small skinned tool
// window with a close button, a title strip to drag it by and a number box
// over a list, stepped through with wrapping round.
//
// The navigator does for both: the number box (Enter runs the window's own
// handler), Esc (hides and unloads the window, bringing the main window
// forward), a double click on the top-left corner and CloseByUser (for the
// close button), which close it as the user does, the placing beside the main
// window's toolbar button 19, the first activation (which ends the opener's
// busy span and gives the box the focus), the hand cursor and the window's
// text. Its state lives from load to unload; the window keeps its list, its
// drawing and what its buttons do (NavigatorParts).
#include "annotations/AnnotationWindows.h"  // the number box, the first place
#include "mainwindow/SkinBas.h"
#include "mainwindow/ToolWindowShell.h"
#include "platform/Gdi.h"

#include <array>

namespace annotation_windows {

// Button 1 of both windows closes them.
constexpr int kCloseButton = 1;
// The pictures of the previous and next arrows, plain and hot.
constexpr int kLeftArrow = 557;
constexpr int kRightArrow = 558;
constexpr int kLeftArrowHot = 559;
constexpr int kRightArrowHot = 560;

// Alive from load to unload.
struct NavigatorState {
    std::array<platform::RECT, 5> ButnRects{};  // 1 close, then the window's own
    int ButnCount = 1;
    int CurButn = -1;
    platform::RECT DragRect{};
    int FormW = 0, FormH = 0;
    platform::HGDIOBJ OldFont = 0;
    int CursorKind = 0;
    int MouseX = 0, MouseY = 0;
    std::unique_ptr<platform::TextBox> Text1;
    skin::TmpPict TmpPict;
};

// What a navigator states of its own. The pointer's handlers run only while
// the program is not busy; positions are client pixels.
struct NavigatorParts {
    const char* name = nullptr;     // the host's name and the traced steps' prefix
    const char* caption = nullptr;
    skin::ToolWindow frame{};
    platform::COLORREF textColor = 0;
    std::function<void()> enter;    // Enter in the number box
    // After the common start of a load (busy, buttons reset, the number box
    // made): the window's list, size, place and face.
    std::function<void()> load;
    std::function<void(int x, int y)> hover;  // the pointer moved inside the window
    std::function<void()> leave;              // the pointer left the window
    std::function<void()> press;              // a press outside the title strip
    // A left release, after the number box took the focus (when shown).
    std::function<void(int x, int y)> release;
    std::function<void()> unload;        // first in the unload
    std::function<void()> eraseList;     // last before the host goes
    std::function<void()> afterRelease;  // once the host has gone
};

class Navigator {
public:
    // `left` and `top`: the window's place for the run, in twips.
    Navigator(NavigatorParts parts, int& openFlag, qint32& left, qint32& top);
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

    ToolWindowShell& Shell() { return shell_; }
    NavigatorState& S() { return state_; }
    bool IsLoaded() const { return shell_.IsLoaded(); }
    platform::SkinForm* Form() const { return IsLoaded() ? shell_.Form() : nullptr; }
    platform::TextBox* Text1() { return IsLoaded() ? state_.Text1.get() : nullptr; }
    int ButtonCount() const { return IsLoaded() ? state_.ButnCount : 0; }

    bool Busy() const;
    void SetBusy(int flag);
    void RefreshWindow();
    void SetCursorKind(int kind);
    platform::SIZE Extent(const QString& text);
    void DrawText(const QString& text, int x, int y);

    // Moves the host to its place of this run (chosen and stored at the first
    // opening) with the window's size; ForgetPlace makes the next opening
    // choose it anew.
    void PlaceWindow();
    void ForgetPlace() { shell_.ForgetPlace(); }
    // The skinned frame: sets the close button and the title strip.
    void DrawFrame();
    // The previous (or next) arrow inside button `button`, hot or plain.
    void ShowArrow(int button, bool previous, bool hot);

    int BoxNumber() const;
    void ShowNumber(int n);
    // Where a step goes from `number` (the box's, typed or not) in a list of
    // `count`: the previous or next, wrapping round; numbers beyond the list
    // step in from its nearer end.
    static int StepTarget(bool previous, int number, int count);

    void CloseByUser();

private:
    ToolWindowEvents Events();
    void Load();
    void Activate();
    void Unload();
    void MouseMove(int x, int y);
    void MouseDown(int x, int y);
    void MouseUp(int button, int x, int y);
    void KeyDown(int keyCode);
    void DblClick();

    NavigatorParts parts_;
    NavigatorState state_;
    ToolWindowShell shell_;
};

}  // namespace annotation_windows
