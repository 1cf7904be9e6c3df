#pragma once
// The platform's font dialog, modal, for the face and size of a pane's text.
//
// What callers may rely on:
//  - it offers the faces the program knows by name (Arial, Times New Roman,
//    Verdana) and the installed scalable families that write Latin; the face
//    handed in is listed as the caller names it (e.g. "verdana", in place of
//    any entry differing from it only in case) and is the one chosen;
//  - one style, regular: nothing is slanted or emboldened;
//  - its captions, buttons and style entry read as `texts` gives them;
//  - the sizes minSize..maxSize, one by one, in the caller's own units (the
//    pixel height of the character cell, as CreateFontIndirect takes it); the
//    size handed in is chosen when it is one of them;
//  - the sample shows the chosen face and size as the program draws them;
//  - accepted, it gives exactly what the user chose: the face as listed and
//    the size as listed (the size handed in while no size is chosen). Nothing
//    is clamped, mapped or renamed on the way;
//  - cancelled, it gives the face and size handed in, unchanged.
//
// Its widgets carry object names, so tests can drive the real dialog with
// synthetic events: the dialog "FontDialog", its lists "FontFaces",
// "FontStyles" and "FontSizes", its sample "FontSample".
#include <QString>

class QWidget;

namespace platform {

// The dialog's own words in the interface's language; an empty one keeps
// the English word.
struct FontDialogTexts {
    QString title;         // "Font"
    QString faceCaption;   // "&Font:"
    QString styleCaption;  // "Font st&yle:"
    QString sizeCaption;   // "&Size:"
    QString sample;        // "Sample"
    QString regular;       // "Regular", the one style
    QString ok;
    QString cancel;
};

struct FontChoice {
    QString face;
    double size = 0;
    bool accepted = false;
};

// Modal. A quit from outside (platform/QuitFromOutside.h) cancels it, as
// does one asked before it would show.
FontChoice ShowFontDialog(QWidget* owner, const QString& face, double size, int minSize, int maxSize,
                          const FontDialogTexts& texts = {});

}  // namespace platform
