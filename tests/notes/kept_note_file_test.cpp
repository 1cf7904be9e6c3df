// A note's text the data file refused, kept in a file as the real program
// ends (its data file moved away while a note is typed, Esc in the editor
// said so, then a termination): a new file (an older kept file stays as it
// was), whole, only the user's, named on standard error with the reason in
// the interface's script, in both editions (Palvo holds its texts in their
// GBK form). Every start, once its main window is up, tells the kept files
// no start told yet (one left by an earlier end at the first, the new one at
// the next, the data file back, which stores a note as usual); the start
// after that tells nothing; where a save of the settings would be refused
// (the folder or the file read-only, a link into a read-only folder, a file
// where a folder should be, a settings disk without room for the file), the
// notice says it shows again and names the place that refuses. A data folder named in characters GBK lacks
// is named as the system names it, in every edition. A writer killed while
// it keeps the text leaves no kept file under its final name, so nothing
// half written is told as kept. Where no folder takes the text, a way out
// that can wait leaves it in the editor and says why.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/NoteRun.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/Unprivileged.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace kept_note_file {

// The words in the simplified script (the English locale's).
const QString kFileGone = "数据文件在程序运行时被删除或移走了";
const QString kKeptLine = "笔记内容没有保存到数据文件（" + kFileGone + "），已另存到文件：";
const QString kKeptNotice = "下列文件保存着没能保存到数据文件的笔记内容";
const QString kShowsOnce = "这个提示只出现一次。";
const QString kSettingsNotKept = "这次更改的设置没有保存";
const QString kDiskFull = "磁盘已满";
// After the kept files' paths: why the settings cannot be saved, the places that refuse on lines of their own.
const QString kWhyNotSaved = "设置无法保存的原因：";
const QString kNotAFolder = "路径中有一段不是文件夹";
const QString kStaysInEditor = "笔记内容没有保存到数据文件（" + kFileGone + "），也无法另存到下列任何一个文件夹：" +
                               "文字仍留在笔记的编辑窗口中。";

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

    // The exit code of the run (also of one already ended); what it said on
    // standard error in errors_.
    int Finish(QProcess& process) {
        const bool ended = process.state() == QProcess::NotRunning;
        const int status = !ended                                       ? fixture::Finish(process, 60000)
                           : process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                                          : -1;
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

// Where a save of the settings would be refused though a start writes
// nothing there (the settings folder read-only for the user, a read-only
// settings file in a writable folder, a settings file that is a link into a
// read-only folder): the record of the kept files told cannot be kept, so
// the notice never says it shows once; it says why it shows again, and after
// the kept files the place that refuses, where the links lead, on a line of
// its own, at every start (two starts).
struct Unkept {
    const char* name;
    // Run as root before the start ($0 the settings folder, $1 a folder
    // beside it); the place that refuses, below $0 or $1 ("" for the folder).
    const char* make;
    const char* refuses;
};
const Unkept kUnkept[] = {
    {"SettingsFolderReadOnly", "chmod 0555 \"$0\"", ""},
    {"SettingsFileReadOnly", "chmod 0444 \"$0/Lumora.ini\"", "Lumora.ini"},
    {"SettingsFileALinkIntoAReadOnlyFolder",
     "mkdir \"$1\" && mv \"$0/Lumora.ini\" \"$1/\" && ln -s \"$1/Lumora.ini\" \"$0/Lumora.ini\" && chmod 0555 \"$1\"",
     "../elsewhere/"},
};

void PrintTo(const Unkept& c, std::ostream* out) { *out << c.name; }

class KeptNoteFileUnrecorded : public KeptNoteRuns,
                               public ::testing::WithParamInterface<std::tuple<Edition, Unkept>> {
protected:
    void SetUp() override { Prepare(std::get<0>(GetParam()).name); }
    // The folders writable again, whatever a case made of them.
    void TearDown() override {
        if (!run_) return;
        for (const QString& folder : {run_->Folder().Config(), Elsewhere()})
            ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    QString Elsewhere() const { return QDir::cleanPath(run_->Folder().Config() + "../elsewhere"); }
};

TEST_P(KeptNoteFileUnrecorded, TheNoticeSaysItShowsAgainNamingThePlaceThatRefuses) {
    const Unkept& c = std::get<1>(GetParam());
    const QString kept = run_->UserData() + "lumora-note-000001.txt";
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("older") == 5);
    }
    QString refused;
    const QStringList asUser = fixture::AsAUserModesBind(QDir::cleanPath(run_->Folder().Config() + ".."), &refused);
    if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    ASSERT_EQ(QProcess::execute("sh", {"-c", c.make, run_->Folder().Config(), Elsewhere()}), 0) << c.make;
    const QString place = QFileInfo(run_->Folder().Config() + c.refuses).canonicalFilePath();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        QFile::remove(run_->MessageBoxLog());
        QProcess process;
        run_->StartUnder(process, asUser, "settle;close", {"x"}, "offscreen");
        Finish(process);
        QStringList notices;
        for (const QString& box : fixture::Boxes(*run_))
            if (box.startsWith(kKeptNotice)) notices << box;
        ASSERT_EQ(notices.size(), 1) << fixture::Boxes(*run_).join('|').toStdString() << errors_.toStdString();
        EXPECT_FALSE(notices[0].contains(kShowsOnce)) << notices[0].toStdString();
        const QString files = notices[0].section(kWhyNotSaved, 0, 0), why = notices[0].section(kWhyNotSaved, 1);
        EXPECT_TRUE(files.split('\n').contains(kept)) << notices[0].toStdString();
        EXPECT_TRUE(why.split('\n').contains(place)) << "the place that refuses: " << notices[0].toStdString();
        EXPECT_TRUE(why.contains("没有写入权限")) << notices[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EditionsAndPlaces, KeptNoteFileUnrecorded,
                         ::testing::Combine(::testing::Values(Edition{"Ketrin"}, Edition{"Palvo"}),
                                            ::testing::ValuesIn(kUnkept)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// The settings on a disk of their own (a small memory disk the run mounts
// over its settings folder, what it holds kept between starts): full, with
// too little room for the settings file the save writes, or with room for
// it; or the settings folder under a file the user put where a folder
// should be. The notice says it shows once only where the save at the end
// keeps the record (the next start then tells nothing); elsewhere it says
// why it shows again, naming the place the same run's settings box names,
// and it does show again.
struct SettingsPlace {
    const char* name;
    int roomKb;  // left on the settings' disk; -1: the folder under a file
    bool kept;   // the record of the files told is kept
};
const SettingsPlace kSettingsPlaces[] = {
    {"FullDisk", 0, false},
    {"DiskWithRoomForLessThanTheFile", 4, false},
    {"DiskWithRoom", 96, true},
    {"FolderUnderAFile", -1, false},
};
void PrintTo(const SettingsPlace& c, std::ostream* out) { *out << c.name; }

class KeptNoteFileSettingsPlace : public KeptNoteRuns, public ::testing::WithParamInterface<SettingsPlace> {
protected:
    void SetUp() override { Prepare("Ketrin"); }
};

TEST_P(KeptNoteFileSettingsPlace, TheNoticeSaysOnceOnlyWhereTheRecordIsKept) {
    const SettingsPlace& c = GetParam();
    QString why;
    const QStringList unshare = fixture::UnshareForMounts(&why);
    if (c.roomKb >= 0 && unshare.isEmpty()) GTEST_SKIP() << why.toStdString();
    const QString kept = run_->UserData() + "lumora-note-000001.txt";
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("older") == 5);
    }
    // The user's own entry makes the file larger than the 4 KB some disks leave.
    const QString store = run_->Folder().Config();
    {
        QFile ini(store + "Lumora.ini");
        ASSERT_TRUE(ini.open(QIODevice::Append) && ini.write("[mine]\nnote=" + QByteArray(6000, 'x') + "\n") > 6000);
    }
    const QString top = QDir::cleanPath(store + ".."), disk = top + "/disk/", blocker = top + "/blocker";
    QStringList wrapper;
    QString folder = disk, place = disk + "Lumora.ini";
    if (c.roomKb < 0) {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("mine\n") == 5);
        folder = blocker + "/config/";
        place = blocker;
    } else {
        ASSERT_TRUE(QDir().mkpath(disk));
        // What the settings' disk holds comes from the folder and goes back
        // to it after the run, as on a disk that stays.
        const QString script =
            "disk=$1 store=$2 room=$3; shift 3\n"
            "mount -t tmpfs -o size=128k lumora \"$disk\" || exit 93\n"
            "cp -p \"$store\"/*.ini \"$disk\" || exit 94\n"
            "head -c 1m /dev/zero > \"$disk/.fill\" 2>/dev/null\n"
            "[ \"$room\" = 0 ] || truncate -s -${room}k \"$disk/.fill\" || exit 95\n"
            "\"$@\"; rc=$?\n"
            "cp -p \"$disk\"/*.ini \"$store\" || exit 96\n"
            "exit $rc\n";
        wrapper = QStringList{"unshare"} + unshare + QStringList{"sh", "-c", script, "sh", disk, store, QString::number(c.roomKb)};
    }
    run_->SetEnvironment("LUMORA_CONFIG_DIR", folder);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        QFile::remove(run_->MessageBoxLog());
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        run_->StartUnder(process, wrapper, "settle;close", {"x"}, "offscreen");
        EXPECT_EQ(Finish(process), 0) << errors_.toStdString();
        const QStringList boxes = fixture::Boxes(*run_);
        const QStringList notices = boxes.filter(kKeptNotice);
        if (c.kept && start == 2) {
            EXPECT_EQ(boxes.join('|').toStdString(), "") << "the record kept: told once only";
            break;
        }
        ASSERT_EQ(notices.size(), 1) << boxes.join('|').toStdString() << errors_.toStdString();
        EXPECT_TRUE(notices[0].section(kWhyNotSaved, 0, 0).split('\n').contains(kept)) << notices[0].toStdString();
        if (c.kept) {
            EXPECT_TRUE(notices[0].contains(kShowsOnce)) << notices[0].toStdString();
            EXPECT_EQ(boxes.size(), 1) << "the settings kept: " << boxes.join('|').toStdString();
            continue;
        }
        EXPECT_FALSE(notices[0].contains(kShowsOnce)) << notices[0].toStdString();
        // A file in the way is said as the exit box says it: the part of the path that is not a folder.
        if (c.roomKb < 0) {
            const QString why = notices[0].section(kWhyNotSaved, 1);
            EXPECT_TRUE(why.contains(kNotAFolder) && why.split('\n').contains(place)) << notices[0].toStdString();
        } else {
            EXPECT_TRUE(notices[0].contains("设置无法保存（" + place + " 所在的磁盘已满）")) << notices[0].toStdString();
        }
        // The save at the end is refused, and the box says where.
        const QStringList settingsBoxes = boxes.filter(kSettingsNotKept);
        ASSERT_EQ(settingsBoxes.size(), 1) << boxes.join('|').toStdString();
        EXPECT_TRUE(settingsBoxes[0].split('\n').contains(place)) << "the same place: " << settingsBoxes[0].toStdString();
        if (c.roomKb >= 0) EXPECT_TRUE(settingsBoxes[0].contains(kDiskFull)) << settingsBoxes[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Places, KeptNoteFileSettingsPlace, ::testing::ValuesIn(kSettingsPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// No folder takes the text: the home, which holds the data folder and the
// settings folder, removed while a note is typed, the temporary folder /tmp
// a full 64 KB disk of the run's own. Esc in the
// editor says the data file is gone; the main window's close then keeps the
// text in the editor and calls the quit off, its box saying why and naming
// the folders tried (nothing said lost). Once the home is there again, the
// next close keeps the text in a file there and the program ends, status 1.
class KeptNoteNowhere : public KeptNoteRuns {
protected:
    void SetUp() override {
        if (const QString refused = fixture::PrivateTmpRefusal(); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        Prepare("Ketrin");
    }
};

TEST_F(KeptNoteNowhere, AQuitWaitsWithTheTextInTheEditorAndTheBoxSaysWhy) {
    const QString top = QDir::cleanPath(run_->Folder().Config() + "..");
    const QString privateTmp = top + "/private-tmp", runtime = top + "/runtime";
    ASSERT_TRUE(QDir().mkpath(privateTmp) && QDir().mkpath(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    run_->SetEnvironment("TMPDIR", "/tmp");
    run_->SetEnvironment("XDG_RUNTIME_DIR", runtime);
    // The data folder and the settings folder in the home.
    const QString data = home_ + "/.local/share/Lumora/", config = home_ + "/.config/Lumora/";
    ASSERT_TRUE(QDir().mkpath(data) && QDir().mkpath(config));
    ASSERT_TRUE(QFile::copy(run_->Folder().Config() + "Lumora.ini", config + "Lumora.ini"));
    run_->UseUserDataFolder(data);
    run_->SetEnvironment("LUMORA_CONFIG_DIR", config);
    // /tmp a 64 KB memory disk, full before the program starts.
    const QStringList wrapper =
        fixture::WithPrivateTmp(privateTmp, "head -c 1m /dev/zero > /tmp/fill 2>/dev/null; exec \"$@\"", {}, "64k");
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QString actions = QString("settle;" + fixture::kPlaceANote +
                                    "keys:NotePadFrm:H i;touch:$dir/typed;await:$dir/lost;keys:NotePadFrm:Escape;"
                                    "settle;close;settle;text:NotePadFrm:$dir/kept;touch:$dir/told;"
                                    "await:$dir/room;close")
                                .replace("$dir", drive_);
    run_->StartUnder(process, wrapper, actions, {"x"}, "offscreen");
    ASSERT_TRUE(fixture::WaitForFile(drive_ + "/typed")) << QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
    ASSERT_TRUE(QDir(home_).removeRecursively());
    QFile(drive_ + "/lost").open(QIODevice::WriteOnly);
    // The quit waits (the editor's text is read back), or the program ends.
    const QDeadlineTimer deadline(120000);
    while (!QFile::exists(drive_ + "/told") && process.state() != QProcess::NotRunning && !deadline.hasExpired())
        process.waitForFinished(100);
    const bool waited = QFile::exists(drive_ + "/told");
    if (waited) {
        ASSERT_TRUE(QDir().mkpath(home_));
        QFile(drive_ + "/room").open(QIODevice::WriteOnly);
    }
    EXPECT_EQ(Finish(process), 1) << "the status says the text was not stored\n" << errors_.toStdString();
    ASSERT_TRUE(waited) << "the quit went on with nowhere to keep the text: " << errors_.toStdString();
    EXPECT_EQ(fixture::ActionFile(drive_, "kept"), "Hi") << "the editor kept the text";
    const QStringList boxes = fixture::Boxes(*run_);
    ASSERT_GE(boxes.size(), 2) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains(kFileGone)) << "Esc in the editor: " << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].startsWith(kStaysInEditor)) << "the quit's box: " << boxes[1].toStdString();
    for (const QString& folder : {data, config, home_ + "/"})
        EXPECT_TRUE(boxes[1].contains("\n" + folder)) << folder.toStdString() << " in " << boxes[1].toStdString();
    EXPECT_FALSE(errors_.contains("已经丢失")) << "nothing lost: " << errors_.toStdString();
    // The home back: the next close kept the text there.
    const QString kept = fixture::KeptInFile(errors_);
    EXPECT_TRUE(kept.startsWith(home_ + "/lumora-note-")) << errors_.toStdString();
    EXPECT_EQ(Content(kept), "Hi") << "the text whole";
}

// A refusal no try in the run mends (the data file read-only) where no
// folder takes the text either: the data, settings and home folders and the
// temporary folder all on one full disk of the run's own. Esc in the editor
// keeps the text there, the one box saying why, what to do and the folders
// tried; only the session's end (a termination) then closes it.
TEST_F(KeptNoteNowhere, EscWithTheDataFileOnlyReadKeepsTheTextInTheEditor) {
    ASSERT_EQ(run_->Run("settle;" + fixture::kPlaceANote + "keys:NotePadFrm:Escape;settle;close", {"x"}), 0)
        << "the first run places a note";
    const QString database = run_->File("vorla-placed.idx");
    ASSERT_TRUE(QFile::copy(Data(), database));
    // /tmp a 2 MB memory disk holding the folders, the data file read-only,
    // full before the program starts.
    const QStringList wrapper = fixture::OnAFullDiskDataOnlyRead(*run_, database);
    ASSERT_FALSE(wrapper.isEmpty()) << "the folders beside the run";
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const QString actions = QString("settle;click:12;settle;dblclick:MainFrm:305,206;shown:NotePadFrm;"
                                    "press:NotePadFrm:100,60;keys:NotePadFrm:H i;keys:NotePadFrm:Escape;settle;"
                                    "text:NotePadFrm:$dir/kept;touch:$dir/told")
                                .replace("$dir", drive_);
    run_->StartUnder(process, wrapper, actions, {"x"}, "offscreen");
    const QDeadlineTimer deadline(120000);
    while (!QFile::exists(drive_ + "/told") && process.state() != QProcess::NotRunning && !deadline.hasExpired())
        process.waitForFinished(100);
    if (process.state() != QProcess::NotRunning) ::kill(pid_t(process.processId()), SIGTERM);
    EXPECT_EQ(Finish(process), 1) << errors_.toStdString();
    ASSERT_TRUE(QFile::exists(drive_ + "/told")) << errors_.toStdString();
    EXPECT_EQ(fixture::ActionFile(drive_, "kept"), "Hi") << "the editor kept the text after Esc";
    const QStringList told = fixture::Boxes(*run_).filter("文字仍留在笔记的编辑窗口中。");
    ASSERT_EQ(told.size(), 1) << fixture::Boxes(*run_).join('|').toStdString();
    EXPECT_TRUE(told[0].startsWith("笔记内容没有保存：")) << "the refusal first: " << told[0].toStdString();
    for (const QString& folder : {"/tmp/data/", "/tmp/config/", "/tmp/home/"})
        EXPECT_TRUE(told[0].contains("\n" + folder)) << folder.toStdString() << " in " << told[0].toStdString();
}

}  // namespace kept_note_file
