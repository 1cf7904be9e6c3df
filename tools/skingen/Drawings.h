#pragma once
// Drawing functions of the skin pictures, grouped by file; Pictures.cpp maps
// numbers onto them.
#include <QImage>
#include <QString>

#include "tools/skingen/Icons.h"

namespace skingen {

// Chrome.cpp: the main window's frame and image buttons.
QImage DrawBorderTile(int number, int w, int h);
QImage DrawToolbarBackground(int w, int h);
QImage DrawToolBlock(int w, int h);
QImage DrawToolHover(int number, int w, int h);
QImage DrawUndoRedo(int number, int w, int h);
QImage DrawWindowButtons(bool maximised, int w, int h);
QImage DrawWindowButtonHover(int number, int w, int h);
QImage DrawAboutBlock(bool hover, int w, int h);
QImage DrawBarLeft(int w, int h);
QImage DrawBarFiller(int w, int h);
QImage DrawBarBlock(int number, int w, int h);
QImage DrawBarHover(int number, int w, int h);
// The reading buttons (640 to 647) and the bar blocks 635 and 636 that hold them.
QImage DrawReadingButton(int number, int w, int h);
QImage DrawReadingBlock(int number, int w, int h);
QImage DrawMarkButton(bool hover, int w, int h);

// Glyphs.cpp: small pixel glyphs and the title-strip buttons.
QImage DrawTitleArrow(int number, int w, int h);
QImage DrawDropDown(int number, int w, int h);
QImage DrawSideArrow(int number, int w, int h);
QImage DrawOutlineCollapse(int w, int h);
QImage DrawLock(bool linked, int w, int h);
QImage DrawDot(int w, int h);
QImage DrawSelectedBullet(int w, int h);
QImage DrawThumb(int w, int h);
QImage DrawMarkPointer(int w, int h);
QImage DrawVersePointer(int w, int h);
QImage DrawTreeBox(bool plus, int w, int h);
QImage DrawRadio(bool on, int w, int h);
QImage DrawTick(bool on, const QColor& ground, int w, int h);
QImage DrawNoteIcon(bool current, int w, int h);
QImage DrawNoteCloseBox(int w, int h);
QImage DrawActiveMarker(int w, int h);
QImage DrawCloseButton(int number, int w, int h);
QImage DrawGoButton(bool hover, int w, int h);
QImage DrawChooserButtonBlock(int w, int h);

// Faces.cpp: textures, text buttons, title pictures, labels, whole faces.
QImage DrawTitleTexture(int w, int h);
QImage DrawBodyTexture(int w, int h);
QImage DrawBand(int w, int h);
QImage DrawTitlePicture(int w, int h, int firstRow, Icon icon, const QString& caption);
QImage DrawLabel(int w, int h, const QString& text);
QImage DrawTextButton(int state, int w, int h);
QImage DrawTitleItemBackground(int w, int h);
QImage DrawAbout(int w, int h);
QImage DrawLinkLine(bool hover, int w, int h);
QImage DrawColourToolFace(int w, int h);
QImage DrawSearchFace(int w, int h);

}  // namespace skingen
