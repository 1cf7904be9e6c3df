/*
 * Converts a view snapshot to the "|" and "," separated text and back. Writing walks the panes in
 * display order, from position through WinSlot to a window and through WinRecIdx to its record.
 * Reading restores both maps before any pane, because they decide which record each pane group
 * fills. A group that fails to convert refuses the whole text; the two split ratios are the
 * exception, since an unreadable one simply becomes 0.
 */
#include "annotations/BookMarkContent.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

constexpr int kHeaderGroups = 6;
constexpr int kPaneValues = 15;

// Any non-zero value is written True and StrictFlag reads True as -1, so a flag of 1 comes back as
// -1.
QString Flag(int value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// A face holding a separator would shift every value after it.
QString WritableFace(QString face) { return face.remove('|').remove(','); }

QString Rate(double rate) { return QString::number(rate, 'g', QLocale::FloatingPointShortest); }

// Entry 0 of a map is not stored; positions and windows count from 1.
QString MapText(const std::array<int, 5>& map) {
    return QStringList{QString::number(map[1]), QString::number(map[2]), QString::number(map[3]),
                       QString::number(map[4])}
        .join(',');
}

QString PaneText(const WinSnapshot& w) {
    // The order is the format: ReadPane picks the values by the same positions. The top position
    // must stay last, because only the last value may contain commas.
    const QStringList values{QString::number(w.Chapter), Flag(w.WinClosed), w.Code, Flag(w.CommentFlag),
                             WritableFace(w.FontName), QString::number(w.FontSize), QString::number(w.WinId),
                             Flag(w.Inited), Flag(w.LockFlag), w.Nature, Flag(w.ParaghFlag),
                             QString::number(w.Verse), QString::number(w.Version), QString::number(w.Volume),
                             w.TopPosition};
    return values.join(',');
}

// ---- Reading ----------------------------------------------------------------------

// A whole number rounded from a leading number; nothing beyond 32 bits.
std::optional<int> LeadingWholeNumber(const QString& text) {
    // Text without a leading number counts as 0 here and is not refused, so callers that need 1 or
    // more must check the range. "2.5" gives 2 and "3.5" gives 4.
    const double value = std::nearbyint(LeadingDecimal(text));  // halves to even
    // Tested before the cast, because converting a double outside the range of int is undefined.
    if (!(std::fabs(value) <= double(std::numeric_limits<int>::max()))) return std::nullopt;
    return int(value);
}

// Blanks around, an optional sign and digits only.
std::optional<int> StrictWholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        // isDigit also accepts the digits of other scripts; the second test keeps ASCII only.
        if (c.isDigit() && c.unicode() < 128) continue;
        if (i == 0 && (c == '-' || c == '+') && trimmed.size() > 1) continue;
        return std::nullopt;
    }
    // The loop checks characters, not size: "3000000000" passes it and is refused here.
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// "True" or "False" in any case, or a whole number (0 false, else true).
std::optional<int> StrictFlag(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare("True", Qt::CaseInsensitive) == 0) return -1;
    if (trimmed.compare("False", Qt::CaseInsensitive) == 0) return 0;
    if (const auto number = StrictWholeNumber(trimmed)) return *number != 0 ? -1 : 0;
    return std::nullopt;
}

// Group 5 or 6: four entries 0..4; the first `distinct` of them each name one
// of the panes 1..4 once. The window map is checked for the shown positions
// only: closing a pane renumbers those and leaves the entries after them as
// they were, so they may repeat a window.
bool ReadMap(const QString& group, int distinct, std::array<int, 5>& map) {
    const QStringList values = group.split(',');
    if (values.size() != 4) return false;
    bool seen[5] = {};
    for (int i = 1; i <= 4; ++i) {
        const auto entry = LeadingWholeNumber(values[i - 1]);
        if (!entry || *entry < 0 || *entry > 4) return false;
        // With distinct 2, "2,1,2,0" is accepted, as its repeat and its 0 come after the shown
        // positions. With distinct 4 the same text is refused at the third entry.
        if (i <= distinct) {
            if (*entry == 0 || seen[*entry]) return false;
            seen[*entry] = true;
        }
        map[size_t(i)] = *entry;
    }
    return true;
}

bool ReadPane(const QString& group, WinSnapshot& w) {
    // The last value runs to the end of the group.
    QStringList values = group.split(',');
    if (values.size() < kPaneValues) return false;
    // Seventeen pieces mean that the top position held two commas: pieces 14 to 16 are joined
    // again, which leaves exactly 15 values.
    const QString tail = values.mid(kPaneValues - 1).join(',');
    values = values.mid(0, kPaneValues - 1);
    values << tail;
    const auto chapter = LeadingWholeNumber(values[0]);
    const auto closed = StrictFlag(values[1]);
    const auto comments = StrictFlag(values[3]);
    const auto fontSize = StrictWholeNumber(values[5]);
    const auto winId = StrictWholeNumber(values[6]);
    const auto inited = StrictFlag(values[7]);
    const auto locked = StrictFlag(values[8]);
    const auto paragh = StrictFlag(values[10]);
    const auto verse = StrictWholeNumber(values[11]);
    const auto version = StrictWholeNumber(values[12]);
    const auto volume = StrictWholeNumber(values[13]);
    // Everything is converted before the first assignment, so a refused group leaves the record
    // untouched.
    if (!chapter || !closed || !comments || !fontSize || !winId || !inited || !locked || !paragh || !verse ||
        !version || !volume)
        return false;
    w.Chapter = *chapter;
    w.WinClosed = *closed;
    w.Code = values[2];
    w.CommentFlag = *comments;
    w.FontName = values[4];
    w.FontSize = *fontSize;
    w.WinId = *winId;
    w.Inited = *inited;
    w.LockFlag = *locked;
    w.Nature = values[9];
    w.ParaghFlag = *paragh;
    w.Verse = *verse;
    w.Version = *version;
    w.Volume = *volume;
    w.TopPosition = values[14];
    return true;
}

}  // namespace

QString WriteBookMarkContent(const UndoSnapshot& view) {
    QStringList groups{" " + QString::number(view.WinCount), Rate(view.WinRate1), Rate(view.WinRate2),
                       QString::number(view.ActiveWin), MapText(view.WinSlot), MapText(view.WinRecIdx)};
    for (int k = 1; k <= view.WinCount && k <= 4; ++k) {
        const int slot = view.WinSlot[size_t(k)];
        // A slot or record outside 0..4 falls back to entry 0, so a damaged map cannot index past
        // the arrays.
        const int record = slot >= 0 && slot <= 4 ? view.WinRecIdx[size_t(slot)] : 0;
        groups << PaneText(view.Wins[size_t(record >= 0 && record <= 4 ? record : 0)]);
    }
    return groups.join('|');
}

std::optional<UndoSnapshot> ParseBookMarkContent(const QString& content) {
    const QStringList groups = content.split('|');
    if (groups.size() < kHeaderGroups) return std::nullopt;
    UndoSnapshot view;
    const auto count = LeadingWholeNumber(groups[0]);
    const auto active = LeadingWholeNumber(groups[3]);
    // The active pane only has to convert. Its range is left to SoundBookMarkView, which turns a
    // pane outside 1..WinCount into 1.
    if (!count || *count < 1 || *count > 4 || !active) return std::nullopt;
    view.WinCount = *count;
    view.WinRate1 = LeadingDecimal(groups[1]);
    view.WinRate2 = LeadingDecimal(groups[2]);
    view.ActiveWin = *active;
    // The shown positions name distinct windows and the record map is a full order of 1..4, so no
    // two pane groups can fill the same record.
    if (!ReadMap(groups[4], view.WinCount, view.WinSlot) || !ReadMap(groups[5], 4, view.WinRecIdx))
        return std::nullopt;
    // Three panes need at least 9 groups; groups beyond the needed ones are ignored.
    if (groups.size() < kHeaderGroups + view.WinCount) return std::nullopt;
    for (int k = 1; k <= view.WinCount; ++k) {
        // With WinSlot[1] = 2 and WinRecIdx[2] = 3, the first pane group fills Wins[3].
        const int record = view.WinRecIdx[size_t(view.WinSlot[size_t(k)])];
        if (!ReadPane(groups[kHeaderGroups + k - 1], view.Wins[size_t(record)])) return std::nullopt;
    }
    return view;
}

double LeadingDecimal(const QString& text) {
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    const int start = i;
    auto digits = [&] {
        const int from = i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') ++i;
        return i - from;
    };
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    int mantissa = digits();
    if (i < n && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // A lone sign or point has no digits and gives 0.
    if (mantissa == 0) return 0;
    // The exponent counts only when digits follow it: "2e+3" gives 2000, while "2e" ends before
    // the letter and gives 2.
    int end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
        if (digits() > 0) end = i;
    }
    // QString::toDouble reads "." in every locale.
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    // A number too large for a double, such as "1e999", gives 0 like unreadable text.
    return ok && std::isfinite(value) ? value : 0;
}
