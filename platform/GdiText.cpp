#include "platform/GdiText.h"

#include "platform/CodePage.h"
#include "platform/Gdi.h"

#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <cmath>
#include <memory>

namespace platform {
namespace gditext {
namespace {

bool IsRightToLeft(char32_t ucs4) {
    const QChar::Direction d = QChar::direction(ucs4);
    return d == QChar::DirR || d == QChar::DirAL;
}

bool IsMark(char32_t ucs4) {
    const QChar::Category c = QChar::category(ucs4);
    return c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing;
}

char32_t CodePointAt(const QString& text, qsizetype i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

bool IsRightToLeftAt(const QString& text, qsizetype i) { return IsRightToLeft(CodePointAt(text, i)); }

// The stretches drawn in one face: a character with its marks, or a whole
// right-to-left word (its clusters run together).
QList<std::pair<qsizetype, qsizetype>> Units(const QString& text) {
    QList<std::pair<qsizetype, qsizetype>> units;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    bool previousRtl = false;
    for (qsizetype end = clusters.toNextBoundary(); end > 0; end = clusters.toNextBoundary()) {
        const bool rtl = IsRightToLeft(CodePointAt(text, start));
        if (rtl && previousRtl && !units.isEmpty()) units.back().second = end;
        else units.append({start, end});
        previousRtl = rtl;
        start = end;
    }
    return units;
}

// Whether `family` alone has every character of text[from, to).
bool FamilyHasAll(const QFont& font, const QString& family, const QString& text, qsizetype from, qsizetype to) {
    static QHash<QString, std::shared_ptr<QFontMetrics>> metricsByFace;
    const QString key = family + '|' + QString::number(font.weight()) + '|' + QString::number(font.italic());
    auto it = metricsByFace.constFind(key);
    if (it == metricsByFace.constEnd()) {
        QFont single = font;
        single.setFamilies({family});
        single.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
        it = metricsByFace.insert(key, std::make_shared<QFontMetrics>(single));
    }
    for (qsizetype i = from; i < to; i += CodePointAt(text, i) > 0xFFFF ? 2 : 1)
        if (!(*it)->inFontUcs4(CodePointAt(text, i))) return false;
    return true;
}

// The face of each unit that the font's first face cannot draw whole: the
// first face of its chain that can.
QList<QTextLayout::FormatRange> FaceRanges(const QFont& font, const QString& text) {
    QList<QTextLayout::FormatRange> ranges;
    const QStringList chain = font.families();
    if (chain.size() < 2) return ranges;
    for (const auto& [from, to] : Units(text)) {
        if (FamilyHasAll(font, chain.first(), text, from, to)) continue;
        for (qsizetype k = 1; k < chain.size(); ++k) {
            if (!FamilyHasAll(font, chain[k], text, from, to)) continue;
            QTextLayout::FormatRange range;
            range.start = int(from);
            range.length = int(to - from);
            QFont face = font;
            QStringList families = chain;
            families.move(k, 0);
            face.setFamilies(families);
            range.format.setFont(face);
            ranges.append(range);
            break;
        }
    }
    return ranges;
}

// One line, left to right, unwrapped. Shaped: marks take their places on
// their letters (widths stay the letters' own, the marks having none).
std::unique_ptr<QTextLayout> LayOut(const QFont& plainFont, const QString& text) {
    QFont font = plainFont;
    font.setStyleStrategy(QFont::StyleStrategy(plainFont.styleStrategy() & ~QFont::PreferNoShaping));
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setFormats(FaceRanges(font, text));
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

}  // namespace

bool NeedsOrdering(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x0300) continue;  // Latin and its precomposed letters: the plain path
        const char32_t ucs4 = CodePointAt(text, i);
        if (IsRightToLeft(ucs4) || IsMark(ucs4)) return true;
    }
    return false;
}

int OrderedWidth(const QFont& font, const QString& text) {
    const auto layout = LayOut(font, text);
    return int(std::lround(layout->lineAt(0).horizontalAdvance()));
}

void DrawOrdered(QPainter& painter, const QFont& font, int x, int baseline, const QString& text) {
    const auto layout = LayOut(font, text);
    const QTextLine line = layout->lineAt(0);
    layout->draw(&painter, QPointF(x, baseline - line.ascent()));
}

}  // namespace gditext

bool TextCutAllowed(const QString& text, qsizetype position) {
    if (position <= 0 || position >= text.size()) return true;
    if (codepage::CharsPerHanzi() == 2) {
        // Program text of this kind holds a Chinese character as two bytes
        // (both above 0x80) and no marks: only a pair must stay whole.
        qsizetype i = 0;
        while (i < position) i += text.at(i).unicode() >= 0x81 ? 2 : 1;
        return i == position;
    }
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    clusters.setPosition(position);
    if (!clusters.isAtBoundary()) return false;
    const qsizetype before = clusters.toPreviousBoundary();
    return !(gditext::IsRightToLeftAt(text, before) && gditext::IsRightToLeftAt(text, position));
}

}  // namespace platform
