/*
 * Builds a hidden, empty number box whose key hook lets through digits, Backspace and Ctrl+A and
 * turns Enter into a callback.
 */
#include "annotations/AnnotationWindows.h"

#include "platform/Controls.h"
#include "platform/SkinForm.h"

#include <QLineEdit>
#include <QWidget>

namespace annotation_windows {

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
        // Digits, Backspace and Ctrl+A (select all, so that a number typed replaces the shown one).
        if (key == 8 || key == 1 || (key >= '0' && key <= '9')) return;
        const bool enter = key == 13;
        // Zeroing the key, taken by reference, is how the hook drops it. Enter is noted first
        // because its code is gone afterwards, and it is dropped before onEnter runs.
        key = 0;
        if (enter) onEnter();
    };
    box->SetText(QString());
    box->SetVisible(false);
    return box;
}

}  // namespace annotation_windows
