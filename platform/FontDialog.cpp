#include "platform/FontDialog.h"

#include "platform/FontMap.h"

#include <QFontDialog>
#include <QWidget>
#include <algorithm>

namespace platform {
namespace {

FontDialogRunner& Runner() {
    static FontDialogRunner runner;
    return runner;
}

FontDialogAnswer RunQtDialog(QWidget* owner, const QString& family, double size, int, int) {
    QFont preset(family);
    preset.setPointSizeF(size > 0 ? size : 12);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, preset, owner, QString(), QFontDialog::ScalableFonts);
    return {chosen.family(), chosen.pointSizeF(), ok};
}

}  // namespace

void SetFontDialogRunnerForTests(FontDialogRunner runner) { Runner() = std::move(runner); }

FontChoice ShowFontDialog(QWidget* owner, const QString& face, double size, int minSize, int maxSize) {
    const QString presetFamily = MapFontFace(face);
    const double presetSize = std::clamp(size, double(minSize), double(maxSize));
    const FontDialogAnswer answer = Runner() ? Runner()(presetFamily, presetSize, minSize, maxSize)
                                             : RunQtDialog(owner, presetFamily, presetSize, minSize, maxSize);
    if (!answer.accepted) return {face, size, false};
    FontChoice choice;
    choice.accepted = true;
    // The pane's own name for the face it already had, so that keeping it is no change.
    choice.face = answer.family.compare(presetFamily, Qt::CaseInsensitive) == 0 ? face : answer.family;
    choice.size = std::clamp(answer.size, double(minSize), double(maxSize));
    return choice;
}

}  // namespace platform
