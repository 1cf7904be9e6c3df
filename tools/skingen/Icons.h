#pragma once
// Vector icons of the tool bars, title pictures and cursors, drawn into a box
// with antialiasing (they always sit on an opaque ground of their own).
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace skingen {

enum class Icon {
  Help, Minimise, Maximise, Restore, Close,
  Undo, Redo,
  Chooser, Search, DisplayMode, Bookmarks, Export,
  NotesList, MarkPen, Font, TextColour, BackColour, Tips, ColourTool,
  Palette, Emblem,
};

// Draws `icon` centred in `box` with the stroke colour `ink`.
void DrawIcon(QPainter& p, Icon icon, const QRectF& box, const QColor& ink);

// The program's icon: the emblem on a rounded panel plate, `size` pixels square,
// transparent around the plate.
QImage DrawProgramIcon(int size);

// A rounded plate: the face of a hovered image button.
void DrawPlate(QPainter& p, const QRectF& box, const QColor& face, const QColor& edge);

}  // namespace skingen
