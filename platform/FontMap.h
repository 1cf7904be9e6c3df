#pragma once
// Maps the Windows face names the program asks for onto installed Debian fonts
// of similar metrics, and adds the CJK faces every font falls back to.
//
// Chinese text is drawn in Noto Serif CJK (a Ming face, crisp at small sizes):
// the TC face where the program reads traditional Chinese data, the SC face
// where it reads simplified data (the system locale 2052, the same test that
// sends the version databases to "chinese/"), then the other of the two, then
// AR PL UMing as the last resort. The two faces draw the same characters; they
// differ in where commas and full stops sit and in a few glyph shapes, which
// readers of each script expect.
#include <QString>
#include <QStringList>

namespace platform {

// True where the program reads simplified Chinese (system locale 2052).
bool ReadsSimplifiedChinese();

// The installed CJK faces in the order they are tried, best first; empty only
// on a machine without any.
QStringList CjkFallbackFamilies();
// The first of them ("" when none is installed).
QString CjkFallbackFamily();

// True for a family that is one of the CJK faces above (or any Noto CJK or AR PL
// face): such a face stands in for MingLiU or SimSun, whose character cell is
// one em high.
bool IsCjkFamily(const QString& family);

// The installed family that stands in for `face` ("Verdana" -> "DejaVu Sans",
// "Times New Roman" -> "Liberation Serif", "Arial" -> "Liberation Sans",
// "MS Sans Serif" -> "DejaVu Sans", "MingLiU" -> the first CJK face,
// "SimSun" -> "Noto Serif CJK SC", ...). A face that is installed as named is
// kept; an unknown one becomes "DejaVu Sans". Matching ignores case.
QString MapFontFace(const QString& face);

// The family list for QFont::setFamilies: the mapped face, then the CJK faces,
// then DejaVu Sans and Liberation Sans for the Greek and Hebrew the CJK faces
// lack (each family once).
QStringList FontFamiliesFor(const QString& face);

}  // namespace platform
