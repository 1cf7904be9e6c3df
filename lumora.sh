#!/usr/bin/env bash
# One entry for newcomers and CI:
#   ./lumora.sh run    install what is missing, build the editions, their data and the
#                      command-line tools (lumora-export, lumora-find), start Ketrin
#   ./lumora.sh test   install what is missing, build everything (tests and tools too,
#                      not the benchmarks); then run every test of build/ while the
#                      same tree builds again under ASan + UBSan (build-asan/) on
#                      the CPU time the tests leave; then every test of build-asan/
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config mold
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-translations-l10n  # the toolkit's own menus (a text box's Undo, Cut, Paste ...) in Chinese
  libxkbcommon-dev  # looked for by Qt's CMake files at every configure
  libxcb1-dev  # the X connection's own state: a lost display is told apart
  libx11-dev  # the toolkit's Xlib display: its broken connection is taken before Xlib ends the program
  libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2 fonts-noto-cjk fonts-arphic-uming
  sword-text-kjv sword-text-web libsword-utils opencc unicode-data python3-fonttools
  libchewing3-data  # phrase readings of the phonetic text (py.dll)
  xdg-utils  # xdg-open: the web link, the help file and the text viewer
  xvfb xauth
  util-linux mount  # unshare, mount: test runs of the programs with a folder of their own in place of /tmp; setpriv: a test's program ends with it
  evilwm xdotool x11-utils  # a small window manager, its driver and xprop/xwininfo: windows used from outside, in the tests
  xclip  # the clipboard a test pastes from: a character off the keyboard is pasted, not typed
  dbus-daemon  # a session bus of a test's own (dbus-send asks it who is on it)
  # Recorded readings: spoken and encoded at build time, decoded by Qt Multimedia and
  # played through the sound server's own client library.
  espeak-ng libespeak-ng-dev lame qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  pulseaudio  # the tests' own sound server (a null output) that the real player plays to
  libpulse-dev  # the player's sound output: the sound server's own client library
  libqt6multimedia6  # Qt Multimedia with its GStreamer backend plugin, whose decoder the player takes

  # Small choices for dependencies that offer alternatives: apt takes the first
  # one unless another is asked for. python3-fonttools needs python3-scipy or
  # python3-munkres; scipy brings numpy, OpenBLAS, pythran and Boost (360 MB).
  python3-munkres
)

install_missing() {
  local missing=() status p
  # The stamp of an earlier check still holds while dpkg's database is the
  # same file (any install or removal replaces it) and the list is the same.
  # One that cannot be read (another user's: a run as root leaves root's) is
  # none, and one that cannot be written stays as it is: only the check is
  # made again.
  local stamp=build/.packages-checked want
  want="$(stat -c '%i %Y %s' /var/lib/dpkg/status 2>/dev/null) ${PACKAGES[*]}"
  [ -f "$stamp" ] && [ -r "$stamp" ] && [ "$(<"$stamp")" = "$want" ] && return 0
  # One query for the whole list: a start with nothing to install stays quick.
  status=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
  for p in "${PACKAGES[@]}"; do
    grep -Fqx "$p install ok installed" <<<"$status" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    # Through env: sudo drops the caller's environment, and no question may stop the install.
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    want="$(stat -c '%i %Y %s' /var/lib/dpkg/status 2>/dev/null) ${PACKAGES[*]}"
  fi
  mkdir -p build
  { printf '%s' "$want" >"$stamp"; } 2>/dev/null || true
}

# Steps joined with &&: a stage's failure must stop it even where the caller
# tests its status (which turns off set -e inside).
# Configured once: after that the build runs CMake again by itself when a
# CMakeLists.txt (or a folder it globs) changes.
configure() {
  [ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

build() {
  configure && cmake --build build -j"$(nproc)"
}

# Only what a user runs: the editions, the data set, the skin, the recordings,
# the command-line tools.
# A build that ended well leaves a stamp; while no file of the tree (outside
# the build folders and .git) is newer than it, nor any folder (a file added,
# removed or renamed), the reader is as built and the build is not started:
# even a build with nothing to do re-checks every globbed folder first.
READER_STAMP=build/.reader-built
reader_is_current() {
  [ -f "$READER_STAMP" ] && [ -x build/Ketrin ] && [ -f build/data/vorla.idx ] || return 1
  [ -z "$(find . \( -path ./.git -o -path './build*' \) -prune -o -newer "$READER_STAMP" -print -quit)" ]
}

build_reader() {
  reader_is_current && return 0
  # Stamped with the time the build started: a file saved during the build
  # is newer than the stamp, and the next run builds again.
  rm -f "$READER_STAMP"
  configure && touch build/.reader-building &&
    cmake --build build -j"$(nproc)" --target reader &&
    mv build/.reader-building "$READER_STAMP"
}

# Every finding of the checked build is fatal. Leaks are reported, except the
# few caches of fontconfig and Qt listed in tests/lsan.supp. Set before that
# build too: it runs its own tools and lists the tests by running them.
sanitizer_env() {
  # A freed block waits in quarantine until 32 MB more are freed (256 MB by
  # default): a use after free is still caught at once, and the tests that
  # free many window images do not fault in fresh pages for every new one.
  export ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=32"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}

# The whole tree again with AddressSanitizer and UndefinedBehaviorSanitizer,
# in build-asan/. Its data set is the plain build's, copied as the plain
# tests run (they only read it; the builder writes the same bytes every time).
build_sanitized() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_SANITIZE=ON \
        -DLUMORA_DATA_FROM="$PWD/build/data" -DLUMORA_TEST_SHARDS=4 &&
    cmake --build build-asan -j"$(nproc)"
}

# stage NAME COMMAND...: runs the command and keeps how long it took, for the
# summary line at the end (the figures in docs/PERFORMANCE.md are read from it).
STAGE_TIMES=()
stage() {
  local name=$1 start=$SECONDS rc=0
  shift
  "$@" || rc=$?
  STAGE_TIMES+=("$name $((SECONDS - start)) s;")
  return "$rc"
}

# The sanitized build beside the plain tests. The tests mostly wait (for
# their programs, X servers and sound) and leave most of the CPUs idle; the
# build takes only that time, at the lowest priority, so that the tests run
# as they would alone. It runs in a process group of its own, ended with the
# run should the run end first (a stop, a failure), and its output goes to
# build-asan/build-output.log, shown once it ends. started_beside starts it
# (its group is $beside); ended_beside waits for it, shows the end of its
# output, and says how it ended.
SANITIZED_LOG=build-asan/build-output.log
SANITIZED_SECONDS=build-asan/.build-seconds  # how long it took, written at its end
beside=""
started_beside() {
  mkdir -p build-asan
  export -f sanitizer_env build_sanitized
  rm -f "$SANITIZED_SECONDS"
  setsid -w nice -n 19 bash -c 'sanitizer_env && build_sanitized; rc=$?
    echo "$SECONDS" >"$0"; exit "$rc"' "$SANITIZED_SECONDS" >"$SANITIZED_LOG" 2>&1 &
  beside=$!
  trap 'end_beside' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
}
end_beside() {
  [ -n "$beside" ] && kill -TERM -- "-$beside" 2>/dev/null
  return 0
}
ended_beside() {
  local rc=0
  wait "$beside" || rc=$?
  beside=""
  echo "Sanitized build (beside the plain tests, at the lowest priority), the end of $SANITIZED_LOG:"
  tail -n 20 "$SANITIZED_LOG"
  STAGE_TIMES+=("sanitized build $(cat "$SANITIZED_SECONDS" 2>/dev/null || echo '?') s (beside the plain tests);")
  return "$rc"
}

# What a test run could leave outside its temporary folder, one path a line:
# the running user's entries of shared memory and of the X servers' socket
# folder and lock files. A socket some process still listens on, or a lock
# whose server still runs, is another program's, not a leftover.
outside_entries() {
  local f pid
  for f in /dev/shm/* /dev/shm/.[!.]* /tmp/.X11-unix/* /tmp/.X*-lock; do
    [ -e "$f" ] || [ -L "$f" ] || continue
    [ -O "$f" ] || continue
    case $f in
      /tmp/.X11-unix/*)
        awk -v p="$f" '$NF == p { found = 1 } END { exit !found }' /proc/net/unix 2>/dev/null && continue ;;
      /tmp/.X*-lock)
        pid=$(tr -dc 0-9 2>/dev/null <"$f" || true)
        [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && continue ;;
    esac
    printf '%s\n' "$f"
  done | sort
}

# What ctest said of the entries of build folder $1 (kept in
# tests-output.txt): the longest five with their times, and for an entry
# that ran out of time, the test it was in (a shard runs several, one after
# another: the last GoogleTest started in its output).
entries_summary() {
  awk -v build="$1" '
    / Test +#[0-9]+: / {
      name = $0; sub(/.* Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
      if (match($0, /[0-9.]+ sec$/)) { secs = substr($0, RSTART); sub(/ sec$/, "", secs); times[name] = secs + 0 }
      current = ($0 ~ /\*\*\*Timeout/) ? name : ""
      if (current != "") timedOut[current] = "(no test had started)"
      next
    }
    current != "" && /^\[ RUN      \] / { test = $0; sub(/^\[ RUN      \] /, "", test); timedOut[current] = test }
    END {
      n = 0
      for (name in times) order[++n] = name
      for (i = 2; i <= n; ++i) for (j = i; j > 1 && times[order[j]] > times[order[j - 1]]; --j) {
        t = order[j]; order[j] = order[j - 1]; order[j - 1] = t
      }
      line = ""
      for (i = 1; i <= n && i <= 5; ++i) line = line sprintf("%s%s %.0f s", i > 1 ? ", " : "", order[i], times[order[i]])
      if (line != "") print "Longest entries of " build "/: " line
      for (name in timedOut) print "Ran out of time in " build "/: " name ", in the test " timedOut[name] >"/dev/stderr"
    }' "$1/tests-output.txt"
}

# skips_summary BUILD: each test of the last run that skipped, with the
# reason it gave, read from ctest's log of the run (ctest's own lines name a
# skipped entry but not why).
skips_summary() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -r "$log" ] || return 0
  awk -v build="$1" '
    /: Skipped$/ { reason = ""; inReason = 1; next }
    inReason && /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
      name = $0; sub(/^\[  SKIPPED \] /, "", name); sub(/ \([0-9]+ ms\)$/, "", name)
      print "Skipped in " build "/: " name ": " (reason == "" ? "(no reason given)" : reason)
      inReason = 0; next
    }
    inReason { reason = reason (reason == "" ? "" : " ") $0 }
  ' "$log"
}

# Every test cleans up what it makes, also when it fails: the tests run with a
# temporary folder and a home folder of their own, and anything left in them
# fails the run, as does anything new in shared memory or among the X
# servers' files.
run_tests() {
  local temp home rc=0 before left
  before=$(outside_entries)
  temp=$(mktemp -d) || return 1
  home=$(mktemp -d) || return 1
  # Searchable by others (not readable): a few tests run the program as an
  # unprivileged user on folders inside it.
  chmod 711 "$temp" "$home"
  # GStreamer's plugin registry, made once for the run, not in the user's home.
  local gst
  gst=$(mktemp -d) || return 1
  (cd "$1" && HOME="$home" TMPDIR="$temp" GST_REGISTRY="$gst/registry.bin" \
     ctest --output-on-failure -j"$(nproc)" --timeout 600) | tee "$1/tests-output.txt" || rc=$?
  rm -rf "$gst"
  skips_summary "$1"
  entries_summary "$1"
  if [ -n "$(ls -A "$temp")" ]; then
    echo "The tests of $1 left these in their temporary folder:" >&2
    find "$temp" -mindepth 1 -maxdepth 3 >&2
    rc=1
  fi
  if [ -n "$(ls -A "$home")" ]; then
    echo "The tests of $1 wrote these into the home folder:" >&2
    find "$home" -mindepth 1 -maxdepth 3 >&2
    rc=1
  fi
  rm -rf "$temp" "$home"
  left=$(comm -13 <(printf '%s\n' "$before") <(outside_entries) | sed '/^$/d')
  if [ -n "$left" ]; then
    echo "The tests of $1 left these outside their temporary folder:" >&2
    printf '%s\n' "$left" >&2
    rc=1
  fi
  return "$rc"
}

# A stop asked of the run (Ctrl+C, a termination, a hang-up) is passed on as
# the program's quit request (TERM: it saves its settings) to the process that
# stop_target names (it sets $target; empty while there is none). The traps
# (catch_stops) only note the stop, and wait_for_child passes it on within a
# tenth of a second: a trap that ran a builtin such as `read` could cancel the
# timeout of the `read -t` it came amid, which would then wait for ever, and
# a trap never fails, so set -e never ends the run under the start. Where the
# target never comes (a server that does not start), the whole process group
# $stop_group gets the TERM after STOP_TARGET_WAIT seconds. A stop that comes
# before the start of the target's process ends the run there
# (end_if_stopped), with the status of a shell ended by that signal.
# No step from catch_stops on is a command substitution: a stop that comes
# while one runs may never reach its trap, or end the script without its
# cleanup (bash runs the trap amid the parse).
STOP_TARGET_WAIT=10
stop_asked=0 stop_passed=0 stop_asked_at=0 stop_group="" stop_status=0
stop_target() { target=""; }

catch_stops() {
  trap 'ask_stop 130' INT
  trap 'ask_stop 143' TERM
  trap 'ask_stop 129' HUP
}

ask_stop() {
  if ((!stop_asked)); then
    stop_asked_at=$SECONDS
    stop_status=$1
  fi
  stop_asked=1
}

pass_stop_on() {
  local target
  ((stop_asked && !stop_passed)) || return 0
  stop_target 2>/dev/null || target=""
  if [ -n "$target" ]; then
    kill -TERM "$target" 2>/dev/null || true
    stop_passed=1
  elif [ -n "$stop_group" ] && ((SECONDS - stop_asked_at >= STOP_TARGET_WAIT)); then
    kill -TERM -- "-$stop_group" 2>/dev/null || true
    stop_passed=1
  fi
}

end_if_stopped() {
  ((!stop_asked)) || exit "$stop_status"
}

# Whether a process of the session's group $stop_group still runs. One that
# has ended is gone, though it stays (a zombie, which kill -0 still reaches)
# until its new parent takes its status: the first process of the system
# may take half a second.
session_runs() {
  local stat fields
  for stat in /proc/[0-9]*/stat; do
    read -r stat 2>/dev/null <"$stat" || continue
    fields=(${stat##*) })
    [[ ${fields[2]-} == "$stop_group" && ${fields[0]-} != [ZX]* ]] && return 0
  done
  return 1
}

# Once xvfb-run has ended, what is left of the session it ran in: its server
# where xvfb-run was ended before its own clean-up, or one still ending (that
# clean-up does not wait for it). Each is asked to end (TERM), and the run
# waits for the last of them to be gone, for SESSION_END_WAIT seconds at most:
# it returns with the server's process, lock and socket gone.
SESSION_END_WAIT=10
end_session() {
  local tenths=0
  kill -TERM -- "-$stop_group" 2>/dev/null || return 0
  while session_runs && ((tenths++ < SESSION_END_WAIT * 10)); do
    read -r -t 0.1 -u "$tick" _ || true
  done
}

# Removes the folders named, as the run ends: a stop that comes meanwhile
# (Ctrl+C reaches rm too) no longer cuts that short.
remove_on_exit() {
  trap '' INT TERM HUP
  rm -rf "$@"
}

# Whether $child still runs. One that has ended stays (a zombie, which a
# signal still reaches) until bash takes its status, which it may put off
# for as long as it reads.
child_runs() {
  local stat
  kill -0 "$child" 2>/dev/null && read -r stat <"/proc/$child/stat" 2>/dev/null || return 1
  stat=${stat##*) }
  [[ $stat != [ZX]* ]]
}

# Waits until $child has ended, its exit status in $status, passing on a stop
# that has come. It looks every tenth of a second, resting in a builtin's
# timed read of $tick (a pipe that never has anything to read), and never in
# `wait` nor in a foreground command: bash leaves a trapped signal that comes
# just before `wait` blocks untaken until the child ends (about one Ctrl+C in
# 2,000 sent as the program started was lost so), and takes a Ctrl+C that
# comes as a foreground command ends for that command's own. Once the child
# has ended there is nothing left to stop (its ids may soon be another's).
wait_for_child() {
  while child_runs; do
    pass_stop_on
    read -r -t 0.1 -u "$tick" _ || true
  done
  wait "$child" && status=0 || status=$?
  # A child that ended as a stop came (Ctrl+C reaches it too before it has
  # left the group) may have its status lost: bash then says -1. The run
  # ended at that stop.
  ((status >= 0 && status <= 255)) || status=$((stop_asked ? stop_status : 1))
}

case "${1:-}" in
  run)
    install_missing
    build_reader
    shift
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      # No display (ssh, a container): the reader runs on a virtual X server
      # whose screen is kept in a file, and this says how to look at it.
      command -v xvfb-run >/dev/null || {
        echo "No display found, and xvfb-run (package xvfb) is missing: start it from a desktop session." >&2
        exit 1
      }
      screen=build/screen
      exec {tick}<> <(:)  # wait_for_child's rest: read and written here, so never at its end
      # An output that no one reads any more (piped to a tee that the same
      # Ctrl+C ended) fails the writes to it from here on, and ends nothing:
      # not this script, nor xvfb-run as it reports its program's end, which
      # would then never stop its server. The program gets the default back.
      trap '' PIPE
      # From here on a stop ends the whole start, at any moment of it, and
      # the screen's folder goes however the run ends. An earlier run's folder
      # goes before the stop has a target: its program.pid names a process of
      # that run.
      catch_stops
      trap 'remove_on_exit "$screen"' EXIT
      # Out of the foreground, as every step that is no builtin from here on.
      { rm -rf "$screen" && mkdir -m 700 "$screen"; } &
      child=$!
      wait_for_child
      end_if_stopped
      ((status == 0)) || exit 1
      stop_target() { target=""; read -r target <"$screen/program.pid"; }
      # The picture goes into the home, not the checkout: there git would
      # show it and the next run would see the tree changed.
      shot=${HOME:-~}/lumora.png  # unquoted: with HOME unset, ~ is the home in the user database
      printf -v shown_shot '%q' "$shot"
      # Said to whoever still reads: a reader gone fails only the words.
      {
        echo "No display found: Ketrin runs on a virtual X server (1600x1000), which no one sees."
        echo "To see it, take a screenshot (it goes to $shot) from another shell in this folder:"
        echo "  tools/screenshot/xwd2png.py $screen/Xvfb_screen0 $shown_shot"
        echo "Ctrl+C quits it. Started from a desktop session, ./lumora.sh run shows it on the screen."
      } >&2 2>/dev/null || true
      # In a session of its own: Ctrl+C reaches this script alone, which asks
      # the program to quit (TERM: it saves its settings), and xvfb-run then
      # stops the server; the run returns once it is gone (end_session).
      # Ctrl+C reaching them would end the server under the program, or
      # xvfb-run's shell without stopping the server. The program's process
      # id is written for that request; where it never is, a stop ends the
      # session (its process group has setsid's id), and the server's cookie
      # is in the screen's folder, not in one of xvfb-run's, which xvfb-run
      # ended so would leave behind.
      end_if_stopped
      setsid -w xvfb-run -a -f "$screen/Xauthority" -s "-screen 0 1600x1000x24 -fbdir $screen" \
        sh -c 'echo $$ >"$0" && exec env --default-signal=PIPE "$@"' \
        "$screen/program.pid" ./lumora.sh run "$@" {tick}<&- &
      child=$!
      stop_group=$child
      wait_for_child
      end_session
      exit "$status"
    fi
    # In place of this script: Ctrl+C and a stop request reach the program
    # itself, which quits in order (it saves its settings on the way out). A
    # shell without a login session (su, sudo, a container) has no runtime
    # folder: the program makes a private one and removes it at its end.
    exec ./build/Ketrin "$@"
    ;;
  test)
    install_missing
    stage "plain build" build
    started_beside
    export QT_QPA_PLATFORM=offscreen
    status=0
    stage "plain tests" run_tests build || status=1
    if ended_beside; then
      sanitizer_env
      stage "sanitized tests" run_tests build-asan || status=1
    else
      echo "The sanitized build failed ($SANITIZED_LOG has its whole output): its tests did not run." >&2
      status=1
    fi
    echo "Stage times: ${STAGE_TIMES[*]}"
    if ((status)); then
      echo "Tests failed (see above: build/ is the normal build, build-asan/ the sanitized one)." >&2
    fi
    exit "$status"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
