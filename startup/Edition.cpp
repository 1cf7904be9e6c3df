/*
 * Builds the settings of the two editions and holds the one in force in a single static state.
 * That state starts as Ketrin and stays so until SetCurrentEdition replaces it. Switching also
 * passes the character width to the code page module, so both must change together through that
 * call.
 */
#include "startup/Edition.h"

#include "platform/CodePage.h"

namespace {
struct EditionState {
    Edition current = KetrinEdition();
};
EditionState& EditionModule() {
    static EditionState state;
    return state;
}

// The GBK bytes of one character, each held as a character of its own.
QString GbkPair(const QString& unicodeChar) {
    // Latin-1 maps each byte to the same code, so a two-byte character becomes two string
    // positions, matching charsPerHanzi 2.
    return QString::fromLatin1(codepage::UnicodeToGbk(unicodeChar));
}
}  // namespace

Edition PalvoEdition() {
    Edition e;
    e.exeName = "Palvo";
    e.charsPerHanzi = 2;
    e.godChar = GbkPair(QString(QChar(0x795E)));
    e.simplifiedChar = GbkPair(QString(QChar(0x7B80)));
    e.meChar = GbkPair(QString(QChar(0x6211)));
    e.toolFontName = "Arial";
    e.toolFontCharset = 0;
    return e;
}

Edition KetrinEdition() {
    Edition e;
    e.exeName = "Ketrin";
    e.charsPerHanzi = 1;
    e.godChar = QString(QChar(0x795E));
    e.simplifiedChar = QString(QChar(0x7B80));
    e.meChar = QString(QChar(0x6211));
    e.toolFontName = "MingLiU";
    e.toolFontCharset = 136;
    return e;
}

const Edition& CurrentEdition() { return EditionModule().current; }

void SetCurrentEdition(const Edition& edition) {
    EditionModule().current = edition;
    codepage::SetCharsPerHanzi(edition.charsPerHanzi);
}
