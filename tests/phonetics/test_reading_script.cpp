// What the Mandarin recordings say: each unit of a chapter is spoken as its
// syllable of the built phonetic text, so the recordings read the words as
// the panes show them, and a neutral tone keeps its digit (without one the
// speech engine reads a syllable in the first tone).
#include "phonetics/PinyinBas.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/TextTables.h"
#include "tests/bibletexts/BuiltData.h"
#include "tools/soundbuilder/ReadingScript.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class MandarinScript : public ::testing::Test {
protected:
    void SetUp() override {
        MainBas().LocaleKind = 1;
        MainBas().CharsetKind = 1;
        MainBas().DataPath = builtdata::DataDir() + "/";
        MainBas().MainDb = builtdata::OpenMainDb();
        LoadUiStrings();
        LoadHanziSigns();
        LoadPinyinSigns();
        InitPinyinTable();
    }
    void TearDown() override {
        MainBas().MainDb.reset();
        ResetMainBasForTests();
        ResetTextTablesForTests();
        ResetPinyinBasForTests();
    }

    // The verses of John 3 in order, from a database of the data set.
    static QStringList John3(dao::Database& db, const QString& table) {
        auto rs = db.OpenRecordset(table);
        rs->SetIndex("PrimaryKey");
        QStringList verses;
        for (int v = 1; v <= 36; ++v) {
            rs->Seek("=", QString("3:%1").arg(v));
            if (rs->NoMatch()) break;
            verses << rs->Fields("content").Text();
        }
        return verses;
    }
};

TEST_F(MandarinScript, UnitsAreSpokenAsTheWordsTheyStandIn) {
    const QString table = builtdata::BookTables(*MainBas().MainDb)[43];
    const auto versions = builtdata::ReadVersionList();
    const auto shen = std::find_if(versions.begin(), versions.end(), [](const auto& v) { return v.Id() == "cunpshen"; });
    ASSERT_NE(shen, versions.end());
    auto text = builtdata::OpenVersionDb(builtdata::VersionDbPath(*shen));
    auto py = dao::OpenDatabase(QDir(builtdata::DataDir()).filePath("py.dll"), false, true, BibleDbConnect());
    const QStringList verses = John3(*text, table), phonetic = John3(*py, table);
    ASSERT_EQ(verses.size(), 36);
    const std::vector<soundbuilder::SpokenUnit> units = soundbuilder::ChineseScript(verses, &phonetic);
    // The first units of verse 2: 這人夜裏來見耶穌，說：「拉比，我們知道你…
    const auto verse2 = std::find_if(units.begin(), units.end(), [](const auto& u) { return u.shown == u"這"; });
    ASSERT_NE(verse2, units.end());
    QStringList spoken;
    for (auto u = verse2; u != units.end() && spoken.size() < 12; ++u) spoken << u->spoken;
    EXPECT_EQ(spoken.join(' ').toStdString(), "zhe4 ren2 ye4 li5 lai2 jian4 ye1 su1 shuo1 la1 bi3 wo3");
    EXPECT_EQ((verse2 + 12)->spoken.toStdString(), "men5");
    for (const auto& u : units) {
        EXPECT_TRUE(u.spoken.back() >= '1' && u.spoken.back() <= '5') << u.shown.toStdString() << " " << u.spoken.toStdString();
    }
}

}  // namespace
