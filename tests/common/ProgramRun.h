#pragma once
// The real Ketrin copied into a program folder of its own (a small data
// folder beside it) and run headless with test actions.
//
// What callers may rely on:
//  - the folder holds one version, "kjv", written by WriteVersionDb;
//  - Run starts the program without the logo, with its own settings folder and
//    the English locale, runs `actions` (LUMORA_TEST_ACTIONS) once it is idle,
//    and gives the exit code, or -1 when it did not end by itself in 30 s;
//  - settings are read and written in that folder's store.
#include "tests/startup/StartupFixture.h"

#include <QString>

namespace fixture {

class ProgramRun {
public:
    ProgramRun();

    void SetSetting(const QString& key, const QString& value) const;
    QString StoredSetting(const QString& key) const;
    // A path in the program folder.
    QString File(const QString& name) const;
    int Run(const QString& actions) const;

private:
    ProgramFolder folder_;
};

}  // namespace fixture
