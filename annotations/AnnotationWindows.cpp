#include "annotations/AnnotationWindows.h"

#include "mainwindow/MainFrm.h"

#include <QWidget>

namespace annotation_windows {

TwipsPlace FirstPlaceBesideButton19(int width, int height) {
    constexpr int twips = MainFrm::kTwipsPerPixel;
    QRect main(0, 0, 0, 0);
    if (const QWidget* w = MainFrm::Widget()) main = w->geometry();
    const QRect button = MainFrm::ImgButnRect(19);
    TwipsPlace p;
    p.left = long(button.left()) * twips + long(main.left()) * twips - long(width) * twips - 40;
    p.top = long(main.top()) * twips + long(main.height()) * twips - long(height) * twips - 20;
    return p;
}

}  // namespace annotation_windows
