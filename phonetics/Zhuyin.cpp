/*
 * Turns a numbered pinyin syllable into zhuyin by a keyed table lookup, remembering each result.
 * PinyinToZhuyin answers from the Found cache or else calls LookUpZhuyin, which gets key and tone
 * from ZhuyinKey. OpenZhuyinTable must have run first; without an open table each answer is empty.
 */
#include "phonetics/Zhuyin.h"

#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"

#include <QStringList>

namespace {

// Erhua forms whose "r" the table holds only without this tone.
const QStringList& ErhuaWithOwnTone() {
    static const QStringList forms{"gair4", "dair4", "kuair4", "dianr3", "hair2", "genr1", "tour2", "kanr3",
                                   "dunr3", "ganr1", "gunr3", "huanr1", "huor3", "menr4", "yanr3"};
    return forms;
}

}  // namespace

ZhuyinState& Zhuyin() {
    static ZhuyinState state;
    return state;
}

void ResetZhuyinForTests() { Zhuyin() = ZhuyinState(); }

QString ZhuyinKey(const QString& syllable, int& tone) {
    QString text = syllable.toLower();
    // Drops the "r" but keeps the digit: "gair4" becomes "gai" + "4", which the loop below splits
    // into key "gai" and tone 4.
    if (ErhuaWithOwnTone().contains(text)) text = text.left(text.size() - 2) + text.back();
    tone = 0;
    QString key;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('1')) continue;
        if (ch >= QLatin1Char('2') && ch <= QLatin1Char('5')) {
            tone = ch.unicode() - '0';
            continue;
        }
        key += ch;
    }
    if (tone == 5) tone = 1;
    const qsizetype apostrophe = key.indexOf(QLatin1Char('\''));
    if (apostrophe >= 0) key.remove(apostrophe, 1);
    return key;
}

void OpenZhuyinTable() {
    ZhuyinState& s = Zhuyin();
    s.ZhuyinRs.reset();
    // Misses are cached as empty texts too, so they must not outlive the table they came from.
    s.Found.clear();
    dao::Database* db = MainBas().MainDb.get();
    if (db == nullptr || !db->IsOpen()) return;
    try {
        s.ZhuyinRs = db->OpenLookup("py_zy", "PrimaryKey");
    } catch (const std::exception&) {
        s.ZhuyinRs.reset();
    }
}

void CloseZhuyinTable() {
    Zhuyin().ZhuyinRs.reset();
    Zhuyin().Found.clear();
}

namespace {

QString LookUpZhuyin(dao::Recordset& rs, const QString& syllable) {
    int tone = 0;
    const QString key = ZhuyinKey(syllable, tone);
    if (key.isEmpty()) return {};
    rs.Seek("=", key);
    if (rs.NoMatch()) return {};
    const QString column = MainBas().CharsetKind == 1 ? "zhuyinbig5" : "zhuyingb";
    const QString zhuyin = rs.Fields(column).Text();
    // ZhuyinKey returns tones 0 to 4 only. "ma5" arrives as tone 1 and takes ContentSign[1], while
    // "ma1" arrives as 0 and gets no mark.
    return tone > 0 ? zhuyin + WindowBas().ContentSign[tone] : zhuyin;
}

}  // namespace

QString PinyinToZhuyin(const QString& syllable) {
    ZhuyinState& s = Zhuyin();
    if (s.ZhuyinRs == nullptr) return {};
    const auto found = s.Found.constFind(syllable);
    // The cache is keyed by the syllable as written, so tone and capitals make separate entries.
    if (found != s.Found.constEnd()) return *found;
    const QString zhuyin = LookUpZhuyin(*s.ZhuyinRs, syllable);
    s.Found.insert(syllable, zhuyin);
    return zhuyin;
}
