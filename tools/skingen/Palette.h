#pragma once
// The colours of the skin. The first group are the colours every window uses
// by name; the rest are the few shades the pictures add around them.
#include <QColor>

namespace skingen {

inline const QColor kFrame(140, 159, 173);      // frames and track lines
inline const QColor kText(8, 32, 52);           // text and glyph ink
inline const QColor kHoverText(58, 107, 149);   // hovered text and glyphs
inline const QColor kPanel(197, 208, 217);      // panels, body texture
inline const QColor kStrip(214, 221, 227);      // pane title strips
inline const QColor kMenuFrame(105, 132, 155);  // menu frame, outer border
inline const QColor kSplitter(146, 167, 183);   // splitters
inline const QColor kSelected(221, 221, 249);   // selected list item
inline const QColor kTitleItem(107, 127, 143);  // pane title item background
inline const QColor kTitleBar(160, 180, 197);   // tool window title strip

inline const QColor kWhite(255, 255, 255);
inline const QColor kRim(222, 229, 235);         // light rim inside the main border
inline const QColor kTitleHighlight(186, 202, 214);
inline const QColor kDisabled(163, 177, 188);    // disabled glyphs
inline const QColor kHoverPlate(238, 243, 247);  // face of a hovered image button
inline const QColor kButtonFace(229, 235, 240);
inline const QColor kPressedFace(178, 194, 207);
inline const QColor kPressedShade(140, 159, 173);
inline const QColor kNotePaper(255, 236, 150);
inline const QColor kNoteEdge(170, 130, 30);
inline const QColor kNoteCurrentPaper(255, 206, 110);
inline const QColor kNoteCurrentEdge(176, 92, 20);

}  // namespace skingen
