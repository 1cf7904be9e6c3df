#pragma once
// Shell functions for the scripts that tests start: `runs`, for those that
// watch a process of their own (sh or bash alike), and `nap`, for those
// that poll (bash). Put the text before the script's own lines.
//
// What callers may rely on:
//  - `runs PID` holds while process PID runs; `runs -g GROUP` while some
//    process of process group GROUP runs;
//  - a process that has ended but whose status its parent has not yet taken
//    (a zombie) does not run: it runs no more code, though /proc still
//    lists it. A script that is that process's parent sees it end before its
//    `wait`, which is what a script that waits for something the process
//    does, or for the process to end, needs;
//  - it reads only /proc, sets no variable of the script's (its own are
//    local) and changes none of the script's arguments;
//  - `nap [SECONDS]` pauses SECONDS (0.1 by default) without starting a
//    process: a read that times out on the pipe named by $naps, which
//    MakeNapPipe made and nothing writes to. A script polls many times a
//    second, and on a loaded machine each process started (a sleep) takes
//    its time. Should the pipe be missing, it sleeps.

#include <QFile>
#include <QString>

#include <cerrno>
#include <sys/stat.h>

namespace fixture {

inline constexpr char kShellRuns[] = R"sh(
runs() {
  local group="" stat
  [ "$1" = -g ] && group=$2
  if [ -z "$group" ]; then
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    # After the command's name (which may hold anything, ") " too) the state.
    case ${stat##*) } in [ZX]*) return 1;; esac
    return 0
  fi
  for stat in /proc/[0-9]*/stat; do
    read -r stat 2>/dev/null <"$stat" || continue
    # The fields after the name: state, parent, process group ...
    set -- ${stat##*) }
    [ "${3-}" = "$group" ] || continue
    case $1 in [ZX]*) ;; *) return 0;; esac
  done
  return 1
}
)sh";

inline constexpr char kShellNap[] = R"sh(
nap() {
  read -r -t "${1:-0.1}" _ 2>/dev/null <>"$naps"
  (($? > 128)) || sleep "${1:-0.1}"
  return 0
}
)sh";

// The pipe for `nap` at `path` (one kept from an earlier run does too).
inline bool MakeNapPipe(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 || errno == EEXIST;
}

}  // namespace fixture
