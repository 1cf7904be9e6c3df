// The release the program runs: "1.0" for the shipped programs, "2.0" for the
// developers' ones. The release fixes the title and the settings section, the
// version list's folder, the kinds the Chinese Union editions offer and the
// arrangement of a first run.
#include "tests/startup/StartupFixture.h"

#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "platform/Settings.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests read this list by position: records 1 and 2 are the Chinese Union editions, record 3 is
// the English one. Their order is part of what the tests expect, since VersionTable counts from 1
// in the order of the lines.
const QByteArray kVersions = "cunpshen,c,C,cunpshen,1,1,1\ncunpgod,g,G,cunpgod,1,1,1\nkjv,k,K,kjv,0,1,0\n";

// Each test runs on a program folder of its own, with the program's global state reset and a fresh
// main database. A test picks a release with FixRelease, writes the version list that release
// reads, loads it, then looks at the globals. FixRelease must come before LoadVersionTable or
// LoadSettings, because the release decides which list and which settings section they read.
class ReleaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::ResetProgramState(folder.Config());
        MainBas().AppPath = folder.App();
        MainBas().DataPath = folder.Data();
        fixture::OpenMainDb(folder.Data() + "vorla.idx");
        // The names of the two phonetic kinds.
        auto strings = MainBas().MainDb->OpenRecordset("string", dao::dbOpenTable);
        // The names carry their code and script, so a check can tell which row and column a kind's
        // name came from: code 51 gives "B51" and "G51".
        for (int code : {51, 52}) {
            strings->AddNew();
            strings->Fields("code") = code;
            strings->Fields("big5string") = QString("B%1").arg(code);
            strings->Fields("gbstring") = QString("G%1").arg(code);
            strings->Update();
        }
        strings->Close();
        // Comes after the rows are written and the table closed, so that the names of 51 and 52
        // are among the strings loaded.
        LoadUiStrings();
    }
    void TearDown() override {
        if (MainBas().MainDb) MainBas().MainDb->Close();
        // The release is global to the process: without this, a test that ended on "2.0" would
        // hand it to the next one.
        FixRelease("1.0");
    }
    // The version list of release "2.0" in its script's folder.
    void WriteScriptList(const QString& folderName, const QByteArray& text) {
        QDir(folder.Data()).mkpath(folderName);
        folder.WriteDataFile(folderName + "/version.txt", text);
    }
    static QStringList Kinds(const VersionRec& v) {
        QStringList codes;
        // Natures counts from 1, so the loop takes in NatureCount itself and leaves out entry 0.
        for (int k = 1; k <= v.NatureCount; ++k) codes << v.Natures[k].Code + "=" + v.Natures[k].Name;
        return codes;
    }
    fixture::ProgramFolder folder;
};

TEST_F(ReleaseTest, TheReleaseNamesTheTitleAndTheSettingsSection) {
    for (const char* release : {"1.0", "2.0"}) {
        FixRelease(release);
        EXPECT_EQ(MainBas().ReleaseVersion, release);
        EXPECT_EQ(MainBas().WindowTitle, QString("Lumora ") + release);
        EXPECT_EQ(MainBas().SettingsApp, "Lumora");
        EXPECT_EQ(MainBas().SettingsSection, release);
    }
}

TEST_F(ReleaseTest, ReleaseTwoReadsTheVersionListOfTheScriptsFolder) {
    struct Case { const char* release; int localeKind; const char* list; };
    const Case cases[] = {
        {"1.0", 1, "version.txt"},
        {"1.0", 2, "version.txt"},
        {"2.0", 1, "big5/version.txt"},
        {"2.0", 2, "gb/version.txt"},
        {"2.0", 3, "gb/version.txt"},
    };
    // The record counts are 1, 1 and 2, so a count of 2 shows that the gb list was loaded. The
    // loads follow one another without a reset, so the counts also show that a load replaces the
    // table instead of adding to it.
    folder.WriteDataFile("version.txt", "kjv,k,K,kjv,0,1,0\n");
    WriteScriptList("big5", "cunpshen,B,B,cunpshen,1,1,1\n");
    WriteScriptList("gb", "cunpshen,G,G,cunpshen,1,1,1\ncunpgod,g,G,cunpgod,1,1,1\n");
    for (const Case& c : cases) {
        FixRelease(c.release);
        MainBas().LocaleKind = c.localeKind;
        EXPECT_EQ(VersionListPath(), folder.Data() + c.list) << c.release << " " << c.localeKind;
        ASSERT_TRUE(LoadVersionTable());
        const int expected = QString(c.list) == "version.txt" ? 1 : QString(c.list).startsWith("big5") ? 1 : 2;
        EXPECT_EQ(VersionBas().VersionCount, expected) << c.list;
    }
    // The list in the data folder itself is still there: release "2.0" must not fall back on it,
    // but fail and name the missing path.
    folder.RemoveDataFile("gb/version.txt");
    FixRelease("2.0");
    MainBas().LocaleKind = 2;
    EXPECT_FALSE(LoadVersionTable());
    ASSERT_FALSE(fixture::Messages().empty());
    EXPECT_EQ(fixture::Messages().back().text, "Can't find " + folder.Data() + "gb/version.txt");
}

TEST_F(ReleaseTest, ReleaseTwoAddsPinyinAndZhuyinToTheChineseUnionEditionsOnly) {
    // "2.0" has to come last: the checks of the kind arrows below the loop use the table its pass
    // leaves.
    for (const char* release : {"1.0", "2.0"}) {
        FixRelease(release);
        folder.WriteDataFile("version.txt", kVersions);
        // No locale kind is set here, so the test counts on the state after SetUp leading "2.0" to
        // the gb folder.
        WriteScriptList("gb", kVersions);
        ASSERT_TRUE(LoadVersionTable());
        const auto& t = VersionBas().VersionTable;
        const QStringList chinese = QString(release) == "1.0"
                                        ? QStringList{"BIBLE=G31"}
                                        : QStringList{"BIBLE=G31", "PINYIN=G51", "ZHUYIN=G52"};
        EXPECT_EQ(Kinds(t[1]), chinese) << release;
        EXPECT_EQ(Kinds(t[2]), chinese) << release;
        EXPECT_EQ(Kinds(t[3]), QStringList{"BIBLE=Bible"}) << release;
    }
    // The kind arrows step through all three.
    EXPECT_EQ(GetNextNatureIndex("BIBLE", 1), 2);
    EXPECT_EQ(GetNextNatureIndex("PINYIN", 1), 3);
    // ZHUYIN is the third and last kind, so the next one wraps round to 1; in the same way, the
    // one before BIBLE is 3.
    EXPECT_EQ(GetNextNatureIndex("ZHUYIN", 1), 1);
    EXPECT_EQ(GetPrevNatureIndex("BIBLE", 2), 3);
}

TEST_F(ReleaseTest, FirstRunKindsAreVersionOneInPinyinAndVersionTwoInZhuyin) {
    struct Case { const char* release; QStringList kinds; };
    const Case cases[] = {
        {"1.0", {"BIBLE", "BIBLE", "BIBLE"}},
        {"2.0", {"PINYIN", "ZHUYIN", "BIBLE"}},
    };
    for (const Case& c : cases) {
        FixRelease(c.release);
        folder.WriteDataFile("version.txt", kVersions);
        WriteScriptList("gb", kVersions);
        ASSERT_TRUE(LoadVersionTable());
        // With no kind stored, all four records of a version start with the same kind. Version 3
        // offers BIBLE alone, so it has that under both releases.
        for (int s = 1; s <= 4; ++s) {
            QStringList kinds;
            for (int i = 1; i <= 3; ++i) kinds << VersionBas().VersionTable[i].Nature[s];
            EXPECT_EQ(kinds, c.kinds) << c.release << " record " << s;
        }
    }
}

TEST_F(ReleaseTest, AKindOfReleaseTwoStoredUnderReleaseOneLoadsAsTheFirstKind) {
    FixRelease("1.0");
    // Saved before the table is loaded, as the load takes up the stored kind. Under "1.0" version
    // 1 offers only BIBLE, so PINYIN has to give way.
    settings::SaveSetting("Lumora", "1.0", "Nature1_1", "PINYIN");
    folder.WriteDataFile("version.txt", kVersions);
    ASSERT_TRUE(LoadVersionTable());
    EXPECT_EQ(VersionBas().VersionTable[1].Nature[1], "BIBLE");
    EXPECT_EQ(GetValidNature("ZHUYIN", 2), "BIBLE");
}

TEST_F(ReleaseTest, FirstRunOfReleaseTwoShowsThreePanesOnVersionsOneToThree) {
    FixRelease("2.0");
    LoadSettings();
    const WindowBasState& w = WindowBas();
    EXPECT_EQ(w.WinCount, 3);
    // WinClosed holds -1 for a closed pane and 0 for an open one: panes 1 to 3 are open, which
    // gives the WinCount of 3.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(w.WinRec[n].WinClosed, n == 4 ? -1 : 0) << n;
    const int versions[] = {4, 1, 2, 3, 4};
    for (int n = 0; n <= 4; ++n) EXPECT_EQ(w.WinRec[n].Version, versions[n]) << n;
}

TEST_F(ReleaseTest, EachReleaseKeepsItsOwnSettings) {
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "2");
    settings::SaveSetting("Lumora", "2.0", "DisplayMode", "4");
    for (int n = 1; n <= 4; ++n) {
        // WinCount follows from these entries: "1.0" has panes 1 and 2 open, so 2, and "2.0" has
        // all four open, so 4. A load from the wrong section would show the other's count.
        settings::SaveSetting("Lumora", "1.0", QString("WinClosed%1").arg(n), n <= 2 ? "False" : "True");
        settings::SaveSetting("Lumora", "2.0", QString("WinClosed%1").arg(n), "False");
    }
    FixRelease("2.0");
    LoadSettings();
    EXPECT_EQ(WindowBas().WinCount, 4);
    // Flushed before the reset, so that the second load finds the saved entries in the same
    // settings folder.
    settings::FlushSettings();
    fixture::ResetProgramState(folder.Config());
    FixRelease("1.0");
    LoadSettings();
    EXPECT_EQ(WindowBas().WinCount, 2);
}

}  // namespace
