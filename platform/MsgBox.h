#pragma once
// Modal message boxes with an OK button (or a choice of two) and a title.
// Tests, the developer commands and the test builds of the programs divert
// them to a sink set here.
#include <QString>
#include <functional>

namespace platform {

// `text` and `title` are program text (see CodePage.h). A quit from outside
// (platform/QuitFromOutside.h) closes the box as its OK does; once one is
// asked, or once the display is lost (platform/DisplayLoss.h), no box shows:
// the text goes to standard error, as it does for a box so closed.
void MsgBox(const QString& text, const QString& title);

// The same box with two buttons instead of OK: `keep` (the default, also
// chosen by Esc and by the window manager's close) and `other`; captions in
// the interface's language (Unicode). True only when the user chose
// `other`: a box closed any other way, or not shown (a sink, a quit from
// outside, the display lost), chooses `keep`.
bool MsgBoxOtherChosen(const QString& text, const QString& title, const QString& keep, const QString& other);

// Says `text` under `title` (program text) on standard error as such a box
// does, on one line "title: text", whatever the sink.
void TellOnStandardError(const QString& text, const QString& title);

// The caption of the OK button, in the interface's language (Unicode); ""
// gives the toolkit's own.
void SetMsgBoxOkText(const QString& text);

using MsgBoxSink = std::function<void(const QString& text, const QString& title)>;
// Replaces the real box; pass nullptr to show real boxes again.
void SetMsgBoxSink(MsgBoxSink sink);

}  // namespace platform
