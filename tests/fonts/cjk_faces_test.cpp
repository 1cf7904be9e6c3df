// Chinese text in the mapped faces: Noto Serif CJK TC where the program reads
// traditional data, SC where it reads simplified data, AR PL UMing last; the
// glyphs really come from that face, fill the pane's cell without leaving it,
// and every width is a whole number of pixels that adds up character by
// character, as the layout assumes.
#include "platform/FontMap.h"
#include "platform/Gdi.h"
#include "platform/System.h"
#include "tests/common/TestChild.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

const QString kTraditional = QString::fromUtf8("起初，神創造天地。地是空虛混沌，淵面黑暗；");
const QString kSimplified = QString::fromUtf8("起初，神创造天地。地是空虚混沌，渊面黑暗；");
const QString kMixed = QString::fromUtf8("約翰福音 3:16「神愛世人」(John 3:16)");

class CjkFaces : public ::testing::Test {
protected:
    void SetUp() override {
        SetSystemLcidForTests(1033);
        surface_ = QImage(400, 80, QImage::Format_RGB32);
        dc_ = DcFromImage(&surface_);
    }
    void TearDown() override {
        DeleteDC(dc_);
        for (HFONT f : fonts_) DeleteObject(f);
        SetSystemLcidForTests(0);
    }
    HFONT Font(const QString& face, int height, int weight = 400, bool italic = false) {
        LOGFONT lf;
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfItalic = italic ? 1 : 0;
        lf.lfFaceName = face;
        fonts_.push_back(CreateFontIndirect(lf));
        return fonts_.back();
    }
    QImage surface_;
    HDC dc_ = 0;
    std::vector<HFONT> fonts_;
};

// The family whose glyphs draw the first character of `text` in the font.
QString DrawingFamily(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns(0, 1);
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

bool Installed(const QString& family) { return QFontDatabase::families().contains(family); }

TEST_F(CjkFaces, TraditionalReadersGetTheTcFaceAndSimplifiedReadersTheScFace) {
    ASSERT_TRUE(Installed("Noto Serif CJK TC") && Installed("Noto Serif CJK SC"))
        << "fonts-noto-cjk is not installed";
    struct Case {
        int lcid;
        const char* face;
    } cases[] = {{1033, "Noto Serif CJK TC"}, {1028, "Noto Serif CJK TC"}, {3076, "Noto Serif CJK TC"},
                 {2052, "Noto Serif CJK SC"}};
    for (const Case& c : cases) {
        SetSystemLcidForTests(c.lcid);
        SCOPED_TRACE(c.lcid);
        EXPECT_EQ(ReadsSimplifiedChinese(), c.lcid == 2052);
        EXPECT_EQ(CjkFallbackFamily(), c.face);
        EXPECT_EQ(MapFontFace("MingLiU"), c.face);
        EXPECT_EQ(FontFamiliesFor("verdana").value(1), c.face);
        EXPECT_EQ(FontFamiliesFor("MingLiU").value(0), c.face);
    }
    // SimSun is a simplified face whatever the locale.
    EXPECT_EQ(MapFontFace("SimSun"), "Noto Serif CJK SC");
}

// Qt settles a face's fallbacks once per run, and the locale is fixed for a
// run: the run's own locale decides (a simplified run is checked in a child
// process below).
TEST_F(CjkFaces, ChineseIsDrawnByTheFaceOfTheRunsLocale) {
    SetSystemLcidForTests(0);
    if (qEnvironmentVariableIsSet("LUMORA_EXPECT_SIMPLIFIED")) ASSERT_TRUE(ReadsSimplifiedChinese());
    const QString face = ReadsSimplifiedChinese() ? "Noto Serif CJK SC" : "Noto Serif CJK TC";
    // Chinese in a Latin pane font is drawn by that face, Latin by the Latin face.
    const QFont pane = FontFromHandle(Font("verdana", 22));
    EXPECT_EQ(DrawingFamily(pane, QString::fromUtf8("神")), face);
    EXPECT_EQ(DrawingFamily(pane, QString::fromUtf8("，")), face);
    EXPECT_EQ(DrawingFamily(pane, "In"), "DejaVu Sans");
    EXPECT_EQ(DrawingFamily(FontFromHandle(Font("Arial", 14)), QString::fromUtf8("愛")), face);
    EXPECT_EQ(DrawingFamily(FontFromHandle(Font("MingLiU", 16)), QString::fromUtf8("愛")), face);
}

TEST(CjkFacesRun, ASimplifiedRunDrawsChineseWithTheScFace) {
    QProcess child;
    QTemporaryDir childTemp;
    QProcessEnvironment env = TestChildEnvironment(childTemp.path());
    env.insert("LUMORA_LCID", "2052");
    env.insert("LUMORA_EXPECT_SIMPLIFIED", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=CjkFaces.ChineseIsDrawnByTheFaceOfTheRunsLocale"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("1 test from CjkFaces ran") || output.contains("1 test from 1 test suite ran"))
        << output.toStdString();
}

TEST_F(CjkFaces, TheFallbackChainEndsInArPlUMing) {
    SetSystemLcidForTests(1033);
    const QStringList chain = CjkFallbackFamilies();
    ASSERT_GE(chain.size(), 2);
    EXPECT_EQ(chain.value(0), "Noto Serif CJK TC");
    EXPECT_EQ(chain.value(1), "Noto Serif CJK SC");
    if (Installed("AR PL UMing TW")) EXPECT_EQ(chain.value(2), "AR PL UMing TW");
    for (int i = 2; i < chain.size(); ++i) EXPECT_TRUE(chain[i].startsWith("AR PL UMing")) << chain[i].toStdString();
    // Every face's family list is its own family, then the whole chain, once each.
    for (const char* face : {"verdana", "Times New Roman", "Arial", "MingLiU"}) {
        const QStringList families = FontFamiliesFor(face);
        EXPECT_EQ(families.first(), MapFontFace(face)) << face;
        for (const QString& cjk : chain) EXPECT_EQ(families.count(cjk), 1) << face << " " << cjk.toStdString();
    }
    SetSystemLcidForTests(2052);
    EXPECT_EQ(CjkFallbackFamilies().value(0), "Noto Serif CJK SC");
    EXPECT_EQ(CjkFallbackFamilies().value(1), "Noto Serif CJK TC");
    EXPECT_TRUE(CjkFallbackFamilies().last().startsWith("AR PL UMing"));
}

// The TC face centres commas and full stops in their cell, the SC face puts
// them at the lower left: the reason for choosing by script.
TEST_F(CjkFaces, TcCentresTheCommaAndScSetsItLowLeft) {
    auto inkCentreX = [&](const QString& family) {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QFont f(family);
        f.setPixelSize(32);
        QPainter p(&img);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QPoint(4, 32), QString::fromUtf8("，"));
        p.end();
        double sum = 0, n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) sum += x, ++n;
        return n ? sum / n - 4 : -1.0;  // from the cell's left
    };
    const double tc = inkCentreX("Noto Serif CJK TC");
    const double sc = inkCentreX("Noto Serif CJK SC");
    EXPECT_NEAR(tc, 16, 4) << "centred in a 32-pixel cell";
    EXPECT_LT(sc, 12) << "left part of the cell";
}

// Widths are whole pixels and a text measures as the sum of its characters,
// in every pane face, size and style; Chinese characters are one cell square.
TEST_F(CjkFaces, WidthsAreWholeAndAddUpCharacterByCharacter) {
    for (int lcid : {1033, 2052}) {
        SetSystemLcidForTests(lcid);
        for (const char* face : {"verdana", "MingLiU", "Times New Roman", "Arial"}) {
            for (int height : {11, 12, 15, 16, 18, 22, 27, 36}) {
                for (int weight : {400, 700}) {
                    for (bool italic : {false, true}) {
                        HFONT font = Font(face, height, weight, italic);
                        SelectObject(dc_, font);
                        const QFontMetricsF exact(FontFromHandle(font));
                        SCOPED_TRACE(testing::Message() << face << " " << height << " " << weight << " "
                                                        << italic << " lcid " << lcid);
                        for (const QString& text : {kTraditional, kSimplified, kMixed}) {
                            const qreal whole = exact.horizontalAdvance(text);
                            EXPECT_EQ(whole, std::round(whole)) << text.toStdString();
                            int sum = 0;
                            for (const QChar c : text) sum += GetTextExtentPoint32(dc_, QString(c)).cx;
                            EXPECT_EQ(GetTextExtentPoint32(dc_, text).cx, sum) << text.toStdString();
                            EXPECT_EQ(int(whole), sum);
                        }
                        const int cell = GetTextExtentPoint32(dc_, QString::fromUtf8("神")).cx;
                        EXPECT_EQ(GetTextExtentPoint32(dc_, QString::fromUtf8("，")).cx, cell);
                        if (QString(face) == "MingLiU") EXPECT_GE(cell, height * 8 / 10) << "shrunk in its cell";
                    }
                }
            }
        }
    }
}

// Ink rows of a drawing of `text` at the top of a white surface.
std::pair<int, int> InkRows(HDC dc, QImage& surface, const QString& text) {
    surface.fill(Qt::white);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 2, 10, text);
    int top = -1, bottom = -1;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
            if (qGray(surface.pixel(x, y)) < 200) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return {top - 10, bottom - 10};  // relative to the cell's top
}

// Chinese drawn in a pane stays within a pixel of its cell (inside it in the
// MingLiU face, whose cell is the ideograph's), so lines never overlap and
// nothing is cut at the text area, and it fills most of the cell: the CJK face
// is drawn at the pane's size. Latin ascenders and descenders reach at most one
// pixel past the cell, less than any line spacing.
TEST_F(CjkFaces, GlyphsStayInsideTheCellAndChineseFillsIt) {
    const QString chinese = QString::fromUtf8("神愛「」，。；：國體");
    const QString latin = QString::fromUtf8("Hbdfgjklpqy|");
    for (const char* face : {"verdana", "MingLiU", "Times New Roman", "Arial"}) {
        for (int height : {12, 16, 18, 22, 36}) {
            for (int weight : {400, 700}) {
                SelectObject(dc_, Font(face, height, weight));
                SCOPED_TRACE(testing::Message() << face << " " << height << " " << weight);
                const auto [top, bottom] = InkRows(dc_, surface_, chinese);
                const int slack = QString(face) == "MingLiU" ? 0 : 1;
                EXPECT_GE(top, -slack);
                EXPECT_LT(bottom, height + slack);
                EXPECT_GE(bottom - top + 1, height * 3 / 4 - 1) << "Chinese shrunk in its cell";
                if (QString(face) == "MingLiU") continue;  // a CJK face: its Latin is not the pane's
                const auto [latinTop, latinBottom] = InkRows(dc_, surface_, latin);
                EXPECT_GE(latinTop, -1);
                EXPECT_LE(latinBottom, height);
            }
        }
    }
}

}  // namespace
