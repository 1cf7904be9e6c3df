// Fuzz target: the tag-mark parser on a row of the pane being loaded. The
// input is one byte of switches, then the row text, a zero byte and the mark
// text. Switches: 1 the byte-pair edition (the texts are taken byte by byte,
// lone lead bytes and all), 2 commentary mode, 4 a second call with the same
// marks, 8 the "cunpgod" name replaced first (with the marks moved along).
// Whatever the input, the parser must return with the row's text holding
// every character it had, in order, and every mark inside the text and in
// order of start. Anything else aborts.
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "startup/BibleBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 8192;  // the exchange sort is quadratic in the marks

enum Switch : uint8_t { kPairs = 1, kCommentary = 2, kTwice = 4, kGodName = 8 };

QString Decode(const char* bytes, size_t size, bool pairs) {
    // Byte-pair program text is one character per byte.
    return pairs ? QString::fromLatin1(bytes, qsizetype(size)) : QString::fromUtf8(bytes, qsizetype(size));
}

void UseGodNames() {
    QStringList texts;
    for (int i = 0; i <= 163; ++i) texts << QString();
    texts[162] = codepage::ToProgramText(QString::fromUtf8("神"));
    texts[163] = codepage::ToProgramText(QString::fromUtf8("上帝"));
    TextTables().UiStrings = texts;
}

// Whether `inner` is a subsequence of `outer`.
bool KeptInOrder(const QString& inner, const QString& outer) {
    qsizetype at = 0;
    for (QChar c : inner) {
        at = outer.indexOf(c, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kMaxInput) return 0;
    const uint8_t switches = data[0];
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const size_t restSize = size - 1;
    size_t split = 0;
    while (split < restSize && rest[split] != '\0') ++split;
    const bool pairs = switches & kPairs;
    codepage::SetCharsPerHanzi(pairs ? 2 : 1);
    QString text = Decode(rest, split, pairs);
    QString marks = split < restSize ? Decode(rest + split + 1, restSize - split - 1, pairs) : QString();

    if (switches & kGodName) {
        UseGodNames();
        text = ReplaceGodName(text, &marks);
    }

    ResetWindowBasForTests();
    WindowBas().CurDrawWin = 1;
    WindowRec& r = PaneAt(1);
    r.Nature = "BIBLE";
    r.HasComment = r.CommentFlag = (switches & kCommentary) ? -1 : 0;
    VerseEntry row;
    row.Text = text;
    r.Rows.push_back(row);
    r.RowCount = 1;

    QString first = marks;
    ParseTagMark(1, first);
    Check(first.isEmpty());
    if (switches & kTwice) {
        QString second = marks;
        ParseTagMark(1, second);
    }

    const VerseEntry& parsed = r.Rows[1];
    Check(KeptInOrder(text, parsed.Text));
    if (!(switches & kCommentary)) Check(parsed.Text == text);
    const int chars = CharCount(parsed.Text);
    Check(parsed.MarkCount >= 0 && size_t(parsed.MarkCount) < parsed.Marks.size());
    for (int i = 1; i <= parsed.MarkCount; ++i) {
        const MarkEntry& m = parsed.Marks[i];
        Check(m.Start >= 0 && m.Length >= 0 && qint64(m.Start) + m.Length <= chars);
        Check(!m.Code.isEmpty());
        if (i > 1) Check(parsed.Marks[i - 1].Start <= m.Start);
    }
    return 0;
}
