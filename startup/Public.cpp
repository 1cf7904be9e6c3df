#include "startup/Public.h"

#include "platform/CodePage.h"
#include "platform/PrivateFolder.h"
#include "platform/Settings.h"
#include "platform/System.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>

#include <algorithm>
#include <QFileInfo>

namespace {

// In Unicode text a character above this code counts as a wide (double-byte) one.
constexpr int kWideCharAbove = 160;

// 0-based search start for a 1-based scan position.
qsizetype SearchFrom(int scanPos) { return scanPos < 1 ? 0 : scanPos - 1; }

// Mark names are ASCII: only a..z change. Palvo text holds GBK bytes as the
// characters 0x80..0xFF, which a Unicode upper-casing would alter (0xDF even
// becomes "SS").
QString AsciiUpper(QString text) {
    for (QChar& c : text) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

QString WithSlash(const QString& folder) { return folder.endsWith('/') ? folder : folder + '/'; }

// The folders the temporary files may go to, in order: the user's, the system's.
QStringList TempFolderCandidates() {
    QStringList folders;
    const QString users = CutAtNull(platform::SystemTempPath());
    if (!users.isEmpty()) folders << users;
    folders << platform::FallbackTempPath();
    return folders;
}

// A folder named by its full path, not the filesystem's root (whose files
// the start and exit clean-up would list), where a file can be made now.
bool UsableTempFolder(const QString& folder) {
    if (!QDir::isAbsolutePath(folder)) return false;
    const QFileInfo info(folder);
    if (!info.isDir() || QDir(info.canonicalFilePath()).isRoot()) return false;
    return platform::CanCreateFileIn(folder);
}

}  // namespace

PublicState& Public() {
    static PublicState state;
    return state;
}

void ResetPublicState() { Public() = PublicState{}; }

int CharCount(const QString& text) {
    if (codepage::CharsPerHanzi() != 2) return static_cast<int>(text.size());
    int units = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        i += IsLeadChar(text.at(i)) ? 2 : 1;
        ++units;
    }
    return units;
}

int CharsToPositions(const QString& text, int chars) {
    if (chars <= 0) return 0;
    if (codepage::CharsPerHanzi() != 2) return static_cast<int>(std::min<qsizetype>(chars, text.size()));
    qsizetype i = 0;
    for (int taken = 0; taken < chars && i < text.size(); ++taken) i += IsLeadChar(text.at(i)) ? 2 : 1;
    return static_cast<int>(std::min(i, text.size()));
}

QString CharMid(const QString& text, int start, int count) {
    const int from = CharsToPositions(text, start);
    if (count < 0) return text.mid(from);
    const QString rest = text.mid(from);
    return rest.left(CharsToPositions(rest, count));
}

bool IsLeadChar(QChar c) {
    // Program text of CharsPerHanzi 2 holds only GBK bytes above 127, and every
    // GBK lead byte is 0x81 or more. Taking only bytes above 160 as leads would
    // split the characters of GBK's extension area (most traditional ones).
    return c.unicode() >= 0x81;
}

int HasDoubleByteChar(const QString& text) {
    for (QChar c : text) {
        bool wide = codepage::CharsPerHanzi() == 2 ? IsLeadChar(c) : c.unicode() > kWideCharAbove;
        if (wide) return -1;
    }
    return 0;
}

bool IsHanziChar(char32_t c) {
    struct Block {
        char32_t first, last;
    };
    static constexpr Block kBlocks[] = {
        {0x2E80, 0x2FFF},    // radicals, Kangxi radicals, ideographic description
        {0x3000, 0x303F},    // CJK symbols and punctuation
        {0x3100, 0x312F},    // bopomofo
        {0x3190, 0x31EF},    // kanbun, bopomofo extended, strokes
        {0x3200, 0x33FF},    // enclosed CJK letters, CJK compatibility
        {0x3400, 0x4DBF},    // extension A
        {0x4E00, 0x9FFF},    // unified ideographs
        {0xF900, 0xFAFF},    // compatibility ideographs
        {0xFE30, 0xFE4F},    // compatibility forms
        {0xFF00, 0xFFEF},    // half-width and full-width forms
        {0x20000, 0x3FFFF},  // supplementary ideographic planes
    };
    for (const Block& b : kBlocks)
        if (c >= b.first && c <= b.last) return true;
    return false;
}

int HasHanziChar(const QString& text) {
    const QString unicode = codepage::CharsPerHanzi() == 2 ? codepage::ToUnicode(text) : text;
    for (const char32_t c : unicode.toUcs4())
        if (IsHanziChar(c)) return -1;
    return 0;
}

QString NextTagName(const QString& text) {
    if (text.isEmpty()) return "";
    int& scanPos = Public().TagScanPos;
    qsizetype open = text.indexOf('<', SearchFrom(scanPos));
    if (open < 0) return "";
    // The ">" that closes this mark: one standing before the "<" (plain text
    // such as "1 > 0") must not hide the mark.
    qsizetype close = text.indexOf('>', open);
    if (close < 0) return "";
    scanPos = static_cast<int>(close) + 2;
    QString name = text.mid(open + 1, close - open - 1);
    // Only spaces are trimmed, as the names are written.
    qsizetype first = 0, last = name.size();
    while (first < last && name.at(first) == ' ') ++first;
    while (last > first && name.at(last - 1) == ' ') --last;
    return AsciiUpper(name.mid(first, last - first));
}

QString NextTextPiece(const QString& text) {
    if (text.isEmpty()) return "";
    int& scanPos = Public().TagScanPos;
    qsizetype from = SearchFrom(scanPos);
    qsizetype open = text.indexOf('<', from);
    if (open < 0) {
        QString piece = scanPos <= 1 ? text : text.mid(from);
        scanPos = static_cast<int>(text.size()) + 1;
        return piece;
    }
    if (from >= open) return "";
    scanPos = static_cast<int>(open) + 1;
    return text.mid(from, open - from);
}

QString StripTags(const QString& text) {
    int& scanPos = Public().TagScanPos;
    scanPos = 1;
    QString result = NextTextPiece(text);
    for (;;) {
        // The scan ends when no further mark is found; an empty mark "<>" is
        // still a mark and the text after it is kept.
        int before = scanPos;
        NextTagName(text);
        bool foundMark = scanPos != before;
        QString piece = NextTextPiece(text);
        if (!piece.isEmpty()) result += piece;
        if (!foundMark) break;
    }
    return result;
}

QString CutAtNull(const QString& text) {
    qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

QString TwoDigits(int n) { return QString("%1").arg(n, 2, 10, QChar('0')); }

QString GetTempFolder() {
    for (const QString& folder : TempFolderCandidates())
        if (UsableTempFolder(folder)) return WithSlash(folder);
    return "";
}

QString TempFolderTried() {
    const QString folder = GetTempFolder();
    if (!folder.isEmpty()) return folder;
    QStringList tried;
    for (const QString& candidate : TempFolderCandidates()) tried << WithSlash(candidate);
    tried.removeDuplicates();
    return tried.join(", ");
}

namespace {

// The record, in the user's data folder, of the folders made under names no
// one can foresee (below): a later run uses one again and cleans them up,
// also after a run that was killed.
QString FallbackRecord() {
    const QString data = platform::UserDataFolder();
    return data.isEmpty() ? QString() : data + kFallbackRecordName;
}

// A recorded folder that is still the user's own, in `temp` under the
// name `name` with six characters after it.
bool IsOwnFallback(const QString& folder, const QString& temp, const QString& name) {
    const QString prefix = temp + name + '-';
    return folder.startsWith(prefix) && folder.size() == prefix.size() + 6 && !folder.mid(prefix.size()).contains('/') &&
           platform::IsPrivateFolder(folder);
}

void RecordFallback(const QString& folder) {
    QFile record(FallbackRecord());
    if (record.fileName().isEmpty() || !record.open(QIODevice::Append | QIODevice::Text)) return;
    record.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    record.write(QFile::encodeName(folder) + '\n');
}

// A folder of the user's own for the run where the usual name is taken: the
// runtime folder the session gives is closed to other users by the system
// and keeps its name from run to run (so the start's clean-up finds what a
// killed run left); else one that no one can have made first, recorded in
// the data folder (one made by an earlier run, as long as it is still the
// user's own). "" when neither serves.
QString OwnTempFolderInsteadOfTaken(const QString& temp, QString* reason) {
    const QString name = OwnTempFolderName();
    const QString runtime = platform::EnvironmentFileName("XDG_RUNTIME_DIR").value_or(QString());
    // The run's own runtime folder goes when the run ends: a killed run's
    // files there would be found by no later run.
    if (QDir::isAbsolutePath(runtime) && platform::IsPrivateFolder(runtime) &&
        runtime != platform::RunsOwnRuntimeFolder()) {
        const QString folder = WithSlash(runtime) + name + '/';
        if (!platform::IsTakenFromTheUser(folder)) return folder;
    }
    for (const QString& recorded : RecordedFallbackFolders())
        if (IsOwnFallback(recorded, temp, name)) return recorded + '/';
    const QString fresh = platform::MakeFreshPrivateFolder(temp + name + '-', reason);
    if (fresh.isEmpty()) return QString();
    RecordFallback(fresh);
    return fresh + '/';
}

}  // namespace

QStringList RecordedFallbackFolders() {
    QFile record(FallbackRecord());
    if (record.fileName().isEmpty() || !record.open(QIODevice::ReadOnly)) return {};
    QStringList folders;
    for (const QByteArray& line : record.readAll().split('\n'))
        if (!line.isEmpty() && !folders.contains(QFile::decodeName(line))) folders << QFile::decodeName(line);
    return folders;
}

void ForgetFallbackFoldersGone() {
    const QStringList recorded = RecordedFallbackFolders();
    QStringList left;
    for (const QString& folder : recorded)
        if (QFileInfo(folder).isSymLink() || QFileInfo::exists(folder)) left << folder;
    if (left.size() == recorded.size()) return;
    if (left.isEmpty()) {
        QFile::remove(FallbackRecord());
        return;
    }
    QSaveFile record(FallbackRecord());
    if (!record.open(QIODevice::WriteOnly)) return;
    for (const QString& folder : left) record.write(QFile::encodeName(folder) + '\n');
    record.commit();
}

QString GetOwnTempFolder() {
    PublicState& s = Public();
    const QString dataFolder = platform::UserDataFolder();
    const QStringList decidedFor = {platform::SystemTempPath(), platform::FallbackTempPath(), dataFolder};
    if (!s.OwnTempFolder.isEmpty() && s.OwnTempFolderFor == decidedFor) return s.OwnTempFolder;
    const QString temp = GetTempFolder();
    if (temp.isEmpty()) return "";
    QString folder = temp + OwnTempFolderName() + '/';
    if (platform::IsTakenFromTheUser(folder)) folder = OwnTempFolderInsteadOfTaken(temp, nullptr);
    if (folder.isEmpty()) return "";
    s.OwnTempFolder = folder;
    s.OwnTempFolderFor = decidedFor;
    return s.OwnTempFolder;
}

QString MakeOwnTempFolder(QString* reason) {
    const QString folder = GetOwnTempFolder();
    if (folder.isEmpty()) {
        if (reason) *reason = platform::SystemReason(ENOENT);
        return "";
    }
    if (platform::MakePrivateFolder(folder, reason)) return folder;
    if (!platform::IsTakenFromTheUser(folder)) return "";
    // Taken between the decision and now: the run's own folder from here on.
    const QString instead = OwnTempFolderInsteadOfTaken(GetTempFolder(), reason);
    if (instead.isEmpty() || !platform::MakePrivateFolder(instead, reason)) return "";
    Public().OwnTempFolder = instead;
    return instead;
}

QString OwnTempFolderName() {
    // The data folder as the file system knows it: two spellings of one
    // folder share one lock, and so one folder of files.
    const QString dataFolder = platform::UserDataFolder();
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    return platform::UserKeyedFolderName("lumora", canonical.isEmpty() ? QDir::cleanPath(dataFolder) : canonical);
}

QString GetWindowsFolder() {
    const QString folder = settings::ConfigFolder();
    Public().ApiResult = static_cast<long>(folder.size());
    return folder;  // "" when there is none: never the root
}

bool ShowHelp(QWidget*, const QString& helpFile, platform::OpenFailed onFailure) {
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile()) return true;
    Public().ApiResult = platform::OpenUrlOrFile(helpFile, std::move(onFailure)) ? 1 : 0;
    return Public().ApiResult == 1;
}

void OpenDocument(const QString& pathOrAddress, platform::OpenFailed onFailure) {
    Public().ApiResult = platform::OpenUrlOrFile(pathOrAddress, std::move(onFailure)) ? 1 : 0;
    for (int i = 0; i < 100; ++i) platform::DoEvents();
}

void DragForm(QWidget* window, std::function<void()> onEnd) {
    Public().ApiResult = platform::StartWindowMove(window, std::move(onEnd)) ? 1 : 0;
}
