// The hidden paragraph commands on a fixture paragraph table: what each
// writes, that no text is lost or shown twice, and "restore".
#include "tests/keys/WindowFixture.h"

#include "mainwindow/ParaghMaint.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"

#include <QWidget>

namespace keystest {
namespace {

using Records = QList<QPair<QString, QString>>;  // chpver, paragh

class ParaghMaint_ : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ParaghMaint::ResetForTests();
        ShowAndActivate();
        WindowRec& r = PaneAt(1);
        r.ParaghFlag = -1;
        LoadWindowContent(1);
        DrawWindowText(1, false);
        table = "P_" + BibleBas().VolTableName[1];
        original = Read();
        originalText = ChapterText();
    }
    void TearDown() override {
        ParaghMaint::ResetForTests();
        WindowTest::TearDown();
    }
    Records Read() {
        Records records;
        dao::Database* db = OpenDb(PaneAt(1).DbIndex);
        if (!db) return records;
        auto rs = db->OpenRecordset(table);
        rs->SetIndex("PrimaryKey");
        for (; !rs->Eof(); rs->MoveNext()) records << qMakePair(rs->Fields("chpver").Text(), rs->Fields("paragh").Text());
        return records;
    }
    // The texts of the chapter's paragraph rows, run together.
    QString ChapterText() const {
        const WindowRec& r = PaneAt(1);
        QString text;
        for (int i = 1; i <= r.RowCount; ++i)
            if (r.Rows[i].RowId.startsWith('P')) text += r.Rows[i].Text;
        return text;
    }
    int RowOf(const QString& rowId) const {
        const WindowRec& r = PaneAt(1);
        for (int i = 1; i <= r.RowCount; ++i)
            if (r.Rows[i].RowId == rowId) return i;
        return 0;
    }
    // Selects three characters at `offset` of the paragraph row.
    void Select(const QString& rowId, int offset) {
        TextSelection& s = WindowBas().CurSelection;
        s = RangeToSelection(1, QString("%1:%2-3").arg(RowOf(rowId)).arg(offset));
        s.Win = 1;
        ASSERT_GT(s.AnchorLine, 0);
    }
    // Offset of verse `verse`'s label in the first paragraph row (verses 1..6).
    int LabelOffset(int verse) const {
        const QString text = PaneAt(1).Rows[RowOf("P001:001")].Text;
        return int(text.indexOf(QString::number(verse) + "word" + QString::number(verse) + "x1"));
    }
    QString table;
    Records original;
    QString originalText;
};

TEST_F(ParaghMaint_, TheFixtureHasTwoParagraphsInChapterOne) {
    ASSERT_GE(original.size(), 2);
    EXPECT_EQ(original[0], qMakePair(QString("001:001"), QString("1,2,3,4,5,6")));
    EXPECT_EQ(original[1], qMakePair(QString("001:002"), QString("7,8,9,10,11,12")));
    EXPECT_FALSE(ParaghMaint::Button(1)->Visible()) << "the commands stay hidden";
    EXPECT_FALSE(ParaghMaint::RestoreEnabled());
}

TEST_F(ParaghMaint_, ANewParagraphInsideAVerseCutsItInTwoPiecesAndRestoreUndoesIt) {
    Select("P001:001", LabelOffset(2) + 1 + 8);
    ParaghMaint::Command1Click();
    const Records after = Read();
    ASSERT_EQ(after.size(), original.size() + 1);
    EXPECT_EQ(after[0], qMakePair(QString("001:001"), QString("1,2:0-8")));
    EXPECT_EQ(after[1], qMakePair(QString("001:004"), QString("2:8-,3,4,5,6")));
    EXPECT_EQ(after[2], qMakePair(QString("001:005"), QString("7,8,9,10,11,12"))) << "moved up to make room";
    EXPECT_EQ(ChapterText(), originalText) << "no text lost or shown twice";
    EXPECT_TRUE(ParaghMaint::RestoreEnabled());
    ParaghMaint::Command3Click();
    EXPECT_EQ(Read(), original);
    EXPECT_EQ(ChapterText(), originalText);
    EXPECT_FALSE(ParaghMaint::RestoreEnabled());
}

TEST_F(ParaghMaint_, ACutAtTheStartOfAVerseMovesWholeVerses) {
    Select("P001:001", LabelOffset(3));
    ParaghMaint::Command2Click();
    const Records after = Read();
    EXPECT_EQ(after[0], qMakePair(QString("001:001"), QString("1,2")));
    EXPECT_EQ(after[1], qMakePair(QString("001:002"), QString("3,4,5,6,7,8,9,10,11,12")));
    EXPECT_EQ(ChapterText(), originalText);
}

TEST_F(ParaghMaint_, TheStartOfAParagraphJoinsThePreviousOne) {
    const int verse8 = int(PaneAt(1).Rows[RowOf("P001:002")].Text.indexOf("8word8x1"));
    Select("P001:002", verse8 + 5);
    ParaghMaint::Command4Click();
    const Records after = Read();
    EXPECT_EQ(after[0], qMakePair(QString("001:001"), QString("1,2,3,4,5,6,7,8")));
    EXPECT_EQ(after[1], qMakePair(QString("001:002"), QString("9,10,11,12")));
    EXPECT_EQ(ChapterText(), originalText);
}

TEST_F(ParaghMaint_, AnEmptyParagraphFollowsAndNothingGoesWhereThereIsNoNeighbour) {
    Select("P001:001", 4);
    ParaghMaint::Command5Click();
    Records after = Read();
    EXPECT_EQ(after[1], qMakePair(QString("001:002"), QString()));
    EXPECT_EQ(after[2], qMakePair(QString("001:003"), QString("7,8,9,10,11,12")));
    EXPECT_EQ(ChapterText(), originalText);

    const Records before = Read();
    Select("P001:003", 4);
    ParaghMaint::Command2Click();  // the chapter's last paragraph has no next one
    EXPECT_EQ(Read(), before);
    Select("P001:001", 4);
    ParaghMaint::Command4Click();  // nor the first a previous one
    EXPECT_EQ(Read(), before);
}

}  // namespace
}  // namespace keystest
