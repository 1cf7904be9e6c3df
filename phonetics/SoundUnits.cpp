/*
 * Cuts a pane's laid-out text into spoken units, places them on their lines and fills in start and
 * end times from the timing database. BuildSoundUnitsOf picks a builder by the pane's version and
 * kind; the builder cuts words or cells, stores units through AppendUnit and closes with
 * ReadSoundPositions. The cutting fixes the order in which times are handed out, so a change in
 * what counts as a sign shifts the times of later units. Widths depend on the layout font, so each
 * builder selects one before it measures. The open database is kept in SoundBas() and shared
 * between panes.
 */
#include "phonetics/SoundUnits.h"

#include "panes/ParseBas.h"
#include "phonetics/PinyinSplit.h"
#include "phonetics/RubyCells.h"
#include "phonetics/SoundBas.h"
#include "phonetics/Zhuyin.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

bool IsEnglishSign(QChar c) {
    switch (c.unicode()) {
        case ',': case ':': case ';': case '(': case ')': case '?': case '!': case '/': case ' ': case '"':
            return true;
        default:
            return false;
    }
}

QString LowerChar(const QString& s, bool last) {
    if (s.isEmpty()) return {};
    return (last ? s.right(1) : s.left(1)).toLower();
}

// An empty text fails the size test, so a missing neighbour counts as no letter when
// CutEnglishUnits decides whether a mark joins.
bool InRange(const QString& ch, char from, char to) {
    return ch.size() == 1 && ch[0].unicode() >= from && ch[0].unicode() <= to;
}

void AppendUnit(WindowRec& r, SoundUnit unit) {
    // Brings the vector to exactly count + 1 elements, so that push_back puts the new unit at
    // index count + 1. From an empty vector and a count of 0 this makes the blank element 0 and
    // the first unit lands at 1; leftovers beyond the count are cut off.
    r.SoundUnits.resize(size_t(r.SoundUnitCount) + 1);
    r.SoundUnits.push_back(std::move(unit));
    ++r.SoundUnitCount;
}

int Measure(const QString& text) { return MeasureLayoutText(text); }

const QString& VersionIdOf(const WindowRec& r) {
    static const QString none;
    const auto& table = VersionBas().VersionTable;
    // Entry 0 and numbers outside the table give the shared empty text, which matches none of the
    // recorded versions, so callers can compare the result without a check of their own.
    return (r.Version >= 1 && r.Version < int(table.size())) ? table[size_t(r.Version)].Id : none;
}

// The leading decimal number of one entry of a timing list, rounded half to
// even; a damaged row's number beyond the range of a time is held at its bound.
qint32 TimingNumber(const QString& entry) {
    const QString t = entry.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == '-' || t[end] == '+')) ++end;
    while (end < t.size() && (t[end].isDigit() || t[end] == '.')) ++end;
    bool ok = false;
    const double value = t.left(end).toDouble(&ok);
    if (!ok || std::isnan(value)) return 0;
    constexpr double lowest = std::numeric_limits<qint32>::min(), highest = std::numeric_limits<qint32>::max();
    // The clamp has to come before the cast, because converting a double outside the range of
    // qint32 is undefined.
    return qint32(std::clamp(std::nearbyint(value), lowest, highest));
}

bool HasTagCode(const QString& tags, const char* code) { return tags.split(',').contains(QLatin1String(code)); }

// The number is held against both WordCount and the vector's real size. The placing functions take
// a null result as a line starting at 0.
WordEntry* WordAt(WindowRec& r, qint32 index) {
    return (index >= 1 && index <= r.WordCount && index < qint32(r.Words.size())) ? &r.Words[size_t(index)] : nullptr;
}

}  // namespace

std::vector<CutUnit> CutEnglishUnits(const QString& text) {
    std::vector<CutUnit> out;
    QString word;
    // Runs before each sign is stored, so the word in front of it comes first, and once more at
    // the end of the text. An empty word is not stored, so neighbouring signs leave no empty unit
    // between them.
    auto flushWord = [&] {
        if (!word.isEmpty()) out.push_back({word, false});
        word.clear();
    };
    for (qsizetype at = 0; at < text.size();) {
        QString ch = text.mid(at, 1);
        ++at;
        bool sign = false;
        if (IsEnglishSign(ch[0])) {
            sign = true;
        } else if (ch == ".") {
            // The first full stop is already behind `at`, so five more make the row of six. Other
            // counts are cut singly: seven full stops give "......" and then ".".
            if (text.mid(at, 5) == ".....") {
                ch = "......";
                at += 5;
            }
            sign = true;
        } else if (ch == "'" || ch == "-") {
            // The left neighbour is taken from the word collected so far, not from the text, so a
            // mark after a sign has none. In "LORD'S" the d and s keep the apostrophe inside; in
            // "sons' " the blank after it makes it a sign of its own.
            const QString prev = LowerChar(word, true);
            const QString next = LowerChar(text.mid(at, 1), false);
            const bool joins = (InRange(prev, '1', '4') || InRange(prev, 'a', 'z')) && InRange(next, 'a', 'z');
            if (!joins) sign = true;
        }
        if (!sign) {
            word += ch;
            continue;
        }
        flushWord();
        out.push_back({ch, true});
    }
    flushWord();
    return out;
}

std::vector<CutUnit> CutChineseUnits(const QString& text, const QString& versionId) {
    std::vector<CutUnit> out;
    const QString joiner = UiString(164), godFirst = UiString(165), god = UiString(163);
    QString rest = text;
    while (!rest.isEmpty()) {
        QString ch = FirstChar(rest);
        rest = rest.mid(ch.size());
        if (versionId == "cunpshen" && !joiner.isEmpty() && ch == joiner && !rest.isEmpty()) {
            const QString next = FirstChar(rest);
            ch += next;
            rest = rest.mid(next.size());
        } else if (versionId == "cunpgod" && !godFirst.isEmpty() && ch == godFirst && !rest.isEmpty()) {
            const QString next = FirstChar(rest);
            // The next character is only looked at here. When the two do not make the term, `rest`
            // is left as it was and that character is cut in the next round.
            if (ch + next == god) {
                ch += next;
                rest = rest.mid(next.size());
            }
        }
        // A joining space the layout parted from its character (a style
        // boundary between them) is not spoken: the character alone is.
        const bool lone = !joiner.isEmpty() && ch == joiner;
        out.push_back({ch, IsHzSign(ch) != 0 || IsPySign(ch) != 0 || lone});
    }
    return out;
}

ReadingVoice VoiceOf(const QString& versionId, int soundMode) {
    if (versionId == "cunpshen" || versionId == "cunpgod")
        return soundMode == 2 ? ReadingVoice::Mandarin : ReadingVoice::Cantonese;
    if (versionId == "kjv") return ReadingVoice::English;
    return ReadingVoice::None;
}

QString RecordingFolder(ReadingVoice voice) {
    switch (voice) {
        case ReadingVoice::Mandarin: return "mand/";
        case ReadingVoice::Cantonese: return "cant/";
        case ReadingVoice::English: return "kjv/";
        default: return {};
    }
}

QString TimingTable(ReadingVoice voice) {
    switch (voice) {
        case ReadingVoice::Mandarin: return "mandpos";
        case ReadingVoice::Cantonese: return "cantpos";
        case ReadingVoice::English: return "kjvpos";
        default: return {};
    }
}

// The widths are minimums filled with zeros: book 1, chapter 1 needs them, while book 19, chapter
// 119 gives "19:119". ReadSoundPositions seeks with this exact text.
QString ChapterKey(int book, int chapter) {
    return QString("%1:%2").arg(book, 2, 10, QChar('0')).arg(chapter, 3, 10, QChar('0'));
}

QString RecordingPath(const QString& soundPath, ReadingVoice voice, int book, int chapter) {
    const QString folder = RecordingFolder(voice);
    if (folder.isEmpty()) return {};
    const QString bk = QString("%1").arg(book, 2, 10, QChar('0'));
    return soundPath + folder + bk + "/" + bk + QString("%1").arg(chapter, 3, 10, QChar('0')) + ".mp3";
}

ReadingVoice PaneVoice(int position) {
    const WindowRec& r = PaneAt(position);
    return VoiceOf(VersionIdOf(r), r.SoundMode);
}

void ApplySoundPositions(std::vector<SoundUnit>& units, int count, const QString& list) {
    QString rest = list;
    const bool empty = rest.isEmpty();
    for (int k = 1; k <= count && k < int(units.size()); ++k) {
        SoundUnit& u = units[size_t(k)];
        // A sign or blank uses up no pair. With the list "30,60,60,90" and the units word, sign,
        // word, the first word gets 30 and 60, the second 60 and 90.
        if (u.Punct != 0 || u.Word == " ") continue;
        if (empty) {
            u.StartPos = u.EndPos = 0;
            continue;
        }
        qsizetype comma = rest.indexOf(',');
        if (comma < 0) continue;  // the list ran out: the unit keeps its times
        u.StartPos = TimingNumber(rest.left(comma));
        rest = rest.mid(comma + 1);
        comma = rest.indexOf(',');
        if (comma >= 0) {
            u.EndPos = TimingNumber(rest.left(comma));
            rest = rest.mid(comma + 1);
        } else {
            u.EndPos = TimingNumber(rest);  // the rest stays: no later unit finds a ","
        }
    }
}

void BuildSoundUnitsEnglish(int position) {
    WindowRec& r = PaneAt(position);
    SelectLayoutFont(r.FontNormal);
    for (qint32 i = 1; i <= r.WordCount && i < qint32(r.Words.size()); ++i) {
        WordEntry& w = r.Words[size_t(i)];
        // Set before the verse test, so a verse number, which has no units of its own, points to
        // the next unit to be appended.
        w.FirstSoundUnit = r.SoundUnitCount + 1;
        if (HasTagCode(w.Tags, "VERSE")) continue;
        qint32 x = w.X;
        for (const CutUnit& cut : CutEnglishUnits(w.Text)) {
            SoundUnit u;
            u.Word = u.Upper = cut.text;
            u.Punct = cut.sign ? -1 : 0;
            u.Source = int(i);
            u.UpperX = x;
            u.UpperWidth = Measure(cut.text);
            // Each piece starts where the one before it ended, signs included, so a sign must be
            // measured although it is never voiced.
            x += u.UpperWidth;
            AppendUnit(r, std::move(u));
        }
    }
    ReadSoundPositions(position);
}

void BuildSoundUnitsChinese(int position) {
    WindowRec& r = PaneAt(position);
    const QString id = VersionIdOf(r);
    SelectLayoutFont(r.FontNormal);
    QString termRest;
    for (qint32 i = 1; i <= r.WordCount && i < qint32(r.Words.size()); ++i) {
        WordEntry& w = r.Words[size_t(i)];
        // Verse numbers and headings are not read, also when they carry
        // another mark (a cross reference in a heading).
        if (HasTagCode(w.Tags, "VERSE") || HasTagCode(w.Tags, "H1")) continue;
        w.FirstSoundUnit = r.SoundUnitCount + 1;
        qint32 x = w.X;
        std::vector<CutUnit> cuts = CutChineseUnits(w.Text, id);
        // The rest of a fixed term that a style boundary parted from its first
        // character is spoken with it, as one unit.
        if (!termRest.isEmpty() && !cuts.empty() && cuts.front().text == termRest) cuts.front().sign = true;
        // Remembers what must come next when this word ends in the term's first character alone.
        // Skipped words never get here, so a verse number between the two halves does not lose it;
        // a word with another ending clears it. Marking the other half as a sign keeps it from
        // taking a time pair, so the pair stays with the first character.
        termRest = (id == "cunpgod" && !cuts.empty() && cuts.back().text == UiString(165) &&
                    UiString(163).startsWith(UiString(165)))
                       ? UiString(163).mid(UiString(165).size())
                       : QString();
        for (const CutUnit& cut : cuts) {
            SoundUnit u;
            u.Hanzi = cut.text;
            u.Punct = cut.sign ? -1 : 0;
            u.Source = int(i);
            u.HanziX = x;
            u.HanziWidth = Measure(cut.text);
            x += u.HanziWidth;
            AppendUnit(r, std::move(u));
        }
    }
    ReadSoundPositions(position);
}

namespace {

bool SkipsCell(const PinyinCellRec& c) { return c.CellKind == "Title" || c.CellTag == "VERSE"; }
// The cutter and both placing functions must agree on this test: it decides whether a cell has one
// unit carrying its whole text or a run of units, one for each syllable.
bool OneUnitCell(const PinyinCellRec& c) { return c.IsSign != 0 || c.SyllableCount == 1; }

void CutCellSyllables(WindowRec& r, qint32 cellIndex, bool zhuyin) {
    PinyinCellRec& c = r.Cells[size_t(cellIndex)];
    if (OneUnitCell(c)) {
        SoundUnit u;
        u.Hanzi = c.Chars;
        u.Word = c.Syllables;
        u.Upper = c.PhoneticText;
        u.Punct = c.IsSign;
        u.Source = int(cellIndex);
        AppendUnit(r, std::move(u));
        // Read after AppendUnit has raised the count, so it is the index of the unit just added.
        // The branch below sets it before appending and therefore adds 1.
        c.FirstSoundUnit = r.SoundUnitCount;
        return;
    }
    c.FirstSoundUnit = r.SoundUnitCount + 1;
    int count = 0;
    QString rest = SplitPinyinSyllables(c.Syllables, count, false);
    QString chars = c.Chars;
    while (!rest.trimmed().isEmpty()) {
        const qsizetype blank = rest.indexOf(' ');
        QString syllable = blank < 0 ? rest : rest.left(blank);
        rest = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
        // The splitter leaves a separator in front of the syllable it precedes; it is not part of
        // the spoken syllable, so "'an1" becomes "an1". PlaceUpperRow makes up for its width.
        if (syllable.startsWith('\'') || syllable.startsWith('-')) syllable = syllable.mid(1);
        SoundUnit u;
        u.Hanzi = FirstChar(chars);
        // Characters and syllables advance together, one character for each syllable, which pairs
        // them by position alone.
        chars = chars.mid(u.Hanzi.size());
        u.Word = syllable;
        u.Source = int(cellIndex);
        u.Upper = zhuyin ? PinyinToZhuyin(syllable) : PinyinShown(syllable);  // as the pane shows it
        AppendUnit(r, std::move(u));
    }
}

void PlaceUpperRow(WindowRec& r, qint32 cellIndex) {
    const PinyinCellRec& c = r.Cells[size_t(cellIndex)];
    const WordEntry* word = WordAt(r, c.PhoneticWord);
    // A cell whose syllables gave no units may point past the last unit, so the index is checked
    // before use.
    if (c.FirstSoundUnit < 1 || c.FirstSoundUnit > r.SoundUnitCount) return;
    if (OneUnitCell(c)) {
        SoundUnit& u = r.SoundUnits[size_t(c.FirstSoundUnit)];
        u.UpperX = word ? word->X : 0;
        u.UpperWidth = word ? word->Width : 0;
        return;
    }
    qint32 x = word ? word->X : 0;
    QString rest = c.PhoneticText;
    // SyllableCount comes from the cell and not from the cutting, so the end is held to the units
    // that exist.
    const qint32 last = std::min<qint32>(c.FirstSoundUnit + c.SyllableCount - 1, r.SoundUnitCount);
    for (qint32 k = c.FirstSoundUnit; k <= last; ++k) {
        SoundUnit& u = r.SoundUnits[size_t(k)];
        u.UpperX = x;
        u.UpperWidth = Measure(u.Upper);
        x += u.UpperWidth;
        // Follows the shown text by length, without comparing it, to find the separators that the
        // units lack. For "xi-an" with the units "xi" and "an", the second starts at x plus the
        // widths of "xi" and "-".
        rest = rest.mid(u.Upper.size());
        if (rest.startsWith('-') || rest.startsWith('\'')) {
            x += Measure(rest.left(1));
            rest = rest.mid(1);
        }
    }
}

void PlaceCharRow(WindowRec& r, qint32 cellIndex) {
    const PinyinCellRec& c = r.Cells[size_t(cellIndex)];
    const WordEntry* word = WordAt(r, c.CharWord);
    if (c.FirstSoundUnit < 1 || c.FirstSoundUnit > r.SoundUnitCount) return;
    if (OneUnitCell(c)) {
        SoundUnit& u = r.SoundUnits[size_t(c.FirstSoundUnit)];
        // A blank cell is put at 0 and its HanziWidth is left untouched.
        if (c.Syllables == " ") {
            u.HanziX = 0;
        } else {
            u.HanziX = word ? word->X : 0;
            u.HanziWidth = word ? word->Width : 0;
        }
        return;
    }
    qint32 x = word ? word->X : 0;
    const qint32 last = std::min<qint32>(c.FirstSoundUnit + c.SyllableCount - 1, r.SoundUnitCount);
    for (qint32 k = c.FirstSoundUnit; k <= last; ++k) {
        SoundUnit& u = r.SoundUnits[size_t(k)];
        u.HanziX = x;
        u.HanziWidth = Measure(u.Hanzi);
        x += u.HanziWidth;
    }
}

}  // namespace

// Works in three passes so that each row is measured in its own font: cutting needs none, the
// upper row takes the zhuyin or pinyin font, the characters the normal one. For a zhuyin pane the
// zhuyin table must be open beforehand, since PinyinToZhuyin gives an empty text without it.
void BuildSoundUnitsPinyin(int position) {
    WindowRec& r = PaneAt(position);
    const bool zhuyin = r.Nature == "ZHUYIN";
    const qint32 cells = std::min<qint32>(r.CellCount, qint32(r.Cells.size()) - 1);
    for (qint32 k = 1; k <= cells; ++k)
        if (!SkipsCell(r.Cells[size_t(k)])) CutCellSyllables(r, k, zhuyin);
    SelectLayoutFont(zhuyin ? r.FontZhuyin : r.FontPinyin);
    for (qint32 k = 1; k <= cells; ++k)
        if (!SkipsCell(r.Cells[size_t(k)])) PlaceUpperRow(r, k);
    SelectLayoutFont(r.FontNormal);
    for (qint32 k = 1; k <= cells; ++k)
        if (!SkipsCell(r.Cells[size_t(k)])) PlaceCharRow(r, k);
    ReadSoundPositions(position);
}

// The pane's kind matters only for the two Chinese versions; a kjv pane is built whatever its
// kind. An exception from reading the timings passes through to the caller.
bool BuildSoundUnitsOf(int position) {
    const WindowRec& r = PaneAt(position);
    const QString& id = VersionIdOf(r);
    if (id == "cunpshen" || id == "cunpgod") {
        if (r.Nature == "PINYIN" || r.Nature == "ZHUYIN") BuildSoundUnitsPinyin(position);
        else if (r.Nature == "BIBLE") BuildSoundUnitsChinese(position);
        else return false;
        return true;
    }
    if (id == "kjv") {
        BuildSoundUnitsEnglish(position);
        return true;
    }
    return false;
}

void DropSoundUnits(int position) {
    WindowRec& r = PaneAt(position);
    // Leaves the one blank element that stands before unit 1, the same layout AppendUnit makes.
    r.SoundUnits.assign(1, SoundUnit());
    r.SoundUnitCount = 0;
}

void ReadSoundPositions(int position) {
    SoundBasState& s = SoundBas();
    if (s.PosDbOpen == 0) {
        s.PosDb = dao::OpenDatabase(MainBas().DataPath + "pos.dll", true, true, BibleDbConnect());
        // Set only after the open succeeded, so a failed open throws with the flag still 0 and the
        // next call tries again.
        s.PosDbOpen = -1;
    }
    WindowRec& r = PaneAt(position);
    const QString table = TimingTable(PaneVoice(position));
    if (table.isEmpty()) return;
    auto rs = s.PosDb->OpenRecordset(table, dao::dbOpenTable);
    // Seek on a table recordset works through the current index, so the index must be chosen
    // first.
    rs->SetIndex("primarykey");
    const QString key = ChapterKey(r.Volume, r.Chapter);
    rs->Seek("=", key);
    // Thrown before any unit is touched, so a chapter without a row leaves the units' times as
    // they were.
    if (rs->NoMatch()) throw std::runtime_error(("no timings for " + table + " " + key).toStdString());
    const QString list = rs->Fields("position").Text();
    rs.reset();
    ApplySoundPositions(r.SoundUnits, r.SoundUnitCount, list);
}
