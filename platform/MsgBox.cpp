#include "platform/MsgBox.h"

#include "platform/CodePage.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

struct MsgBoxState {
    MsgBoxSink sink;
    QString okText;
};

MsgBoxState& MsgBoxModule() {
    static MsgBoxState state;
    return state;
}

}  // namespace

void SetMsgBoxSink(MsgBoxSink sink) { MsgBoxModule().sink = std::move(sink); }

void SetMsgBoxOkText(const QString& text) { MsgBoxModule().okText = text; }

void MsgBox(const QString& text, const QString& title) {
    QString shownText = codepage::ToUnicode(text);
    QString shownTitle = codepage::ToUnicode(title);
    if (MsgBoxModule().sink) {
        MsgBoxModule().sink(shownText, shownTitle);
        return;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QMessageBox box(QMessageBox::NoIcon, shownTitle, shownText, QMessageBox::Ok);
    if (!MsgBoxModule().okText.isEmpty()) box.button(QMessageBox::Ok)->setText(MsgBoxModule().okText);
    box.exec();
}

}  // namespace platform
