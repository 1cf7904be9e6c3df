#include "platform/MsgBox.h"

#include "platform/CodePage.h"
#include "platform/DisplayLoss.h"
#include "platform/ProgramHooks.h"
#include "platform/QuitFromOutside.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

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

// A message no one will read in a box: the program is quitting at a request
// from outside, or its display is gone. It goes to standard error instead,
// so that it is not lost. Where no one reads that either (a pipe whose
// reader has gone: EPIPE, and SIGPIPE is ignored), it is lost, and the quit
// goes on; the stream's error is cleared for the next message. Written in
// the locale's character set, which a terminal shows (the toolkit's own
// conversion is UTF-8 whatever the locale).
void SayOnStandardError(const QString& text, const QString& title) {
    if (std::fputs(codepage::ToLocaleText(title + ": " + text + "\n").constData(), stderr) < 0 ||
        std::fflush(stderr) != 0)
        std::clearerr(stderr);
}

}  // namespace

void TellOnStandardError(const QString& text, const QString& title) {
    SayOnStandardError(codepage::ToUnicode(text), codepage::ToUnicode(title));
}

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
    if (QuitAskedFromOutside() || DisplayLost()) {
        SayOnStandardError(shownText, shownTitle);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, shownTitle, shownText, QMessageBox::Ok);
    if (!MsgBoxModule().okText.isEmpty()) box.button(QMessageBox::Ok)->setText(MsgBoxModule().okText);
    if (Hooks().messageBoxShown)
        QTimer::singleShot(0, &box, [shownText, &box] {
            const QWidget* ok = box.button(QMessageBox::Ok);
            Hooks().messageBoxShown(shownText, box.size(), ok->mapTo(&box, ok->rect().center()));
        });
    // A quit from outside closes the box as its OK does, and waits until it has returned.
    const ModalLoop modal([&box] { box.done(QMessageBox::Ok); });
    box.exec();
    if (modal.ClosedFromOutside()) SayOnStandardError(shownText, shownTitle);
}

}  // namespace platform
