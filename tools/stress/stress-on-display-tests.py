#!/usr/bin/env python3
"""Runs every test that starts the program on an X display of its own (an Xvfb
of the test's, through tests/common/XServer, ScreenRun or ScreenDrive, or
xvfb-run) N times in a row, each test in turn, with a busy loop on every core,
and reports how often each passed, failed or skipped.

    stress-on-display-tests.py [-n N] [-b BUILD] [-o OUT] [-R REGEX] [--loops L] [--list]

  -n N       runs of each test, one after another (default 20)
  -b BUILD   the build folder (default: build/ of the current folder); its
             CMakeCache.txt names the source tree whose tests are searched
  -o OUT     where the output of failing runs is kept (default: a new folder
             stress-<time> in the build folder); OUT/<test>/run-<k>.log
  -R REGEX   only the selected tests whose name matches REGEX (Python re.search)
  --loops L  busy loops (default: one a core, as os.cpu_count() tells);
             0 runs without them
  --timeout  seconds for one run of one test (default 600)
  --list     prints the selected tests and ends

Every run is one `ctest -R ^name$ -V` in the build folder, as ./lumora.sh test
runs the tests: HOME and TMPDIR are fresh temporary folders of the run (mode
711), GST_REGISTRY lies in another, QT_QPA_PLATFORM=offscreen is exported. A
run fails where ctest fails, or where it left anything in HOME or TMPDIR. A
failure whose output says a display "cannot be reached" is counted apart too
(the program failing to start as a new X server's first client).

Ctrl+C (or a termination) stops the runs once the running test has ended, and
prints the counts so far; a second one ends that test at once (a launcher
test ended so may leave its run's X server behind).

The tests are found as the source tree says: the test source files (outside
tests/common) that use XServer, ScreenRun, ScreenDrive or xvfb, the test
program each belongs to (lumora_add_test in tests/*/CMakeLists.txt), and among
their tests (TEST, TEST_F, TEST_P) those whose body or fixture class (or a
base class of it in the file) names one of those; then every ctest test of
that program and test in the build folder (`ctest -N -V`), value-parameterized
ones with each of their values.
"""
import argparse
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

X_USE = re.compile(r"\b(XServer|ScreenRun|ScreenDrive|xvfb|Xvfb)\b")
TEST_NAME = re.compile(r"^\s*TEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)
ADD_TEST = re.compile(r"lumora_add_test\(\s*(\w+)(.*?)\)", re.S)


def source_dir(build: Path) -> Path:
    cache = (build / "CMakeCache.txt").read_text(errors="replace")
    m = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", cache, re.M)
    if not m:
        sys.exit(f"{build}/CMakeCache.txt names no source folder")
    return Path(m.group(1))


def programs_of_sources(source: Path) -> dict:
    """Test source file (relative to tests/) -> test program name."""
    owners = {}
    for cmake in (source / "tests").glob("*/CMakeLists.txt"):
        folder = cmake.parent.name
        for m in ADD_TEST.finditer(cmake.read_text()):
            body = m.group(2)
            sources = re.search(r"SOURCES(.*?)(?:\b(?:FIXTURES|LIBS|USES_BUILT_DATA|RUN_ALONE)\b|$)", body, re.S)
            for name in (sources.group(1).split() if sources else []):
                owners[f"{folder}/{name}"] = m.group(1)
    return owners


def block_after(text: str, at: int) -> str:
    """The text from `at` to the end of the braces block that begins after it."""
    start = text.find("{", at)
    if start < 0:
        return text[at:]
    depth = 0
    for k in range(start, len(text)):
        depth += {"{": 1, "}": -1}.get(text[k], 0)
        if depth == 0:
            return text[at:k + 1]
    return text[at:]


def class_uses_x(text: str, name: str, seen=None) -> bool:
    """Whether the class `name` of `text`, or a base of it defined there, names the X fixtures."""
    seen = seen if seen is not None else set()
    if name in seen:
        return False
    seen.add(name)
    m = re.search(r"\b(?:class|struct)\s+" + re.escape(name) + r"\b\s*(?::([^{;]*))?\{", text)
    if not m:
        return False
    if X_USE.search(block_after(text, m.start())):
        return True
    bases = re.findall(r"(\w+)\s*(?:<[^>]*>)?\s*(?:,|$)", m.group(1) or "")
    return any(class_uses_x(text, b, seen) for b in bases)


def on_display_tests(path: Path, text: str, local_headers) -> set:
    """The "Suite.Test" names of the tests of a file that use an X display:
    their body, or their fixture class (or a base of it), names XServer,
    ScreenRun, ScreenDrive or xvfb; a header of the test folder that does
    counts for every test of a file that includes it."""
    if any(f'"tests/{h.parent.name}/{h.name}"' in text for h in local_headers):
        return {f"{m.group(1)}.{m.group(2)}" for m in TEST_NAME.finditer(text)}
    found = set()
    for m in TEST_NAME.finditer(text):
        suite, test = m.group(1), m.group(2)
        if X_USE.search(block_after(text, m.start())) or class_uses_x(text, suite):
            found.add(f"{suite}.{test}")
    return found


def on_display_suites(source: Path) -> dict:
    """Test program -> the "Suite.Test" names of its sources that use an X display."""
    tests = source / "tests"
    owners = programs_of_sources(source)
    # Headers outside tests/common that use the X fixtures pass it on to
    # the files that include them.
    local_headers = [h for h in tests.glob("*/*.h") if h.parent.name != "common" and X_USE.search(h.read_text())]
    suites = {}
    for path in sorted(tests.glob("*/*.cpp")):
        if path.parent.name == "common":
            continue
        text = path.read_text(errors="replace")
        uses = X_USE.search(text) or any(f'"tests/{h.parent.name}/{h.name}"' in text for h in local_headers)
        if not uses:
            continue
        program = owners.get(f"{path.parent.name}/{path.name}")
        if not program:
            print(f"note: {path} uses an X display but belongs to no lumora_add_test", file=sys.stderr)
            continue
        suites.setdefault(program, set()).update(on_display_tests(path, text, local_headers))
    return suites


def ctest_tests(build: Path) -> list:
    """(name, program) of every ctest test of the build folder."""
    out = subprocess.run(["ctest", "-N", "-V"], cwd=build, capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        # A value-parameterized test's name goes on: "P/Suite.Test/X  # GetParam() = X".
        m = re.match(r"^\s*Test\s+#\d+:\s+(.+?)\s*$", line)
        if m:
            found.append((m.group(1), program))
            continue
        m = re.search(r"Test command:\s+(\S+)", line)
        if m:
            program = Path(m.group(1)).name
    # "Test command" comes before "Test #k: name" in ctest -N -V's output.
    return found


def ctest_exact(name: str) -> str:
    """A ctest -R pattern (CMake's regular expressions) that matches `name` alone."""
    return "^" + re.sub(r"([][.*+?^$()|\\])", r"\\\1", name) + "$"


def selected_tests(build: Path, pattern):
    suites = on_display_suites(source_dir(build))
    chosen = []
    for name, program in ctest_tests(build):
        # Value-parameterized tests are named "Prefix/Suite.Test/Param  # GetParam() = Param".
        m = re.match(r"^(?:\w+/)?(\w+)\.(\w+)", name)
        if m and f"{m.group(1)}.{m.group(2)}" in suites.get(program, ()) and (not pattern or re.search(pattern, name)):
            chosen.append((name, program))
    return chosen


PR_SET_PDEATHSIG = 1


def die_with_parent():
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class BusyLoops:
    def __init__(self, count):
        self.loops = []
        for _ in range(count):
            self.loops.append(subprocess.Popen(["sh", "-c", "while :; do :; done"], preexec_fn=die_with_parent))
        for loop in self.loops:
            if loop.poll() is not None:
                self.stop()
                sys.exit("a busy loop did not start")

    def stop(self):
        for loop in self.loops:
            if loop.poll() is None:
                loop.terminate()
        for loop in self.loops:
            try:
                loop.wait(5)
            except subprocess.TimeoutExpired:
                loop.kill()
                loop.wait()
        self.loops = []


def listing(folder: Path, depth=3):
    return [str(p.relative_to(folder)) for p in folder.rglob("*") if len(p.relative_to(folder).parts) <= depth]


def end_group(proc):
    """Ends the process group that `proc` leads: asked first, then whatever is left killed."""
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def run_once(build: Path, name: str, timeout: int):
    """(verdict, output): verdict passed, skipped, failed, unreachable."""
    home = Path(tempfile.mkdtemp(prefix="stress-home-"))
    temp = Path(tempfile.mkdtemp(prefix="stress-tmp-"))
    gst = Path(tempfile.mkdtemp(prefix="stress-gst-"))
    for folder in (home, temp):
        folder.chmod(0o711)
    env = dict(os.environ, HOME=str(home), TMPDIR=str(temp), GST_REGISTRY=str(gst / "registry.bin"),
               QT_QPA_PLATFORM="offscreen")
    # In a process group of its own: a stop of this script, or a ctest that
    # does not end, ends the test it runs too.
    proc = subprocess.Popen(["ctest", "-R", ctest_exact(name), "-V", "--timeout", str(timeout)], cwd=build, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace",
                            start_new_session=True)
    try:
        try:
            output, _ = proc.communicate(timeout=timeout + 120)
            rc = proc.returncode
        except subprocess.TimeoutExpired:
            end_group(proc)
            output, rc = (proc.communicate()[0] or "") + "\n(ctest itself did not end in time)\n", -1
        except BaseException:
            end_group(proc)
            raise
        left = [f"HOME/{p}" for p in listing(home)] + [f"TMPDIR/{p}" for p in listing(temp)]
    finally:
        for folder in (home, temp, gst):
            shutil.rmtree(folder, ignore_errors=True)
    if "No tests were found" in output:
        return "failed", output + "\n(ctest found no such test)\n"
    if left:
        output += "\nleft behind by the run:\n" + "\n".join(left) + "\n"
    if rc != 0 or left:
        return ("unreachable" if "cannot be reached" in output else "failed"), output
    if "[  SKIPPED ]" in output:
        return "skipped", output
    return "passed", output


def skip_reason(output: str) -> str:
    """The first line of the reason GoogleTest printed under "...: Skipped"."""
    lines = output.splitlines()
    for k, line in enumerate(lines[:-1]):
        if line.rstrip().endswith(": Skipped"):
            return re.sub(r"^\d+: ", "", lines[k + 1]).strip()[:160]
    return ""


class Stop(Exception):
    pass


# A first Ctrl+C (or termination) lets the running test end and runs no
# more: a test ended in the middle leaves behind what it started in
# sessions of their own (the launcher tests' runs). A second one ends it
# at once.
stop_asked = False


def on_stop(*_):
    global stop_asked
    if stop_asked:
        raise Stop()
    stop_asked = True
    print("stopping once the running test has ended (again to end it now)", file=sys.stderr, flush=True)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("-n", type=int, default=20)
    p.add_argument("-b", "--build", default="build")
    p.add_argument("-o", "--out")
    p.add_argument("-R", dest="pattern")
    p.add_argument("--loops", type=int, default=os.cpu_count() or 1)
    p.add_argument("--timeout", type=int, default=600)
    p.add_argument("--list", action="store_true")
    a = p.parse_args()
    build = Path(a.build).resolve()
    if not (build / "CTestTestfile.cmake").exists():
        sys.exit(f"{build} is no build folder with tests (no CTestTestfile.cmake)")
    tests = selected_tests(build, a.pattern)
    if not tests:
        sys.exit("no test found")
    if a.list:
        for name, program in tests:
            print(f"{program}\t{name}")
        return
    out = Path(a.out).resolve() if a.out else build / f"stress-{time.strftime('%Y%m%d-%H%M%S')}"
    out.mkdir(parents=True, exist_ok=True)
    print(f"{len(tests)} tests, {a.n} runs each, {a.loops} busy loops; failing output in {out}", flush=True)

    loops = BusyLoops(a.loops)
    results = {}
    # Ctrl+C or a termination ends the loops and still prints the counts so far.
    signal.signal(signal.SIGTERM, on_stop)
    signal.signal(signal.SIGINT, on_stop)
    try:
        for name, program in tests:
            counts = results.setdefault(name, {"passed": 0, "skipped": 0, "failed": 0, "unreachable": 0, "why": ""})
            for k in range(1, a.n + 1):
                if stop_asked:
                    raise Stop()
                start = time.monotonic()
                verdict, output = run_once(build, name, a.timeout)
                counts[verdict] += 1
                if verdict in ("failed", "unreachable"):
                    folder = out / re.sub(r"[^\w.-]", "_", name)
                    folder.mkdir(exist_ok=True)
                    (folder / f"run-{k}.log").write_text(output)
                elif verdict == "skipped" and not counts["why"]:
                    counts["why"] = skip_reason(output)
                print(f"  {name} run {k}: {verdict} ({time.monotonic() - start:.0f} s)", flush=True)
    except Stop:
        print("stopped", file=sys.stderr)
    finally:
        loops.stop()

    width = max(len(n) for n in results) if results else 4
    print(f"\n{'test':<{width}}  passed  skipped  failed  (display unreachable)")
    bad = 0
    for name, c in results.items():
        failed = c["failed"] + c["unreachable"]
        bad += failed > 0
        why = f"  skipped: {c['why']}" if c["skipped"] and c["why"] else ""
        print(f"{name:<{width}}  {c['passed']:>6}  {c['skipped']:>7}  {failed:>6}  ({c['unreachable']}){why}")
    print(f"\n{bad} of {len(results)} tests failed at least once; logs in {out}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
