#!/bin/bash
# Whole-process start-up of the real program: from its start to the panes
# drawn and idle, then quit, for four panes (the Chinese sample's John 3 verse
# by verse and by paragraph, KJV Psalm 119, the WEB's John 3 by paragraph)
# and for one KJV pane (Psalm 119). Each run is timed by timed.py; the
# medians of wall, CPU (user + system), peak memory (maximum resident set)
# and minor page faults are printed. The program runs on an Xvfb screen of
# 1600 x 1000 started here, so that the X server's own start is not in the
# figures; the server does not reset when its last client leaves (-noreset),
# as a desktop's never does: a reset after every run would rebuild the
# server's keyboard and screen state during the next run's start.
#
#   tools/startbench/startbench.sh [-n RUNS] [--floor] [--shots DIR] [--compare DIR] [BUILD_DIR]
#
#   -n RUNS        timed runs of each case (default 9), after one untimed run
#   --floor        also time lumora-bare-window (the toolkit's floor: a bare
#                  window of the same size drawing one line of Chinese)
#   --shots DIR    also save a screenshot of each case, 300 ms after start,
#                  as DIR/four.png and DIR/one.png
#   --compare DIR  compare those screenshots pixel for pixel with DIR's (the
#                  same cases taken with another build): "identical" or the
#                  number of differing pixels
#   BUILD_DIR      the build holding Ketrin and data/ (default: build)
#
# "Idle" is the program's test hook running its first action ("quit"): 50 ms
# after the window's first activation, which comes after the first paint. The
# program timed is therefore Ketrin's test build (BUILD_DIR/tests/programs/),
# the shipped program and that hook, on BUILD_DIR's data/.
set -euo pipefail

runs=9
floor=""
shots=""
compare=""
build="build"
while [ $# -gt 0 ]; do
  case "$1" in
    -n) runs="$2"; shift 2 ;;
    --floor) floor=1; shift ;;
    --shots) shots="$2"; shift 2 ;;
    --compare) compare="$2"; shift 2 ;;
    -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
    *) build="$1"; shift ;;
  esac
done
build="$(cd "$build" && pwd)"
program="$build/tests/programs/Ketrin"
[ -x "$program" ] || { echo "no program at $program: build the test_programs target" >&2; exit 2; }
export LUMORA_APP_DIR="$build/"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"

# The X server, on the first free display it finds.
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp -noreset 5> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

write_settings() {  # case folder
  mkdir -p "$work/$1"
  if [ "$1" = four ]; then
    printf '%s\n' '[Lumora%201.0]' DisplayMode=4 LoadTipsFlag=False WinClosed2=False WinClosed3=False \
      WinClosed4=False Version1=1 Code1=43:3:1 ParaghFlag1_1=False Version2=1 Code2=43:3:1 \
      ParaghFlag1_2=True Version3=3 Code3=19:119:1 ParaghFlag3_3=False Version4=4 Code4=43:3:1 \
      ParaghFlag4_4=True > "$work/$1/Lumora.ini"
  else
    printf '%s\n' '[Lumora%201.0]' DisplayMode=1 LoadTipsFlag=False Version1=3 Code1=19:119:1 \
      ParaghFlag3_1=False > "$work/$1/Lumora.ini"
  fi
}

run_once() {  # case actions [time-output]
  if [ $# -gt 2 ]; then
    LUMORA_CONFIG_DIR="$work/$1" LUMORA_DATA_DIR="$work/$1" LUMORA_TEST_ACTIONS="$2" python3 "$here/timed.py" "$3" "$program" nologo
  else
    LUMORA_CONFIG_DIR="$work/$1" LUMORA_DATA_DIR="$work/$1" LUMORA_TEST_ACTIONS="$2" "$program" nologo > /dev/null 2>&1
  fi
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

report() {  # case times-file
  wall=$(awk '{print $1}' "$2" | median)
  cpu=$(awk '{print $2}' "$2" | median)
  peak=$(awk '{print $3 / 1024}' "$2" | median)
  faults=$(awk '{print $4}' "$2" | median)
  printf '%-10s %8.0f %8.0f %10.1f %8.0f\n' "$1" "$wall" "$cpu" "$peak" "$faults"
}

echo "case        wall ms   cpu ms   peak MiB   faults   (medians of $runs runs)"
for case in four one; do
  write_settings "$case"
  run_once "$case" quit  # untimed: the settings file as the program leaves it, caches warm
  for _ in $(seq "$runs"); do run_once "$case" quit "$work/$case.times"; done
  report "$case" "$work/$case.times"
  if [ -n "$shots" ]; then
    mkdir -p "$shots"
    run_once "$case" "wait:300;grab:$(cd "$shots" && pwd)/$case.png;quit"
  fi
done
if [ -n "$floor" ]; then
  bare="$build/lumora-bare-window"
  [ -x "$bare" ] || { echo "no $bare: build the lumora-bare-window target" >&2; exit 2; }
  "$bare" > /dev/null 2>&1
  for _ in $(seq "$runs"); do python3 "$here/timed.py" "$work/bare.times" "$bare"; done
  report bare "$work/bare.times"
fi

if [ -n "$compare" ]; then
  for case in four one; do
    printf '%s: ' "$case"
    python3 "$here/pngdiff.py" "$shots/$case.png" "$compare/$case.png" || true
  done
fi
