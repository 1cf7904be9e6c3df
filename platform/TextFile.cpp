#include "platform/TextFile.h"

#include "platform/CodePage.h"
#include "platform/System.h"
#include "platform/WholeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

namespace {

QString Failed(QString* reason, const QString& why) {
    if (reason) *reason = why;
    return {};
}

}  // namespace

QString WriteNewNumberedFile(const NumberedFileSeries& series, const QByteArray& bytes, int* number,
                             QString* reason) {
    if (number) *number = 0;
    if (series.folder.isEmpty() || !QFileInfo(series.folder).isDir()) return Failed(reason, SystemReason(ENOENT));
    for (int n = series.first; n <= series.last; ++n) {
        const QString path = NumberedFileName(series, n);
        QFile file(path);
        // Readable by the user alone: an export may hold the user's notes.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // Taken (a file, a folder, a link, even a dangling one): the next
            // number. Anything else (no permission, disk gone) ends the try.
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) continue;
            return Failed(reason, file.errorString());
        }
        const int error = WriteAll(file.handle(), bytes);
        file.close();
        if (error == 0) {
            if (number) *number = n;
            return path;
        }
        file.remove();  // ours: created by this open
        return Failed(reason, SystemReason(error));
    }
    return Failed(reason, QStringLiteral("every file number is taken"));
}

QString WriteNewNumberedTextFile(const NumberedFileSeries& series, const QString& programText, int* number,
                                 QString* reason) {
    if (number) *number = 0;
    if (series.folder.isEmpty() || !QFileInfo(series.folder).isDir()) return Failed(reason, SystemReason(ENOENT));
    return WriteNewNumberedFile(series, TextFileBytes(programText), number, reason);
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
    // Plain files only: a link of that name is not one the program made, and
    // what it leads to is not the program's to remove.
    QStringList paths;
    for (const QString& name : QDir(series.folder).entryList(QDir::Files | QDir::NoSymLinks))
        if (IsNumberedFileName(series, name)) paths << series.folder + name;
    for (const QString& path : paths) {
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(QFile::encodeName(path).constData());
    }
}

}  // namespace platform
