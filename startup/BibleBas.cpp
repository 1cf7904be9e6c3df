/*
 * Fills the shared book arrays from the main database, looks up how many verses a chapter has, and
 * parses places written as numbers. LoadVolumeTable needs MainDb set and writes into the one state
 * that BibleBas() hands out. Both count lookups derive table name and key alike but differ on
 * failure: FindVerseSum returns nothing, while GetVerseSum lets errors through and answers 1 for
 * an absent row. Stored counts pass through ToInteger, so an out-of-range number throws instead of
 * wrapping.
 */
#include "startup/BibleBas.h"

#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

namespace {

// Rounded half away from zero. The range is checked on the double, before any
// conversion: NaN or a value beyond 64 bits has no integer to round to.
qint16 ToInteger(double value, const QString& path) {
    // The test is negated so that NaN, which fails both comparisons, throws too. The bounds allow
    // for rounding: 32767.4 still becomes 32767, but 32767.5 would round to 32768 and not fit.
    if (!(value > -32768.5 && value < 32767.5)) throw dao::DaoError(path, "number out of range");
    return qint16(qRound64(value));
}

}  // namespace

QString VerseSumTable(const QString& versionId) {
    if (versionId.left(4) == "cunp") return "VerseSum_cunp";
    return "VerseSum_" + versionId;
}

QString ReadPlaceInNumbers(const QString& text, const QString& named, int& book, int& chapter, int* verse) {
    const QStringList parts = text.split(':');
    const int count = verse ? 3 : 2;
    bool ok = parts.size() == count;
    // Stops at the first part that is no number, with the outputs already partly written: "19:x:1"
    // leaves book 19, chapter 0 and the verse untouched. Callers should use the numbers only when
    // the result is empty.
    for (int i = 0; ok && i < count; ++i) {
        const int number = parts[i].toInt(&ok);
        (i == 0 ? book : i == 1 ? chapter : *verse) = number;
    }
    if (!ok) return named + " is not written " + (verse ? "BOOK:CHAPTER:VERSE" : "BOOK:CHAPTER") + " in numbers";
    if (book < 1 || book > 66) return named + " names book " + parts[0] + "; the books are 1 to 66";
    if (chapter < 1) return named + " names chapter " + parts[1] + "; chapters count from 1";
    if (verse && *verse < 1) return named + " names verse " + parts[2] + "; verses count from 1";
    return {};
}

BibleBasState& BibleBas() {
    static BibleBasState state;
    return state;
}

void ResetBibleBasForTests() { BibleBas() = BibleBasState(); }

void LoadVolumeTable() {
    BibleBasState& s = BibleBas();
    dao::Database& db = *MainBas().MainDb;
    auto rs = db.OpenRecordset("volume", dao::dbOpenTable);
    rs->SetIndex("Primarykey");
    int book = 0;
    while (!rs->Eof()) {
        // Counted and checked before any write, so a 67th row throws while the first 66 stay
        // loaded.
        if (++book > 66) throw dao::DaoError(db.Path(), "table volume holds more than 66 books");
        s.VolTableName[book] = rs->Fields("tablename").Text();
        s.VolChapterSum[book] = ToInteger(rs->Fields("chaptersum").Number(), db.Path());
        s.VolGbName[book] = rs->Fields("gbname").Text();
        s.VolGbSimName[book] = rs->Fields("gbsimname").Text();
        s.VolEName[book] = rs->Fields("ename").Text();
        s.VolESimName[book] = rs->Fields("esimname").Text();
        rs->MoveNext();
    }
    rs->Close();
}

std::optional<int> FindVerseSum(int version, int book, int chapter) {
    dao::Database* db = MainBas().MainDb.get();
    const VersionBasState& versions = VersionBas();
    if (!db || !db->IsOpen() || version < 1 || version > versions.VersionCount) return std::nullopt;
    try {
        // Book padded to two digits and chapter to three, so book 1, chapter 5 seeks "01005".
        const QString key = QString("%1%2").arg(book, 2, 10, QChar('0')).arg(chapter, 3, 10, QChar('0'));
        auto rs = db->OpenRecordset(VerseSumTable(versions.VersionTable[version].Id), dao::dbOpenTable);
        rs->SetIndex("primarykey");
        rs->Seek("=", key);
        std::optional<int> sum;
        if (!rs->NoMatch()) sum = ToInteger(rs->Fields("versesum").Number(), db->Path());
        rs->Close();
        return sum;
    } catch (const dao::DaoError&) {
        // A count that ToInteger rejects also ends here, as does a missing table.
        return std::nullopt;
    }
}

int GetVerseSum(int version, int book, int chapter) {
    const VersionBasState& versions = VersionBas();
    const QString id = version >= 1 && version <= versions.VersionCount ? versions.VersionTable[version].Id
                                                                        : QString();
    const QString key = QString("%1%2").arg(book, 2, 10, QChar('0')).arg(chapter, 3, 10, QChar('0'));
    dao::Database& db = *MainBas().MainDb;
    auto rs = db.OpenRecordset(VerseSumTable(id), dao::dbOpenTable);
    rs->SetIndex("primarykey");
    rs->Seek("=", key);
    const int sum = rs->NoMatch() ? 1 : ToInteger(rs->Fields("versesum").Number(), db.Path());
    rs->Close();
    return sum;
}
