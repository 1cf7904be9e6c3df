#pragma once
// A test's runs of the real program on a real X server through ScreenDrive:
// a fresh program folder on a copy of the built data, the run with its drive
// script, and what the drive wrote into its folder read back.
//
// What callers may rely on:
//  - Refused says why a run cannot be had here (no Xvfb, xdotool or
//    xwininfo, no built data, no window manager where one is asked for), or
//    nothing;
//  - NewRun makes the program folder of `edition` with the settings given (no
//    tips window), the drive's folder in it; Drive runs the program (under a
//    wrapper, when given) with its drive and gives the exit code, and a drive
//    that waited in vain fails the test with what it waited for;
//  - Lines, Text and Geometry read the drive's files; StoredNoteCount counts
//    the notes of the run's user data.
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/ScreenDrive.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace fixture {

// The two setups every test through the real window runs in.
struct Screen {
    const char* name;  // of the test case
    bool windowManager;
};
inline constexpr Screen kScreens[] = {{"BareX", false}, {"UnderAWindowManager", true}};
// Named by its case in a test's parameters.
inline void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

class ScreenRun {
protected:
    static QString Refused(bool windowManager) {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty() ||
            QStandardPaths::findExecutable("xwininfo").isEmpty())
            return "Xvfb, xdotool or xwininfo is not installed";
        if (!BuiltDataWindow::Built("version.txt")) return "the data set is not built";
        if (windowManager)
            if (const QString refused = ScreenDrive::WindowManagerRefused(); !refused.isEmpty())
                return "no window manager runs here: " + refused;
        return {};
    }

    bool NewRun(const QMap<QString, QString>& settings, const QString& edition = "Ketrin") {
        run_ = std::make_unique<ProgramRun>(VersionDbContent{}, edition);
        if (!CopyTree(BuiltDataDir(), run_->Folder().Data())) return false;
        run_->SetSetting("LoadTipsFlag", "False");
        for (auto s = settings.begin(); s != settings.end(); ++s) run_->SetSetting(s.key(), s.value());
        folder_ = run_->File("drive");
        return QDir().mkpath(folder_);
    }

    // Runs the program on a screen of `screen` pixels with `actions` ($dir
    // the drive's folder) while `drive` plays the user, for `deadlineMs` at
    // most, started with `args`; the exit code.
    int Drive(bool windowManager, QString actions, const QString& drive, QSize screen = QSize(1280, 900),
              int deadlineMs = 180000, const QStringList& args = {"nologo"}, const QStringList& wrapper = {}) {
        ScreenDrive run(*run_, folder_, QString("%1x%2x24").arg(screen.width()).arg(screen.height()));
        if (standardDescriptorsClosed_) run.CloseStandardDescriptors();
        const int exitCode = run.Run(windowManager, actions.replace("$dir", folder_), drive, args, deadlineMs, wrapper);
        output_ = run.Output();
        if (!windowManagerEndsWithTheServer_ || !run.NoWindowManager().startsWith(kEndedDuringTheRun))
            EXPECT_EQ(run.NoWindowManager().toStdString(), "") << "the window manager ran before, not now";
        if (!run.DriveFailure().isEmpty()) {
            ADD_FAILURE() << "the drive waited in vain for " << run.DriveFailure().toStdString() << "\n"
                          << output_.toStdString();
            return -1;
        }
        return exitCode;
    }

    QStringList Lines(const QString& name) const {
        QFile file(folder_ + "/" + name);
        if (!file.open(QIODevice::ReadOnly)) return {"(no file " + name + ")"};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    std::string Text(const QString& name) const { return Lines(name).join(' ').toStdString(); }

    // A window's place and size from xdotool's shell form of its geometry.
    QRect Geometry(const QString& name) const {
        const QString text = Lines(name).join('\n');
        const auto value = [&](const char* key) {
            const QRegularExpressionMatch m =
                QRegularExpression(QString("^%1=(-?\\d+)$").arg(key), QRegularExpression::MultilineOption).match(text);
            return m.hasMatch() ? m.captured(1).toInt() : -1;
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }

    int StoredNoteCount() const {
        auto db = dao::OpenDatabase(run_->UserData() + "vorla.idx", true, true, MainDbConnect());
        auto rs = db->OpenRecordset("NotePad", dao::dbOpenTable);
        int count = 0;
        for (; !rs->Eof(); rs->MoveNext()) ++count;
        rs->Close();
        db->Close();
        return count;
    }

    std::unique_ptr<ProgramRun> run_;
    QString folder_;
    QString output_;
    bool standardDescriptorsClosed_ = false;  // Drive starts the program without them
    // The drive ends the X server: a window manager that ran ends with it.
    bool windowManagerEndsWithTheServer_ = false;
};

}  // namespace fixture
