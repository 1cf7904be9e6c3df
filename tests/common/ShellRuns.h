#pragma once
// The shell function `runs`, for the scripts that tests start and that watch
// a process of their own: put this text before the script's own lines
// (sh or bash alike).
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
//    local) and changes none of the script's arguments.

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

}  // namespace fixture
