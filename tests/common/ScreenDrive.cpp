#include "tests/common/ScreenDrive.h"

#include "tests/common/ShellRuns.h"
#include "tests/common/WindowManager.h"
#include "tests/common/XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace fixture {

// Each wait polls every tenth of a second up to its deadline, counted on the
// clock (a loaded machine takes longer for each look): the X server and the
// program tell no one when they are done. Windows may go while they are
// looked at (a tooltip, a menu): what X says of a window gone is dropped.
// Each look costs few processes (one xdotool lists every shown window with
// its size), and the pause between looks none (`nap`, ShellRuns.h): on a
// loaded machine every process started takes its time.
const char* const kDriveFunctions = R"sh(
fail() { echo "$*" >> "$dir/drive.failed"; echo "drive failed: $*" >&2; kill $app 2>/dev/null; exit 1; }
running() { kill -0 $app 2>/dev/null; }
# The seconds since the system started, into $now (no process started).
clock() { read now rest < /proc/uptime; now=${now%.*}; }
# A wait ends early, and fails, when the program has ended meanwhile; but
# what it waits for is looked at for a few seconds more first: a program
# that ends as it closes a window, or once it has written a file, may be
# gone before the X server has read its last requests, or before the last
# look.
wait_until() {
  what=$1; seconds=$2; shift 2; clock; start=$now; ended=""
  until "$@"; do
    clock
    [ -n "$ended" ] || running || ended=$now
    if [ -n "$ended" ]; then
      [ $((now - ended)) -ge 5 ] && fail "$what (the program ended meanwhile)"
    else
      [ $((now - start)) -ge $seconds ] && fail "$what (waited $seconds s)"
    fi
    nap
  done
}
wait_for() { wait_until "the file $1" 60 test -e "$dir/$1"; }
# Waits for the program to end of itself, for $1 seconds at most; "$2"
# says at what, in the failure.
ends_within() {
  clock; start=$now
  while running; do
    clock; [ $((now - start)) -ge $1 ] && fail "the program to end$2 (waited $1 s)"
    nap
  done
}
settle_count=0
settle() {
  settle_count=$((settle_count+1))
  : > "$LUMORA_TEST_SETTLE_DIR/settle.$settle_count"
  wait_until "the program to settle" 60 test -e "$LUMORA_TEST_SETTLE_DIR/settled.$settle_count"
  [ -s "$LUMORA_TEST_SETTLE_DIR/settled.$settle_count" ] &&
    fail "the program to settle: $(cat "$LUMORA_TEST_SETTLE_DIR/settled.$settle_count")"
  return 0
}
# The program's shown windows, one a line: "ID WIDTHxHEIGHT". (The search
# needs a pattern before a chained command: a class, which every window of
# the program has, matched by anything.) A look starts no process but
# xdotool: the functions below read its lines in the shell itself.
shown_windows() {
  local key value id="" width=""
  xdotool search --all --onlyvisible --pid $app --class '' getwindowgeometry --shell %@ 2>/dev/null |
    while IFS== read -r key value; do
      case $key in
        WINDOW) id=$value ;;
        WIDTH) width=$value ;;
        HEIGHT) echo "$id ${width}x$value" ;;
      esac
    done
}
# The sizes of the program's shown windows, sorted (bytewise), on one line.
sizes() {
  local LC_ALL=C IFS=' ' id size i sorted=()
  while read -r id size; do
    [ -n "$size" ] || continue
    for ((i = ${#sorted[@]}; i > 0; --i)); do
      [[ ${sorted[i - 1]} > $size ]] || break
      sorted[i]=${sorted[i - 1]}
    done
    sorted[i]=$size
  done <<<"$(shown_windows)"
  echo "${sorted[*]}"
}
# The program's shown window of the size WIDTHxHEIGHT (the last listed), or
# the widest for "main" (the first listed); nothing when there is none.
find_window() {
  local id size width widest=0 match=""
  while read -r id size; do
    [ -n "$size" ] || continue
    if [ "$1" = main ]; then
      width=${size%%x*}
      ((width > widest)) && widest=$width match=$id
    elif [ "$size" = "$1" ]; then
      match=$id
    fi
  done <<<"$(shown_windows)"
  [ -z "$match" ] || echo "$match"
}
has_window() { found=$(find_window "$1"); [ -n "$found" ]; }
no_window() { ! has_window "$1"; }
# Whether the window manager lists the X window ID among its clients.
managed() {
  case "$(xprop -root _NET_CLIENT_LIST 2>/dev/null)," in
    *" $(printf '0x%x' "$1"),"*) return 0 ;;
  esac
  return 1
}
# Under a window manager, every window the drive takes is first seen managed
# (it runs in a command substitution mostly: nothing is remembered).
window() {
  wait_until "the program's window $1 to show" 30 has_window "$1"
  [ -z "$window_manager" ] || wait_until "the window manager to manage the program's window $1" 30 managed "$found"
  echo $found
}
gone() { wait_until "the program's window $1 to go" 30 no_window "$1"; }
# Whether the X keyboard focus is in the X window ID.
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
keyboard_in() { id=$(window "$1"); wait_until "the program's window $1 to have the keyboard" 30 focused "$id"; }
click_at() { xdotool mousemove --window "$(window $1)" $2 $3 click 1; }
# Pastes TEXT into window SIZE, which then has the keyboard: xclip holds it
# on the clipboard (until the X server ends, or another copy takes it). A
# look at the clipboard waits for its holder's answer: each is given 10 s.
paste_in() {
  printf '%s' "$2" | timeout 10 xclip -selection clipboard >/dev/null 2>&1 ||
    fail "the clipboard to take '$2' (xclip)"
  wait_until "the clipboard to hold '$2'" 30 \
    sh -c '[ "$(timeout 10 xclip -o -selection clipboard 2>/dev/null)" = "$1" ]' - "$2"
  keyboard_in $1
  xdotool key ctrl+v
}
# A double-click: two clicks 80 ms apart, inside the double-click interval.
double_click_at() { xdotool mousemove --window "$(window $1)" $2 $3 click --repeat 2 --delay 80 1; }
# The program's shown windows' sizes, top-most first, on one line: each
# window stands in the root window's stacking for itself on bare X, for the
# frame a window manager put it in otherwise.
stacking() {
  root=$(xwininfo -root | awk '/Window id:/ { print $4; exit }')
  list=""
  for entry in $(shown_windows | tr ' ' '='); do
    id=${entry%%=*}
    parent=$(xwininfo -id "$id" -tree 2>/dev/null | awk '/Parent window id:/ { print $4 }')
    [ -n "$parent" ] || continue
    [ "$parent" = "$root" ] && parent=$(printf '0x%x' "$id")
    list="$list $parent=${entry#*=}"
  done
  for top in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
    for entry in $list; do [ "${entry%%=*}" = "$top" ] && echo "${entry#*=}"; done
  done | tr '\n' ' ' | sed 's/ $//'
}
# The shown windows' sizes into FILE, one a line, once they are EXPECTED, or
# once there are COUNT of them with "#COUNT"; as they are after 30 s (the
# test then says what it expected).
shown_as() {
  list=$(sizes)
  local words=($list)
  case "$1" in
    "#"*) [ ${#words[@]} = "${1#\#}" ] ;;
    *) [ "$list" = "$1" ] ;;
  esac
}
shown() {
  clock; start=$now
  until shown_as "$2"; do
    clock; [ $((now - start)) -ge 30 ] && break
    nap
  done
  local words=($(sizes)) IFS=$'\n'
  printf '%s' "${words[*]}" > "$dir/$1"
}
# Where window SIZE stands on the screen, into FILE.
place_of() { xdotool getwindowgeometry --shell "$(window $1)" > "$dir/$2"; }
)sh";

namespace {

// The script: the program started ("$@") and the drive beside it, in a
// subshell of its own so that its `fail` ends the drive alone; under a window
// manager the drive starts once it manages the main window. The script ends
// with both (the drive's own waits have deadlines); the exit is the program's.
// The program is killed with the script, which ends with the test; a test
// killed (a test runner's time limit) leaves no program to find its X server
// gone, as the server's keeper ends the script's whole session first.
QString Script(const QString& folder, qint64 xServer, bool windowManager, const QString& drive, bool closed) {
    return QString(R"sh(dir='%1'
x_server=%2
window_manager='%3'
naps="$dir/nap"
%7
%4
setpriv --pdeathsig KILL "$@" %6&
app=$!
(
[ -z "$window_manager" ] || window main > "$dir/managed"
%5
) &
drive=$!
wait $app
status=$?
wait $drive
exit $status
)sh")
        .arg(folder, QString::number(xServer), windowManager ? "yes" : "", kDriveFunctions, drive,
             closed ? "<&- >&- 2>&- " : "", kShellNap);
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
        // An X server that does not start fails the run itself.
        if (!x.Failure().isEmpty()) return QString();
        const WindowManager manager(x.Display());
        return manager.Refused() ? manager.Failure() : QString();
    }();
    return refused;
}

QString ScreenDrive::DriveFailure() const { return FileText(folder_ + "/drive.failed"); }

QString ScreenDrive::NoWindowManager() const { return FileText(folder_ + "/no-window-manager"); }

int ScreenDrive::Run(bool windowManager, const QString& actions, const QString& drive, const QStringList& args,
                     int deadlineMs, const QStringList& wrapper) {
    QDir().mkpath(folder_ + "/settle");
    MakeNapPipe(folder_ + "/nap");  // without it, the drive's pauses sleep
    QFile::remove(folder_ + "/drive.failed");
    QFile::remove(folder_ + "/no-window-manager");
    QFile::remove(folder_ + "/managed");
    for (const QString& name : QDir(folder_ + "/settle").entryList(QDir::Files))
        QFile::remove(folder_ + "/settle/" + name);
    // A server that never resets, as a desktop's (whose other clients keep
    // it from resetting): a bare one resets whenever its last client leaves,
    // and the drive's looks (each an xdotool that connects and leaves) while
    // the program starts would close the program's connection under way.
    XServer x(screen_, {}, {"-noreset"});
    if (!x.Failure().isEmpty()) {
        output_ = x.Failure();
        return -1;
    }
    std::optional<WindowManager> manager;
    const auto noWindowManager = [this](const QString& why) {
        QFile file(folder_ + "/no-window-manager");
        if (file.open(QIODevice::WriteOnly)) file.write(why.toUtf8());
    };
    if (windowManager) {
        manager.emplace(x.Display());
        if (!manager->Failure().isEmpty()) {
            noWindowManager(manager->Failure());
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
    run_.StartUnder(program,
                    QStringList{"bash", "-c", Script(folder_, x.ProcessId(), windowManager, drive, descriptorsClosed_), "drive"} +
                        wrapper,
                    actions, args, "xcb");
    // The program and the drive end before the X server does, also should
    // the test die: the server is asked to end only once they are gone.
    x.Outlives(program.processId());
    const bool ended = program.waitForFinished(deadlineMs);
    if (!ended) {
        if (program.processId() > 0) ::kill(-pid_t(program.processId()), SIGKILL);
        program.waitForFinished(30000);
    }
    output_ = QString::fromLocal8Bit(program.readAll());
    if (manager) {
        // Said on the test's output, so that a log shows the case ran under
        // a live window manager.
        const QString managed = FileText(folder_ + "/managed");
        if (!manager->Running())
            noWindowManager(QString(kEndedDuringTheRun) + ": " + manager->Said());
        else if (!managed.isEmpty())
            std::fprintf(stderr, "screen drive: evilwm (process %lld) ran throughout and managed the main window 0x%x\n",
                         manager->ProcessId(), managed.toUInt());
    }
    if (!ended) {
        output_ += QString("\n(the run did not end in %1 s)").arg(deadlineMs / 1000);
        return -1;
    }
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

}  // namespace fixture
