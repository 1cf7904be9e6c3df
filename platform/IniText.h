#pragma once
// The text of an INI file changed in memory: values set as the settings
// store (QSettings in its INI format) reads them, everything else the file
// holds kept byte for byte, so that the program can write the file itself,
// whole (platform/Settings.h).
//
// What callers may rely on:
//  - keys are the store's full keys: "section/key", a key without "/" lying
//    in the store's [General] section; the part after the first "/" may hold
//    more "/";
//  - WithValues gives `text` with each of `values` set: every entry the store
//    reads as that key takes the new value in place (in any section whose
//    name the store reads the same, [Lumora%201.0] or a duplicate one); a key
//    the text does not hold goes at the end of its section's last
//    occurrence, a section the text does not hold at the end of the text;
//  - the store reads the result back to exactly the values given, and every
//    other key to what it read from `text` (string lists, typed values,
//    comments and lines it cannot read stay as they were).
#include <QByteArray>
#include <QHash>
#include <QString>

namespace ini_text {

QByteArray WithValues(const QByteArray& text, const QHash<QString, QString>& values);

}  // namespace ini_text
