// The real program, run twice as a user would: the first run opens the notes
// window, clicks in the text, types into the editor and closes it, then
// quits; the row is in table "NotePad" of the user's main database; the second
// run draws the note's icon.
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tests/common/ProgramRun.h"
#include "tools/databuilder/MainSchema.h"

#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace {

class NotesProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = dao::OpenDatabase(run.Folder().Data() + "vorla.idx", true, false, MainDbConnect());
        for (const databuilder::TableDef& table : databuilder::UserTables())
            if (table.name == "NotePad" && !db->HasTable("NotePad")) databuilder::CreateTableFromDef(*db, table);
        db->Close();
        run.SetSetting("DisplayMode", "1");
        run.SetSetting("Version1", "1");
        run.SetSetting("Code1", "1:1:1");
        run.SetSetting("LoadTipsFlag", "False");
    }
    QStringList StoredNotes() const {
        QStringList rows;
        auto db = dao::OpenDatabase(run.UserData() + "vorla.idx", true, true, MainDbConnect());
        auto rs = db->OpenRecordset("NotePad", dao::dbOpenTable);
        for (; !rs->Eof(); rs->MoveNext())
            rows << rs->Fields("id").Text() + " " + rs->Fields("content").Text().replace('\n', '|');
        rs->Close();
        db->Close();
        return rows;
    }
    // Where the 14 x 16 note picture stands in `image`, if anywhere.
    static std::optional<QPoint> FindPicture(const QImage& image, const QImage& picture) {
        for (int y = 0; y + picture.height() <= image.height(); ++y)
            for (int x = 0; x + picture.width() <= image.width(); ++x) {
                bool same = true;
                for (int py = 0; py < picture.height() && same; ++py)
                    for (int px = 0; px < picture.width() && same; ++px)
                        same = (image.pixel(x + px, y + py) & 0xFFFFFF) == (picture.pixel(px, py) & 0xFFFFFF);
                if (same) return QPoint(x, y);
            }
        return std::nullopt;
    }
    fixture::ProgramRun run;
};

TEST_F(NotesProgramRun, ANoteTypedInOneRunIsStoredAndDrawnInTheNext) {
    const QString clicked = "300,200";
    // The notes list opened, a click in the text places a note and opens its
    // editor, the typing, the editor's close button (top left), the quit.
    ASSERT_EQ(run.Run("settle;click:12;shown:SelNotePadFrm;mouse:MainFrm:" + clicked +
                      ";shown:NotePadFrm;press:NotePadFrm:100,60;keys:NotePadFrm:H i Return t h e r e;settle;"
                      "mouse:NotePadFrm:8,8;settle;quit"),
              0);
    EXPECT_FALSE(run.MessageBoxShown());
    EXPECT_EQ(StoredNotes(), QStringList{"000001 Hi|there"});

    const QString shot = run.File("second.png");
    ASSERT_EQ(run.Run("settle;grab:" + shot + ";quit"), 0);
    const QImage picture(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/resources/563.png");
    ASSERT_FALSE(picture.isNull());
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    const auto at = FindPicture(image.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    ASSERT_TRUE(at.has_value()) << "the note's icon is drawn";
    EXPECT_EQ(StoredNotes(), QStringList{"000001 Hi|there"}) << "a run that only looks stores nothing";
}

}  // namespace
