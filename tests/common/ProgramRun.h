#pragma once
// The real program (Ketrin, or the named edition; its test build, with the
// hooks of tests/programs/TestHooks.cpp) copied into a program folder
// of its own (a small data folder beside it) and run headless with test
// actions.
//
// What callers may rely on:
//  - the folder holds one version, "kjv", written by WriteVersionDb with the
//    given content;
//  - Start starts the program with `args` (by default without the logo), its
//    own settings folder, the English locale and the Qt platform `platform`,
//    and returns at once; `actions` (LUMORA_TEST_ACTIONS) run once it is idle;
//    it (or the wrapper that runs it) is killed should the test process die;
//  - Run starts it so and gives the exit code, or -1 when it crashed or did
//    not end by itself in 60 s; the program's standard error goes to the
//    test's (where a test action that waited in vain says so);
//  - every message box a run shows is logged to MessageBoxLog, one line
//    each, instead of shown; MessageBoxShown says whether there was any;
//  - settings are read and written in that folder's store (in the section of
//    the program's release), the user's data (the main database made from the
//    folder's bundled one) in Folder().UserData().
#include "tests/panes_set/VersionDbFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace fixture {

// A settings file for a run that starts straight at the main window: no logo,
// no tips window.
inline const QByteArray kQuietStart = "[Lumora%201.0]\nNotPlayLogoAviFlag=True\nLoadTipsFlag=False\n";

class ProgramRun {
public:
    explicit ProgramRun(const VersionDbContent& kjv = {}, const QString& edition = "Ketrin");

    void SetSetting(const QString& key, const QString& value) const;
    // Later runs get `value` for the environment variable `key`; a null
    // value takes it away (LUMORA_MSGBOX_LOG: the run shows real boxes).
    void SetEnvironment(const QString& key, const QString& value);
    // Later runs keep the user's data in `folder` instead of Folder().UserData().
    void UseUserDataFolder(const QString& folder);
    QString UserData() const { return userData_; }
    QString StoredSetting(const QString& key) const;
    // A path in the program folder.
    QString File(const QString& name) const;
    // Writes the settings file whole, as `text`; false when it cannot be written.
    bool WriteSettingsFile(const QByteArray& text) const;
    // The platform argument of an offscreen screen of `width` x `height` pixels
    // at 96 dpi, its configuration written into the program folder; empty when
    // that cannot be written.
    QString OffscreenScreen(int width, int height) const;
    void Start(QProcess& process, const QString& actions, const QStringList& args = {"nologo"},
               const QString& platform = "offscreen") const;
    // The same, run by `wrapper` (a command and its arguments, the program's
    // path and `args` following them), such as a script that drives it.
    void StartUnder(QProcess& process, const QStringList& wrapper, const QString& actions, const QStringList& args,
                    const QString& platform) const;
    int Run(const QString& actions, const QStringList& args = {"nologo"}) const;
    QString MessageBoxLog() const;
    bool MessageBoxShown() const;
    // Later runs show real message boxes (on the display of the platform
    // they start on) instead of logging them; each box, once it is up in
    // its own event loop, adds its text to BoxesShown(), and before that a
    // line "WIDTHxHEIGHT X Y" to BoxOkButtonsFile(): its size and the centre
    // of its OK button (its default) in its own client pixels, then " X Y"
    // for each other button of a box that has more.
    void ShowRealMessageBoxes();
    QStringList BoxesShown() const;
    // The file BoxesShown reads (a drive script may wait for it).
    QString BoxesShownFile() const;
    QString BoxOkButtonsFile() const;
    // Later runs on a filesystem whose every lock request on a file under
    // `folder` fails with ENOLCK, as on a network mount whose lock service is
    // not running: the real lock calls, the program's and the database
    // engine's (tests/common/NoLocksShim.cpp, preloaded).
    void LockNothingUnder(const QString& folder);
    const ProgramFolder& Folder() const { return folder_; }

private:
    // The settings section of the program's release: "2.0" for the
    // executables whose name ends in "2" (Ketrin2, Palvo2), else "1.0".
    QString SettingsGroup() const;
    QString edition_;
    ProgramFolder folder_;
    QString userData_;
    QList<QPair<QString, QString>> environment_;
};

// Separate bands of ink rows (text lines) and the ink pixels (gray below 150)
// inside a rectangle of a white-backed pane of a program's screenshot.
struct Ink {
    int bands = 0;
    int pixels = 0;
};
Ink InkIn(const QImage& face, const QRect& area);

// How long a test waits for a run to end, or for a file a run makes.
inline constexpr int kWaitMs = 30000;
// Waits up to `ms` for a file a run makes ("touch:"); false when it did not come.
bool WaitForFile(const QString& path, int ms = kWaitMs);
// Exit code of a started run, or -1 when it crashed or did not end in `ms`
// (then it is killed).
int Finish(QProcess& process, int ms = kWaitMs);
// The message boxes a run showed, one entry each, in order.
QStringList LoggedMessages(const ProgramRun& run);
// The boxes a run logged, their texts: a logged line without a tab goes on
// with the box before it.
QStringList Boxes(const ProgramRun& run);
// A digest of the file's bytes (SHA-256); empty when it cannot be read.
QByteArray FileDigest(const QString& path);
// The names of everything in `folder` (hidden ones too), space-separated;
// "" for an empty folder: what a run left there.
QString EntriesIn(const QString& folder);
// Runs `sql` on the data file `path` as any other SQLite program would
// (no password, no data layer); "" or the error.
QString RunSql(const QString& path, const QString& sql);

}  // namespace fixture
