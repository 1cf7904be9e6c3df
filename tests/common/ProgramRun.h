#pragma once
// The real Ketrin copied into a program folder of its own (a small data
// folder beside it) and run headless with test actions.
//
// What callers may rely on:
//  - the folder holds one version, "kjv", written by WriteVersionDb with the
//    given content;
//  - Run starts the program with `args` (by default without the logo), its own
//    settings folder and the English locale, runs `actions`
//    (LUMORA_TEST_ACTIONS) once it is idle, and gives the exit code, or -1
//    when it crashed or did not end by itself in 30 s;
//  - MessageBoxShown says whether any run showed a message box;
//  - settings are read and written in that folder's store.
#include "tests/panes_set/VersionDbFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QString>
#include <QStringList>

namespace fixture {

class ProgramRun {
public:
    explicit ProgramRun(const VersionDbContent& kjv = {});

    void SetSetting(const QString& key, const QString& value) const;
    QString StoredSetting(const QString& key) const;
    // A path in the program folder.
    QString File(const QString& name) const;
    int Run(const QString& actions, const QStringList& args = {"nologo"}) const;
    bool MessageBoxShown() const;
    const ProgramFolder& Folder() const { return folder_; }

private:
    QString MessageBoxLog() const;

    ProgramFolder folder_;
};

}  // namespace fixture
