#include "platform/TextFile.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

QString NumberedFileName(const NumberedFileSeries& series, int n) {
    return series.folder + series.prefix + QString("%1").arg(n, series.minDigits, 10, QChar('0')) + series.suffix;
}

QByteArray TextFileBytes(const QString& programText) {
    const QString text = codepage::ToUnicode(programText);
    // One pass: the runs between line ends are converted whole, and every
    // line end (CR LF, a lone CR, a lone LF) is written as CR LF. Exports of
    // several megabytes spend most of their time here otherwise.
    QByteArray bytes;
    bytes.reserve(text.size() + text.size() / 4 + 2);
    const QChar* data = text.constData();
    const qsizetype size = text.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = data[i].unicode();
        if (c != u'\r' && c != u'\n') continue;
        bytes += QStringView(data + runStart, i - runStart).toUtf8();
        bytes += "\r\n";
        if (c == u'\r' && i + 1 < size && data[i + 1] == u'\n') ++i;
        runStart = i + 1;
    }
    bytes += QStringView(data + runStart, size - runStart).toUtf8();
    bytes += "\r\n";
    return bytes;
}

QString WriteNewNumberedFile(const NumberedFileSeries& series, const QByteArray& bytes, int* number) {
    if (number) *number = 0;
    if (series.folder.isEmpty() || !QFileInfo(series.folder).isDir()) return {};
    for (int n = series.first; n <= series.last; ++n) {
        const QString path = NumberedFileName(series, n);
        QFile file(path);
        // Readable by the user alone: an export may hold the user's notes.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // Taken (a file, a folder, a link, even a dangling one): the next
            // number. Anything else (no permission, disk gone) ends the try.
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) continue;
            return {};
        }
        const bool written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        if (written) {
            if (number) *number = n;
            return path;
        }
        file.remove();  // ours: created by this open
        return {};
    }
    return {};
}

QString WriteNewNumberedTextFile(const NumberedFileSeries& series, const QString& programText, int* number) {
    if (number) *number = 0;
    if (series.folder.isEmpty() || !QFileInfo(series.folder).isDir()) return {};
    return WriteNewNumberedFile(series, TextFileBytes(programText), number);
}

bool IsNumberedFileName(const NumberedFileSeries& series, const QString& fileName) {
    if (!fileName.startsWith(series.prefix) || !fileName.endsWith(series.suffix)) return false;
    const QStringView digits =
        QStringView(fileName).mid(series.prefix.size(), fileName.size() - series.prefix.size() - series.suffix.size());
    if (digits.isEmpty()) return false;
    for (QChar c : digits)
        if (c < '0' || c > '9') return false;
    return true;
}

void RemoveNumberedFiles(const NumberedFileSeries& series) {
    if (series.folder.isEmpty()) return;
    // The whole listing first, then the deletions.
    QStringList paths;
    for (const QString& name : QDir(series.folder).entryList(QDir::Files))
        if (IsNumberedFileName(series, name)) paths << series.folder + name;
    for (const QString& path : paths) QFile::remove(path);
}

}  // namespace platform
