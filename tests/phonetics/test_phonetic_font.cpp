/*
 * Checks when AddPinyinFont loads the phonetic font and how it behaves when it can't, then
 * compares the font's glyphs with accented vowels pixel by pixel. The outcome depends on shared
 * state: the release version, the version table and the data path. The fixture resets that state
 * around each test and collects message box texts, so a test can tell a quiet result from a
 * reported one.
 */
#include "phonetics/PinyinBas.h"
#include "phonetics/ToneGlyph.h"
#include "platform/MsgBox.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The slash at the end is needed because the font's path is the data path with the file name put
// straight after it.
QString BuiltDataDir() {
    return QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("data") + "/";
}

QImage Drawn(const QString& text, const QString& family) {
    QFont font(family);
    font.setPixelSize(40);
    // Keeps Qt from borrowing a missing glyph from another font, which could hide a gap in the
    // face under test.
    font.setStyleStrategy(QFont::NoFontMerging);
    // Font configuration may hint the two faces differently by name; the
    // outlines are what must be equal.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Size, baseline and colours are fixed, so two images are equal only when the drawn shapes
    // are.
    QImage image(400, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(10, 60, text);
    return image;
}

class PhoneticFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPinyinBasForTests();
        ResetMainBasForTests();
        ResetVersionBasForTests();
        // The sink captures this fixture, so TearDown must take it away before the object is gone.
        platform::SetMsgBoxSink([this](const QString& text, const QString&) { messages_ << text; });
        MainBas().DataPath = BuiltDataDir();
    }
    void TearDown() override {
        // The font's id is kept in PinyinBas, so the font is removed before that state is reset.
        RemovePinyinFont();
        platform::SetMsgBoxSink(nullptr);
        ResetPinyinBasForTests();
        ResetMainBasForTests();
        ResetVersionBasForTests();
    }
    void InstallVersion(const QString& id) {
        VersionRec v;
        v.Id = id;
        VersionBas().VersionTable.push_back(v);
        // VersionCount is the last index of the table and not its size: with two entries it is 1.
        VersionBas().VersionCount = int(VersionBas().VersionTable.size()) - 1;
    }
    QStringList messages_;
};

TEST_F(PhoneticFontTest, ReleaseOneAddsNoFont) {
    InstallVersion("cunpshen");
    MainBas().ReleaseVersion = "1.0";
    EXPECT_TRUE(AddPinyinFont());
    EXPECT_TRUE(PinyinBas().PinyinFontPath.isEmpty());
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(PhoneticFontTest, ReleaseTwoAddsTheBuiltFontOnlyWithAChineseUnionVersion) {
    MainBas().ReleaseVersion = "2.0";
    InstallVersion("kjv");
    EXPECT_TRUE(AddPinyinFont());
    EXPECT_TRUE(PinyinBas().PinyinFontPath.isEmpty());
    InstallVersion("cunpgod");
    EXPECT_TRUE(AddPinyinFont());
    EXPECT_EQ(PinyinBas().PinyinFontPath, BuiltDataDir() + "Presdntn.ttf");
    ASSERT_GE(PinyinBas().PinyinFontId, 0);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(PinyinBas().PinyinFontId).contains("President"));
    RemovePinyinFont();
    EXPECT_LT(PinyinBas().PinyinFontId, 0);
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(PhoneticFontTest, MissingFontIsToldAndTheRunGoesOn) {
    QTemporaryDir empty;
    MainBas().DataPath = empty.path() + "/";
    MainBas().ReleaseVersion = "2.0";
    InstallVersion("cunpshen");
    // A missing font still returns true; the empty path is what shows that no font is in use.
    EXPECT_TRUE(AddPinyinFont());
    EXPECT_TRUE(PinyinBas().PinyinFontPath.isEmpty());
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].startsWith("Can't find ")) << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].endsWith("Presdntn.ttf"));
}

// A file under the font's name that holds another face is told and not used:
// the panes then write the tone marks as Unicode writes them.
TEST_F(PhoneticFontTest, AFileOfAnotherFaceIsToldAndNotUsed) {
    QTemporaryDir folder;
    MainBas().DataPath = folder.path() + "/";
    const QString path = MainBas().DataPath + "Presdntn.ttf";
    // DejaVu Sans is a valid font of another family, so the file itself loads and only its face is
    // wrong.
    ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", path));
    MainBas().ReleaseVersion = "2.0";
    InstallVersion("cunpshen");
    EXPECT_TRUE(AddPinyinFont());
    EXPECT_TRUE(PinyinBas().PinyinFontPath.isEmpty());
    EXPECT_LT(PinyinBas().PinyinFontId, 0);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_TRUE(messages_[0].endsWith(path)) << messages_[0].toStdString();
}

TEST_F(PhoneticFontTest, ToneGlyphsDrawnInTheDerivedFaceEqualTheVowelsOfTheSourceFace) {
    MainBas().ReleaseVersion = "2.0";
    InstallVersion("cunpshen");
    ASSERT_TRUE(AddPinyinFont());
    ASSERT_FALSE(PinyinBas().PinyinFontPath.isEmpty());
    // `glyphs` are the characters typed in the derived face: in "h2o" the 2 draws ǎ, and in
    // "zhu3ng" the 3 draws à.
    struct Case { const char* glyphs; const char* vowels; };
    const Case cases[] = {
        {"h2o", "hǎo"}, {"zhu3ng", "zhuàng"}, {"l_", "lǜ"}, {"l+=", "lüè"}, {"X~'`n", "Xī'ān"},
        {"/n", "Àn"},   {"9r", "ér"},         {"sh3ng-d#", "shàng-dì"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Drawn(c.glyphs, "President"), Drawn(QString::fromUtf8(c.vowels), "DejaVu Sans")) << c.vowels;
    }
    // Every key of the glyph table, and the keys are no longer themselves.
    const QString vowels = QString::fromUtf8("aAoOeEiuv");
    // Rows follow the order of `vowels`, with v standing for ü, and hold tones 1 to 4. Row 0, tone
    // 3 is thus ǎ.
    const QString marked[] = {"āáǎà", "ĀÁǍÀ", "ōóǒò", "ŌÓǑÒ", "ēéěè", "ĒÉĚÈ", "īíǐì", "ūúǔù", "ǖǘǚǜ"};
    for (int row = 0; row < 9; ++row) {
        for (int tone = 1; tone <= 4; ++tone) {
            const QString key = ToneGlyphOf(vowels[row], QChar('0' + tone));
            const QString vowel = marked[row].mid(tone - 1, 1);
            EXPECT_EQ(Drawn(key, "President"), Drawn(vowel, "DejaVu Sans")) << vowel.toStdString();
            // Also fails if "President" were not found and both names were drawn in the same face.
            EXPECT_NE(Drawn(key, "President"), Drawn(key, "DejaVu Sans")) << key.toStdString();
        }
    }
}

}  // namespace
