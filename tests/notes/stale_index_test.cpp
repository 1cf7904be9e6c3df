// The real program over a copy of the built data whose user file, holding
// 30,000 notes, needs its program tables renewed while the data layer's
// index list disagrees with the file's real schema (tables dropped, renamed
// or made again from outside, indexes gone, rows left over, a name taken),
// or, with the data set's own stamp, whose program tables or the data
// layer's own records cannot be read:
// the program starts without a word, renews the program tables, and every
// note is there, stored in the file and drawn in the pane.
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "startup/UserDatabase.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kNotes = 30000;

using fixture::RunSql;

// Notes over KJV John 3, verse by verse, one of them on the first word of
// verse 1 (in view when the pane opens there); contents "note N".
QString NotesSql() {
    QString sql = "begin;";
    for (int i = 1; i <= kNotes; ++i)
        sql += QString("insert into NotePad (id, version, nature, volume, chapter, status, paraghid, wordid, X, Y, "
                       "date, content) values ('%1', 'kjv', 'BIBLE', 43, 3, 1, %2, %3, 0, 0, '01/02/2026 10:00', "
                       "'note %4');")
                   .arg(i, 6, 10, QChar('0'))
                   .arg(i == 1 ? 1 : 1 + i % 36)
                   .arg(i == 1 ? 1 : 1 + i % 50)
                   .arg(i);
    return sql + "commit;";
}

struct StaleShape {
    const char* name;
    const char* sql;  // run on the user's file after the notes are stored
    // The user's file keeps the bundled file's stamp: the program tables
    // are renewed because they cannot be read, not because they are old.
    bool currentStamp = false;
};

void PrintTo(const StaleShape& shape, std::ostream* os) { *os << shape.name; }

class StaleIndexList : public ::testing::TestWithParam<StaleShape> {
protected:
    QString UserDb() const { return run.UserData() + kMainDbName; }
    // Every note's identity and text, in stored order.
    QStringList StoredNotes() const {
        QStringList rows;
        auto db = dao::OpenDatabase(UserDb(), true, true, MainDbConnect());
        auto rs = db->OpenRecordset("NotePad", dao::dbOpenTable);
        for (; !rs->Eof(); rs->MoveNext()) rows << rs->Fields("id").Text() + " " + rs->Fields("content").Text();
        rs->Close();
        db->Close();
        return rows;
    }
    fixture::ProgramRun run;
};

// Where `picture` stands in `image`, if anywhere.
std::optional<QPoint> FindPicture(const QImage& image, const QImage& picture) {
    for (int y = 0; y + picture.height() <= image.height(); ++y)
        for (int x = 0; x + picture.width() <= image.width(); ++x) {
            bool same = true;
            for (int py = 0; py < picture.height() && same; ++py)
                for (int px = 0; px < picture.width() && same; ++px)
                    same = image.pixel(x + px, y + py) == picture.pixel(px, py);
            if (same) return QPoint(x, y);
        }
    return std::nullopt;
}

TEST_P(StaleIndexList, TheProgramRenewsItsTablesAndEveryNoteIsThere) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
    // The user's file as a former run made it: a copy of the bundled one.
    ASSERT_TRUE(QDir().mkpath(run.UserData()));
    ASSERT_TRUE(QFile::copy(run.Folder().Data() + kMainDbName, UserDb()));
    QFile::setPermissions(UserDb(), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(RunSql(UserDb(), NotesSql()), "");
    const QStringList notes = StoredNotes();
    ASSERT_EQ(notes.size(), kNotes);
    // An older data set's stamp, so the program renews its tables; then the damage.
    ASSERT_EQ(RunSql(UserDb(), QString(GetParam().currentStamp ? "" : "update buildstamp set stamp = 'old';") +
                                   GetParam().sql),
              "");

    const QString kjv = QString::number(fixture::kBuiltKjv);
    for (const auto& [key, value] : {std::pair<QString, QString>{"DisplayMode", "1"},
                                     {"LoadTipsFlag", "False"},
                                     {"Version1", kjv},
                                     {"Code1", "43:3:1"},
                                     {"ParaghFlag" + kjv + "_1", "False"}})
        run.SetSetting(key, value);
    const QString shot = run.File("face.png");
    EXPECT_EQ(run.Run("settle;grab:" + shot + ";key:Escape"), 0);
    EXPECT_FALSE(run.MessageBoxShown()) << "nothing to tell";

    auto db = dao::OpenDatabase(UserDb(), true, true, MainDbConnect());
    auto bundled = dao::OpenDatabase(run.Folder().Data() + kMainDbName, true, true, MainDbConnect());
    EXPECT_EQ(ReadStamp(*db), ReadStamp(*bundled)) << "the program tables were renewed";
    auto texts = db->OpenRecordset("string", dao::dbOpenTable);
    texts->SetIndex("code");
    texts->Seek("=", 45);
    EXPECT_FALSE(texts->NoMatch()) << "the renewed table has its index";
    texts->Close();
    db->Close();
    bundled->Close();
    EXPECT_EQ(StoredNotes(), notes);

    const QImage picture(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/resources/563.png");
    ASSERT_FALSE(picture.isNull());
    const QImage face(shot);
    ASSERT_FALSE(face.isNull());
    EXPECT_TRUE(FindPicture(face.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32)))
        << "the note on John 3:1 is drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StaleIndexList,
    ::testing::Values(
        StaleShape{"ProgramTableDropped", "drop table string;"},
        StaleShape{"ProgramTableRenamed", "alter table string rename to string_before;"},
        StaleShape{"ProgramTableMadeAgainByHand", "drop table string; create table string (x TEXT);"},
        StaleShape{"ProgramTableIndexDropped", "drop index string__code;"},
        StaleShape{"IndexRowsLeftForEveryProgramTable",
                   "drop table string; drop table volume; drop table contentsign;"},
        StaleShape{"NotesIndexRowNamingAFieldTheTableLacks",
                   "drop table string; update __dao_index set fields = 'gone' where table_key = 'notepad';"},
        StaleShape{"NotesIndexRowTwice",
                   "drop table string; insert into __dao_index select * from __dao_index where table_key = 'notepad';"},
        // Not to be mended in place (the name is SQLite's for the whole
        // file): the notes go into a renewed copy of the bundled file.
        StaleShape{"AProgramIndexNameTakenOnTheNotesTable",
                   "drop table string; create index string__code on NotePad (id);"},
        StaleShape{"CurrentDataSetProgramTableDropped", "drop table string;", true},
        StaleShape{"CurrentDataSetIndexListDropped", "drop table __dao_index;", true},
        StaleShape{"CurrentDataSetPasswordCheckDropped", "drop table __dao_meta;", true}),
    [](const ::testing::TestParamInfo<StaleShape>& info) { return std::string(info.param.name); });

}  // namespace
