#include "platform/FontMap.h"

#include "platform/System.h"

#include <QFontDatabase>
#include <QHash>

namespace platform {
namespace {

constexpr int kSimplifiedChineseLcid = 2052;

// The traditional and the simplified chains; the first installed face wins.
const char* const kTraditionalChain[] = {"Noto Serif CJK TC", "Noto Serif CJK SC", "AR PL UMing TW",
                                         "AR PL UMing HK", "AR PL UMing CN"};
const char* const kSimplifiedChain[] = {"Noto Serif CJK SC", "Noto Serif CJK TC", "AR PL UMing CN",
                                        "AR PL UMing TW", "AR PL UMing HK"};

// After the CJK faces: what they lack, polytonic Greek and Hebrew with its
// points and cantillation (the footnotes and the psalm's letter titles); DejaVu
// Sans has the Greek and the Hebrew letters, Liberation Sans the marks.
const char* const kScriptFallbacks[] = {"DejaVu Sans", "Liberation Sans"};

// Marker in the face table: the CJK face of the locale's script.
const QString kLocaleCjk = QStringLiteral("<cjk>");

// Windows faces -> installed families of close metrics (lower-case keys).
const QHash<QString, QString>& FaceTable() {
  static const QHash<QString, QString> table = {
      {"verdana", "DejaVu Sans"},
      {"tahoma", "DejaVu Sans"},
      {"ms sans serif", "DejaVu Sans"},
      {"ms shell dlg", "DejaVu Sans"},
      {"arial", "Liberation Sans"},
      {"helvetica", "Liberation Sans"},
      {"times new roman", "Liberation Serif"},
      {"times", "Liberation Serif"},
      {"courier new", "Liberation Mono"},
      {"mingliu", kLocaleCjk},
      {"pmingliu", kLocaleCjk},
      {QString::fromUtf8("細明體"), kLocaleCjk},
      {QString::fromUtf8("新細明體"), kLocaleCjk},
      {"simsun", "Noto Serif CJK SC"},
      {"nsimsun", "Noto Serif CJK SC"},
      {QString::fromUtf8("宋体"), "Noto Serif CJK SC"},
      {QString::fromUtf8("新宋体"), "Noto Serif CJK SC"},
  };
  return table;
}

const QString kDefaultFamily = QStringLiteral("DejaVu Sans");

// The installed family named `name` ignoring case, or an empty text.
QString InstalledFamily(const QString& name) {
  static QHash<QString, QString> cache;
  const QString key = name.toLower();
  auto it = cache.constFind(key);
  if (it != cache.constEnd()) return *it;
  QString found;
  for (const QString& family : QFontDatabase::families()) {
    if (family.compare(name, Qt::CaseInsensitive) == 0) {
      found = family;
      break;
    }
  }
  // Only hits are kept: a font added to the process later must still be found.
  if (!found.isEmpty()) cache.insert(key, found);
  return found;
}

// A simplified face named in the table falls back along the simplified chain.
QStringList InstalledChain(bool simplified) {
  QStringList chain;
  for (const char* name : simplified ? kSimplifiedChain : kTraditionalChain) {
    const QString installed = InstalledFamily(QString::fromLatin1(name));
    if (!installed.isEmpty()) chain << installed;
  }
  if (!chain.isEmpty()) return chain;
  // Elsewhere: any family that declares Chinese.
  for (auto system : {QFontDatabase::TraditionalChinese, QFontDatabase::SimplifiedChinese}) {
    const QStringList declared = QFontDatabase::families(system);
    if (!declared.isEmpty()) return {declared.first()};
  }
  return {};
}

}  // namespace

bool ReadsSimplifiedChinese() { return SystemDefaultLcid() == kSimplifiedChineseLcid; }

QStringList CjkFallbackFamilies() { return InstalledChain(ReadsSimplifiedChinese()); }

QString CjkFallbackFamily() {
  const QStringList chain = CjkFallbackFamilies();
  return chain.isEmpty() ? QString() : chain.first();
}

bool IsCjkFamily(const QString& family) {
  return family.startsWith("Noto Serif CJK", Qt::CaseInsensitive) ||
         family.startsWith("Noto Sans CJK", Qt::CaseInsensitive) ||
         family.startsWith("AR PL ", Qt::CaseInsensitive);
}

QString MapFontFace(const QString& face) {
  const QString trimmed = face.trimmed();
  auto it = FaceTable().constFind(trimmed.toLower());
  if (it != FaceTable().constEnd()) {
    if (*it == kLocaleCjk) {
      const QString cjk = CjkFallbackFamily();
      if (!cjk.isEmpty()) return cjk;
    } else {
      QString installed = InstalledFamily(*it);
      if (!installed.isEmpty()) return installed;
      if (IsCjkFamily(*it)) {
        const QStringList chain = InstalledChain(true);
        if (!chain.isEmpty()) return chain.first();
      }
    }
  }
  if (!trimmed.isEmpty()) {
    QString installed = InstalledFamily(trimmed);
    if (!installed.isEmpty()) return installed;
  }
  return kDefaultFamily;
}

QStringList FontFamiliesFor(const QString& face) {
  const QString mapped = MapFontFace(face);
  QStringList families{mapped};
  // A simplified face keeps simplified fallbacks; every other face the locale's.
  const QStringList chain = IsCjkFamily(mapped) && mapped.endsWith(" SC") ? InstalledChain(true) : CjkFallbackFamilies();
  for (const QString& cjk : chain)
    if (!families.contains(cjk)) families << cjk;
  for (const char* name : kScriptFallbacks) {
    const QString installed = InstalledFamily(QString::fromLatin1(name));
    if (!installed.isEmpty() && !families.contains(installed)) families << installed;
  }
  return families;
}

}  // namespace platform
