#include "annotations/AnnotationWindows.h"

#include "mainwindow/MainFrm.h"
#include "platform/Controls.h"
#include "platform/SkinForm.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QResizeEvent>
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

void PlaceWindow(platform::SkinForm& form, qint32& left, qint32& top, int width, int height) {
    if (left == 0 && top == 0) {
        const TwipsPlace place = FirstPlaceBesideButton19(width, height);
        left = qint32(place.left);
        top = qint32(place.top);
    }
    form.MoveTo(MainFrm::TwipsToPixels(left), MainFrm::TwipsToPixels(top), width, height);
    if (form.BackImage().size() != form.size()) {
        QResizeEvent resized(form.size(), form.BackImage().size());
        QCoreApplication::sendEvent(&form, &resized);
    }
}

std::unique_ptr<platform::TextBox> MakeNumberBox(platform::SkinForm& form, std::function<void()> onEnter) {
    auto box = std::make_unique<platform::TextBox>(&form, false);
    QFont font("Verdana");
    font.setPointSizeF(9.75);
    box->SetFont(font);
    if (auto* line = qobject_cast<QLineEdit*>(box->Widget())) {
        line->setFrame(false);
        line->setAlignment(Qt::AlignCenter);
        line->setStyleSheet("background-color: rgb(197,208,217)");
    }
    box->onKeyPress = [onEnter = std::move(onEnter)](int& key) {
        if (key == 8 || (key >= '0' && key <= '9')) return;
        const bool enter = key == 13;
        key = 0;
        if (enter) onEnter();
    };
    box->SetText(QString());
    box->SetVisible(false);
    return box;
}

}  // namespace annotation_windows
