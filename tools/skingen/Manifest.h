#pragma once
// The skin manifest (resources/manifest.tsv): one row per picture, mask or
// cursor number. Shared by the generator and the skin tests.
#include <QList>
#include <QString>

namespace skingen {

struct ManifestRow {
  int number = 0;
  int width = 0;
  int height = 0;
  QString kind;     // "picture", "mask" or "cursor"
  QString release;  // "1.0" (in the set) or "2.0" (not in the set)
  QString role;
  // For a mask: the pictures whose shape it is (from "mask of N, M").
  QList<int> maskOf;

  bool inSet() const { return release == QLatin1String("1.0"); }
};

// Reads the manifest; lines starting with '#' and the header are skipped.
// On a malformed line `error` names it and the rows read so far are returned.
QList<ManifestRow> ReadManifest(const QString& path, QString* error);

}  // namespace skingen
