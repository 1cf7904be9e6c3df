#pragma once
// A file's bytes read or written whole, for tests that look at what a
// program wrote, or lay down what it will find.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace fixture {

// The file's bytes; empty where it cannot be read.
inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `bytes` as the whole file; false where that failed.
inline bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace fixture
