// The export items and the run on small version databases written by the
// tests over the built main database: descriptions and defaults, the order of
// a range, renumbering, file numbers, the viewer, every failure reported
// after the run without a half-written item, per-version tables for more
// than ten versions, the psalm rule in every chapter of a range.
#include "tests/export/ExportFixture.h"
#include "tests/common/FakeOpener.h"
#include "tests/common/FileModeMask.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include "export/ExportBas.h"
#include "export/ExportFrm.h"
#include "export/ExportItemText.h"
#include "panes/WindowBas.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/PrivateFolder.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace {

using databuilder::ParagraphRow;
using databuilder::VerseRow;
using databuilder::VersionText;
using fixture::FileLines;
using fixture::Shown;

// Genesis 1 of a small English text: three verses in one paragraph.
VersionText SmallGenesis(const QString& tag) {
    VersionText text;
    // The tag and the verse number make the text: tag "g" gives "g1", "g2" and "g3", so a line in
    // the file shows which database it came from.
    for (int v = 1; v <= 3; ++v) text.books[1].verses.push_back({1, QString::number(v), tag + QString::number(v), ""});
    text.books[1].paragraphs.push_back({1, 1, "", "1,2,3", ""});
    return text;
}

// What the range 1:1:1 to 1:1:3 writes from a text tagged "g". The last empty string is the blank
// line that ends an item of verses.
const QStringList kGoodGenesisLines = {"Genesis 1:1  g1", "Genesis 1:2  g2", "Genesis 1:3  g3", ""};

// SetUp installs the main database without version databases and does not open the data, so that
// each test can first write the databases or the version list it needs and then call Open.
class ExportRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder.Install(false)) GTEST_SKIP() << "the data set was not built";
    }
    // The English version "gnt" (web.idx) with Genesis 1 and nothing else.
    void WriteGoodGnt() { folder.WriteVersion("web.idx", SmallGenesis("g"), "VerseSum_gnt"); }
    // Joins the recorded messages, each followed by a line feed. That is why the expected texts
    // end in "\n" even for a single message.
    QString MessageText() const {
        QString all;
        for (const auto& m : fixture::Messages()) all += Shown(m.text) + "\n";
        return all;
    }
    fixture::ExportFolder folder;
};

// ---- Descriptions, defaults, the range, the list -----------------------------------

TEST_F(ExportRun, DefaultsFollowTheVersionIdentifierAndTablesTakeEveryVersion) {
    ASSERT_TRUE(folder.Open());
    InitExportVolume();
    const ExportBasState& s = ExportBas();
    const VersionBasState& v = VersionBas();
    // Versions are numbered from 1, so each table has one element more than there are versions.
    ASSERT_EQ(s.ExportTypes.size(), size_t(v.VersionCount) + 1);
    ASSERT_EQ(s.ExportOptions.size(), size_t(v.VersionCount) + 1);
    struct Case {
        QString id;
        int kind;
        QString offered;  // options 1..8, "1" offered
    };
    // Each digit stands for one option, counted from 1: "01100011" means that options 2, 3, 7 and
    // 8 are offered, "10000000" that option 1 alone is.
    for (const Case& c : {Case{"cunpshen", 2, "01100011"}, Case{"cunpgod", 2, "01100011"},
                          Case{"kjv", 1, "10000000"}, Case{"gnt", 2, "01101111"}}) {
        const int i = FindVersionIndex(c.id);
        ASSERT_GE(i, 1) << c.id.toStdString();
        QString offered;
        for (int o = 1; o <= 8; ++o) offered += s.ExportOptions[size_t(i)][size_t(o)].Offered == -1 ? '1' : '0';
        EXPECT_EQ(s.ExportTypes[size_t(i)], c.kind) << c.id.toStdString();
        EXPECT_EQ(offered, c.offered) << c.id.toStdString();
    }
    // The default range reaches to the end of the Bible, Revelation 22:21.
    EXPECT_EQ(s.ExportVolume.ToBook, 66);
    EXPECT_EQ(s.ExportVolume.ToVerse, 21);
}

TEST_F(ExportRun, DescriptionsNameVersionKindAndPlace) {
    ASSERT_TRUE(folder.Open());
    InitExportVolume();
    struct Case {
        QString id;
        int kind;
        bool titles, numbers;
        ExportVolumeRec range;  // version filled in
        QString expected;
    };
    // A range is version, then book, chapter and verse of its start and of its end. The expected
    // texts show how the place shrinks: 43:3:16 to 43:3:18 gives "John 3:16-18", equal ends give
    // one verse, and a chapter change names both ends in full. Introductions name books alone,
    // footnotes stop at chapters, and notes have no place.
    const Case cases[] = {
        {"kjv", 1, false, false, {0, 43, 3, 16, 43, 3, 18}, "KJV，圣经，John 3:16-18"},
        {"gnt", 2, false, false, {0, 43, 3, 16, 43, 3, 16}, "WEB，逐节经文，John 3:16"},
        {"gnt", 3, true, true, {0, 43, 3, 16, 43, 4, 2}, "WEB，分段经文(含小标题，含节号)，John 3:16—John 4:2"},
        {"cunpshen", 3, true, false, {0, 19, 23, 1, 19, 23, 6}, "和合本神版，分段经文(含小标题)，诗23:1-6"},
        {"cunpgod", 3, false, true, {0, 19, 23, 1, 19, 23, 1}, "和合本上帝版，分段经文(含节号)，诗23:1"},
        {"gnt", 5, false, false, {0, 1, 3, 1, 2, 1, 1}, "WEB，简介，Gen—Exod"},
        {"gnt", 6, false, false, {0, 43, 3, 1, 43, 3, 9}, "WEB，脚注，John 3"},
        {"gnt", 6, false, false, {0, 43, 3, 1, 44, 1, 9}, "WEB，脚注，John 3—Acts 1"},
        {"kjv", 4, false, false, {0, 43, 3, 1, 43, 3, 9}, "KJV，笔记"},
    };
    for (const Case& c : cases) {
        ExportVolumeRec range = c.range;
        // The index depends on the order of the version list, so it is looked up by identifier and
        // replaces the 0 in the table.
        range.Version = FindVersionIndex(c.id);
        EXPECT_EQ(Shown(ExportDescription(range, c.kind, c.titles, c.numbers)), c.expected);
    }
}

// The window's lists into the range, and an item added from them: a to-verse
// before the from-verse is stored in order, the lists keep the user's order.
TEST_F(ExportRun, AnItemFromTheWindowIsStoredInOrderAndTheWindowKeepsItsOwn) {
    ASSERT_TRUE(folder.Open());
    InitExportVolume();
    const int cunpshen = FindVersionIndex("cunpshen");
    // Unticks the verse numbers before the window is shown, so that the item below must carry
    // VerseNumbers 0 while Titles stays at its ticked default of -1.
    ExportBas().ExportOptions[size_t(cunpshen)][OptionVerseNumbers].Ticked = 0;
    ExportBas().ExportVolume.Version = cunpshen;
    MainBas().BusyFlag = -1;
    ExportFrm::Show();
    ASSERT_TRUE(ExportFrm::IsLoaded());
    // The flag was set before Show, so its return to 0 tells that the window has finished filling
    // its lists. Choosing entries earlier could be overwritten.
    ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
    // List indexes count from 0: 18, 22 and 4 choose book 19, chapter 23 and verse 5, and index 1
    // of the to-list chooses verse 2. The user's range thus runs backwards, from 5 to 2.
    ExportFrm::FromList(1)->SetListIndex(18);
    ExportFrm::FromList(2)->SetListIndex(22);
    ExportFrm::FromList(3)->SetListIndex(4);
    ExportFrm::ToList()->SetListIndex(1);
    ExportBas().ExportTypes[size_t(cunpshen)] = ContentByParagraph;
    MainBas().BusyFlag = -1;  // as the add button calls them
    ExportFrm::SetExportVolume();
    ExportFrm::CreateExportLogBuffer();
    MainBas().BusyFlag = 0;
    const ExportBasState& s = ExportBas();
    ASSERT_EQ(s.ExportCount, 1);
    const ExportItem& item = s.ExportList[1];
    EXPECT_EQ(item.FromVerse, 2);
    EXPECT_EQ(item.ToVerse, 5);
    EXPECT_EQ(item.Titles, -1);
    EXPECT_EQ(item.VerseNumbers, 0);
    // Only the stored item was put in order as 2 to 5; the window's own range still holds 5 and 2.
    EXPECT_EQ(s.ExportVolume.FromVerse, 5);
    EXPECT_EQ(s.ExportVolume.ToVerse, 2);
    EXPECT_EQ(Shown(ExportFrm::LogBox()->Text()), "(1)和合本神版，分段经文(含小标题)，诗23:2-5");
    ExportFrm::Unload();
}

TEST_F(ExportRun, TheRunDropsRemovedItemsAndNumbersTheRestAfresh) {
    WriteGoodGnt();
    ASSERT_TRUE(folder.Open());
    InitExportVolume();
    ExportBasState& s = ExportBas();
    const int gnt = FindVersionIndex("gnt");
    for (int verse : {1, 2, 3}) {
        s.ExportVolume = ExportVolumeRec{gnt, 1, 1, verse, 1, 1, verse};
        AddExportItem(false, false);
    }
    // Marks the second item as removed without taking it out of the list. The log is separate text
    // and still shows its line, as the check after the next item proves.
    s.ExportList[2].Removed = -1;
    s.ExportVolume = ExportVolumeRec{gnt, 1, 1, 1, 1, 1, 3};
    AddExportItem(false, false);
    EXPECT_EQ(Shown(s.ExportLog), "(1)WEB，逐节经文，Gen 1:1\r\n(2)WEB，逐节经文，Gen 1:2\r\n(3)WEB，逐节经文，Gen 1:3\r\n"
                                  "(4)WEB，逐节经文，Gen 1:1-3");
    // The removed item's line is left out of the log by hand, so that list and log agree before
    // the run.
    s.ExportLog = s.ExportList[1].LogLine + "\r\n" + s.ExportList[3].LogLine + "\r\n" + s.ExportList[4].LogLine;
    const QByteArray bytes = folder.Export({});
    // An item of verses ends with a blank line and the item after it begins with one, hence two
    // empty strings between items.
    EXPECT_EQ(bytes, FileLines(QStringList{"Genesis 1:1  g1", "", "", "Genesis 1:3  g3", "", ""} + kGoodGenesisLines));
    // Four items less the removed one leave three. The old fourth item now sits at index 3, and
    // both its own line and the log carry the new number.
    EXPECT_EQ(s.ExportCount, 3);
    EXPECT_EQ(Shown(s.ExportLog), "(1)WEB，逐节经文，Gen 1:1\r\n(2)WEB，逐节经文，Gen 1:3\r\n(3)WEB，逐节经文，Gen 1:1-3");
    EXPECT_EQ(Shown(s.ExportList[3].LogLine), "(3)WEB，逐节经文，Gen 1:1-3");
}

// ---- The file ------------------------------------------------------------------------

TEST_F(ExportRun, FilesTakeTheLowestFreeNumberAndLaterRunsGoOnCounting) {
    WriteGoodGnt();
    ASSERT_TRUE(folder.Open());
    // The folder is made the way the program makes its own, so that the run uses it and meets the
    // two files planted here.
    ASSERT_TRUE(platform::MakePrivateFolder(folder.Exports()));
    for (const char* taken : {"Export001.txt", "Export002.txt"}) {
        QFile file(folder.Exports() + taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's");
    }
    QString path;
    folder.Export({"gnt,verse,1:1:1"}, &path);
    EXPECT_EQ(path, folder.Exports() + "Export003.txt");
    // Number 3 is free again after this, yet the next file gets 4: the search for a free number
    // does not start over between runs.
    ASSERT_TRUE(QFile::remove(path));
    folder.Export({"gnt,verse,1:1:1"}, &path);
    EXPECT_EQ(path, folder.Exports() + "Export004.txt") << "the count goes on while the window stays open";
    QFile first(folder.Exports() + "Export001.txt");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "the user's");
    // Three digits are a minimum width, not a limit: after 999 the name grows to "Export1000.txt"
    // and does not wrap around.
    ExportBas().ExportFileNo = 999;
    folder.Export({"gnt,verse,1:1:1"}, &path);
    EXPECT_EQ(path, folder.Exports() + "Export1000.txt");
}

TEST_F(ExportRun, TheViewerGetsThePathAsItsOneArgument) {
    WriteGoodGnt();
    ASSERT_TRUE(folder.Open());
    QString program;
    QStringList arguments;
    // The launcher refers to local variables of this test, so it must not be called after the test
    // ends. The fixture's destructor takes it out.
    platform::SetProcessLauncherForTests([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    // A viewer named in the environment of the test run would replace the default "xdg-open" that
    // is expected below.
    qunsetenv("LUMORA_TEXT_VIEWER");
    QString error;
    ExportItemText item;
    ASSERT_TRUE(ParseExportItemText("gnt,verse,1:1:1", item, error));
    ASSERT_TRUE(AddExportItemText(item, error));
    // Called directly and not through folder.Export, which passes false and so never reaches the
    // viewer.
    const QString path = WriteExportFile();
    EXPECT_EQ(program, "xdg-open");
    EXPECT_EQ(arguments, QStringList{path});
    EXPECT_TRUE(fixture::Messages().empty());
}

TEST_F(ExportRun, AViewerThatCannotStartIsReportedWithThePath) {
    WriteGoodGnt();
    ASSERT_TRUE(folder.Open());
    // Returning false plays a program that could not be started. The export file itself is already
    // written and must stay.
    platform::SetProcessLauncherForTests([](const QString&, const QStringList&) { return false; });
    QString error;
    ExportItemText item;
    ASSERT_TRUE(ParseExportItemText("gnt,verse,1:1:1", item, error));
    ASSERT_TRUE(AddExportItemText(item, error));
    const QString path = WriteExportFile();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QFile::exists(path));
    // The message may come after WriteExportFile has returned, so the test waits for it before it
    // counts messages.
    ASSERT_TRUE(fixture::WaitFor([] { return !fixture::Messages().empty(); })) << "the message that it was not opened";
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(MessageText(), Shown(UiString(381)) + "\nxdg-open " + Shown(UiString(384)) + "\n" +
                                 Shown(UiString(387)) + "\n" + path + "\n");
}

// The text viewer the user named, started for real: it ends in failure a
// moment after the run, and a message says so, naming it, with the export
// file's path on a line of its own; the file stays.
TEST_F(ExportRun, AViewerThatEndsInFailureIsSaidWithItsStatusAndThePath) {
    WriteGoodGnt();
    ASSERT_TRUE(folder.Open());
    // Install put in a launcher that starts nothing; taking it out lets the real process start.
    platform::SetProcessLauncherForTests(nullptr);
    fixture::FakeOpener desktop;
    // The 5 is the exit status of the made-up viewer, and the message expected below ends its
    // first part with that number.
    const QString viewer = desktop.Program("viewer", 5);
    ASSERT_FALSE(viewer.isEmpty());
    qputenv("LUMORA_TEXT_VIEWER", QFile::encodeName(viewer));
    QString error;
    ExportItemText item;
    ASSERT_TRUE(ParseExportItemText("gnt,verse,1:1:1", item, error));
    ASSERT_TRUE(AddExportItemText(item, error));
    const QString path = WriteExportFile();
    // Unset before the next assertion, which could leave the test early and pass the variable on
    // to later tests.
    qunsetenv("LUMORA_TEXT_VIEWER");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(fixture::WaitFor([] { return !fixture::Messages().empty(); }, 10000))
        << "the message that the viewer failed";
    EXPECT_EQ(MessageText(), Shown(UiString(381)) + "\n" + viewer + " " + Shown(UiString(385)) + "5\n" +
                                 Shown(UiString(387)) + "\n" + path + "\n");
    EXPECT_EQ(desktop.Arguments(), QStringList{path});
    EXPECT_TRUE(QFile::exists(path));
}

// The file goes to the program's own folder in $TMPDIR when a file can be
// made there, else in the system's temporary folder, both readable by the
// user alone; when neither serves, or the folder is full, the message names
// the folder and nothing is left.
TEST_F(ExportRun, TheFileGoesWhereTheTemporaryFolderServesOrTheFailureNamesTheFolder) {
    const fixture::FileModeMask permissive(022);  // the file's mode is the code's, not the mask's
    WriteGoodGnt();
    ASSERT_TRUE(folder.Open());
    QTemporaryDir system;
    // The fixture's destructor does not reset the fallback path, so this object does it, also when
    // an assertion returns from the middle of the test.
    struct Restore {
        ~Restore() { platform::SetFallbackTempPathForTests(std::nullopt); }
    } restore;
    const QString systemFolder = system.path() + "/";
    const QString systemExports = systemFolder + OwnTempFolderName() + "/";
    const QString missing = folder.Temp() + "gone/";
    platform::SetFallbackTempPathForTests(systemFolder);
    // Three ways in which a temporary folder cannot serve: it does not exist, it is a plain file,
    // or it is a folder in which no file can be made.
    for (const QString& tmpdir : {missing, folder.Temp() + "Export-plain", QString("/proc")}) {
        QFile plain(folder.Temp() + "Export-plain");
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        platform::SetTempPathForTests(tmpdir);
        fixture::Messages().clear();
        QString path;
        folder.Export({"gnt,verse,1:1:1"}, &path);
        EXPECT_EQ(QFileInfo(path).path() + "/", systemExports) << tmpdir.toStdString();
        // This is mode 0600, and 0700 for the folder below. Qt reports the rights of the current
        // user next to those of the owner, so a file of one's own shows both sets.
        EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        EXPECT_EQ(QFile::permissions(systemExports), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        EXPECT_TRUE(fixture::Messages().empty()) << MessageText().toStdString();
        ASSERT_TRUE(QFile::remove(path));
    }

    // Neither folder serves.
    platform::SetTempPathForTests(missing);
    // Set without a final slash, but the message below shows "gone/": the path is completed before
    // it is named. Both folders that were tried are listed, the first one first.
    platform::SetFallbackTempPathForTests(systemFolder + "gone");
    fixture::Messages().clear();
    // A starting value that is not empty, so that an empty path afterwards can only come from the
    // run.
    QString path = "unset";
    folder.Export({"gnt,verse,1:1:1"}, &path);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_TRUE(ExportBas().ExportFileName.isEmpty());
    EXPECT_EQ(MessageText().toStdString(),
              (Shown(UiString(234)) + missing + ", " + systemFolder + "gone/\r\n" + Shown(UiString(235)) + "\n").toStdString());
    EXPECT_FALSE(QDir(missing).exists());

    // A full folder.
    platform::SetTempPathForTests(systemFolder);
    fixture::Messages().clear();
    {
        // A size limit of 0 makes every write to a file fail with EFBIG, which plays the full
        // folder. The limit ends with this block, before the results are checked.
        fixture::FileSizeLimit full(0);
        folder.Export({"gnt,verse,1:1:1"}, &path);
    }
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(MessageText().toStdString(), (Shown(UiString(234)) + systemExports + "（" + strerror(EFBIG) + "）\r\n" +
                                            Shown(UiString(235)) + "\n")
                                               .toStdString());
    EXPECT_EQ(QDir(systemExports).entryList(QDir::Files), QStringList()) << "no part of a file is left";
}

// ---- Failures of the items -------------------------------------------------------------

// What stands in place of the KJV's database.
enum class KjvDb { Missing, Empty, GenesisOnly, Good };

// Must run before the data is opened. Missing relies on Install(false) having copied no version
// database.
void WriteKjv(fixture::ExportFolder& folder, KjvDb kind) {
    const QString path = folder.Data() + "kjv.idx";
    if (kind == KjvDb::Missing) return;
    if (kind == KjvDb::Good) {
        folder.WriteVersion("kjv.idx", SmallGenesis("k"), "VerseSum_kjv");
        return;
    }
    // The connect string is ";pwd=" followed by the password, while CreateDatabase takes the
    // password alone, so the prefix is cut off. For Empty nothing more is done: the file opens but
    // has no tables.
    auto db = dao::CreateDatabase(path, BibleDbConnect().mid(QString(";pwd=").size()));
    if (kind == KjvDb::GenesisOnly) {
        // Genesis gets just the keys "50:1" and "50:2", and there is no table for Exodus. A range
        // from 1:50:1 to 2:1:1 therefore finds its first book and fails at the second, after text
        // has already been written.
        db->CreateTable("Gen", {{"id", dao::FieldType::Long}, {"chpver", dao::FieldType::Text},
                                {"content", dao::FieldType::Memo}});
        db->CreateIndex("Gen", {"PrimaryKey", {"chpver"}, true});
        auto rs = db->OpenRecordset("Gen");
        for (int v = 1; v <= 2; ++v) {
            rs->AddNew();
            rs->Fields("id") = v;
            rs->Fields("chpver") = QString("50:%1").arg(v);
            rs->Fields("content") = QString("last chapter %1").arg(v);
            rs->Update();
        }
        rs->Close();
    }
    db->Close();
}

struct FailureCase {
    const char* name;
    KjvDb kjv;
    QString item;  // the failing item; a good WEB item follows it
    int reason;    // the UI text that names the failure
};

// GoogleTest finds this by the type's namespace and prints the case's name in place of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Adds a parameter to the existing fixture, so the cases share its setup and helpers while the
// plain tests go without one.
class ExportFailure : public ExportRun, public ::testing::WithParamInterface<FailureCase> {};

// The failing item adds nothing to the file (not even a part), the next
// item is written from the file's first line, and the failure is named in
// one message after the run.
TEST_P(ExportFailure, IsReportedAfterTheRunAndLeavesNoPartInTheFile) {
    const FailureCase& c = GetParam();
    WriteKjv(folder, c.kjv);
    WriteGoodGnt();
    ASSERT_TRUE(folder.Open());
    // The failing item goes first. If it left even its separating blank line behind, the good item
    // would not begin on the first line and the comparison would fail.
    const QByteArray bytes = folder.Export({c.item, "gnt,verse,1:1:1,1:1:3"});
    EXPECT_EQ(bytes, FileLines(kGoodGenesisLines));
    const ExportBasState& s = ExportBas();
    ASSERT_EQ(s.RunFailures.size(), 1);
    QString reason = Shown(UiString(c.reason));
    // Reason 231 is followed by the path of the database; the other reasons stand alone.
    if (c.reason == 231) reason += folder.Data() + "kjv.idx";
    EXPECT_EQ(Shown(s.RunFailures[0]), Shown(s.ExportList[1].LogLine) + "\r\n    " + reason);
    ASSERT_EQ(fixture::Messages().size(), 1u);
    // One message carries the heading and the failures together; the final line feed comes from
    // MessageText.
    EXPECT_EQ(MessageText(), Shown(UiString(230)) + "\r\n" + Shown(s.RunFailures[0]) + "\n");
}

// The reasons fall into three groups: 231 when the database file is missing, 232 when a table is
// missing, and 233 when the tables are there but hold nothing for the item. For the last group the
// good KJV has verses 1 to 3 of Genesis 1, so verses 7 to 9 and chapter 2 find nothing.
INSTANTIATE_TEST_SUITE_P(
    Items, ExportFailure,
    ::testing::Values(FailureCase{"VersionDatabaseMissing", KjvDb::Missing, "kjv,verse,1:1:1", 231},
                      FailureCase{"VerseTableMissing", KjvDb::Empty, "kjv,scripture,1:1:1", 232},
                      FailureCase{"ParagraphTableMissing", KjvDb::Empty, "kjv,paragraph+numbers,1:1:1", 232},
                      FailureCase{"IntroTableMissing", KjvDb::Empty, "kjv,intro,1:1:1", 232},
                      FailureCase{"CommentTableMissing", KjvDb::Empty, "kjv,footnotes,1:1:1", 232},
                      FailureCase{"SecondBookMissingAfterTheFirstWasWritten", KjvDb::GenesisOnly,
                                  "kjv,verse,1:50:1,2:1:1", 232},
                      FailureCase{"NoVerseInTheRange", KjvDb::Good, "kjv,verse,1:1:7,1:1:9", 233},
                      FailureCase{"NoParagraphInTheRange", KjvDb::Good, "kjv,paragraph+titles+numbers,1:2:1", 233},
                      FailureCase{"NoNotes", KjvDb::Good, "kjv,notes", 233},
                      FailureCase{"NoIntroduction", KjvDb::Good, "kjv,intro,1:1:1", 233},
                      FailureCase{"NoFootnotes", KjvDb::Good, "kjv,footnotes,1:1:1", 233}),
    [](const auto& info) { return std::string(info.param.name); });

// The version databases are opened exclusively: every writer gives its own
// back when it ends, also when it fails half way.
TEST_F(ExportRun, EveryWriterReleasesItsVersionDatabase) {
    WriteKjv(folder, KjvDb::GenesisOnly);
    WriteGoodGnt();
    ASSERT_TRUE(folder.Open());
    // The first item fails at its second book, with the KJV database already in use. The four WEB
    // items then need their own database again and again, which works only if each writer gives it
    // back.
    folder.Export({"kjv,verse,1:50:1,2:1:1", "gnt,paragraph,1:1:1", "gnt,verse,1:1:1", "gnt,footnotes,1:1:1",
                   "gnt,intro,1:1:1"});
    const WindowBasState& w = WindowBas();
    // Two entries for five items: a database keeps its entry after closing and is marked "CLOSE",
    // and later items use the same entry again.
    ASSERT_EQ(w.OpenDbCount, 2);
    for (int i = 1; i <= w.OpenDbCount; ++i) {
        EXPECT_EQ(w.OpenDbList[size_t(i)].State, "CLOSE") << w.OpenDbList[size_t(i)].Path.toStdString();
        EXPECT_EQ(OpenDb(i), nullptr);
    }
}

TEST_F(ExportRun, WhenNoItemIsWrittenNoFileIsMadeAndTheMessageSaysSo) {
    WriteKjv(folder, KjvDb::Missing);
    ASSERT_TRUE(folder.Open());
    QString path = "unset";
    // Both items fail, for different reasons: the first has no version database, the second has no
    // notes to write.
    folder.Export({"kjv,verse,1:1:1", "kjv,notes"}, &path);
    EXPECT_TRUE(path.isEmpty());
    // This also holds when the folder was never made, since QDir lists nothing for a folder that
    // does not exist.
    EXPECT_TRUE(QDir(folder.Exports()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(ExportBas().RunFailures.size(), 2);
    EXPECT_TRUE(MessageText().endsWith(Shown(UiString(235)) + "\n"));
}

// ---- Per-version tables -----------------------------------------------------------------

TEST_F(ExportRun, MoreThanTenVersionsEachKeepTheirOwnKind) {
    folder.WriteVersion("kjv.idx", SmallGenesis("k"), "VerseSum_kjv");
    QByteArray lines;
    // Twelve versions with identifiers "v1" to "v12" all name "kjv" in their fourth field, so one
    // small database serves them all.
    for (int i = 1; i <= 12; ++i) lines += QString("v%1,V%1,Version %1,kjv,0,1,0\r\n").arg(i).toUtf8();
    QFile list(folder.Data() + "version.txt");
    // Replaces the version list copied by Install, and must do so before Open reads it.
    ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write(lines);
    list.close();
    ASSERT_TRUE(folder.Open());
    ASSERT_EQ(VersionBas().VersionCount, 12);
    InitExportVolume();
    EXPECT_EQ(ExportBas().ExportTypes.size(), 13u);
    // Gives version 11 a kind of its own. The export for "v12" must then set the kind at index 12
    // and leave its neighbour alone.
    ExportBas().ExportTypes[11] = ContentByVerse;
    EXPECT_EQ(folder.Export({"v12,scripture,1:1:2"}), FileLines({"Genesis 1:2  k2", ""}));
    EXPECT_EQ(ExportBas().ExportTypes[11], ContentByVerse);
    EXPECT_EQ(ExportBas().ExportTypes[12], ContentScripture);
}

// ---- The psalm rule ----------------------------------------------------------------------

// Psalms 3 and 4 begin with a heading that is a part of verse 1; Psalm 5's
// verse 1 is whole.
VersionText ThreePsalms() {
    VersionText text;
    auto& psalms = text.books[19];
    for (int c : {3, 4}) {
        psalms.verses.push_back({c, "1", QString("Head%1 one%1.").arg(c), ""});
        psalms.verses.push_back({c, "2", QString("two%1.").arg(c), ""});
        // A part of a verse is written as verse, colon and character positions. "Head3 one3." has
        // six characters up to and including the blank, so "1:0-6" is "Head3 " and "1:6-0" is
        // "one3.", where the 0 after the dash means the end of the verse. Changing the length of
        // the heading means changing both rows.
        psalms.paragraphs.push_back({c, 1, "", "1:0-6", ""});
        psalms.paragraphs.push_back({c, 2, "", "1:6-0,2", ""});
    }
    psalms.verses.push_back({5, "1", "one5.", ""});
    psalms.verses.push_back({5, "2", "two5.", ""});
    psalms.paragraphs.push_back({5, 1, "", "1,2", ""});
    return text;
}

// The number of verse 1 stands before its first later part in every psalm
// of the range, and before a whole verse 1.
TEST_F(ExportRun, ThePsalmRuleHoldsInEveryChapterOfARange) {
    folder.WriteVersion("general/cunpshen.idx", ThreePsalms(), "VerseSum_cunp");
    ASSERT_TRUE(folder.Open());
    const QString reference = QString(40, ' ') + "——诗";
    // The heading lines carry no number although they belong to verse 1; the 1 waits for "one3."
    // and "one4.". Psalm 5 has no heading part, so its paragraph starts with the number at once.
    // Each chapter closes with its own reference and two blank lines, even inside one range.
    EXPECT_EQ(folder.Export({"cunpshen,paragraph+numbers,19:3:1,19:5:2"}),
              FileLines({"Head3 ", "", "1one3.2two3.", reference + "3:1-2", "", "",
                         "Head4 ", "", "1one4.2two4.", reference + "4:1-2", "", "",
                         "1one5.2two5.", reference + "5:1-2", "", ""}));
}

}  // namespace
