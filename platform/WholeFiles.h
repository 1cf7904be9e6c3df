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
//  - FlushFolder (and ReplaceWhole after its rename) makes the renames done
//    in a folder last a power cut, as far as the filesystem flushes folders
//    at all. It tells no error: it comes after the renames, which stand
//    whatever it does (a folder that will not be flushed leaves them to the
//    system's own write-back), so a file already in place is never said to
//    have failed for it;
//  - ReplaceWhole replaces a file with a new one written beside it in its
//    own folder (never the temporary folder): unnamed until it is complete
//    where the filesystem has such files (O_TMPFILE), so that a writer
//    killed before leaves nothing; else, and once named, hidden under a name
//    that says whose it is ("." name ".lumora-save-" and 8 letters or
//    digits). The new file holds a lock (of its open file, which the system
//    drops when the writer ends, killed too; no program the writer starts
//    meanwhile gets it) from before it has a name until it has taken the
//    file's: a save removes, after its rename, the user's files under such
//    names whose lock is free (what saves that ended without renaming left),
//    never the new file of a save still running, another process's included.
//    Where the filesystem refuses locks (ENOLCK: a network mount without its
//    lock service), what a killed save left there stays, unsaid: no save can
//    tell it from another copy's running one;
//  - ReplaceWhole's new file is flushed and read back before it is renamed
//    over the file; one removed under the save before its rename (by a
//    program that does not look at the lock) is written again, a few times.
//    A save whose new file is removed so at every try fails with
//    kNewFileRemovedAtEveryTry, not with the rename's ENOENT: the folder is
//    there, and another program is saving the same file (another copy, on a
//    filesystem that takes locks and enforces none between them).
//    A save that fails leaves the file as it was and nothing beside it.
#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

namespace platform {

// Writes all of `bytes` to the open file `fd`; 0, or the system's error.
int WriteAll(int fd, const QByteArray& bytes);
// Gives the file `from` the name `to` unless something has that name: 0, or
// the system's error (EEXIST for a name taken).
int RenameNoReplace(const QByteArray& from, const QByteArray& to);
// Flushes the folder `folder` to disk.
void FlushFolder(const QString& folder);
// ReplaceWhole's error where another program removed its new file at every
// try: negative, as no error number of the system's is, so that it is never
// taken for one (nor said in the system's words: it has none).
constexpr int kNewFileRemovedAtEveryTry = -2;
// Replaces the file `name` of the open folder `dir` with `bytes`: the new
// file made with `mode` (as the system's open applies it), given to
// `prepare` (its mode or owner set, say: an error it returns ends the save)
// before its bytes are written. 0 once the file is replaced, else the
// system's error of the step that failed (EIO for a new file that does not
// read back what was written).
int ReplaceWhole(int dir, const QByteArray& name, const QByteArray& bytes, mode_t mode,
                 const std::function<int(int fd)>& prepare = {});

}  // namespace platform
