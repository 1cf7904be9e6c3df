// A test program that starts itself again to run one of its own tests in a
// child process (a second instance, another locale).
#pragma once

#include <QProcessEnvironment>
#include <QString>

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
