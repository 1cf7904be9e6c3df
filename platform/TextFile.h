#pragma once
// The one writer of the text files the program hands to the user (copies,
// commentary text, exports).
//
// What callers may rely on:
//  - a file is made readable and writable by its owner alone (0600);
//  - a file is never overwritten: each is created exclusively (create-new),
//    under the lowest number of its series that is free at that moment; a
//    name that appears between two attempts (another process) is skipped,
//    never truncated, and no name is tested first and written later;
//  - the bytes are UTF-8 in both editions (program text is converted from the
//    edition's form first), no byte-order mark, every line end CR LF, and the
//    text is followed by one CR LF;
//  - on any failure the result is "" and no partly written file is left.
#include <QByteArray>
#include <QString>

namespace platform {

// A series of numbered files: folder + prefix + number (at least `minDigits`
// digits) + suffix, numbers first..last.
struct NumberedFileSeries {
    QString folder;  // ends in "/"
    QString prefix;
    QString suffix = ".txt";
    int minDigits = 3;
    int first = 1;
    int last = 5000;
};

// The file name of number n in the series.
QString NumberedFileName(const NumberedFileSeries& series, int n);
// The bytes written for a program text: UTF-8, CR LF line ends, one CR LF
// after the text.
QByteArray TextFileBytes(const QString& programText);
// Creates the lowest free file of the series with the text; its path, or ""
// when the folder is missing, all numbers are taken, or writing failed
// (`reason`, when given, then says why: the system's words where it refused).
// `number`, when given, gets the number of the file made (0 when none).
QString WriteNewNumberedTextFile(const NumberedFileSeries& series, const QString& programText,
                                 int* number = nullptr, QString* reason = nullptr);
// The same for bytes made by TextFileBytes (callers that trim them first).
QString WriteNewNumberedFile(const NumberedFileSeries& series, const QByteArray& bytes, int* number = nullptr,
                             QString* reason = nullptr);
// Whether a file name (without folder) is one of the series' names: prefix,
// one or more digits, suffix; letters compared with their case.
bool IsNumberedFileName(const NumberedFileSeries& series, const QString& fileName);
// Removes every plain file of the series' folder whose name IsNumberedFileName
// says belongs to it (whatever its number); folders, links (never followed)
// and other names stay.
void RemoveNumberedFiles(const NumberedFileSeries& series);

}  // namespace platform
