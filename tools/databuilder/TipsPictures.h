#pragma once
// The pictures of table "tips", drawn from short texts so the data set needs
// no picture files.
#include <QByteArray>
#include <QString>

namespace databuilder {

// Size of the tips window's picture area.
constexpr int kTipWidth = 310;
constexpr int kTipHeight = 117;

// A PNG of the tip: `title` in bold over `text` wrapped to the width. Needs a
// QGuiApplication (fonts). The same input gives the same bytes.
QByteArray DrawTipPicture(const QString& title, const QString& text);

}  // namespace databuilder
