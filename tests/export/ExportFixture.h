#pragma once
// A program folder for the export tests: the built data's main database
// (its real interface texts, book names and sign lists) with version
// databases of the built data or written by the test, the program's data
// opened on it as at start, and export files going to a folder of their own.
//
// What callers may rely on:
//  - Install copies the built main database, "version.txt" and "pysign.txt"
//    (and with `versions` every version database too) into a fresh program
//    folder, points the program at it and resets every module; false when
//    the data was not built or a copy failed;
//  - WriteVersion writes a version database at a path inside data/ over the
//    real book table and its verse counts as table `verseSumTable` of the
//    main database;
//  - Open runs the program's data opening (InitData) in the chosen edition;
//  - Export puts the items (export/ExportItemText.h) on the list and runs the
//    export without the viewer; the file's bytes, "" when none was made.
#include "tools/databuilder/BibleTextsModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace fixture {

class ExportFolder {
public:
    // `programFolderName` begins the program folder's name (one in
    // characters GBK lacks, say); by default a plain one.
    explicit ExportFolder(const QString& programFolderName = QStringLiteral("export"));
    ~ExportFolder();
    bool Install(bool versions);
    void WriteVersion(const QString& dataPath, const databuilder::VersionText& text, const QString& verseSumTable);
    bool Open(bool palvo = false);
    QByteArray Export(const QStringList& items, QString* path = nullptr);
    QString Data() const;     // ends in "/"
    QString Temp() const;     // the temporary folder the program is given, ends in "/"
    // Where export files go, ends in "/": the program's own folder in Temp()
    // (made by the first export).
    QString Exports() const;

private:
    // In the test's own temporary folder, never in shared memory, where a
    // second test run of the same user would take it for its own leftover.
    QTemporaryDir app_;
    QTemporaryDir config_;
    QTemporaryDir exports_;
};

// The expected text of a file: the lines, each ended by CR LF, as UTF-8.
QByteArray FileLines(const QStringList& lines);

// Writes the current program text as the Unicode a file gets (for messages).
QString Shown(const QString& programText);

}  // namespace fixture
