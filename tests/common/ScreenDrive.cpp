#include "tests/common/ScreenDrive.h"

#include "tests/common/WindowManager.h"
#include "tests/common/XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace fixture {

// Each wait polls every tenth of a second up to its deadline, counted on the
// clock (a loaded machine takes longer for each look): the X server and the
// program tell no one when they are done. Windows may go while they are
// looked at (a tooltip, a menu): what X says of a window gone is dropped.
const char* const kDriveFunctions = R"sh(
fail() { echo "$*" >> "$dir/drive.failed"; echo "drive failed: $*" >&2; kill $app 2>/dev/null; exit 1; }
wait_until() {
  what=$1; seconds=$2; shift 2; start=$(date +%s)
  until "$@"; do
    [ $(($(date +%s) - start)) -ge $seconds ] && fail "$what (waited $seconds s)"
    sleep 0.1
  done
}
wait_for() { wait_until "the file $1" 60 test -e "$dir/$1"; }
settle_count=0
settle() {
  settle_count=$((settle_count+1))
  : > "$LUMORA_TEST_SETTLE_DIR/settle.$settle_count"
  wait_until "the program to settle" 60 test -e "$LUMORA_TEST_SETTLE_DIR/settled.$settle_count"
}
# The sizes of the program's shown windows, sorted, on one line.
sizes() {
  for id in $(xdotool search --onlyvisible --pid $app 2>/dev/null); do
    WIDTH=""; eval $(xdotool getwindowgeometry --shell $id 2>/dev/null); [ -n "$WIDTH" ] && echo "${WIDTH}x$HEIGHT"
  done | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
}
# The program's shown window of the size WIDTHxHEIGHT, or the widest for
# "main"; nothing when there is none.
find_window() {
  found=""; widest=0
  for id in $(xdotool search --onlyvisible --pid $app 2>/dev/null); do
    WIDTH=""; eval $(xdotool getwindowgeometry --shell $id 2>/dev/null); [ -n "$WIDTH" ] || continue
    if [ "$1" = main ]; then
      if [ "$WIDTH" -gt "$widest" ]; then widest=$WIDTH; found=$id; fi
    elif [ "${WIDTH}x$HEIGHT" = "$1" ]; then found=$id; fi
  done
  echo $found
}
has_window() { [ -n "$(find_window "$1")" ]; }
managed() { xprop -root _NET_CLIENT_LIST | tr ',' ' ' | grep -qiw -- "$(printf '0x%x' "$1")"; }
main_managed=""
window() {
  wait_until "the program's window $1 to show" 30 has_window "$1"
  id=$(find_window "$1")
  if [ -n "$window_manager" ] && [ -z "$main_managed" ] && [ "$1" = main ]; then
    wait_until "the window manager to manage the main window" 30 managed "$id"
    main_managed=yes
  fi
  echo $id
}
click_at() { xdotool mousemove --window "$(window $1)" $2 $3 click 1; }
# A double-click: two clicks 80 ms apart, inside the double-click interval.
double_click_at() { xdotool mousemove --window "$(window $1)" $2 $3 click --repeat 2 --delay 80 1; }
# The X window that stands for the program's window ID in the root window's
# stacking: the window itself on bare X, the frame a window manager put it in.
top_of() {
  parent=$(xwininfo -id "$1" -tree 2>/dev/null | awk '/Parent window id:/ {print $4}')
  root=$(xwininfo -root | awk '/Window id:/ {print $4; exit}')
  if [ "$parent" = "$root" ]; then printf '0x%x\n' "$1"; else echo "$parent"; fi
}
# The program's shown windows' sizes, top-most first, on one line.
stacking() {
  list=""
  for id in $(xdotool search --onlyvisible --pid $app 2>/dev/null); do
    WIDTH=""; eval $(xdotool getwindowgeometry --shell $id 2>/dev/null); [ -n "$WIDTH" ] || continue
    list="$list $(top_of $id)=${WIDTH}x$HEIGHT"
  done
  for top in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ {print $1}'); do
    for entry in $list; do [ "${entry%%=*}" = "$top" ] && echo "${entry#*=}"; done
  done | tr '\n' ' ' | sed 's/ $//'
}
# The shown windows' sizes into FILE, one a line, once they are EXPECTED, or
# once there are COUNT of them with "#COUNT"; as they are after 10 s.
shown_as() {
  list=$(sizes)
  case "$1" in
    "#"*) [ $(echo $list | wc -w) = "${1#\#}" ] ;;
    *) [ "$list" = "$1" ] ;;
  esac
}
shown() {
  i=0
  until shown_as "$2" || [ $i -ge 100 ]; do sleep 0.1; i=$((i+1)); done
  sizes | tr ' ' '\n' > "$dir/$1"
}
# Where window SIZE stands on the screen, into FILE.
place_of() { xdotool getwindowgeometry --shell "$(window $1)" > "$dir/$2"; }
)sh";

namespace {

// The script: the program started ("$@") and the drive beside it, in a
// subshell of its own so that its `fail` ends the drive alone; the exit is
// the program's.
QString Script(const QString& folder, bool windowManager, const QString& drive) {
    return QString(R"sh(dir='%1'
window_manager='%2'
%3
"$@" &
app=$!
(
%4
)
wait $app
)sh")
        .arg(folder, windowManager ? "yes" : "", kDriveFunctions, drive);
}

QString FileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

}  // namespace

ScreenDrive::ScreenDrive(ProgramRun& run, QString folder, QString screen)
    : run_(run), folder_(std::move(folder)), screen_(std::move(screen)) {}

QString ScreenDrive::WindowManagerRefused() {
    static const QString refused = [] {
        const XServer x("640x480x24");
        if (!x.Failure().isEmpty()) return x.Failure();
        return WindowManager(x.Display()).Failure();
    }();
    return refused;
}

QString ScreenDrive::DriveFailure() const { return FileText(folder_ + "/drive.failed"); }

QString ScreenDrive::NoWindowManager() const { return FileText(folder_ + "/no-window-manager"); }

int ScreenDrive::Run(bool windowManager, const QString& actions, const QString& drive, const QStringList& args,
                     int deadlineMs) {
    QDir().mkpath(folder_ + "/settle");
    QFile::remove(folder_ + "/drive.failed");
    QFile::remove(folder_ + "/no-window-manager");
    for (const QString& name : QDir(folder_ + "/settle").entryList(QDir::Files))
        QFile::remove(folder_ + "/settle/" + name);
    const XServer x(screen_);
    if (!x.Failure().isEmpty()) {
        output_ = x.Failure();
        return -1;
    }
    std::optional<WindowManager> manager;
    if (windowManager) {
        manager.emplace(x.Display());
        if (!manager->Failure().isEmpty()) {
            QFile file(folder_ + "/no-window-manager");
            if (file.open(QIODevice::WriteOnly)) file.write(manager->Failure().toUtf8());
            output_ = manager->Failure();
            return -1;
        }
    }
    run_.SetEnvironment("DISPLAY", x.Display());
    run_.SetEnvironment("LUMORA_TEST_SETTLE_DIR", folder_ + "/settle");
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    // A session of its own, so that a run past its deadline ends whole: the
    // program and the drive's commands with the shell.
    program.setChildProcessModifier([] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    run_.StartUnder(program, {"sh", "-c", Script(folder_, windowManager, drive), "sh"}, actions, args, "xcb");
    const bool ended = program.waitForFinished(deadlineMs);
    if (!ended) {
        if (program.processId() > 0) ::kill(-pid_t(program.processId()), SIGKILL);
        program.waitForFinished(30000);
    }
    output_ = QString::fromLocal8Bit(program.readAll());
    if (!ended) {
        output_ += QString("\n(the run did not end in %1 s)").arg(deadlineMs / 1000);
        return -1;
    }
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

}  // namespace fixture
