/*
 * Cuts a tip's name down to its key, reads that row's photo bytes and decodes them, with each
 * failure on the way ending in a null image.
 */
#include "mainwindow/MdbPictBas.h"

#include "platform/Dao.h"
#include "startup/MainBas.h"

#include <QByteArray>

QString TipLookupKey(const QString& name) {
    // The first dot decides: "a.b.c" gives "a", and ".a" gives an empty key.
    const qsizetype dot = name.indexOf('.');
    return dot < 0 ? name : name.left(dot);
}

namespace {

QByteArray ReadPhotoBytes(const QString& key) {
    dao::Database* db = MainBas().MainDb.get();
    if (!db) return {};
    try {
        // The recordset closes when it goes out of scope, also after a throw.
        auto rs = db->OpenRecordset("tips", dao::dbOpenTable);
        // Seek works only on a table-type recordset whose index is already set.
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", key);
        if (rs->NoMatch()) return {};
        return rs->Fields("photo").Bytes();
    } catch (const dao::DaoError&) {
        return {};
    }
}

}  // namespace

QImage LoadMdbPicture(const QString& name) {
    const QByteArray bytes = ReadPhotoBytes(TipLookupKey(name));
    if (bytes.isEmpty()) return {};
    QImage picture;
    if (!picture.loadFromData(bytes)) return {};
    return picture;
}
