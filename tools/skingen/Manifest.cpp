/*
 * Turns the tab separated manifest into ManifestRow records and stops at the first line it cannot
 * accept. ReadManifest passes each data line to ParseRow, which checks the fields and, for masks,
 * gets the picture numbers from the role text through MaskedPictures.
 */
#include "tools/skingen/Manifest.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace skingen {

namespace {

// For "mask of 12, 13 (small)" the pattern captures "12, 13 ", which splits and trims to 12 and
// 13. Parts that are not one integer are dropped.
QList<int> MaskedPictures(const QString& role) {
  static const QRegularExpression pattern(QStringLiteral("^mask of ([0-9, ]+)"));
  QList<int> numbers;
  const auto match = pattern.match(role);
  if (!match.hasMatch()) return numbers;
  for (const QString& part : match.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int n = part.trimmed().toInt(&ok);
    if (ok) numbers.append(n);
  }
  return numbers;
}

// Fills `row` while checking, so its content counts only when true is returned.
bool ParseRow(const QString& line, ManifestRow* row) {
  const QStringList f = line.split(QLatin1Char('\t'));
  if (f.size() != 6) return false;
  bool okNumber = false, okWidth = false, okHeight = false;
  row->number = f[0].toInt(&okNumber);
  row->width = f[1].toInt(&okWidth);
  row->height = f[2].toInt(&okHeight);
  row->kind = f[3];
  row->release = f[4];
  row->role = f[5];
  if (!okNumber || !okWidth || !okHeight) return false;
  if (row->kind != QLatin1String("picture") && row->kind != QLatin1String("mask") &&
      row->kind != QLatin1String("cursor"))
    return false;
  if (row->inSet() && (row->width <= 0 || row->height <= 0)) return false;
  // An accepted mask names at least one picture, which main relies on when it calls
  // maskOf.first().
  if (row->kind == QLatin1String("mask")) {
    row->maskOf = MaskedPictures(row->role);
    if (row->maskOf.isEmpty()) return false;
  }
  return true;
}

}  // namespace

// `error` is written only on failure, so pass it in empty.
QList<ManifestRow> ReadManifest(const QString& path, QString* error) {
  QList<ManifestRow> rows;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    if (error) *error = QStringLiteral("cannot read ") + path;
    return rows;
  }
  QTextStream in(&file);
  int lineNo = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    ++lineNo;
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) ||
        line.startsWith(QLatin1String("number\t")))
      continue;
    ManifestRow row;
    if (!ParseRow(line, &row)) {
      if (error) *error = QStringLiteral("%1:%2: malformed row").arg(path).arg(lineNo);
      return rows;
    }
    rows.append(row);
  }
  return rows;
}

}  // namespace skingen
