// The real Ketrin2 and Palvo2 (release "2.0"), started headless on a copy of
// the built data with a pinyin pane and a zhuyin pane side by side on John 3:
// in the grabbed face every line of characters has a line of phonetic text
// (drawn in the phonetic colour, blue) right above it.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>
#include <vector>

namespace {

const char* const kPhoneticSettings = R"([Lumora%202.0]
DisplayMode=2
NotPlayLogoAviFlag=True
LoadTipsFlag=False
WinClosed1=False
WinClosed2=False
WinClosed3=True
WinClosed4=True
Version1=1
Code1=43:3:1
Volume1=43
Chapter1=3
ParaghFlag1_1=False
Nature1_1=PINYIN
Version2=2
Code2=43:3:1
Volume2=43
Chapter2=3
ParaghFlag2_2=False
Nature2_2=ZHUYIN
)";

// Phonetic ink is the pure blue of the phonetic colour; character ink is the
// pane's dark text colour.
bool IsPhoneticInk(QRgb p) { return qBlue(p) > 200 && qBlue(p) - std::max(qRed(p), qGreen(p)) > 120; }
bool IsCharacterInk(QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) < 140; }

struct Band {
    int top = 0, bottom = 0;
    bool phonetic = false;
};

// The bands of pixel rows inside `area` that hold ink of one kind, top down;
// a row with both kinds counts as the kind it holds more of, and a gap of up
// to five empty rows (inside a line, or above an underline) does not end a band.
std::vector<Band> InkBands(const QImage& face, const QRect& area) {
    std::vector<Band> bands;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int phonetic = 0, characters = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = face.pixel(x, y);
            phonetic += IsPhoneticInk(p);
            characters += IsCharacterInk(p);
        }
        if (phonetic + characters < 3) continue;
        const bool isPhonetic = phonetic > characters;
        if (!bands.empty() && bands.back().bottom >= y - 6 && bands.back().phonetic == isPhonetic) {
            bands.back().bottom = y;
        } else {
            bands.push_back({y, y, isPhonetic});
        }
    }
    return bands;
}

TEST(PhoneticPanes, TheRealProgramShowsPinyinAndZhuyinAboveTheCharacters) {
    if (!fixture::BuiltDataWindow::Built("gb/version.txt")) GTEST_SKIP() << "the data set is not built";
    for (const char* edition : {"Ketrin2", "Palvo2"}) {
        SCOPED_TRACE(edition);
        const fixture::ProgramRun program({}, edition);
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()));
        ASSERT_TRUE(program.WriteSettingsFile(kPhoneticSettings));
        const QString screen = program.OffscreenScreen(1600, 1000);
        ASSERT_FALSE(screen.isEmpty());

        const QString shot = program.File("phonetic.png");
        QProcess run;
        program.Start(run, "settle;grab:" + shot + ";key:Escape", {"nologo"}, screen);
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitCode(), 0);
        EXPECT_FALSE(program.MessageBoxShown()) << "a message box was shown";
        EXPECT_EQ(program.StoredSetting("Nature1_1"), "PINYIN") << "the settings of release 2.0 were written";

        const QImage face = QImage(shot).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(face.size(), QSize(1600, 1000));
        // Two panes side by side right of the tool bar and above the bottom
        // bar; the text area lies below the title strip, clear of the margin
        // (numbers, glyphs) and the scroll bar.
        const int left = 75, top = 4, right = 1600 - 2, bottom = 1000 - 25;
        const int midX = (left + right) / 2;
        const QRect panes[] = {QRect(QPoint(left, top), QPoint(midX, bottom)),
                               QRect(QPoint(midX, top), QPoint(right, bottom))};
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "pinyin pane" : "zhuyin pane");
            const std::vector<Band> bands = InkBands(face, panes[k].adjusted(40, 45, -40, -15));
            std::string seen;  // the bands, for a failure's message
            for (const Band& b : bands)
                seen += (b.phonetic ? " p" : " c") + std::to_string(b.top) + "-" + std::to_string(b.bottom);
            SCOPED_TRACE(seen);
            int characterLines = 0, withPhoneticAbove = 0, withPhoneticBelow = 0;
            for (size_t i = 0; i < bands.size(); ++i) {
                if (bands[i].phonetic) continue;
                ++characterLines;
                // Above: the phonetic line of the pair, close over the characters.
                if (i > 0 && bands[i - 1].phonetic && bands[i].top - bands[i - 1].bottom < 20) ++withPhoneticAbove;
                // Below: the next pair's phonetic line.
                if (i + 1 < bands.size() && bands[i + 1].phonetic) ++withPhoneticBelow;
            }
            EXPECT_GE(characterLines, 10);
            // Every line of characters but a first one cut by the pane's top.
            EXPECT_GE(withPhoneticAbove, characterLines - 1);
            EXPECT_GE(withPhoneticBelow, characterLines - 2);
        }
    }
}

}  // namespace
