#pragma once
// One reading of the files and folders the program needs, for every box that
// advises on a refused file or folder (the settings box, the kept-note-files
// notice, the start's messages for the data folder, the data file and the
// lock, the refused stores): each path is walked once from the top, and what
// refuses is found in one place, so that the boxes of one run never disagree.
//
// What callers may rely on:
//  - what refuses: a part of a path that is not a folder; a folder on the way
//    that may not be searched; a folder that is not there, made by the
//    program (the nearest folder above it that is there must take a new
//    entry); a permission the file or folder lacks; another owner; a
//    read-only filesystem (named by its mount point); a full disk;
//  - the commands mend what they can, in the order they must run (every
//    chown first, then every chmod), each on a line of its own, each word a
//    shell could split or expand quoted (a user's name as a path); run once
//    as written, they give the program what the reading found it lacks;
//  - a chown is advised only for the program's own places (its settings and
//    data folders, the folders made for them, and its files in them:
//    Lumora.ini, system.ini, vorla.idx, Lumora.lock, Lumora.tmp) where they lie
//    within the user's own home (a home folder the user owns, never the home
//    itself); any other place of another user's is said to be that user's,
//    with what the user can do (choose a folder of the user's own, or ask its
//    owner), and nothing is advised that would change it;
//  - on a read-only filesystem no chmod or chown is advised: it is said to be
//    read-only, with its mount point;
//  - the words come through a TextSource (startup/SystemReasons.h); where it
//    lacks them they are said in English.
#include "startup/SystemReasons.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Which of the program's places a need belongs to: the environment variable
// that chooses another folder for it.
enum class PlaceOf { Data, Settings };

// A file or folder the program needs, and what of it: the user's mode bits
// (S_IRUSR, S_IWUSR, S_IXUSR) the place itself must grant; every folder on
// the way must be searchable. A `folder` must be one, and where it is not
// there it is made (with the folders above it): the nearest folder that is
// there must take a new entry. The path is the system's bytes.
struct PlaceNeed {
    QByteArray path;
    mode_t bits = 0;
    bool folder = false;
    PlaceOf of = PlaceOf::Data;
};

// Needs of the program's own places.
// A file the program reads and writes, in a folder made when missing where
// it makes files beside it (the data file's journal, the settings' new file
// that replaces it whole).
QList<PlaceNeed> FileToReadAndWrite(const QString& file, PlaceOf of);
// A folder the program makes (with the folders above it) and writes files in.
QList<PlaceNeed> FolderToMakeAndWrite(const QString& folder, PlaceOf of);
// What refuses the places of `needs`, then every place of the program's
// (the lock file and the data file in the data folder, the settings file in
// the settings folder: what a run with sudo left in all of them is said, and
// mended, at once): a paragraph of each place that refuses (why, the place on
// a line of its own, whose where another user's), then the commands, a line
// each; "" where nothing refuses.
QString SayRefusedPlaces(const QList<PlaceNeed>& needs, const TextSource& text);

// The mount point of the disk `path` lies on (where its links lead): the
// folder a user clears to make room on it.
QString MountPointOf(const QString& path);

// `bytes` as one word of a POSIX shell: as it stands where no shell would
// split or expand it, else in single quotes (a byte that is no UTF-8 given
// by printf).
QString ShellWordOf(const QByteArray& bytes);
