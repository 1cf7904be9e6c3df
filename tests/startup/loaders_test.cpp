// The start-up loaders: UI strings, book table and verse counts, version
// table, sign lists, content signs and the syllable table.
#include "tests/startup/StartupFixture.h"

#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "platform/Dao.h"
#include "platform/Settings.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "platform/CodePage.h"
#include "startup/Edition.h"
#include "startup/ProgramFonts.h"

#include <QSet>
#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <map>

namespace {

// The loaders are called directly, without InitData. SetUp therefore supplies by hand what they
// rely on: the reset state, the two paths and an open main database in MainBas().
class Loaders : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::ResetProgramState(folder.Config());
        MainBas().AppPath = folder.App();
        MainBas().DataPath = folder.Data();
        fixture::OpenMainDb(folder.Data() + "vorla.idx");
    }
    void TearDown() override {
        if (MainBas().MainDb) MainBas().MainDb->Close();
    }
    // Writes a version list and loads it at once. Versions are numbered from 1 in the order of the
    // accepted lines, and the tests use these numbers as indexes. The assertion leaves only this
    // helper when it fails; the calling test goes on.
    void WithVersions(const QByteArray& text) {
        folder.WriteDataFile("version.txt", text);
        ASSERT_TRUE(LoadVersionTable());
    }
    fixture::ProgramFolder folder;
};

// Codes serve as indexes, so the last code, 31, gives a list of 32 texts, and codes without a row,
// such as 3 and 4, hold empty texts. Locale kinds 2 and 3 both read the G column.
TEST_F(Loaders, UiStringsFillGapsWithEmptyTextsAndFollowTheLocaleColumn) {
    struct Case { int localeKind; QString prefix; };
    for (const Case& c : {Case{1, "B"}, Case{2, "G"}, Case{3, "G"}}) {
        MainBas().LocaleKind = c.localeKind;
        LoadUiStrings();
        const QStringList& texts = TextTables().UiStrings;
        ASSERT_EQ(texts.size(), 32) << "the table ends at the last code";
        EXPECT_EQ(texts[0], "");
        EXPECT_EQ(texts[1], c.prefix + "1");
        EXPECT_EQ(texts[2], c.prefix + "2");
        EXPECT_EQ(texts[3], "");
        EXPECT_EQ(texts[4], "");
        EXPECT_EQ(texts[5], c.prefix + "5");
        // A code past the end of the list gives an empty text instead of an error.
        EXPECT_EQ(UiString(40), "");
    }
}

// Each field carries its own prefix and the book's number, so a swapped column or a row in the
// wrong place shows. Book 2, for example, must have 12 chapters and the names gb2, gs2, Book 2 and
// B2.
TEST_F(Loaders, BookTableFollowsTheIndexOrderAndLeavesElementZeroEmpty) {
    LoadVolumeTable();
    const BibleBasState& b = BibleBas();
    EXPECT_TRUE(b.VolTableName[0].isEmpty());
    EXPECT_EQ(b.VolChapterSum[0], 0);
    for (int book = 1; book <= 3; ++book) {
        EXPECT_EQ(b.VolTableName[book], QString("book%1").arg(book));
        EXPECT_EQ(b.VolChapterSum[book], 10 + book);
        EXPECT_EQ(b.VolGbName[book], QString("gb%1").arg(book));
        EXPECT_EQ(b.VolGbSimName[book], QString("gs%1").arg(book));
        EXPECT_EQ(b.VolEName[book], QString("Book %1").arg(book));
        EXPECT_EQ(b.VolESimName[book], QString("B%1").arg(book));
    }
    EXPECT_TRUE(b.VolTableName[4].isEmpty()) << "books without a row stay empty";
}

TEST_F(Loaders, ABookTableOfMoreThan66RowsIsAnError) {
    // The fixture has already opened its database. It is closed before another takes its place.
    MainBas().MainDb->Close();
    const QString path = folder.Data() + "big.idx";
    fixture::MainDbContent content;
    // One row more than the 66 books the table accepts.
    content.volumeRows = 67;
    fixture::BuildMainDb(path, content);
    fixture::OpenMainDb(path);
    EXPECT_THROW(LoadVolumeTable(), dao::DaoError);
}

// The key is the book in two digits followed by the chapter in three: book 1, chapter 1 is 01001
// and book 10, chapter 1 is 10001. A missing row gives 1, but a missing table throws, so the two
// cases must stay apart.
TEST_F(Loaders, GetVerseSumReadsTheVersionsTableByFiveDigitKey) {
    WithVersions("kjv,kjv,KJV,kjv,0,0,0\ncunpshen,c,C,c,1,1,1\ncunpgod,c,C,c,1,1,1\nnrsv,n,N,n,0,0,0\n");
    EXPECT_EQ(GetVerseSum(1, 1, 1), 31);
    EXPECT_EQ(GetVerseSum(2, 1, 1), 18) << "cunpshen reads VerseSum_cunp";
    EXPECT_EQ(GetVerseSum(3, 1, 1), 18) << "cunpgod reads VerseSum_cunp";
    EXPECT_EQ(GetVerseSum(1, 1, 2), 1) << "a chapter without a row gives 1";
    EXPECT_EQ(GetVerseSum(1, 10, 1), 1) << "key 10001, not 01001";
    EXPECT_THROW(GetVerseSum(4, 1, 1), dao::DaoError) << "nrsv has no table";
}

TEST_F(Loaders, VersionTableSkipsLinesWithoutACommaAndSplitsFields) {
    // The first three lines are dropped. Fields are trimmed, the identifier and database name
    // become lower case, and the long name keeps its case. A flag is -1 when its leading number is
    // exactly 1: " 1.0 " and "1abc" set it, 2 does not, and a missing seventh field leaves the
    // outline flag 0.
    WithVersions(
        "\n"
        "   \n"
        "no comma here\n"
        "  KJV , kjv ,  King James  , KJVDB , 0 , 1 , 1  \n"
        "gnt,gnt,Good News,gnt,0,1\n"
        "tcv,tcv,Today,TCV, 1.0 , 2 ,1abc\n");
    const VersionBasState& v = VersionBas();
    // The entries are read by number below, so a wrong count ends the test here.
    ASSERT_EQ(v.VersionCount, 3);
    const VersionRec& kjv = v.VersionTable[1];
    EXPECT_EQ(kjv.Id, "kjv");
    EXPECT_EQ(kjv.ShortName, "KJV");
    EXPECT_EQ(kjv.LongName, "King James");
    EXPECT_EQ(kjv.DbName, "kjvdb");
    EXPECT_EQ(kjv.Chinese, 0);
    EXPECT_EQ(kjv.HasParagh, -1);
    EXPECT_EQ(kjv.HasOutline, -1);
    const VersionRec& gnt = v.VersionTable[2];
    EXPECT_EQ(gnt.HasParagh, -1);
    EXPECT_EQ(gnt.HasOutline, 0) << "six fields: no outline";
    const VersionRec& tcv = v.VersionTable[3];
    EXPECT_EQ(tcv.Chinese, -1) << "1.0 reads as 1";
    EXPECT_EQ(tcv.HasParagh, 0) << "only exactly 1 sets a flag";
    EXPECT_EQ(tcv.HasOutline, -1) << "only the leading number counts";
}

// The kinds are held from element 1, and the first is BIBLE. Here gnt and tcv get INTRO as a
// second kind, while cunpshen and kjv have one only. The name "G31" is UI string 31, which is why
// the strings must be loaded before the versions.
TEST_F(Loaders, VersionKindsComeFromTheIdentifier) {
    LoadUiStrings();  // kind names come from the UI strings, loaded first at start
    WithVersions("cunpshen,c,C,c,1,1,1\ngnt,g,G,g,0,0,0\ntcv,t,T,t,1,0,0\nkjv,k,K,k,0,0,0\n");
    const auto& t = VersionBas().VersionTable;
    ASSERT_EQ(t[1].NatureCount, 1);
    EXPECT_EQ(t[1].Natures[1].Code, "BIBLE");
    EXPECT_EQ(t[1].Natures[1].Name, "G31");
    ASSERT_EQ(t[2].NatureCount, 2);
    EXPECT_EQ(t[2].Natures[1].Name, "Bible");
    EXPECT_EQ(t[2].Natures[2].Code, "INTRO");
    EXPECT_EQ(t[2].Natures[2].Name, "Intro.");
    ASSERT_EQ(t[3].NatureCount, 2);
    EXPECT_EQ(t[3].Natures[2].Code, "INTRO");
    EXPECT_EQ(t[4].NatureCount, 1);
    EXPECT_EQ(t[4].Natures[1].Name, "Bible");
}

// The two numbers in a setting's name are the version and the slot: Nature2_3 belongs to Nature[3]
// of version 2. A stored kind the version lacks falls back to BIBLE, and a stored True cannot give
// paragraphs to a version without them.
TEST_F(Loaders, StoredKindsAndLayoutsAreCheckedAgainstTheVersion) {
    const QString app = MainBas().SettingsApp, section = MainBas().SettingsSection;
    // The settings are saved before WithVersions because loading the version table is what reads
    // them.
    settings::SaveSetting(app, section, "Nature1_1", "INTRO");    // kjv lacks INTRO
    settings::SaveSetting(app, section, "Nature2_2", "INTRO");    // gnt has it
    settings::SaveSetting(app, section, "Nature2_3", "COMMENT");
    settings::SaveSetting(app, section, "ParaghFlag1_1", "True");  // kjv: no paragraphs
    settings::SaveSetting(app, section, "ParaghFlag2_4", "False");
    WithVersions("kjv,k,K,k,0,0,0\ngnt,g,G,g,0,1,0\n");
    const auto& t = VersionBas().VersionTable;
    EXPECT_EQ(t[1].Nature[1], "BIBLE");
    EXPECT_EQ(t[2].Nature[2], "INTRO");
    EXPECT_EQ(t[2].Nature[3], "BIBLE");
    // Slots 2 to 4 have no stored value. They too must be 0, although the default for a version
    // with paragraphs is -1.
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(t[1].ParaghFlag[s], 0);
    EXPECT_EQ(t[2].ParaghFlag[1], -1) << "default true";
    EXPECT_EQ(t[2].ParaghFlag[4], 0);
}

// With the two kinds of gnt, the step after INTRO returns to 1 and the step before BIBLE goes to
// 2. The single kind of kjv leads back to itself. Version search heeds letter case and gives 0
// when nothing matches, a number no version has.
TEST_F(Loaders, NatureStepsWrapAround) {
    WithVersions("gnt,g,G,g,0,0,0\nkjv,k,K,k,0,0,0\n");
    EXPECT_EQ(FindVersionIndex("kjv"), 2);
    EXPECT_EQ(FindVersionIndex("KJV"), 0);
    EXPECT_EQ(GetNatureIndex("INTRO", 1), 2);
    EXPECT_EQ(GetNatureIndex("PINYIN", 1), 1);
    EXPECT_EQ(GetNextNatureIndex("PINYIN", 1), 2) << "an absent kind counts as the first";
    EXPECT_EQ(GetNextNatureIndex("INTRO", 1), 1);
    EXPECT_EQ(GetPrevNatureIndex("BIBLE", 1), 2);
    EXPECT_EQ(GetPrevNatureIndex("BIBLE", 2), 1);
    EXPECT_EQ(GetValidNature("INTRO", 2), "BIBLE");
    EXPECT_EQ(GetValidNature("INTRO", 1), "INTRO");
}

// The loader shows the message itself and reports the failure by returning false, so its caller
// needs no message of its own.
TEST_F(Loaders, MissingVersionListEndsTheProgramWithItsOwnMessage) {
    folder.RemoveDataFile("version.txt");
    EXPECT_FALSE(LoadVersionTable());
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(fixture::Messages()[0].text, "Can't find " + folder.Data() + "version.txt");
    EXPECT_EQ(fixture::Messages()[0].title, "Lumora 1.0");
}

TEST_F(Loaders, PinyinSignsAreTrimmedAndBlankLinesSkipped) {
    // The sample mixes line endings. The carriage return after "-" must be trimmed away with the
    // blanks, or the sign would not match.
    folder.WriteDataFile("pysign.txt", "  '  \n\n   \n-\r\n");
    LoadPinyinSigns();
    EXPECT_EQ(TextTables().PinyinSigns, (QStringList{"'", "-"}));
    folder.RemoveDataFile("pysign.txt");
    // The list still holds the two signs of the first load, so this second call also shows that a
    // missing file clears old entries.
    LoadPinyinSigns();
    EXPECT_TRUE(TextTables().PinyinSigns.isEmpty()) << "a missing file leaves the list empty";
}

TEST_F(Loaders, HanziSignsFollowTheCharsetColumn) {
    MainBas().CharsetKind = 1;
    LoadHanziSigns();
    EXPECT_EQ(TextTables().HanziSigns, (QStringList{"hzsign-b1", "hzsign-b2"}));
    EXPECT_EQ(TextTables().RHanziSigns, (QStringList{"rhzsign-b1", "rhzsign-b2"}));
    MainBas().CharsetKind = 2;
    // Loading again after the charset changes must replace the list. Appending would leave four
    // signs instead of the two expected.
    LoadHanziSigns();
    EXPECT_EQ(TextTables().HanziSigns, (QStringList{"hzsign-g1", "hzsign-g2"}));
}

TEST_F(Loaders, MissingHzSignTableLeavesBothListsEmptyWithoutFailing) {
    MainBas().MainDb->Close();
    const QString path = folder.Data() + "nosigns.idx";
    fixture::MainDbContent content;
    content.hzSignTables = false;
    fixture::BuildMainDb(path, content);
    fixture::OpenMainDb(path);
    // An old entry is put in on purpose: the list has to be emptied even though there is no table
    // to fill it from.
    TextTables().HanziSigns = {"stale"};
    EXPECT_NO_THROW(LoadHanziSigns());
    EXPECT_TRUE(TextTables().HanziSigns.isEmpty());
    EXPECT_TRUE(TextTables().RHanziSigns.isEmpty());
}

// The code is the index, so rows may leave gaps: code 5 has no row and its element stays empty.
TEST_F(Loaders, ContentSignsAreStoredByCode) {
    MainBas().CharsetKind = 1;
    LoadContentSigns();
    EXPECT_EQ(WindowBas().ContentSign[0], "Bc0");
    EXPECT_EQ(WindowBas().ContentSign[10], "Bc10");
    EXPECT_EQ(WindowBas().ContentSign[5], "");
}

TEST_F(Loaders, AContentSignCodeAbove10IsAnError) {
    {
        // The block ends the recordset's life before the loader opens the same table.
        auto rs = MainBas().MainDb->OpenRecordset("contentsign");
        rs->AddNew();
        // One past code 10, the highest the loader accepts. It must be refused, not used as an
        // index.
        rs->Fields("code") = 11;
        rs->Update();
        rs->Close();
    }
    EXPECT_THROW(LoadContentSigns(), dao::DaoError);
}

// A number stored as a double beyond the whole numbers (or NaN, as text) has no
// integer to round to: each loader refuses it as a loading error instead of
// converting it.
TEST_F(Loaders, NumbersOutsideTheWholeNumberRangeAreLoadingErrors) {
    // GetVerseSum finds its table through the version's number, so version 1 must be loaded for
    // VerseSum_kjv to be read.
    WithVersions("kjv,kjv,KJV,kjv,0,0,0\n");
    const double inf = std::numeric_limits<double>::infinity();
    // 1e19 already exceeds the largest signed 64-bit number, about 9.22e18. The two texts show
    // that a value stored as a string is held to the same limit.
    const QVariant values[] = {1e19, -1e19, 1e300, inf, -inf, QString("nan"), QString("1e300")};
    // Joins a loader to one numeric field it reads. The calls are wrapped in lambdas so that
    // GetVerseSum, which needs arguments, fits the same table.
    struct Loader {
        const char* table;
        const char* field;  // of the table's first row
        std::function<void()> load;
    };
    const Loader loaders[] = {
        {"string", "code", [] { LoadUiStrings(); }},
        {"contentsign", "code", [] { LoadContentSigns(); }},
        {"volume", "chaptersum", [] { LoadVolumeTable(); }},
        {"VerseSum_kjv", "versesum", [] { GetVerseSum(1, 1, 1); }},
    };
    // Writes one value into the first row and returns the value it replaced, so the same helper
    // both spoils the row and restores it.
    const auto setFirstRow = [](const Loader& loader, const QVariant& value) {
        auto rs = MainBas().MainDb->OpenRecordset(loader.table);
        rs->MoveFirst();
        const QVariant before = rs->Fields(loader.field).Value();
        rs->Edit();
        rs->Fields(loader.field) = value;
        rs->Update();
        rs->Close();
        return before;
    };
    for (const Loader& loader : loaders) {
        // The load must succeed on good data first. Only then does a later error come from the
        // spoiled number.
        ASSERT_NO_THROW(loader.load()) << loader.table;
        for (const QVariant& value : values) {
            const QVariant before = setFirstRow(loader, value);
            EXPECT_THROW(loader.load(), dao::DaoError) << loader.table << " " << value.toString().toStdString();
            // The good value goes back before the next round, so each error is caused by one bad
            // value alone.
            setFirstRow(loader, before);
        }
    }
}

// The table is built from the program itself, without a database or folder, so this test needs no
// fixture.
TEST(PinyinTable, Holds430SyllablesInRowsByFirstLetter) {
    ResetPinyinBasForTests();
    InitPinyinTable();
    const PinyinBasState& p = PinyinBas();
    // The counts add up to 430. The rows for i, u and v exist but are empty.
    const std::map<char, int> counts = {
        {'a', 5},  {'b', 16}, {'c', 35}, {'d', 26}, {'e', 5},  {'f', 9},  {'g', 23}, {'h', 24},
        {'i', 0},  {'j', 14}, {'k', 21}, {'l', 26}, {'m', 21}, {'n', 27}, {'o', 2},  {'p', 17},
        {'q', 14}, {'r', 14}, {'s', 35}, {'t', 20}, {'u', 0},  {'v', 0},  {'w', 9},  {'x', 14},
        {'y', 16}, {'z', 37}};
    int total = 0;
    QSet<QString> all;
    for (const auto& [letter, count] : counts) {
        // Letters map to rows 1 to 26: 'a' gives 1 and 'z' gives 26. Row 0 and slot 0 of each
        // letter's row stay unused.
        const int row = letter - 'a' + 1;
        EXPECT_EQ(p.PinyinTableCount[row], count) << letter;
        EXPECT_TRUE(p.PinyinTable[row][0].isEmpty());
        for (int slot = 1; slot <= p.PinyinTableCount[row]; ++slot) {
            EXPECT_EQ(p.PinyinTable[row][slot][0], QChar(letter));
            all.insert(p.PinyinTable[row][slot]);
        }
        total += p.PinyinTableCount[row];
    }
    EXPECT_EQ(total, 430);
    // A set keeps one copy of equal texts, so its size matches the total only when no syllable
    // occurs twice.
    EXPECT_EQ(all.size(), 430) << "no syllable twice";
    EXPECT_EQ(p.PinyinTableCount[0], 0);
    for (const char* s : {"zhuang", "lve", "hng", "dianr", "yo", "shei", "nv", "er"}) {
        EXPECT_TRUE(all.contains(s)) << s;
    }
}

}  // namespace

namespace {

// In this edition the names are held as GBK bytes, one character for each byte. They are turned
// back with ToUnicode before comparing, and the two characters of the short name take 2 x 2 = 4
// places. The database name must still change from "Cunp" to "cunp".
TEST_F(Loaders, PalvoCaseChangesLeaveChineseNamesIntact) {
    // The edition is set before the list is loaded, because it decides how the names are held.
    SetCurrentEdition(PalvoEdition());
    // The GBK bytes of these characters include Latin-1 letters (0xE5, 0xF2)
    // that a case change of the code-page form would alter.
    const QString shortName = QString::fromUtf8("简体");
    WithVersions(("cunpshen," + shortName + ",\xe5\x92\x8c\xe5\x90\x88\xe6\x9c\xac,Cunp,1,1,1\n").toUtf8());
    const VersionRec& v = VersionBas().VersionTable[1];
    EXPECT_EQ(codepage::ToUnicode(v.ShortName), shortName);
    EXPECT_EQ(codepage::ToUnicode(v.LongName), QString::fromUtf8("和合本"));
    EXPECT_EQ(v.ShortName.size(), 4) << "held as GBK byte pairs";
    EXPECT_EQ(v.DbName, "cunp");
    // The edition is shared by the whole process and must be put back for later tests. The checks
    // above are expectations, not assertions, so a failed one does not skip this line.
    SetCurrentEdition(KetrinEdition());
}

TEST(ProgramFontsTest, ThreeFontsAreMadeAndDeleted) {
    fixture::EnsureApp();
    // Other objects may already be alive in the process, so the test compares with this starting
    // count instead of a fixed number.
    const int before = platform::LiveGdiObjectCount();
    CreateTextFonts();
    EXPECT_NE(ProgramFonts().FontText, 0);
    EXPECT_NE(ProgramFonts().FontMenu, 0);
    EXPECT_NE(ProgramFonts().FontPaneId, 0);
    EXPECT_EQ(platform::LiveGdiObjectCount(), before + 3);
    DeleteFonts();
    // Deleting must also set the handle to 0, so that no stale handle is left to use. The count
    // below shows that the objects themselves are gone too.
    EXPECT_EQ(ProgramFonts().FontText, 0);
    EXPECT_EQ(platform::LiveGdiObjectCount(), before);
}

}  // namespace
