#pragma once
// The reasons the system most often gives for a file or folder that cannot be
// made or written (no permission, a read-only filesystem, a full disk, no
// such folder, a file where a folder should be, a name too long, a disk
// error, and those of a lock file that cannot serve: no locks, a folder
// where a file should be, a loop of symbolic links), and the database
// engine's and the data layer's reasons for a data file it cannot use
// (damaged, not the program's, a program table missing, removed while
// open), said in the
// interface's script with the advice that fits each (every reason of the
// system's has its own). Every message that names a system or data file
// reason takes its words here.
//
// What callers may rely on:
//  - a reason is known by its error number, or by the words the system gives
//    for it (platform::SystemReason, a file's errorString), the database
//    engine's words (a full disk, a disk error, a damaged file) or the data
//    layer's (not the program's file, a missing table);
//  - a reason that is not one of those stays in the system's words, with no
//    advice;
//  - the words are interface texts read through a TextSource: the loaded
//    table (UiTexts), or at start the bundled database's; where that lacks
//    them, the system's words stay and there is no advice (the caller's
//    English message says what to do).
#include <QString>

#include <functional>

enum class CommonReason {
    None,
    NoPermission,
    ReadOnlyFilesystem,
    DiskFull,
    NoSuchFolder,
    NotAFolder,
    NameTooLong,
    DiskError,
    FileDamaged,
    NotTheProgramsFile,
    ProgramTableMissing,
    NoLocks,
    IsAFolder,
    TooManyLinks,
    FileGone,  // the data file removed or moved while the program had it open
};

CommonReason CommonReasonOf(int error);
// The reason whose words end `reason` ("cannot open: Permission denied" too).
CommonReason CommonReasonIn(const QString& reason);

// Interface text `code` as Unicode; "" where there is none.
using TextSource = std::function<QString(int code)>;
// The loaded interface texts.
TextSource UiTexts();

struct SaidReason {
    QString reason;  // in the interface's script, or the system's words
    QString advice;  // what to do about it; "" when there is nothing to add
    bool known = false;  // a common reason, said in the interface's script
};
// `reason` (the system's or the data layer's words) as the interface says it.
SaidReason SayReason(const QString& reason, const TextSource& text);
SaidReason SayReason(int error, const TextSource& text);

// `reason` (the system's words) in full-width brackets for the end of a
// message, as program text: a common reason in the interface's script with
// what to do about it; "" for no reason.
QString SaidReasonInBrackets(const QString& reason);
