#pragma once
// The steps by which the program puts a file in place whole: its bytes
// written to a new file beside it, then the file given its name, the folder
// then flushed, so that a kill or a power cut leaves the old file or the new
// one, never a part.
//
// What callers may rely on:
//  - WriteAll writes every byte or says why not: a write the filesystem
//    takes only in part is continued, and one that takes nothing is a full
//    disk (ENOSPC);
//  - RenameNoReplace never replaces a file another made under the name since
//    it was looked at: where the filesystem has no such rename, the new name
//    is made as a second link (which a taken name refuses) and the first
//    removed;
//  - FlushFolder makes the renames done in a folder last a power cut, as far
//    as the filesystem flushes folders at all.
#include <QByteArray>
#include <QString>

namespace platform {

// Writes all of `bytes` to the open file `fd`; 0, or the system's error.
int WriteAll(int fd, const QByteArray& bytes);
// Gives the file `from` the name `to` unless something has that name: 0, or
// the system's error (EEXIST for a name taken).
int RenameNoReplace(const QByteArray& from, const QByteArray& to);
// Flushes the folder `folder` to disk; 0, or the system's error (EINVAL
// where the filesystem does not flush folders).
int FlushFolder(const QString& folder);

}  // namespace platform
