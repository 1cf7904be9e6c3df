// A test program that starts itself again to run one of its own tests in a
// child process (a second instance, another locale).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// This process's environment without the run's test sharding: a child asked
// for one test by name must run it whichever shard would hold it. The child's
// temporary folder is `temporaryFolder`, one the caller removes: what the
// child makes there goes with it, also when the child is killed.
inline QProcessEnvironment TestChildEnvironment(const QString& temporaryFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    env.insert("TMPDIR", temporaryFolder);
    return env;
}

// The death tests' children are this program started again, and a child that
// dies leaves what it made: for the guard's life their temporary folder is one
// the guard removes.
class ChildrenTemporaryFolder {
public:
    ChildrenTemporaryFolder() : had_(qEnvironmentVariableIsSet("TMPDIR")), saved_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder_.path()));
    }
    ~ChildrenTemporaryFolder() {
        if (had_) qputenv("TMPDIR", saved_);
        else qunsetenv("TMPDIR");
    }

private:
    QTemporaryDir folder_;
    bool had_;
    QByteArray saved_;
};
