// A note's text that no try in the run can store, typed in the real program
// on a real X server with the X server's own keys: an existing note (placed
// by an earlier run) opened by a double-click on its icon in a run that only
// reads the data file from its start (the data folder without locks, the
// user's file or the data folder read-only for the user), or where the
// note's rows cannot be told apart. Whatever closes the editor (Esc in it,
// its close box, the exit button, Esc in the main window, the session's end
// by a signal) the text is kept whole in a new file only the user may read,
// which one line of standard error names; where a box tells the refusal, that
// one box names the file too, with the line's words. The status is 1 and the
// data file is as it was.
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tests/common/NoteRun.h"
#include "tests/common/ScreenRun.h"
#include "tests/notes/NoteRows.h"
#include "tests/startup/Unprivileged.h"
#include "tools/databuilder/MainSchema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <sys/stat.h>

namespace refused_note_kept {

// The words in the simplified script (the English locale's).
const QString kTextNotStored = "笔记内容没有保存：";               // a refused store of the text
const QString kNotToldApart = "这条笔记与另一条笔记的编号相同";  // rows of the note not to be told apart
const QString kKeptInFile = "已另存到文件：";

const QString kTyped = "Kept whole\nto the last line";

// The Chinese sample's Genesis 1 in one pane: a click at 300,200 places a
// note whose icon's top left corner stands there.
const QMap<QString, QString> kOnePane = {{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}};

// Why no try can store the text.
enum class Cause { NoLocks, ReadOnlyFile, ReadOnlyFolder, RowsNotToldApart };

// What closes the editor with the text typed; the program then ends (the
// exit button where it is still up).
struct Way {
    const char* name;
    const char* close;
    bool box;  // the refusal told in a box (else only the line: an end that cannot wait)
};
const Way kEscInTheEditor{"EscInTheEditor", "keyboard_in 202x150\nxdotool key Escape\ngone 202x150\nsettle\n"
                          "click_at main 64 17", true};
const Way kCloseBox{"ItsCloseBox", "click_at 202x150 6 6\ngone 202x150\nsettle\nclick_at main 64 17", true};
const Way kExitButton{"ExitButton", "click_at main 64 17", true};
// The main window gets the keyboard by a click on the bare bar under the
// exit button: Esc closes the editor, then the notes window, then quits.
const Way kEscInTheMainWindow{"EscInTheMainWindow",
                              "click_at main 64 58\nkeyboard_in main\nxdotool key Escape\ngone 202x150\nsettle\n"
                              "xdotool key Escape\ngone 171x55\nsettle\nxdotool key Escape",
                              true};
const Way kSessionEnds{"SessionEndsBySignal", "kill -TERM $app", false};

struct Case {
    const char* name;
    Cause cause;
    Way way;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Each cause closed two ways, each way met twice or more.
const Case kCases[] = {
    {"NoLocks_EscInTheEditor", Cause::NoLocks, kEscInTheEditor},
    {"NoLocks_ExitButton", Cause::NoLocks, kExitButton},
    {"ReadOnlyFile_CloseBox", Cause::ReadOnlyFile, kCloseBox},
    {"ReadOnlyFile_EscInTheMainWindow", Cause::ReadOnlyFile, kEscInTheMainWindow},
    {"ReadOnlyFolder_ExitButton", Cause::ReadOnlyFolder, kExitButton},
    {"ReadOnlyFolder_SessionEnds", Cause::ReadOnlyFolder, kSessionEnds},
    {"RowsNotToldApart_EscInTheEditor", Cause::RowsNotToldApart, kEscInTheEditor},
    {"RowsNotToldApart_EscInTheMainWindow", Cause::RowsNotToldApart, kEscInTheMainWindow},
};

// The run that places the note: the notes window opened, a click in the
// text places it, and Esc closes its editor, left empty.
const char* const kReady = "click:12;settle;touch:$dir/ready;await:$dir/done;quit";
const char* const kPlaceTheNote =
    "wait_for ready\nclick_at main 300 200\nkeyboard_in 202x150\nxdotool key Escape\ngone 202x150\nsettle\n"
    "touch \"$dir/done\"\n";

// The note opened by a double-click on its icon and typed, then closed;
// the drive waits (60 s) for the program to end.
const char* const kTypeAndClose = R"sh(
wait_for ready
double_click_at main 306 206
keyboard_in 202x150
xdotool type --delay 30 'Kept whole'
xdotool key Return
xdotool type --delay 30 'to the last line'
settle
CLOSE
ends_within 60
)sh";

// Outside damage to the data file at `path`: its only note's row twice, of one
// identity at one place (the table's identity index no longer unique).
void TwinTheNote(const QString& path) {
    auto db = dao::OpenDatabase(path, true, false, MainDbConnect());
    auto rows = db->OpenRecordset("NotePad", dao::dbOpenTable);
    const auto number = [&](const char* field) { return int(rows->Fields(field).Long()); };
    const auto text = [&](const char* field) { return rows->Fields(field).Text(); };
    const fixture::NoteRow note{.id = text("id"), .version = text("version"), .nature = text("nature"),
                                .book = number("volume"), .chapter = number("chapter"), .status = number("status"),
                                .paraghId = number("paraghid"), .wordId = number("wordid"), .x = number("X"),
                                .y = number("Y"), .date = text("date"), .content = text("content")};
    rows->Close();
    db->DropTable("NotePad");
    for (databuilder::TableDef table : databuilder::UserTables()) {
        if (table.name != "NotePad") continue;
        for (dao::IndexDef& index : table.indexes) index.unique = false;
        databuilder::CreateTableFromDef(*db, table);
    }
    rows = db->OpenRecordset("NotePad", dao::dbOpenTable);
    fixture::AddNoteRow(*rows, note);
    fixture::AddNoteRow(*rows, note);
    rows->Close();
    db->Close();
}

class RefusedNoteKept : public ::testing::TestWithParam<Case>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        ASSERT_TRUE(NewRun(kOnePane));
        // Every folder a kept file may go to is the run's own.
        for (const char* folder : {"home", "tmp"}) ASSERT_TRUE(QDir().mkpath(Top() + "/" + folder));
        run_->SetEnvironment("HOME", Top() + "/home");
        run_->SetEnvironment("TMPDIR", Top() + "/tmp");
        run_->SetEnvironment("XDG_RUNTIME_DIR", QString());
        ASSERT_EQ(Drive(false, kReady, kPlaceTheNote), 0) << output_.toStdString();
        ASSERT_EQ(StoredNoteCount(), 1) << "the note placed";
        for (const char* name : {"ready", "done"}) QFile::remove(folder_ + "/" + name);
        QFile::remove(run_->MessageBoxLog());
    }
    void TearDown() override {
        if (run_) ::chmod(QFile::encodeName(run_->UserData()).constData(), 0700);
    }

    QString Top() const { return QDir::cleanPath(run_->Folder().Config() + ".."); }
    QString DataFile() const { return run_->UserData() + "vorla.idx"; }

    // Makes the next run's data file one no try can store into for `cause`;
    // the wrapper that runs it as a user file modes bind where they must, or
    // `refused` saying why that cannot be had here.
    QStringList MakeRefusing(Cause cause, QString* refused) {
        refused->clear();
        switch (cause) {
        case Cause::NoLocks: run_->LockNothingUnder(run_->UserData()); return {};
        case Cause::RowsNotToldApart: TwinTheNote(DataFile()); return {};
        case Cause::ReadOnlyFile:
        case Cause::ReadOnlyFolder: break;
        }
        const QStringList asUser = fixture::AsAUserModesBind(Top(), refused);
        if (!refused->isEmpty()) return {};
        const QString path = cause == Cause::ReadOnlyFile ? DataFile() : run_->UserData();
        if (::chmod(QFile::encodeName(path).constData(), cause == Cause::ReadOnlyFile ? 0444 : 0500) != 0)
            *refused = "chmod refused on " + path;
        return asUser;
    }
};

// The program's line on standard error that names `file`, without its title.
QString LineNaming(const QString& output, const QString& file) {
    const QRegularExpression line("^Lumora 1\\.0: (.*" + QRegularExpression::escape(file) + ")\\s*$",
                                  QRegularExpression::MultilineOption);
    return line.match(output).captured(1);
}

TEST_P(RefusedNoteKept, TheTypedTextIsKeptInAFileTheLineAndTheRefusalsBoxName) {
    const Case& c = GetParam();
    QString refused;
    const QStringList asUser = MakeRefusing(c.cause, &refused);
    if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    const QByteArray before = fixture::FileDigest(DataFile());
    const QString drive = QString(kTypeAndClose).replace("CLOSE", c.way.close);
    const int status = Drive(false, kReady, drive, QSize(1280, 900), 180000, {"nologo"}, asUser);
    ASSERT_NE(status, -1) << output_.toStdString();
    EXPECT_EQ(status, 1) << "the status says the text was not stored\n" << output_.toStdString();

    const QStringList boxes = fixture::Boxes(*run_);
    const QString file = fixture::KeptInFile(output_);
    ASSERT_FALSE(file.isEmpty()) << "a line names the file the text was kept in: " << output_.toStdString()
                                 << "\nthe boxes: " << boxes.join('|').toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << file.toStdString();
    const QString text = QString::fromUtf8(kept.readAll());
    EXPECT_TRUE(text == kTyped) << "the file holds the typed text whole: " << fixture::Shown(text);
    EXPECT_EQ(fixture::FileMode(file), 0600) << "only the user may read it";
    EXPECT_EQ(fixture::FileDigest(DataFile()), before) << "the data file was changed";

    // The refusal in one box, which also says where the text is; no other box about it.
    const QString refusal = c.cause == Cause::RowsNotToldApart ? kNotToldApart : kTextNotStored;
    const QStringList told =
        boxes.filter(QRegularExpression(QRegularExpression::escape(refusal) + "|" + QRegularExpression::escape(kKeptInFile)));
    if (!c.way.box) {
        EXPECT_TRUE(told.isEmpty()) << "an end that cannot wait shows no box: " << told.join('|').toStdString();
        return;
    }
    ASSERT_EQ(told.size(), 1) << "one box: " << boxes.join('|').toStdString();
    const QString line = LineNaming(output_, file);
    EXPECT_TRUE(line.contains(kKeptInFile + file)) << output_.toStdString();
    EXPECT_TRUE(told[0].startsWith(refusal) && told[0].endsWith("\n" + line))
        << "the refusal, then the line that names the file: " << told[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(CausesAndWays, RefusedNoteKept, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace refused_note_kept
