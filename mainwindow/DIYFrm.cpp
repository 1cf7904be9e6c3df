/*
 * Turns slider gestures, typed numbers and option clicks into one colour of the active pane.
 * Slider and number box input ends in SetValue, which stores a slider's value and calls
 * ChangeColor to redraw the slider and write the pane record. SetCurColor runs the other way, from
 * the pane to the sliders and boxes. A press records its gesture in the shared DIYFrmState;
 * ArrowTimerTick, FormMouseMove and FormMouseUp then act on it. While MainBas().BusyFlag is -1 the
 * mouse handlers and slider steps return at once, so a path that sets the flag must see it cleared
 * again.
 */
#include "mainwindow/DIYFrm.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/ToolWindowShell.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/Controls.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <memory>

using namespace platform;

namespace DIYFrm {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 119;
constexpr int kBackground = 618;
constexpr int kOptionOn = 580;
constexpr int kOptionOff = 579;
constexpr int kOptionSize = 12;
constexpr int kTextOptionCaption = 136;
constexpr int kBackgroundOptionCaption = 137;
constexpr int kHandCursor = 203;
constexpr int kCloseButn = 1;
constexpr int kMaximum = 255;
constexpr int kMinimum = 0;
constexpr int kPageStep = 10;
constexpr int kLineStep = 1;
constexpr int kThumbSize = 9;
// The two values RepeatMode takes after a press; they pick what a timer tick does and are not
// times.
constexpr int kRepeatArrow = 100;
constexpr int kRepeatPage = 200;
constexpr int kFirstDelayMs = 500;
constexpr int kRepeatDelayMs = 100;
constexpr int kMargin = 5;  // the press tests reach this far beyond arrows and tracks

// InitDIYScrollRect sets the geometry and limits, SetCurColor and SetValue the Value. ThumbRect
// follows in DisplayScroll, so a changed Value must be drawn before the hit tests are right again.
struct DIYScrollBar {
    RECT TrackRect{};
    // Only left and right are filled in; top and bottom stay 0, so the hit tests take the rows
    // from TrackRect.
    RECT ThumbRect{};
    std::array<RECT, 3> ArrowRects{};  // 1 left (toward 0), 2 right (toward 255)
    int Max = kMaximum;
    int Min = kMinimum;
    int Page = kPageStep;
    int Step = kLineStep;
    int Value = 0;
    int ThumbSize = kThumbSize;
    int LineY = 0;
};

// DrawForm sets Circle and ShowTickText measures the rest, so HitRect is empty, and the option
// cannot be hit, until its caption has been drawn once.
struct DIYOption {
    RECT HitRect{};
    POINT Circle{};
    POINT Caption{};
    SIZE CaptionSize{};
};

struct DIYFrmState {
    skin::TmpPict TmpPict;
    Timer ArrowTimer;
    // Boxes 0..2 belong to sliders 1..3, so code crossing between them adds or takes off 1. The
    // pointers are null before a load and after an unload.
    std::array<std::unique_ptr<TextBox>, 3> Text1;
    std::array<DIYScrollBar, 4> Bars;  // 1 red, 2 green, 3 blue
    RECT ButnRects[2]{};               // 1 the close button
    int HoverButn = 0;
    RECT TitleRect{};
    std::array<DIYOption, 3> Options;  // 1 text colour, 2 background
    int HoverOption = 0;
    // What the window's DC held before DrawForm selected FontText; FormUnload selects it back.
    HGDIOBJ OldFont = 0;
    // The slider gesture since the last press.
    int PressedBar = 0;
    // Keeps its value after the release, so it tells the kind of the last arrow or track press,
    // not that one is still held.
    int RepeatMode = 0;
    // True once the timer or a release has made a step; a release adds its own step only while
    // this is false.
    bool Stepped = false;
    // Pixels from the track's left edge to the pressed point.
    int PressOffset = 0;
    // 1 or 2 from the press on an arrow; -1 after a release on an arrow, which makes a late tick
    // stop the timer.
    int ArrowDir = -1;
    int PageCode = 0;
    // Pixels from the thumb's left edge to the pointer, held constant through a drag.
    int GrabOffset = 0;
    bool Dragging = false;
    // PageScrollValue does nothing unless this is set.
    bool PagePress = false;
};

// Built at first use and kept to the end of the program, through every unload, so FormLoad has to
// reset the hover and gesture fields.
DIYFrmState& State() {
    static DIYFrmState state;
    return state;
}

TOOL_WINDOW_SHELL("DIYFrm", TipsBas().DIYFrmOpen,
                  ToolWindowPlace{&TipsBas().DIYFrmLeft, &TipsBas().DIYFrmTop})

bool Busy() { return MainBas().BusyFlag == -1; }
// Slot 0 of Bars is unused, which lets a PressedBar of 0 mean that no slider is pressed.
bool ValidBar(int bar) { return bar >= 1 && bar <= 3; }
int TrackWidth(const DIYScrollBar& b) { return b.TrackRect.right - b.TrackRect.left; }
// A thumb of 9 gives 4.5, which rounds to the even 4.
int HalfThumb(const DIYScrollBar& b) { return skin::RoundHalfEven(b.ThumbSize / 2.0); }

// The active pane's record; nullptr when ActiveWin names no record.
WindowRec* ActivePane() {
    // Position 0 is accepted: it is the outline pane when that is shown.
    const int active = WindowBas().ActiveWin;
    if (active < 0 || active > 4) return nullptr;
    return &PaneAt(active);
}

// The interval is set anew at each press because ArrowTimerTick leaves it at 100 ms; without this
// a second press would start repeating too early.
void StartArrowTimer() {
    Timer& timer = State().ArrowTimer;
    timer.SetInterval(kFirstDelayMs);
    timer.SetEnabled(true);
}

void StopArrowTimer() { State().ArrowTimer.SetEnabled(false); }

// ---- Painting --------------------------------------------------------------------

// What the background picture holds over `area`.
void RestoreBackground(const RECT& area) {
    // Source and target use the same coordinates, so the picture must lie at the window's origin.
    // When it cannot be loaded the area stays as it is.
    DIYFrmState& s = State();
    if (!s.TmpPict.Load(kBackground)) return;
    BitBlt(Shell().Dc(), area.left, area.top, area.right - area.left, area.bottom - area.top, s.TmpPict.Dc(), area.left,
           area.top, SRCCOPY);
}

void ShowImgButn(int button, int state) {
    DIYFrmState& s = State();
    if (button == kCloseButn)
        skin::ShowImageButton(Shell().Dc(), s.TmpPict, s.ButnRects[kCloseButn], skin::kCloseButton,
                              skin::kCloseButtonHot, state);
    Host().Refresh();
}

// DIYMode has to stay 0 or 1: this test and SetCurColor ask for 0, while ChangeColor asks for 1.
bool OptionChosen(int option) {
    const int mode = TipsBas().DIYMode;
    return option == 1 ? mode == 0 : mode != 0;
}

void ShowTickButn(int option) {
    DIYFrmState& s = State();
    const DIYOption& o = s.Options[option];
    skin::CopyPicture(Shell().Dc(), o.Circle.x, o.Circle.y, s.TmpPict, OptionChosen(option) ? kOptionOn : kOptionOff);
    Host().Refresh();
}

// The option's caption hot or normal; sets its place and the option's hit area.
void ShowTickText(int option, bool hot) {
    DIYFrmState& s = State();
    DIYOption& o = s.Options[option];
    const QString caption = UiString(option == 1 ? kTextOptionCaption : kBackgroundOptionCaption);
    o.CaptionSize = GetTextExtentPoint32(Shell().Dc(), caption);
    // The caption starts 5 pixels right of the circle, centred on it and then lowered by 2. For
    // option 1 and a caption 16 high: x = 13 + 12 + 5 = 30, y = -2 + 46 + 2 = 46.
    o.Caption = POINT{o.Circle.x + kOptionSize + 5,
                      skin::RoundHalfEven((kOptionSize - o.CaptionSize.cy) / 2.0) + o.Circle.y + 2};
    // Covers circle and caption together, whichever of them is taller, so the gap between them can
    // be clicked too.
    o.HitRect = RECT{o.Circle.x, std::min(o.Circle.y, o.Caption.y), o.Caption.x + o.CaptionSize.cx,
                     std::max(o.Circle.y + kOptionSize, o.Caption.y + o.CaptionSize.cy)};
    // The text is drawn with a transparent background, so the earlier caption has to be wiped
    // first or both colours would mix at the letters' edges.
    RestoreBackground(RECT{o.Caption.x, o.Caption.y, o.Caption.x + o.CaptionSize.cx, o.Caption.y + o.CaptionSize.cy});
    SetBkMode(Shell().Dc(), TRANSPARENT);
    const COLORREF old = SetTextColor(Shell().Dc(), hot ? skin::kHoverTextColor : skin::kTextColor);
    TextOut(Shell().Dc(), o.Caption.x, o.Caption.y, caption);
    SetTextColor(Shell().Dc(), old);
    Host().Refresh();
}

// Runs once per load: a second run before the unload would save FontText itself as OldFont and
// lose the font to restore.
void DrawForm() {
    DIYFrmState& s = State();
    const skin::ToolFrame frame = skin::ToolFrameOf(skin::ToolWindow::DIYFrm, kWidth, kHeight);
    const skin::FrameRects rects = skin::DrawToolFrame(Shell().Dc(), s.TmpPict, frame);
    s.ButnRects[kCloseButn] = rects.closeButton;
    s.TitleRect = rects.dragArea;
    // Must come before the captions, since ShowTickText measures them with the font now in the DC.
    s.OldFont = SelectObject(Shell().Dc(), ProgramFonts().FontText);
    s.Options[1].Circle = POINT{13, 46};
    s.Options[2].Circle = POINT{13, 85};
    for (int option : {1, 2}) {
        ShowTickButn(option);
        ShowTickText(option, false);
    }
}

void InitDIYScrollRect() {
    struct Geometry {
        RECT track, left, right;
        int lineY;
    };
    // Slot 0 is a filler so that the index is the slider number. Each track is 279 - 150 = 129
    // wide, which leaves a thumb of 9 a travel of 120 pixels.
    static const Geometry kGeometry[4] = {
        {},
        {{150, 40, 279, 55}, {140, 42, 151, 54}, {279, 42, 288, 53}, 47},
        {{150, 65, 279, 80}, {142, 67, 151, 78}, {279, 67, 287, 79}, 72},
        {{150, 90, 279, 105}, {142, 91, 151, 101}, {279, 91, 287, 101}, 95},
    };
    // Value is left alone here; SetCurColor loads it from the pane afterwards.
    for (int bar = 1; bar <= 3; ++bar) {
        DIYScrollBar& b = State().Bars[bar];
        b.TrackRect = kGeometry[bar].track;
        b.ArrowRects[1] = kGeometry[bar].left;
        b.ArrowRects[2] = kGeometry[bar].right;
        b.LineY = kGeometry[bar].lineY;
        b.ThumbSize = kThumbSize;
        b.Max = kMaximum;
        b.Min = kMinimum;
        b.Page = kPageStep;
        b.Step = kLineStep;
    }
}

void DisplayScroll(int bar) {
    if (!ValidBar(bar)) return;
    DIYFrmState& s = State();
    DIYScrollBar& b = s.Bars[bar];
    const RECT thumb = skin::DrawSlider(Shell().Dc(), s.TmpPict, b.TrackRect, b.LineY, b.Value, b.Min, b.Max);
    // Kept for the next press, which tells thumb from track by these two edges.
    b.ThumbRect.left = thumb.left;
    b.ThumbRect.right = thumb.right;
}

void PlaceNumberBoxes() {
    DIYFrmState& s = State();
    const int heights[3] = {23, 22, 23};
    // Half pixels round to even: 7.5 gives 8 and left = 106, -1.5 gives -2 and the first top = 33.
    // The next tops are 33 + 23 + 2 = 58 and 58 + 22 + 2 = 82.
    const int left = skin::RoundHalfEven((48 - 33) / 2.0) + 98;
    int top = skin::RoundHalfEven((20 - heights[0]) / 2.0) + 35;
    for (int box = 0; box < 3; ++box) {
        s.Text1[box]->Move(left, top, 33, heights[box]);
        top += heights[box] + 2;
    }
}

// ---- Applying values ------------------------------------------------------------

// Stores a new value of a slider and applies it, unless it is the value held.
void SetValue(int bar, int value) {
    // Stops a repeat at either end of the range from redrawing the pane on each tick.
    if (value == State().Bars[bar].Value) return;
    State().Bars[bar].Value = value;
    // ChangeColor clears BusyFlag when it ends, so a caller must do nothing after SetValue that
    // still needs the flag.
    ChangeColor(bar);
}

void ArrowScrollValue(int bar, int direction) {
    if ((direction != 1 && direction != 2) || Busy() || !ValidBar(bar)) return;
    DIYFrmState& s = State();
    MainBas().BusyFlag = -1;
    // Set even when the value is already at its limit, so the release does not try once more.
    s.Stepped = true;
    const DIYScrollBar& b = s.Bars[bar];
    // Clamped to the limits: left from 0 stays 0, right from 255 stays 255.
    const int value = direction == 1 ? std::max(b.Value - b.Step, b.Min) : std::min(b.Value + b.Step, b.Max);
    SetValue(bar, value);
    MainBas().BusyFlag = 0;
}

// One page toward the pressed point; once the thumb would pass it, a running
// repeat turns into a drag of the thumb centred under the pointer.
void PageScrollValue(int bar) {
    DIYFrmState& s = State();
    if (!s.PagePress || Busy() || !ValidBar(bar)) return;
    MainBas().BusyFlag = -1;
    s.Stepped = true;
    const DIYScrollBar& b = s.Bars[bar];
    // Pixels the thumb's left edge can travel; value and offset convert by free / Max, which holds
    // because Min is 0.
    const int free = TrackWidth(b) - b.ThumbSize;
    const int half = HalfThumb(b);
    int value = b.Value;
    bool reached = false;
    if (s.PageCode == skin::kPageTowardStart) {
        value = std::max(b.Value - b.Page, b.Min);
        // Compares where the thumb's left edge would land with where it must be to sit centred on
        // the pressed point.
        reached = s.PressOffset - half > skin::RoundHalfEven(double(value) * free / b.Max);
    } else if (s.PageCode == skin::kPageTowardEnd) {
        value = std::min(b.Value + b.Page, b.Max);
        reached = s.PressOffset - half < skin::RoundHalfEven(double(value) * free / b.Max);
    }
    // Happens only in a running repeat; a release stops the timer first and so gets a plain page.
    // Example: from 100 with the press at offset 60, the target edge is 60 - 4 = 56. Pages to 110
    // and 120 put the edge at 52 and 56; 130 would give 61, so the value becomes 56 * 255 / 120 =
    // 119 and the drag begins.
    if (reached && s.ArrowTimer.Enabled()) {
        StopArrowTimer();
        s.GrabOffset = half;
        s.Dragging = true;
        value = skin::RoundHalfEven(double(s.PressOffset - half) * b.Max / free);
    }
    value = std::clamp(value, b.Min, b.Max);
    // No further movement is possible, as at 0 or 255, so the repeat ends instead of ticking on.
    if (value == b.Value) StopArrowTimer();
    else SetValue(bar, value);
    MainBas().BusyFlag = 0;
}

void ArrowTimerTick() {
    DIYFrmState& s = State();
    // The first tick comes after 500 ms; from here on the steps follow every 100 ms.
    s.ArrowTimer.SetInterval(kRepeatDelayMs);
    if (!ValidBar(s.PressedBar)) {
        StopArrowTimer();
        return;
    }
    // While BusyFlag is set the step functions return without a step and the timer runs on, so the
    // repeat resumes later.
    if (s.RepeatMode == kRepeatArrow && s.ArrowDir > 0) ArrowScrollValue(s.PressedBar, s.ArrowDir);
    else if (s.RepeatMode == kRepeatPage) PageScrollValue(s.PressedBar);
    else if (s.RepeatMode == kRepeatArrow) StopArrowTimer();
}

// A number typed into a box: digits only, none giving 0, and anything above
// 255, however long, giving 255.
int TypedValue(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    // A sign is read although the key filter refuses it, since text can reach the box by other
    // ways than typing. A minus gives 0 whatever follows.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    long long value = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense;
    // the limit of 128 keeps to ASCII. Reading stops at the first other character, so "12a" gives
    // 12.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        // Leaving at the first excess keeps value below 2560 however long the text is: "300"
        // passes 3 and 30 and returns 255 at 300.
        if (value > kMaximum) return negative ? kMinimum : kMaximum;
    }
    return negative ? kMinimum : int(value);
}

void NumberBoxKeyPress(int box, int& keyAscii) {
    if (keyAscii == VK_BACK) return;
    if (keyAscii != VK_RETURN) {
        // A key code set to 0 is dropped before it reaches the box.
        if (keyAscii < '0' || keyAscii > '9') keyAscii = 0;
        return;
    }
    keyAscii = 0;
    DIYFrmState& s = State();
    MainBas().BusyFlag = -1;
    // Box 0 feeds slider 1, and so on. ChangeColor then writes the number back, so a typed 300
    // shows as 255.
    SetValue(box + 1, TypedValue(s.Text1[box]->Text()));
    MainBas().BusyFlag = 0;
}

// ---- Mouse ------------------------------------------------------------------------

bool Inside(const RECT& r, int x, int y) { return r.left < x && x < r.right && r.top < y && y < r.bottom; }

bool InBand(const DIYScrollBar& b, int x, int y) {
    // The bands must not overlap, as PressSlider takes the first match. With the margin of 5 the
    // rows are 36..59, 61..84 and 86..109.
    return b.ArrowRects[1].left - kMargin < x && x < b.ArrowRects[2].right + kMargin &&
           b.TrackRect.top - kMargin < y && y < b.TrackRect.bottom + kMargin;
}

bool InTrackRows(const DIYScrollBar& b, int y) {
    return b.TrackRect.top - kMargin < y && y < b.TrackRect.bottom + kMargin;
}

// Edges are excluded on both sides, so a point is never left and right of the thumb at once.
bool LeftOfThumb(const DIYScrollBar& b, int x, int y) {
    return b.TrackRect.left < x && x < b.ThumbRect.left && InTrackRows(b, y);
}

bool RightOfThumb(const DIYScrollBar& b, int x, int y) {
    return b.ThumbRect.right < x && x < b.TrackRect.right && InTrackRows(b, y);
}

void PressArrow(int direction) {
    DIYFrmState& s = State();
    s.ArrowDir = direction;
    s.RepeatMode = kRepeatArrow;
    // Nothing moves at the press itself: a short click gets its step from the release, a long one
    // from the timer.
    s.Stepped = false;
    StartArrowTimer();
}

void PressTrack(const DIYScrollBar& b, int x, int pageCode) {
    DIYFrmState& s = State();
    s.RepeatMode = kRepeatPage;
    // Measured once at the press; moving the pointer along the track while paging does not shift
    // the target.
    s.PressOffset = x - b.TrackRect.left;
    s.PagePress = true;
    s.Stepped = false;
    s.PageCode = pageCode;
    StartArrowTimer();
}

void PressSlider(int x, int y) {
    DIYFrmState& s = State();
    s.PressedBar = 0;
    for (int bar = 1; bar <= 3; ++bar) {
        if (InBand(s.Bars[bar], x, y)) {
            s.PressedBar = bar;
            break;
        }
    }
    // A press outside the three bands leaves no slider pressed, and the release then makes no
    // step.
    if (!s.PressedBar) return;
    const DIYScrollBar& b = s.Bars[s.PressedBar];
    const RECT& left = b.ArrowRects[1];
    const RECT& right = b.ArrowRects[2];
    // The margin widens an arrow outward, up and down but not toward the track, so it takes no
    // pixels from paging.
    if (left.left - kMargin < x && x < left.right && left.top - kMargin < y && y < left.bottom + kMargin) {
        PressArrow(1);
    } else if (right.left < x && x < right.right + kMargin && right.top - kMargin < y && y < right.bottom + kMargin) {
        PressArrow(2);
    } else if (LeftOfThumb(b, x, y)) {
        PressTrack(b, x, skin::kPageTowardStart);
    } else if (RightOfThumb(b, x, y)) {
        PressTrack(b, x, skin::kPageTowardEnd);
    } else if (b.ThumbRect.left < x && x < b.ThumbRect.right && InTrackRows(b, y)) {
        // Remembering the grabbed point keeps the thumb from jumping under the pointer at the
        // first move.
        s.GrabOffset = x - b.ThumbRect.left;
        StopArrowTimer();
        s.Dragging = true;
    }
}

void FormMouseDown(int, int, int x, int y) {
    DIYFrmState& s = State();
    if (Busy()) return;
    // The title comes first: a press there moves the window and starts no slider gesture.
    if (Inside(s.TitleRect, x, y)) {
        DragForm(Shell().Form());
        return;
    }
    PressSlider(x, y);
}

void DragThumb(int x) {
    DIYFrmState& s = State();
    const DIYScrollBar& b = s.Bars[s.PressedBar];
    MainBas().BusyFlag = -1;
    const auto value = skin::ThumbDragValue(x, b.TrackRect.left, s.GrabOffset, TrackWidth(b), b.ThumbSize, b.Min, b.Max);
    // An empty result leaves the value as it was.
    if (value) SetValue(s.PressedBar, *value);
    MainBas().BusyFlag = 0;
}

void LeaveWindow() {
    DIYFrmState& s = State();
    // The old look is drawn back before the field is cleared, since the field says which one to
    // restore.
    if (s.HoverButn) ShowImgButn(s.HoverButn, skin::kButtonNormal);
    s.HoverButn = 0;
    if (s.HoverOption) ShowTickText(s.HoverOption, false);
    s.HoverOption = 0;
    StopArrowTimer();
    s.Dragging = false;
    Host().SetFormCursor(0);
}

void FormMouseMove(int, int, int x, int y) {
    DIYFrmState& s = State();
    if (Busy()) return;
    // Drops the hover look of the main window, which may not have seen the pointer leave it.
    MainFrm::PassedMouseMove();
    // Reached through FormMouseLeave, which passes -1, -1, and when a held button reports points
    // outside the window.
    if (x < 0 || y < 0 || x > Host().width() || y > Host().height()) {
        LeaveWindow();
        return;
    }
    // A drag takes the whole move, so buttons and options do not light up while the thumb passes
    // near them.
    if (s.Dragging && ValidBar(s.PressedBar)) {
        DragThumb(x);
        return;
    }
    const int button = Inside(s.ButnRects[kCloseButn], x, y) ? kCloseButn : 0;
    int option = 0;
    if (!button) {
        for (int o : {1, 2})
            if (Inside(s.Options[o].HitRect, x, y)) {
                option = o;
                break;
            }
    }
    // Drawing happens only on a change, with the old item restored before the new one lights up.
    if (button != s.HoverButn) {
        if (s.HoverButn) ShowImgButn(s.HoverButn, skin::kButtonNormal);
        if (button) ShowImgButn(button, skin::kButtonHover);
        s.HoverButn = button;
    }
    if (option != s.HoverOption) {
        if (s.HoverOption) ShowTickText(s.HoverOption, false);
        if (option) ShowTickText(option, true);
        s.HoverOption = option;
    }
    Host().SetFormCursor(button || option ? kHandCursor : 0);
}

void FormMouseLeave() { FormMouseMove(0, 0, -1, -1); }

void CloseByUser() {
    DIYFrmState& s = State();
    // Held while the windows change places, so mouse and Esc events arriving meanwhile are
    // ignored; cleared before Unload so that the main window answers again.
    MainBas().BusyFlag = -1;
    Host().SetFormCursor(0);
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
    MainBas().BusyFlag = 0;
    Unload();
}

// The release on the track part beside the thumb: one page unless a step was
// made already; a repeat that was running only stops.
void ReleaseOnTrack(const DIYScrollBar& b, int x, int pageCode) {
    DIYFrmState& s = State();
    if (s.RepeatMode == kRepeatArrow) return;  // pressed on an arrow: no step away from it
    if (s.ArrowTimer.Enabled()) {
        // Stopped before the page is made: PageScrollValue would otherwise see a running repeat
        // and could start a drag with the button already up.
        StopArrowTimer();
        if (!s.Stepped) {
            s.PagePress = true;
            PageScrollValue(s.PressedBar);
        }
    } else if (!s.Stepped) {
        // The timer is off and no step was made, as when the pointer left the window and came back
        // with the button held; the release makes the page itself.
        s.RepeatMode = kRepeatPage;
        s.PressOffset = x - b.TrackRect.left;
        s.PageCode = pageCode;
        s.PagePress = true;
        PageScrollValue(s.PressedBar);
    }
    s.PagePress = false;
    s.Stepped = false;
    StopArrowTimer();
}

void ReleaseSlider(int x, int y) {
    DIYFrmState& s = State();
    const DIYScrollBar& b = s.Bars[s.PressedBar];
    for (int arrow : {1, 2}) {
        if (Inside(b.ArrowRects[arrow], x, y)) {
            StopArrowTimer();
            s.ArrowDir = -1;
            // A click shorter than 500 ms has had no tick yet and gets its single step here.
            if (!s.Stepped) ArrowScrollValue(s.PressedBar, arrow);
            s.Stepped = false;
            return;
        }
    }
    if (LeftOfThumb(b, x, y)) ReleaseOnTrack(b, x, skin::kPageTowardStart);
    else if (RightOfThumb(b, x, y)) ReleaseOnTrack(b, x, skin::kPageTowardEnd);
}

// The end of a gesture made with another button: its repeat or drag stops,
// with no step, instead of running on with no button held.
void EndOtherButtonGesture() {
    DIYFrmState& s = State();
    StopArrowTimer();
    s.Dragging = false;
    s.PagePress = false;
    s.PressedBar = 0;
}

void FormMouseUp(int button, int, int x, int y) {
    DIYFrmState& s = State();
    if (Busy()) return;
    if (button != kLeftButton) {
        EndOtherButtonGesture();
        return;
    }
    // Ended before the other tests, so that a drag stops wherever the button is let go.
    s.Dragging = false;
    if (s.HoverOption) {
        MainBas().BusyFlag = -1;
        // Switches the mode whichever option is under the pointer, the chosen one included.
        TipsBas().DIYMode = TipsBas().DIYMode == 0 ? 1 : 0;
        ShowTickButn(1);
        ShowTickButn(2);
        // Loads the other colour into the sliders; without it the next step would write the old
        // kind's colour into the new one.
        SetCurColor();
        MainBas().BusyFlag = 0;
        return;
    }
    if (s.HoverButn == kCloseButn) {
        CloseByUser();
        return;
    }
    if (ValidBar(s.PressedBar)) ReleaseSlider(x, y);
    StopArrowTimer();
    s.PressedBar = 0;
}

void FormDblClick() {
    DIYFrmState& s = State();
    if (Busy()) return;
    // The double click carries no position, so the cursor's is taken and turned into window
    // coordinates.
    const QPoint at = Host().mapFromGlobal(CursorPos());
    if (at.x() > 0 && at.x() < 30 && at.y() > 0 && at.y() <= 24) CloseByUser();
}

// ---- Lifetime ------------------------------------------------------------------------

// The right edge 40 twips left of the main window's colour-tool button, the
// bottom 20 twips above the main window's bottom.
TwipsPoint FirstPlace() {
    constexpr int twips = MainFrm::kTwipsPerPixel;
    if (const QWidget* main = MainFrm::Widget()) {
        const int buttonLeft = MainFrm::ImgButnRect(19).left();
        return {buttonLeft * twips + main->x() * twips - kWidth * twips - 40,
                main->height() * twips + main->y() * twips - kHeight * twips - 20};
    }
    // Without a main window the tool is centred on the screen; the fallback of 800 by 600 gives
    // 250, 240 in pixels before the conversion.
    const QRect screen = ScreenRect().value_or(QRect(0, 0, 800, 600));
    return {(screen.left() + (screen.width() - kWidth) / 2) * twips,
            (screen.top() + (screen.height() - kHeight) / 2) * twips};
}

void CreateNumberBoxes() {
    DIYFrmState& s = State();
    for (int box = 0; box < 3; ++box) {
        auto text = std::make_unique<TextBox>(Shell().Form(), false);
        QFont font(QStringLiteral("Times New Roman"));
        font.setPointSizeF(box == 1 ? 9.0 : 9.75);
        text->SetFont(font);
        if (auto* edit = qobject_cast<QLineEdit*>(text->Widget())) edit->setAlignment(Qt::AlignCenter);
        // A placeholder that SetCurColor replaces during the load when there is an active pane.
        text->SetText("255");
        // The box number is captured by value, because the handler runs long after the loop has
        // ended.
        text->onKeyPress = [box](int& keyAscii) { NumberBoxKeyPress(box, keyAscii); };
        s.Text1[box] = std::move(text);
    }
}

void FormLoad() {
    DIYFrmState& s = State();
    MainBas().BusyFlag = -1;
    Shell().BeginLoad();
    s.HoverButn = 0;
    s.HoverOption = 0;
    s.PressedBar = 0;
    s.Dragging = false;
    s.PagePress = false;
    s.ArrowDir = -1;
    s.ArrowTimer.SetEnabled(false);
    Shell().PlaceHost(kWidth, kHeight, FirstPlace);
    CreateNumberBoxes();
    PlaceNumberBoxes();
    DrawForm();
    // Must precede SetCurColor, which draws the sliders at these places, and DrawForm must precede
    // both or the frame would cover them.
    InitDIYScrollRect();
    SetCurColor();
}

void FormActivate() {
    DIYFrmState& s = State();
    if (!Shell().TakeFirstActivation()) return;
    Host().Refresh();
    // Pending events are handled while BusyFlag is still -1, so clicks made during the load are
    // dropped.
    DoEvents();
    SetHourglass(false);
    MainBas().BusyFlag = 0;
}

void FormUnload() {
    DIYFrmState& s = State();
    StopArrowTimer();
    s.PressedBar = 0;
    s.Dragging = false;
    // The boxes go once the event that closed the window has been handled.
    for (auto& box : s.Text1)
        if (box) box.release()->deleteLater();
    // The DC must let go of FontText, which belongs to the program's shared fonts and outlives
    // this window.
    SelectObject(Shell().Dc(), s.OldFont);
    s.OldFont = 0;
    s.TmpPict.Clear();
}

// The window sees every key first, its number boxes' too.
void FormKeyDown(int& keyCode, int) {
    if (keyCode != VK_ESCAPE || Busy()) return;
    // Marks the key as used before the window closes.
    keyCode = 0;
    CloseByUser();
}

// The repeat timer lives in State and not in the form, so its handler is connected through the
// extra step.
ToolWindowEvents Events() {
    return {
        .load = FormLoad,
        .keyDown = FormKeyDown,
        .mouseDown = FormMouseDown,
        .mouseMove = FormMouseMove,
        .mouseUp = FormMouseUp,
        .mouseLeave = FormMouseLeave,
        .dblClick = FormDblClick,
        .unload = FormUnload,
        .extra = [](SkinForm&) { State().ArrowTimer.onTick = ArrowTimerTick; },
    };
}

}  // namespace

TOOL_WINDOW_CALLS
void Refresh() { Shell().Refresh(); }

void SetCurColor() {
    DIYFrmState& s = State();
    if (!IsLoaded() || !Shell().Form()) return;
    // With no active pane the boxes and sliders keep what they show.
    const WindowRec* pane = ActivePane();
    if (!pane) return;
    const quint32 colour = quint32(TipsBas().DIYMode == 0 ? pane->TextColor : pane->BkgColor);
    // A colour made as RGB(146, 167, 183) splits into 146, 167 and 183.
    const int parts[3] = {int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)};
    for (int box = 0; box < 3; ++box) {
        if (s.Text1[box]) s.Text1[box]->SetText(QString::number(parts[box]));
        // Written directly, not through SetValue, which would call ChangeColor and write a
        // half-loaded colour into the pane.
        s.Bars[box + 1].Value = parts[box];
    }
    for (int bar = 1; bar <= 3; ++bar) DisplayScroll(bar);
    Host().Refresh();
}

void ChangeColor(int bar) {
    DIYFrmState& s = State();
    if (!ValidBar(bar) || !Shell().Form()) return;
    MainBas().BusyFlag = -1;
    if (s.Text1[bar - 1]) s.Text1[bar - 1]->SetText(QString::number(s.Bars[bar].Value));
    DisplayScroll(bar);
    Host().Refresh();
    // All three sliders go in although one changed, so SetCurColor must have loaded the pane's
    // colour before; stale sliders would overwrite the other two components.
    const COLORREF colour = RGB(s.Bars[1].Value, s.Bars[2].Value, s.Bars[3].Value);
    WindowRec* pane = ActivePane();
    // A pane not yet set up still takes the colour in its record; only the drawing is skipped.
    const bool drawn = pane && pane->Inited && MainFrm::IsLoaded();
    if (pane && TipsBas().DIYMode == 1) {
        pane->BkgColor = qint32(colour);
        // The record owns its brush, so the old one is freed before its handle is overwritten.
        if (pane->Brush) DeleteObject(pane->Brush);
        pane->Brush = CreateSolidBrush(colour);
        if (drawn) MainFrm::DrawWindow(WindowBas().ActiveWin);
    } else if (pane) {
        pane->TextColor = qint32(colour);
    }
    // Needed in both modes, and after DrawWindow so that the text ends up over the new background.
    if (drawn) DrawWindowText(WindowBas().ActiveWin, true);
    MainBas().BusyFlag = 0;
}

SkinForm* Form() { return IsLoaded() ? Shell().Form() : nullptr; }

// Numbers outside 1..3 are answered with a default here and in the two functions below, so Bars is
// not read out of range.
int SliderValue(int slider) { return ValidBar(slider) ? State().Bars[slider].Value : 0; }

RECT ThumbRect(int slider) { return ValidBar(slider) ? State().Bars[slider].ThumbRect : RECT{}; }

RECT TrackRect(int slider) { return ValidBar(slider) ? State().Bars[slider].TrackRect : RECT{}; }

TextBox* NumberBox(int box) { return box >= 0 && box < 3 && IsLoaded() ? State().Text1[box].get() : nullptr; }

Timer& ArrowTimer() { return State().ArrowTimer; }

}  // namespace DIYFrm
