#pragma once
// A desktop opener of the test's own: PATH names only a folder of the test's
// temporary folder while it lives, in which `xdg-open` (or no opener at all)
// is a script that notes its arguments and exits with a given status, as
// xdg-open does on a desktop without a browser (3, "no method available").
//
// What callers may rely on:
//  - Install(status) writes <folder>/xdg-open; Program(name, status) writes
//    another program of that name there and gives its path; with neither,
//    PATH holds no opener;
//  - each run appends its arguments, one line each, to Arguments();
//  - the environment's PATH is back as it was when the object goes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace fixture {

class FakeOpener {
public:
    FakeOpener() : pathBefore_(qgetenv("PATH")), hadPath_(qEnvironmentVariableIsSet("PATH")) {
        QDir(folder_.path()).mkdir("bin");
        qputenv("PATH", QFile::encodeName(Bin()));
    }
    ~FakeOpener() { hadPath_ ? qputenv("PATH", pathBefore_) : qunsetenv("PATH"); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    bool Valid() const { return folder_.isValid(); }
    QString Bin() const { return folder_.path() + "/bin"; }
    QString Install(int exitStatus) { return Program("xdg-open", exitStatus); }
    QString Program(const QString& name, int exitStatus) {
        const QString path = Bin() + "/" + name;
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly)) return {};
        // The shell by its full path: PATH names no folder of the system.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >>'" + QFile::encodeName(Log()) +
                     "'; done\nexit " + QByteArray::number(exitStatus) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList Arguments() const {
        QFile log(Log());
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QString Log() const { return folder_.path() + "/arguments"; }
    QTemporaryDir folder_;
    QByteArray pathBefore_;
    bool hadPath_;
};

}  // namespace fixture
