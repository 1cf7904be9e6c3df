#pragma once
// Maps the Windows face names the program asks for onto installed Debian fonts
// of similar metrics, and adds the CJK fallback every font carries.
#include <QString>
#include <QStringList>

namespace platform {

// The installed CJK face that draws Chinese characters in every font.
QString CjkFallbackFamily();

// The installed family that stands in for `face` ("Verdana" -> "DejaVu Sans",
// "Times New Roman" -> "Liberation Serif", "Arial" -> "Liberation Sans",
// "MS Sans Serif" -> "DejaVu Sans", "MingLiU" -> "AR PL UMing TW", ...). A face
// that is installed as named is kept; an unknown one becomes "DejaVu Sans".
// Matching ignores case.
QString MapFontFace(const QString& face);

// The family list for QFont::setFamilies: the mapped face, then the CJK fallback
// (once).
QStringList FontFamiliesFor(const QString& face);

}  // namespace platform
