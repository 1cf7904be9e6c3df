// InitData: the road to loaded tables and every row of the failure table.
// A failure shows its message (text and title exact), ends the program and
// leaves the user's main database as it was.
#include "tests/startup/StartupFixture.h"

#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "platform/Dao.h"
#include "platform/System.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Rebuilds the bundled database of the given folder from a content description. It takes the
// folder as an argument because the rows of the failure table work on folders of their own, not on
// the fixture's. The old file is removed first, so nothing of it can remain in the one built under
// the same name.
void ReplaceMainDbIn(const fixture::ProgramFolder& f, const fixture::MainDbContent& content,
                     const QString& password = fixture::kMainPassword) {
    QFile::remove(f.Data() + "vorla.idx");
    fixture::BuildMainDb(f.Data() + "vorla.idx", content, password);
}

// A file that cannot be opened gives an empty array, while an existing empty file still gives a
// 32-byte hash. Callers can therefore read an empty result as "no readable file", and two such
// results compare equal.
QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// InitData finds its folder through LUMORA_APP_DIR and leaves its results in process-wide state
// such as MainBas(). Each test therefore gets a temporary program folder, a state reset and the
// variable set before its body runs.
class InitDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::ResetProgramState(folder.Config());
        qputenv("LUMORA_APP_DIR", folder.App().toUtf8());
    }
    void TearDown() override {
        // The environment outlives the test. The failure table points the variable at folders of
        // its own, and this one call clears those settings too.
        qunsetenv("LUMORA_APP_DIR");
        // MainDb is null after a failed start, so it is tested before it is closed.
        if (MainBas().MainDb) MainBas().MainDb->Close();
    }
    QString DbPath() const { return folder.Data() + "vorla.idx"; }
    void ReplaceMainDb(const fixture::MainDbContent& content) { ReplaceMainDbIn(folder, content); }
    fixture::ProgramFolder folder;
};

TEST_F(InitDataTest, LoadsEverythingFromTheProgramFolder) {
    folder.WriteDataFile("vorla.chm", "help");
    // 1028 gives locale kind 1 and charset kind 1, so the texts below come from the B columns:
    // "B1" for UI string 1 and "Bc10" for content sign 10.
    platform::SetSystemLcidForTests(1028);
    ASSERT_TRUE(InitData());
    const MainBasState& m = MainBas();
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_EQ(m.AppPath, folder.App());
    EXPECT_EQ(m.DataPath, folder.App() + "data/");
    EXPECT_EQ(m.SoundPath, folder.App() + "sound/");
    EXPECT_EQ(m.HelpFile, folder.Data() + "vorla.chm");
    EXPECT_EQ(m.SystemLcid, 1028);
    EXPECT_EQ(m.LocaleKind, 1);
    EXPECT_EQ(m.CharsetKind, 1);
    ASSERT_TRUE(m.MainDb && m.MainDb->IsOpen());
    EXPECT_EQ(UiString(1), "B1");
    EXPECT_EQ(BibleBas().VolTableName[2], "book2");
    EXPECT_EQ(VersionBas().VersionCount, 2);
    EXPECT_EQ(TextTables().PinyinSigns.size(), 2);
    EXPECT_EQ(TextTables().HanziSigns.size(), 2);
    EXPECT_EQ(WindowBas().ContentSign[10], "Bc10");
    EXPECT_EQ(PinyinBas().PinyinTableCount[26], 37);
    // This call needs both the open database and the loaded version table. A chapter without a row
    // would give 1, so 31 shows that a row was really read.
    EXPECT_EQ(GetVerseSum(1, 1, 1), 31);
    EXPECT_EQ(m.ProgramEnded, 0);
}

// Kind 3 is a locale of its own but shares charset 2 and the G texts with kind 2. Kind and charset
// are therefore checked separately.
TEST_F(InitDataTest, LocaleNumbersChooseTheTextColumns) {
    struct Case { int lcid, kind, charset; QString ui; };
    for (const Case& c : {Case{1028, 1, 1, "B1"}, Case{2052, 2, 2, "G1"}, Case{1033, 3, 2, "G1"},
                          Case{3076, 3, 2, "G1"}}) {
        // The rounds share one process state, so each begins with a reset. The locale number is
        // set after it and before InitData, which derives kind and charset from it.
        fixture::ResetProgramState(folder.Config());
        platform::SetSystemLcidForTests(c.lcid);
        ASSERT_TRUE(InitData());
        EXPECT_EQ(MainBas().LocaleKind, c.kind) << c.lcid;
        EXPECT_EQ(MainBas().CharsetKind, c.charset) << c.lcid;
        EXPECT_EQ(UiString(1), c.ui) << c.lcid;
        MainBas().MainDb->Close();
    }
}

TEST_F(InitDataTest, NoHelpFileLeavesHelpFileEmpty) {
    ASSERT_TRUE(InitData());
    EXPECT_TRUE(MainBas().HelpFile.isEmpty());
}

// The help button's file: the guide's page in the interface's language, a
// compiled help file when there is no guide, nothing when there is neither.
TEST_F(InitDataTest, TheHelpFileIsTheGuidesPageForTheLocale) {
    struct Case {
        int lcid;
        QStringList files;  // in the data folder
        QString helpFile;   // "" none
    };
    const QStringList guides = {"help/guide.zh-Hant.html", "help/guide.zh-Hans.html", "help/guide.en.html"};
    // The English guide is not expected in any row, even for 1033. With guide.en.html and
    // vorla.chm present, 1033 asks for the zh-Hans page, does not find it and falls back to
    // vorla.chm. The last row has a guide in the wrong script and no compiled help, so nothing is
    // chosen.
    const Case cases[] = {
        {1028, guides, "help/guide.zh-Hant.html"},
        {2052, guides, "help/guide.zh-Hans.html"},
        // Other locales read the simplified interface texts: so does their guide.
        {1033, guides, "help/guide.zh-Hans.html"},
        {3076, guides + QStringList{"vorla.chm"}, "help/guide.zh-Hans.html"},
        {1033, {"help/guide.en.html", "vorla.chm"}, "vorla.chm"},
        {1028, {"help/guide.en.html", "vorla.chm"}, "vorla.chm"},
        {2052, {"help/guide.zh-Hant.html"}, ""},
    };
    for (const Case& c : cases) {
        // The rounds share one folder, so the files of the round before must go. The three guides
        // of the first row, for example, would otherwise hide the vorla.chm expected in the fifth.
        QDir(folder.Data() + "help").removeRecursively();
        QFile::remove(folder.Data() + "vorla.chm");
        QDir().mkpath(folder.Data() + "help");
        for (const QString& file : c.files) folder.WriteDataFile(file, "<html></html>");
        fixture::ResetProgramState(folder.Config());
        platform::SetSystemLcidForTests(c.lcid);
        ASSERT_TRUE(InitData());
        // A row without a help file must give an empty path. Joining the data folder with "" would
        // give the folder itself instead.
        EXPECT_EQ(MainBas().HelpFile, c.helpFile.isEmpty() ? QString() : folder.Data() + c.helpFile)
            << c.lcid << " " << c.files.join(' ').toStdString();
        MainBas().MainDb->Close();
    }
}

// One row of the failure table: arrange spoils a fresh folder before InitData runs. The expected
// text is a function because the folder, and with it the path in the message, exists only once the
// loop has made it.
struct FailureCase {
    const char* name;
    std::function<void(const fixture::ProgramFolder&)> arrange;
    // Expected message text from the folder's paths; the title.
    std::function<QString(const fixture::ProgramFolder&)> text;
    QString title;
};

TEST_F(InitDataTest, EachFailureShowsItsMessageAndEndsTheProgram) {
    auto dbPath = [](const fixture::ProgramFolder& f) { return f.Data() + "vorla.idx"; };
    // The bundled file that cannot be opened is named; a failure after it is
    // the user's copy's, made from it at this first start.
    auto cantOpen = [dbPath](const fixture::ProgramFolder& f) { return "Can't open " + dbPath(f); };
    auto cantOpenCopy = [](const fixture::ProgramFolder& f) { return "Can't open " + f.UserMainDb(); };
    auto setup = [](const fixture::ProgramFolder&) { return QString("Please setup again!"); };
    // Takes a pointer to one of the bool members of MainDbContent and returns an arrange step that
    // builds the database with just that table left out. The pointer is captured by value because
    // the returned function runs long after this call has ended.
    auto without = [](bool fixture::MainDbContent::*table) {
        return [table](const fixture::ProgramFolder& f) {
            fixture::MainDbContent content;
            content.*table = false;
            ReplaceMainDbIn(f, content);
        };
    };
    // The expected message shows how far the start came. A missing folder or database asks for a
    // new setup, a bundled file that does not open is named itself, and a missing table is
    // reported against the user's copy.
    const std::vector<FailureCase> cases = {
        {"no data folder",
         [](const fixture::ProgramFolder& f) { QDir(f.Data()).removeRecursively(); }, setup,
         "Lumora 1.0"},
        {"no vorla.idx", [](const fixture::ProgramFolder& f) { f.RemoveDataFile("vorla.idx"); },
         setup, "Lumora 1.0"},
        {"not a database",
         [](const fixture::ProgramFolder& f) {
             f.RemoveDataFile("vorla.idx");
             f.WriteDataFile("vorla.idx", "this is not a database at all");
         },
         cantOpen, "Lumora 1.0"},
        {"wrong password",
         [](const fixture::ProgramFolder& f) { ReplaceMainDbIn(f, {}, "another one"); }, cantOpen,
         "Lumora 1.0"},
        {"no string table", without(&fixture::MainDbContent::stringTable), cantOpenCopy, "Lumora 1.0"},
        {"no volume table", without(&fixture::MainDbContent::volumeTable), cantOpenCopy, "Lumora 1.0"},
        {"no contentsign table", without(&fixture::MainDbContent::contentSignTable), cantOpenCopy, "Lumora 1.0"},
        {"pysign.txt there but unreadable",
         [](const fixture::ProgramFolder& f) {
             f.RemoveDataFile("pysign.txt");
             // A directory of this name exists but cannot be opened for reading as a file. Merely
             // removing pysign.txt would not do, since the start goes on without it.
             QDir(f.Data()).mkdir("pysign.txt");
         },
         cantOpenCopy, "Lumora 1.0"},
        {"no version.txt",
         [](const fixture::ProgramFolder& f) { f.RemoveDataFile("version.txt"); },
         [](const fixture::ProgramFolder& f) { return "Can't find " + f.Data() + "version.txt"; },
         "Lumora 1.0"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its folder, so it gets a new one, and the variable is pointed at it
        // instead of the fixture's folder.
        fixture::ProgramFolder f;
        qputenv("LUMORA_APP_DIR", f.App().toUtf8());
        fixture::ResetProgramState(f.Config());
        c.arrange(f);
        // Hashed after the arranging, so the damage counts as the starting state. Where the file
        // was removed the hash is empty, and the later comparison then also shows that the failed
        // start did not create one.
        const QByteArray before = FileHash(f.Data() + "vorla.idx");
        const QByteArray userBefore = FileHash(f.UserMainDb());
        EXPECT_FALSE(InitData());
        // An assertion that stops the test, because the next lines read element 0.
        ASSERT_EQ(fixture::Messages().size(), 1u);
        EXPECT_EQ(fixture::Messages()[0].text, c.text(f));
        EXPECT_EQ(fixture::Messages()[0].title, c.title);
        EXPECT_EQ(MainBas().ProgramEnded, -1);
        EXPECT_FALSE(MainBas().MainDb) << "the main database is closed";
        EXPECT_EQ(FileHash(f.Data() + "vorla.idx"), before) << "the bundled database is untouched";
        // An empty hash means there was no user's copy before the start. The start may then make
        // one, so there is nothing to compare.
        if (!userBefore.isEmpty()) EXPECT_EQ(FileHash(f.UserMainDb()), userBefore) << "the user's database is untouched";
    }
}

// The user's copy is no database at all: it is kept as it was beside a new
// copy, and said; the program starts.
TEST_F(InitDataTest, AUsersCopyThatIsNoDatabaseIsKeptAsideAndTheProgramStarts) {
    QDir().mkpath(folder.UserData());
    {
        // The block closes the file, which writes its text out before it is hashed and before
        // InitData reads it.
        QFile file(folder.UserMainDb());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's, unreadable");
    }
    const QByteArray userBefore = FileHash(folder.UserMainDb());
    ASSERT_TRUE(InitData());
    ASSERT_EQ(fixture::Messages().size(), 1u);
    const QString aside = folder.UserMainDb() + ".unreadable";
    EXPECT_EQ(fixture::Messages()[0].text, folder.UserMainDb() + " cannot be read (not a database), not even your notes, "
                                           "marks, bookmarks and search history. The file is kept unchanged as " +
                                               aside + "; the program starts with a new file.");
    EXPECT_EQ(FileHash(aside), userBefore);
    ASSERT_TRUE(MainBas().MainDb);
    // The database in use is the new file under the old path, not the one set aside.
    EXPECT_EQ(MainBas().MainDb->Path(), folder.UserMainDb());
}

TEST_F(InitDataTest, MissingSignListsDoNotStopTheStart) {
    fixture::MainDbContent content;
    content.hzSignTables = false;
    ReplaceMainDb(content);
    folder.RemoveDataFile("pysign.txt");
    // The blank line and the line without a comma are skipped, so the count below is 1, for kjv
    // alone.
    folder.WriteDataFile("version.txt", "\njunk line\nkjv,k,K,k,0,0,0\n");
    ASSERT_TRUE(InitData());
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_TRUE(TextTables().HanziSigns.isEmpty());
    EXPECT_TRUE(TextTables().PinyinSigns.isEmpty());
    EXPECT_EQ(VersionBas().VersionCount, 1);
}

// LocaleKindOf works on its argument alone, so no program folder is needed. Numbers other than the
// two, 0 included, give 3.
TEST(LocaleKind, OnlyTheTwoChineseNumbersChangeIt) {
    EXPECT_EQ(LocaleKindOf(1028), 1);
    EXPECT_EQ(LocaleKindOf(2052), 2);
    for (int other : {1033, 3076, 4100, 0}) EXPECT_EQ(LocaleKindOf(other), 3) << other;
}

}  // namespace
