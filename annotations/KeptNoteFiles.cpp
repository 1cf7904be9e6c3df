// The files a refused note's text is kept in, and their notice at the next
// start. A kept file is made as a file of its own beside it and renamed into
// place once flushed: a session manager's kill at any moment never leaves a
// text written in part under a name the user is told to open.
#include "annotations/KeptNoteFiles.h"

#include "platform/CodePage.h"
#include "platform/MsgBox.h"
#include "platform/ProgramHooks.h"
#include "platform/Settings.h"
#include "platform/WholeFiles.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/RefusedPlace.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Names the kept files not yet told; their paths follow, one a line.
constexpr int kKeptFilesNoticeText = 500;
// The same where a save of the settings would be refused (%1 the file or
// folder that refuses): the record of the files told cannot be kept, so the
// notice shows at every start.
constexpr int kKeptFilesNoticeAgainText = 501;
// The same where the disk of the settings file (%1) has no room for the
// save that keeps the record.
constexpr int kKeptFilesNoticeDiskFullText = 535;
// The same where the places of the settings tell why the save would be
// refused: that follows the files' paths, after text 562.
constexpr int kKeptFilesNoticeWhyBelowText = 561;
constexpr int kWhyNotSavedText = 562;
// There is no settings folder (why follows).
constexpr int kNoSettingsFolderText = 563;
// The kept files told, one path a line, while they are there.
const char* const kToldSetting = "KeptNoteFilesTold";
const char* const kPrefix = "lumora-note-";

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// `bytes` in a new hidden file of `folder` (only the user may read it),
// flushed to the disk; its path, or "" (nothing left) when the folder did
// not take it whole.
QString WriteBeside(const QString& folder, const QByteArray& bytes) {
    QByteArray name = Native(folder + "." + kPrefix + "XXXXXX");
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return QString();
    bool whole = platform::WriteAll(fd, bytes) == 0;
    platform::RunHook(platform::Hooks().whileKeepingNoteText);
    whole = whole && ::fsync(fd) == 0;
    whole = ::close(fd) == 0 && whole;
    if (whole) return QFile::decodeName(name);
    ::unlink(name.constData());
    return QString();
}

// The part of a kept file's name that names the note: its identity, with
// anything a file name should not hold (outside damage) as "_".
QString NoteNamePart(const QString& id) {
    if (id.isEmpty()) return "new";
    static const QRegularExpression unsafe("[^0-9A-Za-z_-]");
    return QString(id).replace(unsafe, "_");
}

QString KeepIn(const QString& folder, const QString& id, const QByteArray& bytes) {
    const QString written = WriteBeside(folder, bytes);
    if (written.isEmpty()) return QString();
    const QString stem = folder + kPrefix + NoteNamePart(id);
    for (int copy = 1; copy <= 99; ++copy) {
        const QString name = copy == 1 ? stem + ".txt" : QString("%1-%2.txt").arg(stem).arg(copy);
        const int error = platform::RenameNoReplace(Native(written), Native(name));
        if (error == EEXIST) continue;
        if (error != 0) break;
        platform::FlushFolder(folder);
        return name;
    }
    ::unlink(Native(written).constData());
    return QString();
}

// The user's own kept files in the keeping folders, folder by folder.
QStringList KeptFiles() {
    QStringList files;
    for (const QString& folder : NoteKeepingFolders()) {
        const QFileInfoList found =
            QDir(folder).entryInfoList({QString(kPrefix) + "*.txt"}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& file : found)
            if (file.ownerId() == ::getuid()) files << file.absoluteFilePath();
    }
    files.removeDuplicates();
    return files;
}

// Why a save of the settings would be refused, as the settings box says it
// (the places that refuse and what mends them, or why there is no settings
// folder); "" where the places do not tell.
QString WhySettingsCannotBeSaved() {
    const QString file = settings::SettingsFile();
    if (file.isEmpty()) {
        const QString none = UiString(kNoSettingsFolderText);
        return none.isEmpty() ? QString() : none + codepage::ToProgramTextWhole(settings::ConfigFolderProblem());
    }
    return codepage::ToProgramTextWhole(SayRefusedPlaces(FileToReadAndWrite(file, PlaceOf::Settings), UiTexts()));
}

// The notice's words before the files' paths, and after them: where the
// save that keeps the record of the files told (set before) would be
// refused, they say so, and why.
struct NoticeText {
    QString before;
    QString after;
};

NoticeText NoticeWords() {
    QString refusing;
    int error = 0;
    if (settings::SaveWouldBeRefused(&refusing, &error)) {
        const bool full = error == ENOSPC;
        const QString why = full ? QString() : WhySettingsCannotBeSaved();
        if (!why.isEmpty() && !UiString(kKeptFilesNoticeWhyBelowText).isEmpty() && !UiString(kWhyNotSavedText).isEmpty())
            return {UiString(kKeptFilesNoticeWhyBelowText), "\n" + UiString(kWhyNotSavedText) + "\n" + why};
        QString text = UiString(full ? kKeptFilesNoticeDiskFullText : kKeptFilesNoticeAgainText);
        if (text.isEmpty())
            text = full ? "These files hold the text of notes the data file did not store. Open them to take the text "
                          "back (paste it into a note, say); then you may delete them. The settings cannot be saved "
                          "(the disk of %1 is full), so the program cannot remember that it told you: this notice "
                          "shows at every start until the files are deleted or there is room on that disk."
                        : "These files hold the text of notes the data file did not store. Open them to take the text "
                          "back (paste it into a note, say); then you may delete them. The settings cannot be saved (%1 "
                          "cannot be written), so the program cannot remember that it told you: this notice shows at "
                          "every start until the files are deleted or %1 can be written.";
        return {text.arg(codepage::ToProgramTextWhole(refusing)), QString()};
    }
    QString text = UiString(kKeptFilesNoticeText);
    if (text.isEmpty())
        text = "These files hold the text of notes the data file did not store. Open them to take the text back "
               "(paste it into a note, say); then you may delete them. This notice shows once.";
    return {text, QString()};
}

}  // namespace

QStringList NoteKeepingFolders() {
    const QString home = QDir::homePath();
    QStringList folders;
    for (QString folder : {MainBas().UserPath, settings::ConfigFolder(), home == "/" ? QString() : home, GetTempFolder()}) {
        if (folder.isEmpty()) continue;
        if (!folder.endsWith('/')) folder += '/';
        if (!folders.contains(folder)) folders << folder;
    }
    return folders;
}

QString KeepNoteTextInAFile(const QString& text, const QString& id) {
    const QByteArray bytes = text.toUtf8();
    for (const QString& folder : NoteKeepingFolders())
        if (const QString file = KeepIn(folder, id, bytes); !file.isEmpty()) return file;
    return QString();
}

void TellKeptNoteFiles() {
    const QStringList kept = KeptFiles();
    const QStringList toldBefore = ReadTextSetting(kToldSetting, QString()).split('\n', Qt::SkipEmptyParts);
    QStringList told, untold;
    for (const QString& file : kept) (toldBefore.contains(file) ? told : untold) << file;
    told << untold;
    // Only the files still there are remembered; set before the notice asks
    // whether the save will keep the record, room for it included.
    if (told != toldBefore) WriteSetting(kToldSetting, told.join('\n'));
    if (untold.isEmpty()) return;
    const NoticeText words = NoticeWords();
    QString text = words.before;
    for (const QString& file : untold) text += "\n" + codepage::ToProgramTextWhole(file);
    platform::MsgBox(text + words.after, MainBas().WindowTitle);
}
