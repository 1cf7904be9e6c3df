// The settings store keeps every value as the text it was given, across a
// reopening of the store, and a key never written reads as its default.
#include "platform/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings::SetConfigFolderForTests(dir_.path());
    }
    void TearDown() override { settings::SetConfigFolderForTests(""); }

    // Flushes and drops the open store, so the next read comes from the file.
    void Reopen() {
        settings::FlushSettings();
        settings::SetConfigFolderForTests(dir_.path());
    }

    QTemporaryDir dir_;
};

TEST_F(SettingsStoreTest, ValuesComeBackAsTheTextsWritten) {
    const QString values[] = {
        "43:3:16",  "1,2,3,4",      " leading and trailing ", "\"quoted\"", "@Variant(x)", "back\\slash",
        "a=b;c",    "[section]",    "true",                   "0.5",        "",            QString::fromUtf8("和合本 神"),
        "line\nbreak",
    };
    int n = 0;
    for (const QString& v : values) settings::SaveSetting("Lumora", "1.0", QString("Key%1").arg(n++), v);
    Reopen();
    n = 0;
    for (const QString& v : values) {
        EXPECT_EQ(settings::GetSetting("Lumora", "1.0", QString("Key%1").arg(n++), "<default>"), v) << v.toStdString();
    }
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "NeverWritten", "<default>"), "<default>");
    EXPECT_EQ(settings::GetSetting("Lumora", "2.0", "Key0", "<default>"), "<default>") << "each section apart";
    EXPECT_TRUE(QFile::exists(dir_.path() + "/Lumora.ini"));
}

TEST_F(SettingsStoreTest, WritePrivateProfileStringWritesTheEntry) {
    const QString ini = dir_.path() + "/system.ini";
    ASSERT_TRUE(settings::WritePrivateProfileString("MCI", "mp3audio", "mciqtz.drv", ini));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("[MCI]")) << text.toStdString();
    EXPECT_TRUE(text.contains("mp3audio=mciqtz.drv")) << text.toStdString();
}

}  // namespace
