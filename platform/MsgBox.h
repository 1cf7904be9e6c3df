#pragma once
// Modal message boxes with an OK button and a title. Tests (and the end-to-end
// runs of the real program) can divert them: a sink set here, or the environment
// variable LUMORA_MSGBOX_LOG naming a file to which "title<TAB>text" lines are
// appended instead of showing a box.
#include <QString>
#include <functional>

namespace platform {

// `text` and `title` are program text (see CodePage.h).
void MsgBox(const QString& text, const QString& title);

// The caption of the OK button, in the interface's language (Unicode); ""
// gives the toolkit's own.
void SetMsgBoxOkText(const QString& text);

using MsgBoxSink = std::function<void(const QString& text, const QString& title)>;
// Replaces the real box; pass nullptr to show real boxes again.
void SetMsgBoxSink(MsgBoxSink sink);

}  // namespace platform
