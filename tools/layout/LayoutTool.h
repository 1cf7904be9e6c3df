#pragma once
// The pieces of lumora-layout: reading its arguments, showing one pane off
// screen at a chosen text width, and the text of its laid-out lines.
#include <QString>
#include <QStringList>

namespace layouttool {

struct Options {
    QString version = "kjv";   // version identifier
    QString position;          // book:chapter[:verse]
    bool paragraph = false;    // paragraph layout instead of verse by verse
    bool intro = false;        // the book's introduction
    int width = 600;           // text width in pixels
    int fontSize = 0;          // 0: the language's height (22 Chinese, 18 other)
    bool palvo = false;        // the edition holding Chinese as byte pairs
    QString kind;              // "PINYIN" or "ZHUYIN" (release "2.0"), else the plain text
};

// False with a reason for arguments it cannot use. "--pinyin" and "--zhuyin"
// ask for a phonetic pane: the caller then runs release "2.0" (FixRelease)
// before the data is opened.
bool ParseArguments(const QStringList& args, Options& options, QString& error);
// Loads the pane as the options say and lays it out; false with a reason.
bool LoadPane(const Options& options, QString& error);
// One text line per display line: "line row: [x +width tags] text | ...".
QStringList LaidOutLines();

}  // namespace layouttool
