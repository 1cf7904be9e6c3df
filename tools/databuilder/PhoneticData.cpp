/*
 * Turns Chinese text into tone-numbered pinyin that pairs with it character by character, and
 * stores the result for the verses and section headings of the sample. ReadUnihanMandarin and
 * ReadReadingOverrides supply two of the three parts of MandarinReadings; the phrase dictionary is
 * the third. PhoneticOfChinese cuts a text into cells with SyllableCharacters and goes through
 * them once, looking for a sign, then a word, then a single character's reading.
 * WritePhoneticDatabase counts both sides of each result before storing it. The override check and
 * the pairing count use the same cutting, so a change to SyllableCharacters shifts them all
 * together.
 */
#include "tools/databuilder/PhoneticData.h"

#include "phonetics/PinyinSplit.h"
#include "platform/Dao.h"
#include "tools/databuilder/TsvSource.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <stdexcept>

namespace databuilder {

namespace {

using dao::FieldType;

constexpr char16_t kJoiningSpace = u'\u3000';  // joins the next character into one syllable

// Chinese punctuation of the sample and the pinyin sign that stands for it.
QString SignFor(QChar c) {
    switch (c.unicode()) {
    case u'，': case u'、': return ",";
    case u'。': return ".";
    case u'：': return ":";
    case u'；': return ";";
    case u'？': return "?";
    case u'！': return "!";
    case u'「': case u'」': case u'『': case u'』': case u'“': case u'”': return "\"";
    case u'（': return "(";
    case u'）': return ")";
    // Empty means "no sign"; PhoneticOfChinese then goes on to look for a reading.
    default: return {};
    }
}

// Opening and closing marks both become a straight quote, so the side a blank belongs on must be
// decided from the Chinese character. The opening bracket follows the same spacing rule.
bool OpensQuote(QChar c) { return c == u'「' || c == u'『' || c == u'“' || c == u'（'; }

int ToneOfMark(char16_t mark) {
    switch (mark) {
    case 0x0304: return 1;  // macron
    case 0x0301: return 2;  // acute
    case 0x030C: return 3;  // caron
    case 0x0300: return 4;  // grave
    default: return 0;
    }
}

QByteArray ReadMaybeCompressed(const QString& path) {
    if (!QFileInfo::exists(path)) throw SourceError(path, 0, "missing (package unicode-data)");
    if (!path.endsWith(".bz2")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, 0, "cannot read: " + file.errorString());
        return file.readAll();
    }
    QProcess bzip;
    bzip.start("bzip2", {"-dc", path});
    // No time limit, since unpacking a large file may take long. All three tests are needed: the
    // program may fail to run, crash, or end with an error code after writing part of its output.
    if (!bzip.waitForFinished(-1) || bzip.exitStatus() != QProcess::NormalExit || bzip.exitCode() != 0)
        throw SourceError(path, 0, "bzip2 could not unpack it");
    return bzip.readAllStandardOutput();
}

// Characters of a text as the ruby cells take them: an ideographic space with
// the character after it is one.
QStringList SyllableCharacters(const QString& chinese) {
    QStringList out;
    for (qsizetype at = 0; at < chinese.size();) {
        // Characters outside the basic plane take two UTF-16 units and must stay together. A
        // joining space with nothing after it remains a cell of its own.
        qsizetype n = chinese[at].isHighSurrogate() && at + 1 < chinese.size() ? 2 : 1;
        if (chinese[at] == kJoiningSpace && at + 1 < chinese.size()) n = 2;
        out << chinese.mid(at, n);
        at += n;
    }
    return out;
}

// The phrase dictionary writes 不 and 一 in the tone they change to before
// another syllable (bu2 shi4); the phonetic text writes their own tone, as
// pinyin texts do.
void KeepOwnTones(const QStringList& chars, qsizetype at, QStringList& syllables) {
    // Runs over the cells of one phrase, which pair with its syllables by position: cell `at + k`
    // belongs to syllable k.
    for (qsizetype k = 0; k < syllables.size(); ++k) {
        if (chars[at + k] == u"不") syllables[k] = "bu4";
        else if (chars[at + k] == u"一") syllables[k] = "yi1";
    }
}

// A listed word of two or more characters corrects the dictionary inside
// its longer phrases too (模糊 in 模糊不清).
void ApplyListedWords(const QStringList& chars, qsizetype at, QStringList& syllables, const MandarinReadings& readings) {
    // The last cell is not tried as a start, because a word of two or more cannot begin there.
    // `rest` stops at the end of the phrase, so a listed word reaching beyond it does not match
    // and `k + j` stays inside `syllables`. The words are sorted longest first, so the break keeps
    // the longest match at each place.
    for (qsizetype k = 0; k + 1 < syllables.size(); ++k) {
        const QString rest = chars.mid(at + k, syllables.size() - k).join(QString());
        for (const auto& w : readings.words) {
            if (w.syllables.size() < 2 || !rest.startsWith(w.chars)) continue;
            for (qsizetype j = 0; j < w.syllables.size(); ++j) syllables[k + j] = w.syllables[j];
            break;
        }
    }
}

// The size test refuses a bare digit, which would be a tone without a syllable.
bool HasToneDigit(const QString& syllable) {
    return syllable.size() > 1 && syllable.back() >= QLatin1Char('1') && syllable.back() <= QLatin1Char('5');
}

// The number of characters (as the cells take them) of the longest word at
// `at` and its syllables: a word of the sample's list, else of the phrase
// dictionary when that one is longer. 0 when no word of two or more
// characters, and no listed single character, stands there.
std::pair<qsizetype, QStringList> WordAt(const QStringList& chars, qsizetype at, const MandarinReadings& readings) {
    std::pair<qsizetype, QStringList> best{0, {}};
    const QString rest = chars.mid(at).join(QString());
    // The first match is also the longest one, because ReadReadingOverrides sorts the words by
    // falling length.
    const auto listed = std::find_if(readings.words.begin(), readings.words.end(),
                                     [&](const auto& w) { return rest.startsWith(w.chars); });
    if (listed != readings.words.end()) best = {listed->syllables.size(), listed->syllables};
    const qsizetype longest = std::min<qsizetype>(readings.phrases.longest, chars.size() - at);
    // Tries the longest phrase first and stops above the listed word's length, so the list wins a
    // tie. With a listed word of 2 cells and 5 cells available, lengths 5, 4 and 3 are tried; with
    // no listed word it goes down to 2.
    for (qsizetype n = longest; n > best.first && n >= 2; --n) {
        const auto phrase = readings.phrases.syllables.constFind(chars.mid(at, n).join(QString()));
        if (phrase == readings.phrases.syllables.constEnd()) continue;
        QStringList syllables = *phrase;
        // The order matters: the listed words are applied last, so a tone the list gives for 不 or
        // 一 overrides the one set by KeepOwnTones.
        KeepOwnTones(chars, at, syllables);
        ApplyListedWords(chars, at, syllables, readings);
        return {n, syllables};
    }
    return best;
}

char32_t CodeOf(const QString& character) {
    // A cell may begin with the joining space, so the last code point is the character whose
    // reading is wanted.
    const QList<uint> codes = character.toUcs4();
    return codes.isEmpty() ? 0 : char32_t(codes.back());
}

// Collects the phonetic text and places the blanks. `afterOpening` remembers that an opening mark
// was just written, so the next word follows it directly. For 說：「要 the calls give shuo1, then the
// colon without a blank, then a blank and the quote, then yao4 attached to that quote.
struct PhoneticBuilder {
    QString text;
    bool afterOpening = false;
    void Word(const QString& syllable) {
        if (!text.isEmpty() && !afterOpening) text += ' ';
        text += syllable;
        afterOpening = false;
    }
    void Sign(QChar chinese, const QString& sign) {
        if (OpensQuote(chinese) && !text.isEmpty() && !afterOpening) text += ' ';
        text += sign;
        afterOpening = OpensQuote(chinese);
    }
};

}  // namespace

QString ToneNumbered(const QString& marked) {
    // Decomposition splits each marked vowel into its letter and combining marks, so one loop can
    // sort them out. For "lǜ" it sees l, u, diaeresis and grave: the u turns into v, the tone
    // becomes 4, and the result is "lv4".
    const QString decomposed = marked.normalized(QString::NormalizationForm_D);
    QString letters;
    int tone = 0;
    for (const QChar c : decomposed) {
        if (c.unicode() == 0x0308) {  // diaeresis: u-umlaut is written "v"
            if (!letters.isEmpty() && letters.back().toLower() == 'u')
                letters.back() = letters.back() == 'U' ? QChar('V') : QChar('v');
        } else if (const int t = ToneOfMark(c.unicode()); t > 0) {
            tone = t;
        } else if (c.category() != QChar::Mark_NonSpacing) {
            // Combining marks that are neither a tone nor the diaeresis are dropped, leaving the
            // plain letter.
            letters += c;
        }
    }
    if (letters.isEmpty()) return {};
    return letters + QString::number(tone > 0 ? tone : 5);
}

QHash<char32_t, QString> ReadUnihanMandarin(const QString& path) {
    const QByteArray content = ReadMaybeCompressed(path);
    QHash<char32_t, QString> readings;
    QTextStream in(content);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.startsWith("U+")) continue;
        const QStringList fields = line.split('\t');
        if (fields.size() < 3 || fields[1] != "kMandarin") continue;
        bool ok = false;
        const uint code = fields[0].mid(2).toUInt(&ok, 16);
        // A field may list several readings separated by blanks; the first one counts.
        const QString first = fields[2].section(' ', 0, 0);
        if (ok && !first.isEmpty()) readings.insert(char32_t(code), ToneNumbered(first));
    }
    if (readings.isEmpty()) throw SourceError(path, 0, "holds no kMandarin readings");
    return readings;
}

std::vector<MandarinReadings::Word> ReadReadingOverrides(const QString& path) {
    const TsvTable table = ReadTsv(path);
    std::vector<MandarinReadings::Word> words;
    for (const TsvRow& row : table.Rows()) {
        MandarinReadings::Word w{table.Text(row, "word"), table.Text(row, "pinyin").split(' ', Qt::SkipEmptyParts),
                                 row.line};
        // Counts cells rather than UTF-16 units, because WordAt later uses the number of syllables
        // as the number of cells to move on.
        if (w.chars.isEmpty() || w.syllables.size() != SyllableCharacters(w.chars).size())
            throw SourceError(path, row.line, "the syllables of " + w.chars + " do not pair with its characters");
        for (const QString& syllable : w.syllables) {
            if (!HasToneDigit(syllable))
                throw SourceError(path, row.line, "the syllable " + syllable + " has no tone digit 1 to 5");
        }
        words.push_back(w);
    }
    // WordAt and ApplyListedWords take the first match, so longer words must come first. The
    // stable sort keeps file order among equal lengths, so of two rows for the same word the
    // earlier one is used.
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.chars.size() > b.chars.size(); });
    return words;
}

QString PhoneticOfChinese(const QString& chinese, const MandarinReadings& readings) {
    const QStringList chars = SyllableCharacters(chinese);
    PhoneticBuilder out;
    for (qsizetype k = 0; k < chars.size();) {
        const QString& ch = chars[k];
        // The ellipsis is tested before the other signs because it spans two cells. SignFor does
        // not know a single "…", so that is looked up as a character instead.
        if (ch == u"…" && k + 1 < chars.size() && chars[k + 1] == u"…") {
            out.Sign(QChar(u'…'), "......");
            k += 2;
            continue;
        }
        // The size test keeps joined cells and surrogate pairs from being taken for a sign by
        // their first unit.
        if (const QString sign = SignFor(ch[0]); ch.size() == 1 && !sign.isEmpty()) {
            out.Sign(ch[0], sign);
            ++k;
            continue;
        }
        // Length 1 is possible here: a listed single character takes precedence over its Unihan
        // reading below.
        if (const auto [length, syllables] = WordAt(chars, k, readings); length > 0) {
            for (const QString& syllable : syllables) out.Word(syllable);
            k += length;
            continue;
        }
        const auto reading = readings.byChar.find(CodeOf(ch));
        if (reading == readings.byChar.end())
            throw std::runtime_error(("no reading for \"" + ch + "\"").toStdString());
        out.Word(*reading);
        ++k;
    }
    return out.text;
}

int PairedCharacterCount(const QString& chinese) { return int(SyllableCharacters(chinese).size()); }

int PhoneticCharacterCount(const QString& phonetic) {
    int n = 0;
    QString word;
    // Closes the letters gathered so far. It is called at every blank and sign and once after the
    // loop, as the last syllable may have nothing behind it.
    auto endWord = [&] {
        if (!word.isEmpty()) n += CountPinyinSyllable(word);
        word.clear();
    };
    for (qsizetype at = 0; at < phonetic.size(); ++at) {
        const QChar c = phonetic[at];
        // Must come before the single signs, or the six dots would count as six periods. It stands
        // for two Chinese characters; `at` moves on by 5 here and by 1 in the loop.
        if (phonetic.mid(at, 6) == "......") {
            endWord();
            n += 2;
            at += 5;
        } else if (c == ' ') {
            endWord();
        } else if (QStringLiteral(",:;\"()?!\\.").contains(c)) {
            endWord();
            ++n;
        } else {
            word += c;
        }
    }
    endWord();
    return n;
}

void WritePhoneticDatabase(const QString& path, const QString& password, const BookTable& books,
                           const ChineseSample& sample, const MandarinReadings& readings) {
    // Gives a text's phonetic form or throws with the file and line it came from. The count check
    // catches results that would shift the pinyin against the characters in the ruby cells.
    auto phoneticOf = [&](const QString& chinese, const QString& file, int line) {
        QString phonetic;
        try {
            phonetic = PhoneticOfChinese(chinese, readings);
        } catch (const std::runtime_error& e) {
            throw SourceError(file, line, QString::fromUtf8(e.what()));
        }
        if (PhoneticCharacterCount(phonetic) != PairedCharacterCount(chinese))
            throw SourceError(file, line, "the syllables \"" + phonetic + "\" do not pair with \"" + chinese + "\"");
        return phonetic;
    };
    QFile::remove(path);
    auto db = dao::CreateDatabase(path, password);
    db->BeginBulk();
    // Every book gets its table and index, even one without a verse in the sample. The verses are
    // filtered per book, so they need not be sorted by book.
    for (int b = 1; b <= 66; ++b) {
        const QString table = books.tableName[b];
        db->CreateTable(table, {{"chpver", FieldType::Text}, {"content", FieldType::Memo}});
        auto rs = db->OpenRecordset(table);
        for (const auto& v : sample.verses) {
            if (v.book != b) continue;
            rs->AddNew();
            rs->Fields("chpver") = QString("%1:%2").arg(v.chapter).arg(v.label);
            rs->Fields("content") = phoneticOf(v.content, sample.versesFile, v.line);
            rs->Update();
        }
        rs->Close();
        db->CreateIndex(table, dao::IndexDef{"PrimaryKey", {"chpver"}, true});
    }
    db->CreateTable("title", {{"chpver", FieldType::Text}, {"pinyin", FieldType::Memo}});
    auto rs = db->OpenRecordset("title");
    for (const auto& p : sample.paragraphs) {
        // Paragraphs without a heading get no row.
        if (p.title.isEmpty()) continue;
        QStringList lines;
        // Each heading line is converted and checked by itself, so the line breaks never reach
        // PhoneticOfChinese, which has no reading for them.
        for (const QString& line : p.title.split("\r\n")) lines << phoneticOf(line, sample.paragraphsFile, p.line);
        rs->AddNew();
        // The book number is padded to two digits, so book 1 gives a key starting "01:" and text
        // order follows book order.
        rs->Fields("chpver") = QString("%1:%2").arg(p.book, 2, 10, QChar('0')).arg(ParagraphKey(p.chapter, p.number));
        rs->Fields("pinyin") = lines.join("\r\n");
        rs->Update();
    }
    rs->Close();
    db->CreateIndex("title", dao::IndexDef{"PrimaryKey", {"chpver"}, true});
    db->EndBulk();
    db->Close();
}

}  // namespace databuilder
