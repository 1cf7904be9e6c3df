#include "tools/databuilder/PhraseDictionary.h"

#include "tools/databuilder/TsvSource.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>

namespace databuilder {

namespace {

// One record of the phrase tree: 8 bytes, a 16-bit key and two 24-bit numbers,
// little-endian. A key above 0 is a syllable whose children are the records
// [first, second); key 0 is a phrase: its text starts at byte `first` of the
// phrase file (UTF-8, ended by a zero byte) and `second` is its frequency.
struct TreeRecord {
    quint16 key = 0;
    quint32 first = 0, second = 0;
};

constexpr int kRecordSize = 8;
constexpr int kDeepestPhrase = 64;  // a guard against a damaged tree, far above any phrase

// The syllable's parts as bit fields of the key: initial (1-21), medial (1-3),
// final (1-13) and tone (0 first, 1 neutral, 2-4).
const QString kInitials = QStringLiteral("ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙ");
const QString kMedials = QStringLiteral("ㄧㄨㄩ");
const QString kFinals = QStringLiteral("ㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦ");

QByteArray ReadWhole(const QString& path) {
    QFile file(path);
    if (!file.exists()) throw SourceError(path, 0, "missing (package libchewing3-data)");
    if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, 0, "cannot read: " + file.errorString());
    return file.readAll();
}

class PhraseTree {
public:
    PhraseTree(QString treePath, QByteArray tree, QString phrasePath, QByteArray phrases)
        : treePath_(std::move(treePath)), tree_(std::move(tree)),
          phrasePath_(std::move(phrasePath)), phrases_(std::move(phrases)) {
        if (tree_.size() < kRecordSize || tree_.size() % kRecordSize != 0)
            throw SourceError(treePath_, 0, "is not a phrase tree (size)");
    }

    qsizetype Count() const { return tree_.size() / kRecordSize; }

    TreeRecord At(qsizetype index) const {
        const auto* b = reinterpret_cast<const unsigned char*>(tree_.constData()) + index * kRecordSize;
        return {quint16(b[0] | b[1] << 8), quint32(b[2] | b[3] << 8 | b[4] << 16),
                quint32(b[5] | b[6] << 8 | b[7] << 16)};
    }

    [[noreturn]] void Damaged(const QString& what) const {
        throw SourceError(treePath_, 0, "is not a phrase tree (" + what + ")");
    }

    // Children lie after their parent, so a walk always ends.
    void CheckChildren(qsizetype parent, const TreeRecord& r) const {
        if (r.first <= parent || r.first > r.second || r.second > Count())
            Damaged(QString("record %1").arg(parent));
    }

    QString PhraseAt(quint32 offset) const {
        const qsizetype end = offset < quint32(phrases_.size()) ? phrases_.indexOf('\0', offset) : -1;
        if (end < 0) throw SourceError(phrasePath_, 0, QString("has no phrase at byte %1").arg(offset));
        return QString::fromUtf8(phrases_.constData() + offset, end - offset);
    }

private:
    QString treePath_;
    QByteArray tree_;
    QString phrasePath_;
    QByteArray phrases_;
};

// The tone-numbered pinyin of a syllable key, or nothing when a part is out
// of range or the table lacks the syllable.
std::optional<QString> PinyinOfKey(quint16 key, const QHash<QString, QString>& zhuyinToPinyin) {
    const int initial = key >> 9, medial = (key >> 7) & 3, final = (key >> 3) & 15, tone = key & 7;
    if (initial > kInitials.size() || final > kFinals.size() || tone > 4) return std::nullopt;
    QString zhuyin;
    if (initial > 0) zhuyin += kInitials[initial - 1];
    if (medial > 0) zhuyin += kMedials[medial - 1];
    if (final > 0) zhuyin += kFinals[final - 1];
    const auto pinyin = zhuyinToPinyin.constFind(zhuyin);
    if (pinyin == zhuyinToPinyin.constEnd()) return std::nullopt;
    const int digit = tone == 0 ? 1 : tone == 1 ? 5 : tone;
    return *pinyin + QString::number(digit);
}

struct Collector {
    const PhraseTree& tree;
    const QHash<QString, QString>& zhuyinToPinyin;
    PhraseDictionary out;
    QHash<QString, quint32> frequency;

    void Walk(qsizetype index, QStringList& path, bool readable) {
        const TreeRecord node = tree.At(index);
        tree.CheckChildren(index, node);
        for (qsizetype child = node.first; child < qsizetype(node.second); ++child) {
            const TreeRecord r = tree.At(child);
            if (r.key == 0) {
                if (readable) Keep(tree.PhraseAt(r.first), path, r.second);
                continue;
            }
            if (path.size() >= kDeepestPhrase) tree.Damaged("deeper than any phrase");
            const std::optional<QString> syllable = PinyinOfKey(r.key, zhuyinToPinyin);
            path << syllable.value_or(QString());
            Walk(child, path, readable && syllable.has_value());
            path.removeLast();
        }
    }

    void Keep(const QString& phrase, const QStringList& syllables, quint32 freq) {
        const int characters = int(phrase.toUcs4().size());
        if (characters < 2 || characters != syllables.size()) return;
        const auto seen = frequency.constFind(phrase);
        if (seen != frequency.constEnd() && *seen >= freq) return;
        frequency.insert(phrase, freq);
        out.syllables.insert(phrase, syllables);
        out.longest = std::max(out.longest, characters);
    }
};

}  // namespace

QHash<QString, QString> ReadZhuyinToPinyin(const QString& pyZyTsv) {
    const TsvTable table = ReadTsv(pyZyTsv);
    QHash<QString, QString> out;
    for (const TsvRow& row : table.Rows()) {
        if (table.Text(row, "note") != "standard") continue;
        const QString zhuyin = table.Text(row, "zhuyinbig5");
        if (!out.contains(zhuyin)) out.insert(zhuyin, table.Text(row, "pinyin"));
    }
    if (out.isEmpty()) throw SourceError(pyZyTsv, 0, "holds no standard syllable");
    return out;
}

PhraseDictionary ReadChewingPhrases(const QString& chewingDir, const QHash<QString, QString>& zhuyinToPinyin) {
    const QDir dir(chewingDir);
    const QString treePath = dir.filePath("index_tree.dat"), phrasePath = dir.filePath("dictionary.dat");
    const PhraseTree tree(treePath, ReadWhole(treePath), phrasePath, ReadWhole(phrasePath));
    Collector collect{tree, zhuyinToPinyin, {}, {}};
    QStringList path;
    collect.Walk(0, path, true);
    if (collect.out.syllables.isEmpty()) throw SourceError(treePath, 0, "holds no phrase of two characters");
    return collect.out;
}

}  // namespace databuilder
