/*
 * Looks up phonetic verses and section titles by key. The constructor opens the tables, Verse and
 * TitleLines seek in them, and the destructor closes them; a table that is not open or a key that
 * is not found yields empty text, not an error.
 */
#include "phonetics/PhoneticRows.h"

#include "phonetics/PinyinBas.h"
#include "platform/Dao.h"
#include "startup/IntroCommentBas.h"

namespace {

std::unique_ptr<dao::Recordset> OpenKeyedTable(const QString& table) {
    if (table.isEmpty()) return nullptr;
    try {
        auto rs = PinyinBas().PyDb->OpenRecordset(table, dao::dbOpenTable);
        // Seek works on the current index of a table-type recordset, so the index must be set
        // before SoughtText is called.
        rs->SetIndex("PrimaryKey");
        return rs;
    } catch (const dao::DaoError&) {
        return nullptr;  // a database without this table: no phonetic text here
    }
}

QString SoughtText(dao::Recordset* rs, const QString& key, const char* field) {
    if (!rs) return QString();
    rs->Seek("=", key);
    return rs->NoMatch() ? QString() : rs->Fields(field).Text();
}

}  // namespace

bool IsPinyinOrZhuyin(const QString& nature) { return nature == "PINYIN" || nature == "ZHUYIN"; }

ChapterPhonetics::ChapterPhonetics(const QString& nature, const QString& verseTable, bool titles) {
    active_ = IsPinyinOrZhuyin(nature);
    // Active() stays true when the database is not open; only the texts are then empty.
    if (!active_ || !PinyinBas().PyDb) return;
    verses_ = OpenKeyedTable(verseTable);
    if (titles) titles_ = OpenKeyedTable("title");
}

ChapterPhonetics::~ChapterPhonetics() {
    for (auto* rs : {verses_.get(), titles_.get()}) {
        if (!rs) continue;
        // An exception leaving a destructor would end the program, so a failed close is dropped
        // here.
        try {
            rs->Close();
        } catch (const dao::DaoError&) {
        }
    }
}

QString ChapterPhonetics::Verse(const QString& chpver) { return SoughtText(verses_.get(), chpver, "content"); }

QStringList ChapterPhonetics::TitleLines(const QString& key) {
    const QString text = SoughtText(titles_.get(), key, "pinyin");
    return text.isEmpty() ? QStringList() : SplitCrLfLines(text);
}
