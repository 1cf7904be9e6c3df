#include "platform/MsgBox.h"

#include "platform/CodePage.h"
#include "platform/DisplayLoss.h"
#include "platform/ProgramHooks.h"
#include "platform/QuitFromOutside.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <algorithm>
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

// Shows the box of `text` under `title` (program text) with `buttons`
// (their captions, Unicode; the first the default, also taken by Esc and a
// close): the index of the button chosen; 0 where no box shows.
int ShowBox(const QString& text, const QString& title, const QStringList& buttons) {
    QString shownText = codepage::ToUnicode(text);
    QString shownTitle = codepage::ToUnicode(title);
    if (MsgBoxModule().sink) {
        MsgBoxModule().sink(shownText, shownTitle);
        return 0;
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
    if (QuitAskedFromOutside() || DisplayLost()) {
        SayOnStandardError(shownText, shownTitle);
        return 0;
    }
    QMessageBox box(QMessageBox::NoIcon, shownTitle, shownText, QMessageBox::Ok);
    QAbstractButton* first = box.button(QMessageBox::Ok);
    if (!buttons.value(0).isEmpty()) first->setText(buttons.value(0));
    QList<QAbstractButton*> shown{first};
    for (qsizetype i = 1; i < buttons.size(); ++i) shown << box.addButton(buttons[i], QMessageBox::RejectRole);
    box.setDefaultButton(qobject_cast<QPushButton*>(first));
    box.setEscapeButton(first);
    if (Hooks().messageBoxShown)
        QTimer::singleShot(0, &box, [shownText, &box, shown] {
            QList<QPoint> centres;
            for (const QAbstractButton* button : shown) centres << button->mapTo(&box, button->rect().center());
            Hooks().messageBoxShown(shownText, box.size(), centres);
        });
    // A quit from outside closes the box as its first button does, and waits until it has returned.
    const ModalLoop modal([&box] { box.done(QMessageBox::Ok); });
    box.exec();
    if (modal.ClosedFromOutside()) SayOnStandardError(shownText, shownTitle);
    return modal.ClosedFromOutside() ? 0 : int(std::max<qsizetype>(0, shown.indexOf(box.clickedButton())));
}

}  // namespace

void TellOnStandardError(const QString& text, const QString& title) {
    SayOnStandardError(codepage::ToUnicode(text), codepage::ToUnicode(title));
}

void SetMsgBoxSink(MsgBoxSink sink) { MsgBoxModule().sink = std::move(sink); }

void SetMsgBoxOkText(const QString& text) { MsgBoxModule().okText = text; }

void MsgBox(const QString& text, const QString& title) { ShowBox(text, title, {MsgBoxModule().okText}); }

bool MsgBoxOtherChosen(const QString& text, const QString& title, const QString& keep, const QString& other) {
    return ShowBox(text, title, {keep, other}) == 1;
}

}  // namespace platform
