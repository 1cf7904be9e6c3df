#pragma once
// A program folder with a main database, "version.txt" and version databases,
// the start-up tables loaded, the settings read and a drawing surface: what
// the pane set needs to prepare, load and close panes without a main window.
#include "tests/panes_set/VersionDbFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

struct WindowRec;

namespace fixture {

class PaneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "version.txt" (one line per version) and reads the table and the
    // settings as the main window's load does.
    void Start(const QByteArray& versionLines);
    // A version database for `dbName` in the data folder (Chinese: "general/").
    void WriteDb(const QString& dbName, bool chinese = false, const VersionDbContent& content = {});
    // Shows `count` text panes (records 1..count) and prepares them, each at
    // a rectangle `width` x `height`.
    void ShowPanes(int count, int width = 400, int height = 500);
    // Steps recorded by the stand-ins since the last call.
    QStringList TakeSteps();
    // Stores `kind` and layout `paragraph` for `version` in pane record 1,
    // points pane 1 at `version` and `code`, and loads it by its kind.
    WindowRec& LoadPaneOne(int version, const QString& kind, int paragraph, const QString& code);

    ProgramFolder folder;
    QStringList steps;
};

}  // namespace fixture
