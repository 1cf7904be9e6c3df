// A note's text the data file refused, kept in a file as the real program
// ends (its data file moved away while a note is typed, Esc in the editor
// said so, then a termination): a new file (an older kept file stays as it
// was), whole, only the user's, named on standard error with the reason in
// the interface's script, in both editions (Palvo holds its texts in their
// GBK form). Every start, once its main window is up, tells the kept files
// no start told yet (one left by an earlier end at the first, the new one at
// the next, the data file back, which stores a note as usual); the start
// after that tells nothing. A data folder named in characters GBK lacks is
// named as the system names it, in every edition. And a writer killed while
// it keeps the text leaves no kept file under its final name, so nothing
// half written is told as kept.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/NoteRun.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>

#include <unistd.h>

namespace kept_note_file {

// The words in the simplified script (the English locale's).
const QString kFileGone = "数据文件在程序运行时被删除或移走了";
const QString kKeptLine = "笔记内容没有保存到数据文件（" + kFileGone + "），已另存到文件：";
const QString kKeptNotice = "下列文件保存着没能保存到数据文件的笔记内容";

struct Edition {
    const char* name;
};
void PrintTo(const Edition& e, std::ostream* out) { *out << e.name; }

// Runs of `edition` on a copy of the built data whose every folder a kept
// file may go to is the test's own.
class KeptNoteRuns : public ::testing::Test {
protected:
    void Prepare(const QString& edition) {
        if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
        edition_ = edition;
        run_ = std::make_unique<fixture::ProgramRun>(fixture::VersionDbContent{}, edition);
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run_->Folder().Data()));
        ASSERT_TRUE(run_->WriteSettingsFile(fixture::kQuietStart));
        // The same in the section of release 2.0.
        run_->SetSetting("NotPlayLogoAviFlag", "True");
        run_->SetSetting("LoadTipsFlag", "False");
        run_->SetSetting("DisplayMode", "1");
        run_->SetSetting("Version1", QString::number(fixture::kBuiltKjv));
        run_->SetSetting("Code1", "43:3:1");
        const QString top = QDir::cleanPath(run_->Folder().Config() + "..");
        home_ = top + "/home";
        tmp_ = top + "/tmp";
        drive_ = run_->File("drive");
        for (const QString& folder : {home_, tmp_, drive_, run_->UserData()}) ASSERT_TRUE(QDir().mkpath(folder));
        run_->SetEnvironment("HOME", home_);
        run_->SetEnvironment("TMPDIR", tmp_);
    }

    // Starts `actions` ($dir: where the run and the test tell each other);
    // once the run says "typed" the data file is moved away ("moved"
    // answers), and once it says `termAfter` it gets a termination.
    void RunAndMoveTheDataFile(QString actions, const QString& termAfter, QProcess& process) {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        run_->Start(process, actions.replace("$dir", drive_), {"x"});
        ASSERT_TRUE(fixture::WaitForFile(drive_ + "/typed"));
        ASSERT_TRUE(QFile::rename(Data(), Data() + "-moved"));
        QFile(drive_ + "/moved").open(QIODevice::WriteOnly);
        ASSERT_TRUE(fixture::WaitForFile(drive_ + "/" + termAfter));
        ::kill(pid_t(process.processId()), SIGTERM);
    }

    // Types "Hi" into a new note's editor, has the data file moved away,
    // presses Esc there and runs `then` before the termination: the run's
    // exit code (what it said on standard error in errors_).
    int TypeAndLoseTheDataFile(const QString& then) {
        QProcess process;
        RunAndMoveTheDataFile("settle;" + fixture::kPlaceANote +
                                  "keys:NotePadFrm:H i;touch:$dir/typed;await:$dir/moved;keys:NotePadFrm:Escape;settle;" +
                                  then + "touch:$dir/told",
                              "told", process);
        if (HasFatalFailure()) return -1;
        return Finish(process);
    }

    // The exit code of the run; what it said on standard error in errors_.
    int Finish(QProcess& process) {
        const int status = fixture::Finish(process, 60000);
        errors_ = QString::fromLocal8Bit(process.readAllStandardError());
        return status;
    }

    // A later run, the data file back; its exit code.
    int RunAgain(const QString& actions) {
        QFile::remove(run_->MessageBoxLog());
        return run_->Run(actions, {"x"});
    }

    QString Data() const { return run_->UserData() + "vorla.idx"; }
    QString Release() const { return edition_.endsWith('2') ? "2.0" : "1.0"; }
    // The files under a kept file's name in every folder one may go to.
    QStringList KeptFiles() const {
        QStringList files;
        for (const QString& folder : {run_->UserData(), run_->Folder().Config(), home_ + "/", tmp_ + "/"})
            for (const QString& name : QDir(folder).entryList({"lumora-note-*.txt"}, QDir::Files | QDir::Hidden))
                files << folder + name;
        return files;
    }

    std::unique_ptr<fixture::ProgramRun> run_;
    QString edition_, home_, tmp_, drive_;
    QString errors_;
};

class KeptNoteFile : public KeptNoteRuns, public ::testing::WithParamInterface<Edition> {
protected:
    void SetUp() override { Prepare(GetParam().name); }
};

QString Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : "<no file>";
}

TEST_P(KeptNoteFile, IsNewWholeAndTheUsersAndTheNextStartTellsItOnce) {
    // A file an earlier end kept the same note's text in: this start tells it.
    const QString older = run_->UserData() + "lumora-note-000001.txt";
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("older") == 5);
    }
    const int status = TypeAndLoseTheDataFile("text:NotePadFrm:$dir/kept;");
    if (HasFatalFailure()) return;
    EXPECT_EQ(status, 1) << "the status says the text was not stored\n" << errors_.toStdString();
    const QStringList boxes = fixture::Boxes(*run_);
    ASSERT_EQ(boxes.size(), 2) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].startsWith(kKeptNotice) && boxes[0].endsWith("\n" + older)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].contains(kFileGone)) << "Esc in the editor: " << boxes[1].toStdString();
    EXPECT_EQ(fixture::ActionFile(drive_, "kept"), "Hi") << "Esc in the editor kept the text there";
    const QString kept = fixture::KeptInFile(errors_, Release());
    ASSERT_FALSE(kept.isEmpty()) << "a line names the file the text was kept in: " << errors_.toStdString();
    EXPECT_TRUE(errors_.contains(kKeptLine + kept)) << "the reason, in the interface's script: " << errors_.toStdString();
    EXPECT_NE(kept, older) << "a new file";
    EXPECT_EQ(Content(older), "older") << "the older kept file as it was";
    EXPECT_EQ(Content(kept), "Hi") << "the text whole";
    EXPECT_EQ(fixture::FileMode(kept), 0600) << "only the user may read it";

    // The data file back: the next start tells the new kept file (the older
    // one was told), and a note typed is stored as usual.
    ASSERT_TRUE(QFile::rename(Data() + "-moved", Data()));
    EXPECT_EQ(RunAgain("settle;click:12;settle;dblclick:MainFrm:305,206;shown:NotePadFrm;press:NotePadFrm:100,60;"
                       "keys:NotePadFrm:o k;keys:NotePadFrm:Escape;settle;close"),
              0);
    const QStringList told = fixture::Boxes(*run_);
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    EXPECT_TRUE(told[0].startsWith(kKeptNotice) && told[0].endsWith("\n" + kept) && told[0].count('\n') == 1)
        << "the new file alone: " << told[0].toStdString();
    const QString stored = fixture::NoteText(Data());
    EXPECT_EQ(stored.toStdString(), "ok") << "the note's text stored as usual";

    EXPECT_EQ(RunAgain("settle;close"), 0);
    EXPECT_EQ(fixture::Boxes(*run_).join('|').toStdString(), "") << "told once only";
    EXPECT_EQ(KeptFiles().size(), 2) << "the kept files are the user's to remove";
}

INSTANTIATE_TEST_SUITE_P(Editions, KeptNoteFile, ::testing::Values(Edition{"Ketrin"}, Edition{"Palvo"}),
                         [](const ::testing::TestParamInfo<Edition>& info) { return std::string(info.param.name); });

// The data folder in a folder whose name holds characters GBK lacks ("ç",
// an emoji) beside ones it has: every edition names the data file in the
// refusal's box, and the kept file on standard error and in the next start's
// notice, as the system names them.
class KeptNoteFileInAFolderNamedOutsideGbk : public KeptNoteRuns, public ::testing::WithParamInterface<Edition> {
protected:
    void SetUp() override {
        Prepare(GetParam().name);
        if (IsSkipped() || HasFatalFailure()) return;
        const QString data = home_ + "/François/笔记😀/";
        ASSERT_TRUE(QDir().mkpath(data));
        run_->UseUserDataFolder(data);
    }
};

TEST_P(KeptNoteFileInAFolderNamedOutsideGbk, IsNamedAsTheSystemNamesIt) {
    const int status = TypeAndLoseTheDataFile("");
    if (HasFatalFailure()) return;
    EXPECT_EQ(status, 1) << "the status says the text was not stored\n" << errors_.toStdString();
    const QStringList kept = KeptFiles();
    ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString() << "\n" << errors_.toStdString();
    EXPECT_TRUE(kept[0].startsWith(run_->UserData())) << "kept in the data folder: " << kept[0].toStdString();
    EXPECT_TRUE(errors_.split('\n').filter(kKeptLine + kept[0]).size() == 1)
        << "standard error names " << kept[0].toStdString() << ":\n" << errors_.toStdString();
    const QStringList boxes = fixture::Boxes(*run_);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains(kFileGone) && boxes[0].split('\n').contains(Data()))
        << "the refusal's box names " << Data().toStdString() << ": " << boxes[0].toStdString();

    ASSERT_TRUE(QFile::rename(Data() + "-moved", Data()));
    EXPECT_EQ(RunAgain("settle;close"), 0);
    const QStringList told = fixture::Boxes(*run_);
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    EXPECT_TRUE(told[0].startsWith(kKeptNotice) && told[0].endsWith("\n" + kept[0]))
        << "the notice names " << kept[0].toStdString() << ": " << told[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, KeptNoteFileInAFolderNamedOutsideGbk,
                         ::testing::Values(Edition{"Ketrin"}, Edition{"Palvo"}, Edition{"Palvo2"}),
                         [](const ::testing::TestParamInfo<Edition>& info) { return std::string(info.param.name); });

// A session manager's kill while the end keeps the text: the writer held
// once the text is written into the file that keeps it, then killed.
class KeptNoteFileKilled : public KeptNoteRuns {
protected:
    void SetUp() override { Prepare("Ketrin"); }
};

TEST_F(KeptNoteFileKilled, LeavesNothingUnderAKeptFilesName) {
    const QString held = drive_ + "/held";
    run_->SetEnvironment("LUMORA_TEST_KEEP_PAUSE", held);
    QProcess process;
    RunAndMoveTheDataFile("settle;" + fixture::kPlaceANote + "keys:NotePadFrm:H i;touch:$dir/typed", "moved", process);
    if (HasFatalFailure()) return;
    const bool keeping = fixture::WaitForFile(held);
    ::kill(pid_t(process.processId()), SIGKILL);
    Finish(process);
    ASSERT_TRUE(keeping) << "the end keeps the text: " << errors_.toStdString();
    EXPECT_EQ(KeptFiles().join(' ').toStdString(), "") << "a kept file's name holds only a text written whole";

    ASSERT_TRUE(QFile::rename(Data() + "-moved", Data()));
    run_->SetEnvironment("LUMORA_TEST_KEEP_PAUSE", QString());
    EXPECT_EQ(RunAgain("settle;close"), 0);
    EXPECT_EQ(fixture::Boxes(*run_).join('|').toStdString(), "") << "no kept file to tell";
}

}  // namespace kept_note_file
