// The hidden paragraph commands on a fixture paragraph table: what each
// writes, that no text is lost or shown twice, and "restore".
#include "tests/keys/WindowFixture.h"

#include "mainwindow/ParaghMaint.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "mainwindow/MainFrm.h"
#include "startup/BibleBas.h"
#include "startup/Public.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/StartupFixture.h"

#include "startup/MainBas.h"
#include "startup/TextTables.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <sqlite3.h>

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

// A command that has nowhere to go changes nothing, the backup included:
// "restore" still gives back the table from before the last real edit.
TEST_F(ParaghMaint_, ACommandWithNowhereToGoLeavesTheBackupOfTheLastEdit) {
    Select("P001:001", LabelOffset(3));
    ParaghMaint::Command1Click();
    const Records edited = Read();
    ASSERT_NE(edited, original);
    QString last;
    for (int i = 1; i <= PaneAt(1).RowCount; ++i)
        if (PaneAt(1).Rows[i].RowId.startsWith('P')) last = PaneAt(1).Rows[i].RowId;
    Select(last, 4);
    ParaghMaint::Command2Click();  // the chapter's last paragraph has no next one
    ASSERT_EQ(Read(), edited);
    Select("P001:001", 4);
    ParaghMaint::Command4Click();  // nor the first a previous one
    ASSERT_EQ(Read(), edited);
    EXPECT_TRUE(ParaghMaint::RestoreEnabled());
    ParaghMaint::Command3Click();
    EXPECT_EQ(Read(), original) << "the table from before the edit, not from before the commands that did nothing";
    EXPECT_EQ(ChapterText(), originalText);
}

// The interface text that says a paragraph command stored nothing.
constexpr int kParaghNotStoredText = 187;

void SetParaghNotStoredText() {
    QStringList& texts = TextTables().UiStrings;
    while (texts.size() <= kParaghNotStoredText) texts << QString();
    texts[kParaghNotStoredText] = "paragraphs not stored";
}

// A write refused half way (a full disk) stores nothing of the command: the
// first paragraph is not left cut short with its rest nowhere.
TEST_F(ParaghMaint_, AWriteRefusedHalfWayStoresNothingOfTheCommand) {
    SetParaghNotStoredText();
    const QString path = PaneAt(1).DbPath;
    CloseAllBibleDatabases();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const QString trigger =
        "CREATE TRIGGER refuse BEFORE INSERT ON \"" + table + "\" BEGIN SELECT RAISE(ABORT, 'disk full'); END";
    EXPECT_EQ(sqlite3_exec(raw, trigger.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    LoadWindowContent(1);
    DrawWindowText(1, false);
    fixture::Messages().clear();

    Select("P001:001", LabelOffset(2) + 1 + 8);
    ParaghMaint::Command1Click();  // shortens this paragraph, then adds one: refused
    EXPECT_EQ(Read(), original);
    EXPECT_EQ(ChapterText(), originalText) << "no text lost";
    EXPECT_FALSE(ParaghMaint::RestoreEnabled()) << "nothing to restore";
    ASSERT_EQ(fixture::Messages().size(), 1u) << "one box";
    EXPECT_EQ(fixture::Messages()[0].text, "paragraphs not stored");
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// Another program that reads the version database (the real Ketrin showing
// it: its program folder's "kjv.idx" is this test's file) keeps the commands
// from writing: the command says so and changes nothing; once that program
// has ended the same command is stored.
TEST_F(ParaghMaint_, ACommandIsRefusedWhileAnotherProgramReadsTheFileAndWorksOnceItIsAlone) {
    constexpr int kInUseText = 250;
    QStringList& texts = TextTables().UiStrings;
    while (texts.size() <= kInUseText) texts << QString();
    texts[kInUseText] = "another program reads the text";
    const QString path = PaneAt(1).DbPath;
    fixture::ProgramRun other;
    const QString theirs = other.Folder().Data() + "kjv.idx";
    ASSERT_TRUE(QFile::remove(theirs));
    ASSERT_TRUE(QFile::link(path, theirs));
    const QString idle = other.Folder().Config() + "../idle";
    QProcess reader;
    other.Start(reader, "touch:" + idle);  // then up, idle, until killed
    ASSERT_TRUE(reader.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(idle) && clock.elapsed() < 30000) QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(idle)) << "the other program shows its pane";
    EXPECT_FALSE(other.MessageBoxShown()) << "it read the file";
    fixture::Messages().clear();

    Select("P001:001", LabelOffset(3));
    ParaghMaint::Command2Click();
    EXPECT_EQ(Read(), original) << "nothing written";
    EXPECT_EQ(ChapterText(), originalText);
    EXPECT_FALSE(ParaghMaint::RestoreEnabled());
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(fixture::Messages()[0].text, "another program reads the text");
    EXPECT_EQ(MainBas().BusyFlag, 0);

    reader.kill();
    ASSERT_TRUE(reader.waitForFinished(10000));
    fixture::Messages().clear();
    Select("P001:001", LabelOffset(3));
    ParaghMaint::Command2Click();
    const Records after = Read();
    ASSERT_GE(after.size(), 2);
    EXPECT_EQ(after[0], qMakePair(QString("001:001"), QString("1,2")));
    EXPECT_EQ(ChapterText(), originalText);
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_TRUE(ParaghMaint::RestoreEnabled());
}

// On the built data: the Chinese sample's Psalm 23 by paragraph, whose first
// paragraph is the psalm's heading (the start of verse 1, shown without its
// number) and whose second shows the number before the rest of verse 1.
class BuiltDataParaghMaint : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("general/cunpshen.idx")) GTEST_SKIP() << "the data set was not built";
        StartOnFreshData();
    }
    // The built data copied afresh, the window on Psalm 23 by paragraph.
    void StartOnFreshData() {
        fixture::UnloadMainWindow();
        ParaghMaint::ResetForTests();
        ASSERT_TRUE(data.Install());
        data.Start({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "19:23:1"}, {"ParaghFlag1_1", "True"}});
    }
    void TearDown() override {
        ParaghMaint::ResetForTests();
        fixture::UnloadMainWindow();
    }
    static int RowOf(const QString& rowId) {
        const WindowRec& r = PaneAt(1);
        for (int i = 1; i <= r.RowCount; ++i)
            if (r.Rows[i].RowId == rowId) return i;
        return 0;
    }
    // The verse list of a paragraph record of Psalms.
    static QString Paragraph(const QString& key) {
        dao::Database* db = OpenDb(PaneAt(1).DbIndex);
        if (!db) return "no database";
        auto rs = db->OpenRecordset("P_" + BibleBas().VolTableName[19]);
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", key);
        const QString paragh = rs->NoMatch() ? "no record " + key : rs->Fields("paragh").Text();
        rs->Close();
        return paragh;
    }
    // Where character `offset` of a row begins on the screen: its line and x.
    static QPoint CharPoint(int row, int offset) {
        const WindowRec& r = PaneAt(1);
        int before = 0;
        for (qint32 line = r.Rows[row].FirstLine; line <= r.Rows[row].LastLine; ++line) {
            for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) {
                const int chars = CharCount(r.Words[w].Text);
                if (offset < before + chars) {
                    const int y = (line - r.Scroll.Value) * (r.LineHeight + r.LineSpacing) + r.LineHeight / 2;
                    return {r.TextRect.X + GetWordCharPosX(1, w, offset - before), r.TextRect.Y + y};
                }
                before += chars;
            }
        }
        return {-1, -1};
    }
    // A drag over two characters of a row from `offset`, with the mouse.
    static void SelectTwoCharacters(int row, int offset) {
        const QPoint from = CharPoint(row, offset), to = CharPoint(row, offset + 2);
        ASSERT_GE(from.x(), 0);
        ASSERT_EQ(from.y(), to.y()) << "on one line";
        QWidget* w = MainFrm::Widget();
        fixture::SendMouse(w, QEvent::MouseButtonPress, from + QPoint(1, 0), Qt::LeftButton, Qt::LeftButton);
        fixture::SendMouse(w, QEvent::MouseMove, to - QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
        fixture::SendMouse(w, QEvent::MouseButtonRelease, to - QPoint(1, 0), Qt::LeftButton, Qt::NoButton);
        ASSERT_EQ(SelectionToRange(WindowBas().CurSelection), QString("%1:%2-2").arg(row).arg(offset));
    }
    fixture::BuiltDataWindow data;
};

TEST_F(BuiltDataParaghMaint, ANewParagraphStartsAtTheSelectedCharacterInAndAfterAPsalmHeading) {
    const WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.ParaghFlag, -1);
    ASSERT_GT(RowOf("P023:001"), 0);
    ASSERT_FALSE(r.Rows[RowOf("P023:001")].Text.startsWith("1")) << "the heading shows no number";
    ASSERT_TRUE(r.Rows[RowOf("P023:002")].Text.startsWith("1")) << "the rest of verse 1 shows it";
    const int inVerse2 = int(r.Rows[RowOf("P023:002")].Text.indexOf("2")) + 2;
    // The selection two characters into the heading, and one character into
    // the text of verse 2; what the paragraph keeps and the new one takes.
    const struct {
        QString rowId;
        int offset;
        QString kept, moved;
    } cases[] = {{"P023:001", 2, "1:0-2", "1:2-3"}, {"P023:002", inVerse2, "1:5-,2:0-1", "2:1-,3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rowId.toStdString());
        StartOnFreshData();
        const int row = RowOf(c.rowId);
        ASSERT_GT(row, 0);
        const QString text = PaneAt(1).Rows[row].Text;
        SelectTwoCharacters(row, c.offset);
        ParaghMaint::Command1Click();
        const WindowRec& after = PaneAt(1);
        ASSERT_EQ(after.Rows[row].RowId, c.rowId);
        EXPECT_EQ(after.Rows[row].Text, text.left(c.offset)) << "the paragraph ends before the selection";
        ASSERT_LT(row, after.RowCount);
        const QString next = after.Rows[row + 1].RowId;
        ASSERT_TRUE(next.startsWith("P023:"));
        // A later part of the heading's verse shows its number before it.
        EXPECT_TRUE(after.Rows[row + 1].Text.endsWith(text.mid(c.offset)))
            << "the new one starts at the selected character";
        EXPECT_EQ(Paragraph(c.rowId.mid(1)), c.kept);
        EXPECT_EQ(Paragraph(next.mid(1)), c.moved);
    }
}

}  // namespace
}  // namespace keystest
