#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace codepage {
namespace {

int g_charsPerHanzi = 1;

// Runs iconv over the whole input; characters it cannot convert become `fallback`.
QByteArray Convert(const char* to, const char* from, const QByteArray& in, const QByteArray& fallback,
                   int fromUnitBytes) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    QByteArray out;
    std::vector<char> buffer(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
        if (rc == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL: replace one input unit and go on.
            out.append(fallback);
            size_t skip = std::min<size_t>(inLeft, static_cast<size_t>(fromUnitBytes));
            inPtr += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

void SetCharsPerHanzi(int n) { g_charsPerHanzi = (n == 2) ? 2 : 1; }
int CharsPerHanzi() { return g_charsPerHanzi; }

QByteArray UnicodeToGbk(const QString& unicode) {
    // UTF-16 units in, so an unconvertible character is skipped by one unit
    // (a surrogate pair gives two "?", which is harmless).
    QByteArray utf16(reinterpret_cast<const char*>(unicode.utf16()), unicode.size() * 2);
    return Convert("GBK", "UTF-16LE", utf16, "?", 2);
}

QString GbkToUnicode(const QByteArray& gbk) {
    QByteArray utf8 = Convert("UTF-8", "GBK", gbk, "?", 1);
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

QString ToUnicode(const QString& programText) {
    if (g_charsPerHanzi == 1) return programText;
    bool ascii = true;
    for (QChar c : programText) {
        if (c.unicode() >= 0x80) { ascii = false; break; }
    }
    if (ascii) return programText;
    return GbkToUnicode(programText.toLatin1());
}

}  // namespace codepage
