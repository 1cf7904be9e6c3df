#pragma once
// The program's text form. The two editions hold Chinese text differently:
//  - Ketrin (CharsPerHanzi 1): Unicode throughout.
//  - Palvo  (CharsPerHanzi 2): every non-ASCII character is held as the
//    characters of its GBK bytes (each byte one QChar, 0x80..0xFF), the way an
//    ANSI program holds code-page text. Measuring and drawing decode the pairs.
// Text enters the program (databases, files) through ToProgramText and leaves it
// (screen, clipboard, files, databases) through ToUnicode.
// The conversions may be called on any thread at any moment, also while the
// thread or the process ends (its thread-local and static objects going).
#include <QByteArray>
#include <QString>

namespace codepage {

// Set once by each edition's entry (and by tests); 1 or 2.
void SetCharsPerHanzi(int n);
int CharsPerHanzi();

// Unicode -> program text. Ketrin: unchanged. Palvo: GBK bytes as characters
// (a character GBK lacks becomes "?").
QString ToProgramText(const QString& unicode);
// Unicode -> program text that ToUnicode gives back whole: for a path (or a
// message of Unicode words naming one), so that it names the very file.
// Ketrin: unchanged. Palvo: its characters are carried as themselves, not as
// GBK bytes (GBK lacks some: "François", an emoji), and mix with program
// text; such text is only said (ToUnicode), never measured, drawn or stored.
QString ToProgramTextWhole(const QString& unicode);
// Program text -> Unicode. Ketrin: unchanged. Palvo: decodes GBK byte pairs,
// and gives the characters ToProgramTextWhole carried as they were.
QString ToUnicode(const QString& programText);

// Unicode -> the bytes of the character set of the locale the environment
// names (LC_ALL, LC_CTYPE, LANG), for a line on standard error: GBK under
// zh_CN.GBK, say (a character the set lacks becomes "?"). UTF-8 where the
// locale is UTF-8, C or POSIX, or not installed, as the toolkit writes.
QByteArray ToLocaleText(const QString& unicode);

// Plain conversions used by the above and by file writers.
QByteArray UnicodeToGbk(const QString& unicode);
QString GbkToUnicode(const QByteArray& gbk);

}  // namespace codepage
