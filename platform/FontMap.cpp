#include "platform/FontMap.h"

#include <QFontDatabase>
#include <QHash>

namespace platform {
namespace {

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
      {"mingliu", "AR PL UMing TW"},
      {"pmingliu", "AR PL UMing TW"},
      {QString::fromUtf8("細明體"), "AR PL UMing TW"},
      {QString::fromUtf8("新細明體"), "AR PL UMing TW"},
      {"simsun", "AR PL UMing CN"},
      {"nsimsun", "AR PL UMing CN"},
      {QString::fromUtf8("宋体"), "AR PL UMing CN"},
      {QString::fromUtf8("新宋体"), "AR PL UMing CN"},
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

}  // namespace

QString CjkFallbackFamily() {
  static const QString family = [] {
    for (const char* name : {"AR PL UMing TW", "AR PL UMing CN", "AR PL UMing HK"}) {
      QString installed = InstalledFamily(QString::fromLatin1(name));
      if (!installed.isEmpty()) return installed;
    }
    // Elsewhere: any family that declares Chinese.
    const auto chinese = QFontDatabase::families(QFontDatabase::TraditionalChinese);
    if (!chinese.isEmpty()) return chinese.first();
    const auto simplified = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return simplified.isEmpty() ? QString() : simplified.first();
  }();
  return family;
}

QString MapFontFace(const QString& face) {
  const QString trimmed = face.trimmed();
  auto it = FaceTable().constFind(trimmed.toLower());
  if (it != FaceTable().constEnd()) {
    QString installed = InstalledFamily(*it);
    if (!installed.isEmpty()) return installed;
  }
  if (!trimmed.isEmpty()) {
    QString installed = InstalledFamily(trimmed);
    if (!installed.isEmpty()) return installed;
  }
  return kDefaultFamily;
}

QStringList FontFamiliesFor(const QString& face) {
  QStringList families{MapFontFace(face)};
  const QString cjk = CjkFallbackFamily();
  if (!cjk.isEmpty() && !families.contains(cjk)) families << cjk;
  return families;
}

}  // namespace platform
