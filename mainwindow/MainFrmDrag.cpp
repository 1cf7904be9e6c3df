// Drag frames of the main window (window edges and corners, splitters, note
// icons) and the move parts of the drags that follow a held button.
//
// The frame is the platform's rubber band (an input-transparent outline
// window above everything): nothing is drawn into any window's image, so
// erasing it leaves exactly what was there. The change is applied only at the
// release, after the frame is gone.
#include "mainwindow/MainFrmState.h"
#include "mainwindow/MainFrmHover.h"

#include "annotations/NotePadBas.h"
#include "navigation/OutLineBas.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "platform/SkinForm.h"
#include "platform/System.h"
#include "startup/SettingsBas.h"

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cmath>
#include <cstdlib>

namespace MainFrm {

namespace {

// Lower limits for a window drag, in pixels; the upper ones come from ScreenSize. Both ends are
// allowed, so a width of exactly 640 passes WidthFits.
constexpr int kMinFormW = 640;
constexpr int kMinFormH = 480;
// Serves both as the DragKind of a note icon drag and as the index of the icon's rectangle in
// FrameZones.
constexpr int kNoteIcon = 12;

// DragRect stays as it was at the press, and every move is worked out afresh from it plus DragCur
// minus DragStart. Nothing adds up between moves, and an edge whose move is refused keeps its last
// accepted place in DragFocus.
struct DragFrameState {
    QPoint DragStart;  // screen pixels
    QPoint DragCur;
    RECT DragRect{};   // at the press
    RECT DragFocus{};  // wanted now
    RECT DragShown{};  // drawn now
};

// One state, built at the first call, is shared by BeginDragFrame, MoveDragFrame and EndDragFrame,
// so only one drag can run at a time.
DragFrameState& Drag() {
    static DragFrameState state;
    return state;
}

// Rounds to the nearest pixel, halves to the even one in the default rounding mode (2.5 gives 2).
// Without a form the client point comes back unchanged.
QPoint ToScreen(float x, float y) {
    const QPoint client(int(std::nearbyint(x)), int(std::nearbyint(y)));
    QWidget* w = State().form.get();
    return w ? w->mapToGlobal(client) : client;
}

RECT ClientToScreen(const RECT& r) {
    const QPoint tl = ToScreen(float(r.left), float(r.top));
    const QPoint br = ToScreen(float(r.right), float(r.bottom));
    return RECT{tl.x(), tl.y(), br.x(), br.y()};
}

// Client coordinates, with right and bottom one past the last pixel, as RECT is used throughout
// these functions.
RECT PaneRect(int position) {
    const WindowRec& p = PaneAt(position);
    return RECT{p.Left, p.Top, p.Left + p.Width, p.Top + p.Height};
}

// A QRect built from two points includes both corners, hence the minus 1: left 0 and right 100
// give a width of 100.
QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

void DrawFocus(const RECT& r) { platform::MoveDragFrame(ToQRect(r)); }

// Without a known screen the form's present size is the limit, so an edge drag can then shrink the
// window but not enlarge it.
QSize ScreenSize() {
    const std::optional<QRect> screen = platform::ScreenRect();
    return screen ? screen->size() : QSize(State().FormW, State().FormH);
}

// Picks the rectangle a drag starts from, in screen pixels. Kinds 1 to 8 take the whole window, 9
// the panes whose right edge is the splitter, 10 and 11 those whose top edge is. With four panes a
// splitter frame spans two of them: 1 and 3 for kind 9, 3 and 4 for the others. An unknown kind
// gives an empty rectangle.
RECT StartRect(int kind) {
    const int count = WindowBas().WinCount;
    if (kind >= 1 && kind <= 8) {
        QWidget* w = State().form.get();
        const QRect g = w ? w->geometry() : QRect(0, 0, State().FormW, State().FormH);
        // Left plus width, not g.right(), which in Qt is one pixel less than the exclusive edge a
        // RECT holds.
        return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    if (kind == 9) {
        if (count == 1) return ClientToScreen(PaneRect(0));
        if (count == 4) {
            const RECT a = PaneRect(1), c = PaneRect(3);
            return ClientToScreen(RECT{a.left, a.top, a.right, c.bottom});
        }
        return ClientToScreen(PaneRect(1));
    }
    if (kind == 10 || kind == 11) {
        if (count == 4) {
            const RECT c = PaneRect(3), d = PaneRect(4);
            return ClientToScreen(RECT{c.left, c.top, d.right, d.bottom});
        }
        return ClientToScreen(PaneRect(3));
    }
    if (kind == kNoteIcon) return ClientToScreen(State().FrameZones[kNoteIcon]);
    return RECT{};
}

bool WidthFits(int w) { return w >= kMinFormW && w <= ScreenSize().width(); }
bool HeightFits(int h) { return h >= kMinFormH && h <= ScreenSize().height(); }

// Each edge on its own; true when it was accepted.
bool MoveLeftEdge(DragFrameState& d) {
    // The right edge stands still, so moving left changes the width. With a frame from 100 to
    // 1100, a pull of 50 to the left gives 1050; a push of 400 to the right would give 600, which
    // is refused.
    const int left = d.DragRect.left + d.DragCur.x() - d.DragStart.x();
    if (!WidthFits(d.DragRect.right - left)) return false;
    d.DragFocus.left = left;
    return true;
}
bool MoveTopEdge(DragFrameState& d) {
    const int top = d.DragRect.top + d.DragCur.y() - d.DragStart.y();
    if (!HeightFits(d.DragRect.bottom - top)) return false;
    d.DragFocus.top = top;
    return true;
}
bool MoveRightEdge(DragFrameState& d) {
    const int right = d.DragRect.right + d.DragCur.x() - d.DragStart.x();
    if (!WidthFits(right - d.DragRect.left)) return false;
    d.DragFocus.right = right;
    return true;
}
bool MoveBottomEdge(DragFrameState& d) {
    const int bottom = d.DragRect.bottom + d.DragCur.y() - d.DragStart.y();
    if (!HeightFits(bottom - d.DragRect.top)) return false;
    d.DragFocus.bottom = bottom;
    return true;
}

// Kind 9 moves the frame's right edge, the other kinds its top edge. The limits keep room on both
// sides: with FormW 1000 and a pane left of 40, widths from 20 to 933 are accepted.
bool MoveSplitter(DragFrameState& d, int kind) {
    const MainFrmState& s = State();
    if (kind == 9) {
        const int right = d.DragRect.right + d.DragCur.x() - d.DragStart.x();
        const int w = right - d.DragRect.left;
        const int paneLeft = WindowBas().WinCount == 1 ? PaneAt(0).Left : PaneAt(1).Left;
        if (w < 20 || w > s.FormW - paneLeft - 27) return false;
        d.DragFocus.right = right;
        return true;
    }
    const int top = d.DragRect.top + d.DragCur.y() - d.DragStart.y();
    const int h = d.DragRect.bottom - top;
    if (h < 40 || h > s.FormH - s.BottomBarHeight - 49) return false;
    d.DragFocus.top = top;
    return true;
}

// The icon stays left of the scroll bar's column and within the text area.
bool MoveNoteIcon(DragFrameState& d) {
    const MainFrmState& s = State();
    const WindowRec& p = PaneAt(s.NoteWin);
    const RECT& zone = s.FrameZones[kNoteIcon];
    // The client area's origin on the screen; subtracting it makes the frame's corner comparable
    // with the pane's client coordinates.
    const QPoint origin = ToScreen(0, 0);
    bool moved = false;
    const int left = d.DragRect.left + d.DragCur.x() - d.DragStart.x();
    const int clientX = left - origin.x();
    // Each axis is tested alone, so an icon pushed against one border still slides along it.
    if (clientX >= p.Left && clientX <= p.TrackRect.left - 17) {
        d.DragFocus.left = left;
        d.DragFocus.right = left + (zone.right - zone.left);
        moved = true;
    }
    const int top = d.DragRect.top + d.DragCur.y() - d.DragStart.y();
    const int clientY = top - origin.y();
    if (clientY >= p.Top + p.TitleHeight && clientY <= p.Top + p.Height - 20) {
        d.DragFocus.top = top;
        d.DragFocus.bottom = top + (zone.bottom - zone.top);
        moved = true;
    }
    return moved;
}

// Width, height and placement taken from the frame (kinds 1..8); false when
// nothing changed.
bool ApplyWindowFrame(int kind, const DragFrameState& d) {
    MainFrmState& s = State();
    SettingsBasState& set = SettingsBas();
    const RECT& f = d.DragFocus;
    const RECT& r0 = d.DragRect;
    const int width = f.right - f.left;
    const int height = f.bottom - f.top;
    const bool horizontal = kind == 1 || kind == 3;
    const bool vertical = kind == 2 || kind == 4;
    if (horizontal && width == s.FormW) return false;
    if (vertical && height == s.FormH) return false;
    // A corner counts as moved when at least one of its two edges went 2 pixels or more; a smaller
    // shift is taken as a plain click.
    if (kind >= 5) {
        const bool leftMoved = std::abs(f.left - r0.left) >= 2, topMoved = std::abs(f.top - r0.top) >= 2;
        const bool rightMoved = std::abs(f.right - r0.right) >= 2, bottomMoved = std::abs(f.bottom - r0.bottom) >= 2;
        const bool moved = kind == 5 ? (topMoved || leftMoved)
                         : kind == 6 ? (rightMoved || topMoved)
                         : kind == 7 ? (bottomMoved || rightMoved)
                                     : (bottomMoved || leftMoved);
        if (!moved) return false;
    }
    // A corner is neither horizontal nor vertical, so it runs both blocks. Setting FormW and FormH
    // here also makes FormResize return early when that same size is reported to it, instead of
    // queueing a second layout.
    if (!vertical) {
        s.FormW = width;
        set.NormalWidth = width;
        // Only kinds that move the left edge change the stored position, which is kept in twips
        // while the frame is in pixels.
        if (kind == 1 || kind == 5 || kind == 8) set.NormalLeft = f.left * kTwipsPerPixel;
    }
    if (!horizontal) {
        s.FormH = height;
        set.NormalHeight = height;
        if (kind == 2 || kind == 5 || kind == 6) set.NormalTop = f.top * kTwipsPerPixel;
    }
    return true;
}

bool ApplySplitter(int kind, const DragFrameState& d) {
    const MainFrmState& s = State();
    const RECT& f = d.DragFocus;
    if (kind == 9) {
        if (std::abs(d.DragRect.right - f.right) < 2) return false;
        // With one pane the splitter stands beside the outline pane.
        if (WindowBas().WinCount == 1) {
            SetOutLineRateBySplitter(f.right - f.left, s.FormW - s.LeftBarWidth);
        } else {
            // The left part's share of the usable width: a frame of 480 with 960 usable gives 0.5.
            // The cast keeps the division from being done in integers.
            SettingsBas().WinRate1 = double(f.right - f.left) / (s.FormW - s.LeftBarWidth - 7);
        }
        return true;
    }
    if (std::abs(d.DragRect.top - f.top) < 2) return false;
    const double V = s.FormH - s.BottomBarHeight - 9;
    // Top minus bottom is the negative frame height, so this is the share left above the splitter:
    // with V 600 and a frame 240 high, 0.6.
    SettingsBas().WinRate2 = (V + f.top - f.bottom) / V;
    return true;
}

}  // namespace

// DragKind must be set before this call, since it selects the starting rectangle here and the
// edges to move later.
void BeginDragFrame(float x, float y) {
    DragFrameState& d = Drag();
    d.DragStart = ToScreen(x, y);
    d.DragCur = d.DragStart;
    d.DragRect = StartRect(State().DragKind);
    d.DragFocus = d.DragRect;
    platform::BeginDragFrame(ToQRect(d.DragFocus));
    d.DragShown = d.DragFocus;
}

void MoveDragFrame(float x, float y) {
    DragFrameState& d = Drag();
    const int kind = State().DragKind;
    d.DragCur = ToScreen(x, y);
    bool accepted = false;
    switch (kind) {
        case 1: accepted = MoveLeftEdge(d); break;
        case 2: accepted = MoveTopEdge(d); break;
        case 3: accepted = MoveRightEdge(d); break;
        case 4: accepted = MoveBottomEdge(d); break;
        // The single | is needed: || would skip the second edge once the first was accepted, and
        // the corner would follow the pointer in one direction only.
        case 5: accepted = MoveLeftEdge(d) | MoveTopEdge(d); break;
        case 6: accepted = MoveTopEdge(d) | MoveRightEdge(d); break;
        case 7: accepted = MoveRightEdge(d) | MoveBottomEdge(d); break;
        case 8: accepted = MoveBottomEdge(d) | MoveLeftEdge(d); break;
        case 9:
        case 10:
        case 11: accepted = MoveSplitter(d, kind); break;
        case kNoteIcon: accepted = MoveNoteIcon(d); break;
        default: break;
    }
    if (!accepted) return;
    DrawFocus(d.DragFocus);
    d.DragShown = d.DragFocus;
}

// What is applied is the last accepted frame, not the release point; x and y are merely reused to
// carry the note's new position.
void EndDragFrame(float x, float y) {
    DragFrameState& d = Drag();
    MainFrmState& s = State();
    platform::EndDragFrame();
    const int kind = s.DragKind;
    bool changed = false;
    if (kind >= 1 && kind <= 8) {
        changed = ApplyWindowFrame(kind, d);
    } else if (kind >= 9 && kind <= 11) {
        changed = ApplySplitter(kind, d);
    } else if (kind == kNoteIcon) {
        const RECT& zone = s.FrameZones[kNoteIcon];
        const RECT& f = d.DragFocus;
        if (std::abs(d.DragRect.top - f.top) < 2 && std::abs(d.DragRect.left - f.left) < 2) {
            x = float(zone.left);
            y = float(zone.top);
        } else {
            // The frame's shift on the screen is added to the icon's client position: zone left
            // 300 and a frame moved from 500 to 540 give 340.
            x = float(f.left + zone.left - d.DragRect.left);
            y = float(f.top + zone.top - d.DragRect.top);
        }
        MoveNote(s.NoteWin, s.NoteIndex, x, y);
    }
    // A note drag ends here too, as it never sets changed and needs no new pane layout.
    if (!changed) return;
    // Only window edges and corners alter the window's own placement; a splitter needs just the
    // new layout.
    if (kind <= 8) PlaceWindow();
    ResizeAllWindows();
    if (s.form) s.form->SetFormCursor(0);
}

// True means the move was used up by a drag. A frame drag goes before a text selection, and
// without the left button neither is continued.
bool FormMouseMoveDrags(int buttons, int, int x, int y) {
    MainFrmState& s = State();
    if (!(buttons & platform::kLeftButton)) return false;
    if (s.DragActive) {
        MoveDragFrame(float(x), float(y));
        return true;
    }
    if (s.SelectDragging) {
        // The pointer no longer rests on what the last hover found: a
        // commentary marker left behind must not keep its pop-up open.
        s.DragKind = 0;
        s.HoverTag.clear();
        Hover().HoverCommentTag.clear();
        MoveSelection(x, y);
        return true;
    }
    return false;
}

}  // namespace MainFrm
