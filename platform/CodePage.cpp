#include "platform/CodePage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace codepage {
namespace {

int g_charsPerHanzi = 1;

// A converter of one direction, open while it lives.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (IsOpen()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Runs over the whole input; characters it cannot convert become
    // `fallback`, each skipping the input unit that `unitBytes` measures.
    template <typename UnitBytes>
    QByteArray Run(const QByteArray& in, const QByteArray& fallback, UnitBytes unitBytes) {
        if (!IsOpen()) return {};
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // start from the initial state
        QByteArray out;
        std::vector<char> buffer(static_cast<size_t>(in.size()) * 4 + 16);
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = static_cast<size_t>(in.size());
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            size_t outLeft = buffer.size();
            size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL: replace one input unit and go on.
                out.append(fallback);
                size_t skip = std::min<size_t>(inLeft, unitBytes(inPtr, inLeft));
                inPtr += skip;
                inLeft -= skip;
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

enum Direction { kToGbk, kFromGbk, kDirections };
constexpr const char* kTo[kDirections] = {"GBK", "UTF-8"};
constexpr const char* kFrom[kDirections] = {"UTF-16LE", "GBK"};

// Whether this thread's kept converter of a direction has been closed. A
// plain flag has no end to run, so it is read safely to the thread's last
// moment: what converts after the converter went (at the thread's end, or
// on the thread that calls exit: the end of a thread-local object made
// before it, an exit handler, a static object's end; such as the program's
// end on a lost display, which tells the user a line) opens its own.
thread_local bool t_closed[kDirections] = {};

// One converter per direction and thread, opened on first use and kept:
// text is converted for every measure and draw, and opening a converter
// costs as much again as converting a line. Per thread, as an iconv
// converter holds state while it runs.
class KeptConverter : public Converter {
public:
    explicit KeptConverter(Direction d) : Converter(kTo[d], kFrom[d]), direction_(d) {}
    ~KeptConverter() { t_closed[direction_] = true; }
    KeptConverter(const KeptConverter&) = delete;
    KeptConverter& operator=(const KeptConverter&) = delete;

private:
    Direction direction_;
};

template <Direction D>
KeptConverter& Kept() {
    thread_local KeptConverter converter(D);
    return converter;
}

// Converts through this thread's kept converter; once that has been closed,
// through one opened for this call alone.
template <Direction D, typename UnitBytes>
QByteArray Convert(const QByteArray& in, UnitBytes unitBytes) {
    if (t_closed[D]) return Converter(kTo[D], kFrom[D]).Run(in, "?", unitBytes);
    return Kept<D>().Run(in, "?", unitBytes);
}

// The UTF-16 units of one character at `at`: a surrogate pair is one.
size_t Utf16CharBytes(const char* at, size_t left) {
    const auto unit = [at](int i) {
        return static_cast<char16_t>(static_cast<unsigned char>(at[2 * i]) |
                                     (static_cast<unsigned char>(at[2 * i + 1]) << 8));
    };
    if (left >= 4 && QChar::isHighSurrogate(unit(0)) && QChar::isLowSurrogate(unit(1))) return 4;
    return 2;
}

QByteArray Utf16Bytes(const QString& unicode) {
    return QByteArray(reinterpret_cast<const char*>(unicode.utf16()), unicode.size() * 2);
}

// Palvo's program text is GBK bytes as characters 0x00..0xFF, so a character
// above that can stand for itself. One of 0x80..0xFF (or this mark itself),
// carried whole, follows this mark, a noncharacter kept for such use.
constexpr char16_t kCarriedMark = 0xFDD0;

bool NeedsCarriedMark(char16_t c) { return (c >= 0x80 && c <= 0xFF) || c == kCarriedMark; }

QString FromGbkRun(const QByteArray& run) { return run.isEmpty() ? QString() : GbkToUnicode(run); }

// Program text holding carried characters: its GBK runs decoded, the carried
// characters as they were.
QString DecodeWithCarried(const QString& programText) {
    QString out;
    QByteArray run;
    for (qsizetype i = 0; i < programText.size(); ++i) {
        const char16_t c = programText[i].unicode();
        if (c <= 0xFF) {
            run += char(c);
            continue;
        }
        out += FromGbkRun(run);
        run.clear();
        if (c == kCarriedMark && i + 1 < programText.size()) ++i;
        out += programText[i];
    }
    return out + FromGbkRun(run);
}

// The character set of the locale the environment names, not the process's
// own (the toolkit switches that to UTF-8); "" where lines stay UTF-8.
QByteArray LocaleCharset() {
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
    if (locale == locale_t(0)) return {};
    const QByteArray charset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    if (charset == "UTF-8" || charset == "ANSI_X3.4-1968") return {};
    return charset;
}

}  // namespace

void SetCharsPerHanzi(int n) { g_charsPerHanzi = (n == 2) ? 2 : 1; }
int CharsPerHanzi() { return g_charsPerHanzi; }

QByteArray UnicodeToGbk(const QString& unicode) {
    // A character GBK lacks becomes one "?", also when it takes a surrogate
    // pair, as the system's conversion gives it.
    return Convert<kToGbk>(Utf16Bytes(unicode), Utf16CharBytes);
}

QString GbkToUnicode(const QByteArray& gbk) {
    QByteArray utf8 = Convert<kFromGbk>(gbk, [](const char*, size_t) -> size_t { return 1; });
    return QString::fromUtf8(utf8);
}

QString ToProgramText(const QString& unicode) {
    if (g_charsPerHanzi == 1) return unicode;
    bool ascii = true;
    for (QChar c : unicode) {
        if (c.unicode() >= 0x80) { ascii = false; break; }
    }
    if (ascii) return unicode;
    return QString::fromLatin1(UnicodeToGbk(unicode));
}

QString ToProgramTextWhole(const QString& unicode) {
    if (g_charsPerHanzi == 1) return unicode;
    QString held;
    held.reserve(unicode.size());
    for (QChar c : unicode) {
        if (NeedsCarriedMark(c.unicode())) held += QChar(kCarriedMark);
        held += c;
    }
    return held;
}

QString ToUnicode(const QString& programText) {
    if (g_charsPerHanzi == 1) return programText;
    char16_t highest = 0;
    for (QChar c : programText) highest = std::max(highest, c.unicode());
    if (highest < 0x80) return programText;
    if (highest > 0xFF) return DecodeWithCarried(programText);
    return GbkToUnicode(programText.toLatin1());
}

QByteArray ToLocaleText(const QString& unicode) {
    const QByteArray charset = LocaleCharset();
    if (charset.isEmpty()) return unicode.toUtf8();
    Converter converter(charset.constData(), "UTF-16LE");
    if (!converter.IsOpen()) return unicode.toUtf8();
    return converter.Run(Utf16Bytes(unicode), "?", Utf16CharBytes);
}

}  // namespace codepage
