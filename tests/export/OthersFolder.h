#pragma once
// The program's own folder in a temporary folder, and another user's folder
// planted under its name, for the tests of where exports and runs go when
// that name is taken.
//
// What callers may rely on:
//  - KeyedOwnFolder gives the name the program gives its own folder in `temp`
//    for the user data of `program` (that user data folder made here, as the
//    program makes it before deciding);
//  - PlantOthersFolder makes `name` another user's: a folder given to
//    "nobody" where the test runs as root, else a link to `elsewhere`, which
//    the program takes for no folder of its own either; false when it could
//    not.
#include "platform/PrivateFolder.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixture {

inline QString KeyedOwnFolder(const QString& temp, const ProgramRun& program) {
    QDir().mkpath(program.UserData());
    return temp + "/" + platform::UserKeyedFolderName("lumora", QFileInfo(program.UserData()).canonicalFilePath());
}

inline bool PlantOthersFolder(const QString& name, const QString& elsewhere) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && nobody)
        return QDir().mkdir(name) &&
               ::chown(QFile::encodeName(name).constData(), nobody->pw_uid, nobody->pw_gid) == 0 &&
               ::chmod(QFile::encodeName(name).constData(), 0700) == 0;
    return QDir().mkpath(elsewhere) && QFile::link(elsewhere, name);
}

}  // namespace fixture
