#pragma once
// What the tests of a note typed in the real program share: the actions that
// place a note and open its editor, a text to type, what a run said (its
// boxes, the file its line on standard error names, the files its "text:"
// actions wrote) and the text of the note a copy of the user's file holds.
//
// What callers may rely on:
//  - kPlaceANote opens the notes window, places a note by a click in the
//    text of a main window laid out as the tests' (pane 1 at 43:3:1) and
//    presses its editor's text box, so that "keys:NotePadFrm:" types there;
//  - kNoteBoxAnswers lets a drive script answer the real boxes of a note;
//  - Boxes gives one entry per box a run logged, the lines of a box joined;
//  - KeptInFile finds the line of the edition's title that ends in a file's
//    path (the refused text kept there), whatever else the output holds;
//    FileMode gives such a file's permission bits (-1: no file).
//  - OnAFullDiskDataOnlyRead sets up a run whose data folder (the copy of
//    the user's file given, read-only), settings, home and temporary
//    folders all lie on a 2 MB memory disk that is full before the program
//    starts, and gives the wrapper to start it under (WithPrivateTmp); an
//    empty list where the folders beside the run could not be made.
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <string>

#include <sys/stat.h>

namespace fixture {

// The notes window opened, a click in the text places a note and opens its
// editor, whose text box is pressed.
inline const QString kPlaceANote =
    "click:12;shown:SelNotePadFrm;mouse:MainFrm:300,200;shown:NotePadFrm;press:NotePadFrm:100,60;";

// A drive script's functions for the program's real boxes (ProgramRun's
// ShowRealMessageBoxes), its $ok_file the run's BoxOkButtonsFile: `box N`
// waits for the Nth box and sets $box (its size) and $keep_x $keep_y (its
// default button), and $give_x $give_y (the button that gives the text up,
// where it has one), in the box's own pixels; `give_up` clicks that button.
inline const char* const kNoteBoxAnswers = R"sh(
box() {
  wait_until "box $1 to come up" 60 sh -c '[ -e "$0" ] && [ "$(wc -l < "$0")" -ge "$1" ]' "$ok_file" "$1"
  set -- $(sed -n "$1p" "$ok_file")
  box=$1 keep_x=$2 keep_y=$3 give_x=$4 give_y=$5
  window "$box" > /dev/null
}
give_up() {
  [ -n "$give_x" ] || fail "a button in the box that gives the text up (the box's buttons: $keep_x $keep_y)"
  click_at "$box" "$give_x" "$give_y"
}
)sh";

// About 4,300 characters: more than a full 2 MB disk takes into a note. In
// lines of some hundred characters, as a long note is written: the editor
// lays out the paragraph typed in at every key, so one paragraph of them
// all made the typing most of the tests' time.
inline QString LongText() {
    QStringList lines;
    for (qsizetype typed = 0; typed < 4300; typed += lines.last().size() + 1)
        lines << QString("abcdefghijklmnopqrstuvwxyz").repeated(4);
    return lines.join('\n');
}

// `text` as the keys a user types ("keys:" of the test actions).
inline QString Keys(const QString& text) {
    QStringList keys;
    for (const QChar c : text) keys << (c == '\n' ? QString("Return") : QString(c));
    return keys.join(' ');
}

// A text for a failure message: short ones whole, long ones by their length and ends.
inline std::string Shown(const QString& text) {
    if (text.size() <= 40) return "\"" + text.toStdString() + "\"";
    return QString("%1 characters \"%2...%3\"").arg(text.size()).arg(text.left(12), text.right(12)).toStdString();
}

// The file the program's line on standard error (under the title of
// `release`) says the refused text was kept in, or "".
inline QString KeptInFile(const QString& said, const QString& release = "1.0") {
    const QRegularExpression line("^Lumora " + QRegularExpression::escape(release) + ": .*?(/[^\\n]*\\.txt)\\s*$",
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(said);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The permission bits of `path` (0600: only its owner reads and writes it); -1 when there is no file.
inline int FileMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// What an action of the run wrote into file `name` of `folder` ("text:",
// one line), without the action's last line break; "<no file>" when none.
inline QString ActionFile(const QString& folder, const QString& name) {
    QFile file(folder + "/" + name);
    if (!file.open(QIODevice::ReadOnly)) return "<no file>";
    return QString::fromUtf8(file.readAll()).chopped(1);
}

// The text of the only note in a copy of the user's file, as the user sees
// it; "<no file>", or "<N notes>" when it holds not exactly one.
inline QString NoteText(const QString& path) {
    if (!QFile::exists(path)) return "<no file>";
    auto db = dao::OpenDatabase(path, true, true, MainDbConnect());
    auto rows = db->OpenRecordset("NotePad", dao::dbOpenTable);
    QStringList texts;
    for (; !rows->Eof(); rows->MoveNext()) texts << rows->Fields("content").UnicodeText();
    rows->Close();
    db->Close();
    return texts.size() == 1 ? texts[0] : "<" + QString::number(texts.size()) + " notes>";
}

// The run with /tmp a full 2 MB memory disk of its own holding the data
// folder (`database` copied in, read-only), the settings folder (the run's
// settings file copied in), the home and the temporary folder; the runtime
// folder one of the run's own beside its settings folder.
inline QStringList OnAFullDiskDataOnlyRead(ProgramRun& run, const QString& database) {
    const QString top = QDir::cleanPath(run.Folder().Config() + "..");
    const QString privateTmp = top + "/private-tmp", runtime = top + "/runtime";
    if (!QDir().mkpath(privateTmp) || !QDir().mkpath(runtime) ||
        !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    run.UseUserDataFolder("/tmp/data/");
    run.SetEnvironment("LUMORA_CONFIG_DIR", "/tmp/config/");
    run.SetEnvironment("HOME", "/tmp/home");
    run.SetEnvironment("TMPDIR", "/tmp");
    run.SetEnvironment("XDG_RUNTIME_DIR", runtime);
    return WithPrivateTmp(privateTmp,
                          "mkdir -p /tmp/data /tmp/config /tmp/home && cp \"$1\" /tmp/data/vorla.idx && "
                          "chmod 0444 /tmp/data/vorla.idx && cp \"$2\" /tmp/config/Lumora.ini || exit 88\n"
                          "head -c 4m /dev/zero > /tmp/fill 2>/dev/null; shift 2; exec \"$@\"",
                          {database, run.Folder().Config() + "Lumora.ini"}, "2m");
}

}  // namespace fixture
