#pragma once
// The picture of a tip, stored as the bytes of a picture file in field "photo"
// of table "tips" of the main database.
#include <QImage>
#include <QString>

// The key a tip's name is looked up with: the part before its first "."; the
// whole name when it has none.
QString TipLookupKey(const QString& name);

// The picture of the tip of that name, found through index "PrimaryKey" with
// TipLookupKey(name). A null image (no picture) when there is no main
// database, no such table or row, no bytes, or bytes that are not a picture of
// a kind the platform reads; nothing is reported. The recordset is closed on
// every path.
QImage LoadMdbPicture(const QString& name);
