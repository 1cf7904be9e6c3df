// Settings: first run, round trips (also under a comma locale), garbage
// values, the write order's side rules and the start values.
#include "tests/startup/StartupFixture.h"

#include "annotations/ColorBas.h"
#include "mainwindow/HookBas.h"
#include "mainwindow/TipsBas.h"
#include "navigation/OutLineBas.h"
#include "navigation/SelBibleBas.h"
#include "panes/WindowBas.h"
#include "phonetics/SoundBas.h"
#include "platform/Settings.h"
#include "search/FindBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "platform/CodePage.h"
#include "startup/Edition.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// Drives loading and saving of settings against a store in a temporary folder of its own. A test
// puts raw texts there with Store, or changes the program's global state and saves it, then calls
// NextRun so that LoadSettings reads afresh, and checks the globals or, through Stored, the texts
// kept. The order matters: LoadSettings reads once per run, and SaveSettings writes nothing unless
// it has read. Flags in the globals hold -1 for true and 0 for false.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { fixture::ResetProgramState(config.path()); }
    // While the folder stands: the store would write what is pending when the
    // process ends, making the folder again.
    void TearDown() override { settings::FlushSettings(); }
    // Another run of the program against the same store.
    void NextRun() {
        // Pending writes go out before the state is reset, so the next load finds what this run
        // saved.
        settings::FlushSettings();
        fixture::ResetProgramState(config.path());
    }
    // Writes the text as given, past the checks of the program, so a test can plant values that
    // SaveSettings would not produce, such as "0,4" or "maybe". LoadSettings sees them only if it
    // has not yet run since the last reset.
    void Store(const QString& key, const QString& value) {
        settings::SaveSetting("Lumora", "1.0", key, value);
    }
    QString Stored(const QString& key) { return settings::GetSetting("Lumora", "1.0", key, "<none>"); }
    QTemporaryDir config;
};

// The shutdown's write of the arrangement, when the file cannot take it (a
// folder in its place), ends in one message: the interface's text and the
// file; a file that takes it, in none.
TEST_F(SettingsTest, AnArrangementThatCannotBeWrittenIsToldNamingTheFile) {
    // Size 390 makes 389 the last valid index. Only text340 belongs in the expected message; the
    // other three are filled too, so that the exact comparison below fails if one of them is
    // added.
    TextTables().UiStrings.resize(390);
    for (int code : {340, 341, 388, 389}) TextTables().UiStrings[code] = QString("text%1").arg(code);
    // A folder under the file's name blocks the write even for root, whom a read-only mode would
    // not stop.
    ASSERT_TRUE(QDir(config.path()).mkdir("Lumora.ini"));
    // Without this load the save would have nothing to write, and so no failure to tell.
    LoadSettings();
    SaveSettings();
    ASSERT_EQ(fixture::Messages().size(), 1u);
    // A folder in the file's place: nothing the permissions tell, so no reason line.
    EXPECT_EQ(fixture::Messages()[0].text, "text340\n" + config.path() + "/Lumora.ini");
    EXPECT_EQ(fixture::Messages()[0].title, MainBas().WindowTitle);

    // rmdir removes only an empty folder, so this also checks that the failed save left nothing
    // inside it.
    ASSERT_TRUE(QDir(config.path()).rmdir("Lumora.ini"));
    NextRun();
    // Drops the message of the first half, so that the check below counts only the second save.
    fixture::Messages().clear();
    LoadSettings();
    SaveSettings();
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_TRUE(QFile::exists(config.path() + "/Lumora.ini"));
}

TEST_F(SettingsTest, FirstRunWithAnEmptyStoreGivesOnePaneAtTheStart) {
    LoadSettings();
    const WindowBasState& w = WindowBas();
    EXPECT_EQ(w.WinCount, 1);
    EXPECT_EQ(w.WinSlot[1], 1);
    EXPECT_EQ(w.WinRec[1].WinClosed, 0);
    for (int n = 2; n <= 4; ++n) EXPECT_EQ(w.WinRec[n].WinClosed, -1) << n;
    // Record 0 gets defaults like the four panes, but with font size 18 instead of 22. Record 2
    // alone starts with sound mode 1.
    for (int n = 0; n <= 4; ++n) {
        const WindowRec& r = w.WinRec[n];
        EXPECT_EQ(r.Code, "1:1:1");
        EXPECT_EQ(r.Version, 1);
        EXPECT_EQ(r.Volume, 1);
        EXPECT_EQ(r.Chapter, 1);
        EXPECT_EQ(r.LockFlag, -1);
        EXPECT_EQ(r.FontName, "verdana");
        EXPECT_EQ(r.FontSize, n == 0 ? 18 : 22);
        EXPECT_EQ(r.BkgColor, -1);
        EXPECT_EQ(r.DropDownFlag, -1);
        EXPECT_EQ(r.SoundMode, n == 2 ? 1 : 2);
        EXPECT_EQ(w.WinRecIdx[n], n);
        EXPECT_EQ(r.WinId, n);
    }
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate1, 0.5);
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate2, 0.5);
    EXPECT_EQ(SelBibleBas().SelBibleAbFlag, 0);
    EXPECT_EQ(SelBibleBas().SelBibleJumpAtonce, -1);
    EXPECT_EQ(SelBibleBas().SelBibleAreaId, 3);
    EXPECT_EQ(TipsBas().LoadTipsFlag, -1);
    EXPECT_EQ(SoundBas().LoopPlayFlag, -1);
    EXPECT_EQ(ColorBas().CurMarkColor, 2);
}

TEST_F(SettingsTest, StartValuesOfTheOtherSubsystems) {
    // Each of these is first set away from its start value, so the checks prove that LoadSettings
    // assigns them: the rate goes from 0.6 back to 0.25, the height from 400 to 230.
    FindBas().FindResultShown = -1;
    FindBas().FromBook = 4;
    HookBas().WheelWin = 2;
    OutLineBas().OutLineRate = 0.6;
    SelBibleBas().SelBibleFrmH = 400;
    LoadSettings();
    EXPECT_EQ(FindBas().FindResultShown, 0);
    EXPECT_EQ(FindBas().FromBook, 0);
    EXPECT_EQ(HookBas().WheelWin, -1);
    EXPECT_DOUBLE_EQ(OutLineBas().OutLineRate, 0.25);
    EXPECT_EQ(SelBibleBas().SelBibleFrmH, 230);
    EXPECT_EQ(SelBibleBas().SelBibleFrmLeft, -1000);
    EXPECT_EQ(WindowBas().CurSelection.Win, -1);
    EXPECT_EQ(WindowBas().SelectionColor, platform::RGB(215, 225, 245));
    EXPECT_EQ(WindowBas().BackColors[4], platform::RGB(221, 236, 253));
    EXPECT_EQ(WindowBas().TextColors[1], platform::RGB(0, 65, 115));
    EXPECT_EQ(ColorBas().MarkColors[14], platform::RGB(220, 223, 252));
    // The MCI driver entry goes into the program's own folder, never a system file.
    QSettings ini(config.path() + "/system.ini", QSettings::IniFormat);
    EXPECT_EQ(ini.value("MCI/mp3audio").toString(), "mciqtz.drv");
}

TEST_F(SettingsTest, LoadSettingsRunsOncePerRun) {
    LoadSettings();
    // A second read would put back the default volume 1, as the store holds none; 40 staying shows
    // that the second call does nothing to it.
    WindowBas().WinRec[1].Volume = 40;
    LoadSettings();
    EXPECT_EQ(WindowBas().WinRec[1].Volume, 40);
}

TEST_F(SettingsTest, EverythingWrittenAtExitIsReadBackNextRun) {
    LoadSettings();
    WindowBasState& w = WindowBas();
    // The count must equal the number of records not closed, here 1 and 2, or the next load falls
    // back to one pane. Record 2 starts closed, so it is opened along with the count.
    w.WinCount = 2;
    w.WinRec[2].WinClosed = 0;
    // A permutation of 0 to 4; a repeated number would make the load drop the whole order.
    w.WinRecIdx = {0, 2, 1, 3, 4};
    WindowRec& r = w.WinRec[2];
    r.Code = "43:3:16";
    r.Volume = 43;
    r.Chapter = 3;
    r.Version = 1;
    r.LockFlag = 0;
    r.CommentFlag = -1;
    r.FontName = "Times New Roman";
    r.FontSize = 30;
    r.BkgColorId = 3;
    r.FontColorId = 4;
    r.BkgColor = 0x123456;
    // Colour 0 is a real value and must come back as 0, not as the default -1.
    r.TextColor = 0;
    r.DropDownFlag = 0;
    // Marks the record as laid out, so the save takes its top line from the scroll bar: 77 comes
    // back as CurSaveLine. Record 3 lacks the mark, so its CurSaveLine 12 is kept and its scroll
    // value 0 is ignored.
    r.Inited = -1;
    r.Scroll.Value = 77;
    WindowBas().WinRec[3].CurSaveLine = 12;  // never laid out in this run
    WindowBas().WinRec[3].Scroll.Value = 0;
    // The default of record 2 is 1, so 2 can come back only from the store.
    r.SoundMode = 2;
    SettingsBas().WinRate1 = 0.3;
    SettingsBas().WinRate2 = 0.65;
    SelBibleBas().SelBibleAbFlag = -1;
    SelBibleBas().SelBibleJumpAtonce = 0;
    SelBibleBas().SelBibleAreaId = 2;
    TipsBas().LoadTipsFlag = 0;
    ColorBas().CurMarkColor = 9;
    SoundBas().LoopPlayFlag = 0;
    MainBas().NotPlayLogoAviFlag = -1;
    SaveSettings();

    NextRun();
    LoadSettings();
    const WindowRec& back = WindowBas().WinRec[2];
    EXPECT_EQ(WindowBas().WinCount, 2);
    EXPECT_EQ(WindowBas().WinRecIdx, (std::array<int, 5>{0, 2, 1, 3, 4}));
    EXPECT_EQ(WindowBas().WinSlot[1], 1);
    EXPECT_EQ(WindowBas().WinSlot[2], 2);
    EXPECT_EQ(back.Code, "43:3:16");
    EXPECT_EQ(back.Volume, 43);
    EXPECT_EQ(back.Chapter, 3);
    EXPECT_EQ(back.LockFlag, 0);
    EXPECT_EQ(back.CommentFlag, -1);
    EXPECT_EQ(back.FontName, "Times New Roman");
    EXPECT_EQ(back.FontSize, 30);
    EXPECT_EQ(back.BkgColorId, 3);
    EXPECT_EQ(back.FontColorId, 4);
    EXPECT_EQ(back.BkgColor, 0x123456);
    EXPECT_EQ(back.TextColor, 0);
    EXPECT_EQ(back.DropDownFlag, 0);
    EXPECT_EQ(back.CurSaveLine, 77);
    EXPECT_EQ(WindowBas().WinRec[3].CurSaveLine, 12) << "a pane not laid out keeps its stored top line";
    EXPECT_EQ(back.SoundMode, 2);
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate1, 0.3);
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate2, 0.65);
    EXPECT_EQ(SelBibleBas().SelBibleAbFlag, -1);
    EXPECT_EQ(SelBibleBas().SelBibleJumpAtonce, 0);
    EXPECT_EQ(SelBibleBas().SelBibleAreaId, 2);
    EXPECT_EQ(TipsBas().LoadTipsFlag, 0);
    EXPECT_EQ(ColorBas().CurMarkColor, 9);
    EXPECT_EQ(SoundBas().LoopPlayFlag, 0);
    // Asked with the default false, so -1 can come only from the stored word.
    EXPECT_EQ(ReadBoolSetting("NotPlayLogoAviFlag", false), -1);
}

TEST_F(SettingsTest, StoredFormsAreTheWordsAndDecimalTexts) {
    LoadSettings();
    SettingsBas().WinRate1 = 0.25;
    SaveSettings();
    EXPECT_EQ(Stored("LockFlag1"), "True");
    EXPECT_EQ(Stored("CommentFlag1"), "False");
    EXPECT_EQ(Stored("WinRate1"), "0.25");
    EXPECT_EQ(Stored("WinClosed0"), "False") << "record 0 is written, though never read";
    EXPECT_EQ(Stored("SelBibleFrmH"), "230");
    EXPECT_EQ(Stored("CurTipsId"), "<none>") << "tips never read in this run: the stored place stays";
    EXPECT_EQ(Stored("MainDbPassword"), "<none>") << "passwords are never written";
    EXPECT_EQ(Stored("BibleDbPassword"), "<none>");
}

TEST_F(SettingsTest, NothingIsWrittenWhenTheSettingsWereNeverRead) {
    // The globals do not hold this 40, so a save without a load would overwrite it with a start
    // value.
    Store("Volume1", "40");
    SaveSettings();
    EXPECT_EQ(Stored("Volume1"), "40");
    EXPECT_EQ(Stored("DisplayMode"), "<none>");
}

TEST_F(SettingsTest, RatesSurviveACommaLocale) {
    // Copied into a string, because the next setlocale call may overwrite the text the returned
    // pointer leads to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const QLocale previousDefault;
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // The C library and Qt keep separate locales, so both are switched; a number formatted by
    // either would read "0,3".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    LoadSettings();
    SettingsBas().WinRate1 = 0.3;
    SettingsBas().WinRate2 = 0.7;
    SaveSettings();
    EXPECT_EQ(Stored("WinRate1"), "0.3");
    NextRun();
    LoadSettings();
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate1, 0.3);
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate2, 0.7);
    // A comma written by an older store is read as the decimal sign too.
    Store("WinRate1", "0,4");
    NextRun();
    LoadSettings();
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate1, 0.4);
    // Both locales belong to the whole process and would otherwise carry over into later tests.
    QLocale::setDefault(previousDefault);
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(SettingsTest, GarbageOrOutOfRangeValuesGiveTheDefaults) {
    struct Case { const char* key; const char* value; };
    // Values fail in different ways: no number ("x"), below the range (mark colour 1, where 2 is
    // the lowest), above it (five panes of four, a text colour over 0xFFFFFF), a fraction for a
    // whole number ("2.5"), or a word other than True or False. Each falls back to its own
    // default: font size 0 gives 22 for record 1, "big" gives 18 for record 0.
    const Case garbage[] = {
        {"Volume1", "x"},        {"Chapter1", "0"},       {"Version1", "-3"},
        {"LockFlag1", "maybe"},  {"BkgColorId1", "9"},    {"FontColorId1", "2.5"},
        {"BkgColor1", "-2"},     {"TextColor1", "99999999"}, {"DropDownFlag1", ""},
        {"CurSaveLine1", "-1"},  {"SoundMode1", "1e9"},   {"SeqWindow1", "7"},
        {"FontSize1", "0"},      {"FontSize0", "big"},    {"DisplayMode", "5"},
        {"WinClosed1", "yes"},   {"WinRate1", "1.5"},     {"WinRate2", "abc"},
        {"SelBibleAreaId", "4"}, {"SelBibleJumpAtonce", "?"}, {"LoadTipsFlag", "--"},
        {"LoopPlayFlag", "x"},   {"CurMarkColor", "1"},   {"NotPlayLogoAviFlag", "sure"},
    };
    for (const Case& c : garbage) Store(c.key, c.value);
    NextRun();
    LoadSettings();
    const WindowRec& r = WindowBas().WinRec[1];
    EXPECT_EQ(r.Volume, 1);
    EXPECT_EQ(r.Chapter, 1);
    EXPECT_EQ(r.Version, 1);
    EXPECT_EQ(r.LockFlag, -1);
    EXPECT_EQ(r.BkgColorId, 1);
    EXPECT_EQ(r.FontColorId, 1);
    EXPECT_EQ(r.BkgColor, -1);
    EXPECT_EQ(r.TextColor, -1);
    EXPECT_EQ(r.DropDownFlag, -1);
    EXPECT_EQ(r.CurSaveLine, 0);
    EXPECT_EQ(r.SoundMode, 2);
    EXPECT_EQ(r.FontSize, 22);
    EXPECT_EQ(WindowBas().WinRec[0].FontSize, 18);
    EXPECT_EQ(WindowBas().WinRecIdx, (std::array<int, 5>{0, 1, 2, 3, 4}));
    EXPECT_EQ(WindowBas().WinCount, 1);
    EXPECT_EQ(r.WinClosed, 0);
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate1, 0.5);
    EXPECT_DOUBLE_EQ(SettingsBas().WinRate2, 0.5);
    EXPECT_EQ(SelBibleBas().SelBibleAreaId, 3);
    EXPECT_EQ(SelBibleBas().SelBibleJumpAtonce, -1);
    EXPECT_EQ(TipsBas().LoadTipsFlag, -1);
    EXPECT_EQ(SoundBas().LoopPlayFlag, -1);
    EXPECT_EQ(ColorBas().CurMarkColor, 2);
    EXPECT_EQ(ReadBoolSetting("NotPlayLogoAviFlag", false), 0);
}

TEST_F(SettingsTest, ARepeatedWindowNumberFallsBackToTheNaturalOrder) {
    // Each number is in range by itself; only together do they break the order. The whole order is
    // then replaced, not just the repeated entry.
    Store("SeqWindow1", "2");
    Store("SeqWindow2", "2");
    NextRun();
    LoadSettings();
    EXPECT_EQ(WindowBas().WinRecIdx, (std::array<int, 5>{0, 1, 2, 3, 4}));
}

TEST_F(SettingsTest, AnArrangementThatDoesNotMatchTheCountFallsBackToOnePane) {
    // Three panes are claimed, but only 2 and 3 are open: 1 is stored as closed and 4 is closed by
    // default. Pane 1 is then opened again as the only one.
    Store("DisplayMode", "3");
    Store("WinClosed1", "True");
    Store("WinClosed2", "False");
    Store("WinClosed3", "False");
    NextRun();
    LoadSettings();
    EXPECT_EQ(WindowBas().WinCount, 1);
    EXPECT_EQ(WindowBas().WinSlot[1], 1);
    EXPECT_EQ(WindowBas().WinRec[1].WinClosed, 0);
}

TEST_F(SettingsTest, MarkColourOutsideThePaletteBecomes2) {
    for (const auto& [stored, expected] : std::vector<std::pair<QString, int>>{
             {"1", 2}, {"0", 2}, {"15", 2}, {"14", 14}, {"3", 3}}) {
        // InitMarkColor reads the store at each call, so no new run is needed between the values.
        // 14 is the highest colour accepted; 15 already gives 2.
        Store("CurMarkColor", stored);
        InitMarkColor();
        EXPECT_EQ(ColorBas().CurMarkColor, expected) << stored.toStdString();
    }
}

// The result does not grow steadily with the width: 720 gives 1024x768, while 800 gives 640x480
// and 1024 gives 800x600. A change to the rule has to keep these single cases. The function needs
// no store, hence no fixture.
TEST(NormalSize, ByScreenWidth) {
    struct Case { int screen, width, height; };
    for (const Case& c : {Case{600, 640, 480}, Case{640, 640, 480}, Case{720, 1024, 768},
                          Case{800, 640, 480}, Case{1024, 800, 600}, Case{1280, 1024, 768},
                          Case{3840, 1024, 768}}) {
        qint32 w = 0, h = 0;
        NormalSizeForScreen(c.screen, w, h);
        EXPECT_EQ(w, c.width) << c.screen;
        EXPECT_EQ(h, c.height) << c.screen;
    }
}

}  // namespace

namespace {

TEST_F(SettingsTest, TheCommandLineSkipsTheLogoAndSpacesAloneDoNot) {
    struct Case { QString commandLine; QString stored; int expected; };
    const Case cases[] = {
        {"", "", 0}, {"   ", "", 0}, {"   ", "True", -1}, {"x", "", -1}, {" /nologo ", "False", -1},
    };
    for (const Case& c : cases) {
        fixture::ResetProgramState(config.path());
        // "False" is written out even where a case names no value, because the folder is shared by
        // all cases: the "True" of the third would otherwise still stand in the fourth and hide
        // whether "x" alone skips the logo.
        Store("NotPlayLogoAviFlag", c.stored.isEmpty() ? "False" : c.stored);
        MainBas().CommandLine = c.commandLine;
        DecideLogo();
        EXPECT_EQ(MainBas().NotPlayLogoAviFlag, c.expected) << c.commandLine.toStdString();
    }
}

TEST_F(SettingsTest, CharsPerHanziFollowsTheEdition) {
    SetCurrentEdition(PalvoEdition());
    // Set to 1 after the edition is chosen, so the 2 below must come from LoadSettings. The last
    // check needs no load: choosing the other edition is enough to give 1.
    codepage::SetCharsPerHanzi(1);
    LoadSettings();
    EXPECT_EQ(codepage::CharsPerHanzi(), 2);
    SetCurrentEdition(KetrinEdition());
    EXPECT_EQ(codepage::CharsPerHanzi(), 1);
}

}  // namespace
