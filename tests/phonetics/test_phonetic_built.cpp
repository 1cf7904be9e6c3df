#include "phonetics/PinyinSplit.h"
#include "startup/Passwords.h"
#include "tests/bibletexts/BuiltData.h"
#include "tools/databuilder/PhoneticData.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

std::unique_ptr<dao::Database> OpenBuiltPhonetic() {
    return dao::OpenDatabase(QDir(builtdata::DataDir()).filePath("py.dll"), false, true, BibleDbConnect());
}

TEST(BuiltPhoneticData, EveryVerseOfTheSampleHasPhoneticTextThatPairsWithItsCharacters) {
    auto mainDb = builtdata::OpenMainDb();
    const auto tables = builtdata::BookTables(*mainDb);
    auto py = OpenBuiltPhonetic();
    const auto versions = builtdata::ReadVersionList();
    int verses = 0;
    for (const auto& v : versions) {
        if (!v.Id().startsWith("cunp")) continue;
        for (const bool simplified : {false, true}) {
            auto text = builtdata::OpenVersionDb(builtdata::VersionDbPath(v, simplified));
            for (int b = 1; b <= 66; ++b) {
                auto chinese = text->OpenRecordset(tables[b]);
                auto phonetic = py->OpenRecordset(tables[b]);
                phonetic->SetIndex("PrimaryKey");
                for (; !chinese->Eof(); chinese->MoveNext(), ++verses) {
                    const QString key = chinese->Fields("chpver").Text();
                    phonetic->Seek("=", key);
                    ASSERT_FALSE(phonetic->NoMatch()) << v.Id().toStdString() << " " << b << " " << key.toStdString();
                    const QString content = chinese->Fields("content").Text();
                    const QString pinyin = phonetic->Fields("content").Text();
                    EXPECT_EQ(databuilder::PhoneticCharacterCount(pinyin), databuilder::PairedCharacterCount(content))
                        << key.toStdString() << " " << pinyin.toStdString();
                }
            }
        }
    }
    EXPECT_EQ(verses, 4 * 86);  // two editions in two scripts
}

TEST(BuiltPhoneticData, KnownVersesAndHeadingsReadAsExpected) {
    auto mainDb = builtdata::OpenMainDb();
    const auto tables = builtdata::BookTables(*mainDb);
    auto py = OpenBuiltPhonetic();
    auto genesis = py->OpenRecordset(tables[1]);
    genesis->SetIndex("PrimaryKey");
    genesis->Seek("=", QString("1:1"));
    ASSERT_FALSE(genesis->NoMatch());
    EXPECT_EQ(genesis->Fields("content").Text(), QString("qi3 chu1, shen2 chuang4 zao4 tian1 di4."));
    auto titles = py->OpenRecordset("title");
    titles->SetIndex("PrimaryKey");
    titles->Seek("=", QString("01:001:001"));
    ASSERT_FALSE(titles->NoMatch());
    EXPECT_EQ(titles->Fields("pinyin").Text(), QString("chuang4 zao4 tian1 di4"));
    titles->Seek("=", QString("43:003:001"));
    ASSERT_FALSE(titles->NoMatch());
    EXPECT_EQ(titles->Fields("pinyin").Text().split("\r\n").size(), 2);  // two heading lines
    EXPECT_TRUE(titles->Fields("pinyin").Text().contains("chong2 sheng1"));
}

}  // namespace

namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(BuiltPhoneticData, ReleaseTwoFoldersHoldTheChineseVersionsByScript) {
    const QDir data(builtdata::DataDir());
    struct Case { const char* folder; const char* sameAs; };
    for (const Case& c : {Case{"big5", "general"}, Case{"palvo", "general"}, Case{"gb", "chinese"}}) {
        for (const char* db : {"cunpshen.idx", "cunpgod.idx"}) {
            const QByteArray copy = FileBytes(data.filePath(QString(c.folder) + "/" + db));
            ASSERT_FALSE(copy.isEmpty()) << c.folder << "/" << db;
            EXPECT_EQ(copy, FileBytes(data.filePath(QString(c.sameAs) + "/" + db))) << c.folder << "/" << db;
        }
    }
    for (const char* folder : {"big5", "gb"}) {
        const QByteArray list = FileBytes(data.filePath(QString(folder) + "/version.txt"));
        EXPECT_FALSE(list.isEmpty()) << folder;
        EXPECT_EQ(list, FileBytes(data.filePath("version.txt"))) << folder;
    }
}

}  // namespace
