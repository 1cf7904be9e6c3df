#pragma once
// The platform's font dialog (Qt's), modal, for a pane's face and pixel size.
//
// What callers may rely on:
//  - the dialog opens on the face and size handed in, and offers sizes within
//    minSize..maxSize only; a size outside them comes back clamped;
//  - the face comes back as the caller named it (e.g. "verdana") whenever the
//    user kept the installed family that face maps onto (FontMap.h), so an
//    unchanged choice compares equal to what was handed in; a family the user
//    picked anew comes back as its installed name;
//  - cancelling returns the face and size handed in, unchanged.
#include <QString>

#include <functional>

class QWidget;

namespace platform {

struct FontChoice {
    QString face;
    double size = 0;
    bool accepted = false;
};

FontChoice ShowFontDialog(QWidget* owner, const QString& face, double size, int minSize, int maxSize);

// What the dialog would give, as the real one reports it (installed family,
// size, accepted); tests answer in its place instead of showing it. nullptr:
// the real dialog.
struct FontDialogAnswer {
    QString family;
    double size = 0;
    bool accepted = false;
};
using FontDialogRunner =
    std::function<FontDialogAnswer(const QString& presetFamily, double presetSize, int minSize, int maxSize)>;
void SetFontDialogRunnerForTests(FontDialogRunner runner);

}  // namespace platform
