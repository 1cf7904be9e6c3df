/*
 * Runs the program's own data opening for a command-line tool, gathering its message boxes into
 * one error text.
 */
#include "tools/common/ToolData.h"

#include "mainwindow/PaneKindSetup.h"
#include "platform/CodePage.h"
#include "platform/MsgBox.h"
#include "startup/MainBas.h"

#include <QStringList>
#include <QTextStream>

namespace tooldata {

bool OpenProgramData(QString& error) {
    RegisterPaneKinds();
    QStringList messages;
    platform::SetMsgBoxSink([&messages](const QString& text, const QString&) {
        messages << codepage::ToUnicode(text);
    });
    const bool opened = InitData();
    // The first sink holds a reference to the local list, so it must be replaced before this
    // function returns.
    platform::SetMsgBoxSink([](const QString& text, const QString&) {
        QTextStream(stderr) << codepage::ToUnicode(text) << '\n';
    });
    if (!opened) error = messages.isEmpty() ? QString("the data cannot be opened") : messages.join("; ");
    return opened;
}

}  // namespace tooldata
