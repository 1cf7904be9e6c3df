// A test program that starts itself again to run one of its own tests in a
// child process (a second instance, another locale).
#pragma once

#include <QProcessEnvironment>

// This process's environment without the run's test sharding: a child asked
// for one test by name must run it whichever shard would hold it.
inline QProcessEnvironment TestChildEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    return env;
}
