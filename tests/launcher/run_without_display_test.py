#!/usr/bin/env python3
"""./lumora.sh run where there is no display (ssh, a container).

The script is copied with the screenshot tool into a tree of the test's own,
whose build/ is a stand-in: the stamps say the reader is built and every
package installed (dpkg-query answers so), and build/Ketrin is a script that
notes its display, the screen's size, and a quit request (TERM), then waits.
The run must start it on a virtual X server of 1600x1000, print how to take a
screenshot (the printed command must work), and Ctrl+C, sent to the run's
process group as a terminal sends it, must end the program in order, the
server with it, and leave nothing of the screen behind.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SOURCE = sys.argv[1]
DEADLINE = 30.0


def wait_for(what, done, seconds=DEADLINE):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if done():
            return
        time.sleep(0.1)
    raise AssertionError("gave up waiting for " + what)


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def stand_in_tree(top):
    tree = os.path.join(top, "tree")
    os.makedirs(os.path.join(tree, "tools", "screenshot"))
    shutil.copy(os.path.join(SOURCE, "lumora.sh"), tree)
    shutil.copy(os.path.join(SOURCE, "tools", "screenshot", "xwd2png.py"), os.path.join(tree, "tools", "screenshot"))
    marks = os.path.join(top, "marks")
    os.makedirs(marks)
    write(os.path.join(tree, "build", "Ketrin"),
          "#!/bin/sh\n"
          "trap 'echo quit >\"$MARKS/quit\"; exit 0' TERM\n"
          "echo \"$DISPLAY\" >\"$MARKS/display\"\n"
          "xdotool getdisplaygeometry >\"$MARKS/geometry\" 2>&1\n"
          "echo \"$@\" >\"$MARKS/arguments\"\n"
          "while :; do sleep 0.1; done\n", 0o755)
    write(os.path.join(tree, "build", "data", "vorla.idx"), "")
    write(os.path.join(tree, "build", "build.ninja"), "")
    bin_dir = os.path.join(top, "bin")
    write(os.path.join(bin_dir, "dpkg-query"),
          "#!/bin/sh\nshift 2\nfor p in \"$@\"; do echo \"$p install ok installed\"; done\n", 0o755)
    for name in ("cmake", "sudo", "apt-get"):
        write(os.path.join(bin_dir, name), "#!/bin/sh\necho \"unexpected: $0 $*\" >&2\nexit 1\n", 0o755)
    # Stamped last: no file of the tree is newer, so the reader is as built.
    time.sleep(0.05)
    write(os.path.join(tree, "build", ".reader-built"), "")
    return tree, marks, bin_dir


def main():
    if not shutil.which("xvfb-run") or not shutil.which("xdotool"):
        print("SKIPPED: needs xvfb-run and xdotool")
        return 0
    top = tempfile.mkdtemp(prefix="lumora-run-")
    try:
        tree, marks, bin_dir = stand_in_tree(top)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        env["PATH"] = bin_dir + ":" + env.get("PATH", "/usr/bin:/bin")
        env["MARKS"] = marks
        env["XDG_RUNTIME_DIR"] = top
        err_path = os.path.join(top, "stderr")
        with open(err_path, "w") as err:
            run = subprocess.Popen(["bash", os.path.join(tree, "lumora.sh"), "run", "nologo"], cwd=top, env=env,
                                   stdin=subprocess.DEVNULL, stdout=err, stderr=err, start_new_session=True)
        try:
            wait_for("the program on the virtual server", lambda: os.path.exists(os.path.join(marks, "arguments")))
            geometry = open(os.path.join(marks, "geometry")).read().split()
            assert geometry == ["1600", "1000"], "the virtual screen's size: %r" % geometry
            display = open(os.path.join(marks, "display")).read().strip()
            assert display.startswith(":"), "a display: %r" % display
            assert open(os.path.join(marks, "arguments")).read().strip() == "nologo"
            said = open(err_path).read()
            assert "No display found" in said, said
            command = [line.strip() for line in said.splitlines() if "xwd2png.py" in line]
            assert len(command) == 1, said
            # The printed command, run as the user would, in the tree.
            shot = subprocess.run(command[0], shell=True, cwd=tree, timeout=60)
            assert shot.returncode == 0 and os.path.getsize(os.path.join(tree, "lumora.png")) > 0, "a screenshot"
            # Ctrl+C: the terminal sends SIGINT to the whole foreground group.
            os.killpg(run.pid, signal.SIGINT)
            code = run.wait(timeout=DEADLINE)
        finally:
            if run.poll() is None:
                os.killpg(run.pid, signal.SIGKILL)
                run.wait()
        assert os.path.exists(os.path.join(marks, "quit")), "the program was asked to quit (TERM)"
        assert code == 0, "the run's exit status %d:\n%s" % (code, open(err_path).read())
        socket = "/tmp/.X11-unix/X" + display[1:].split(".")[0]
        wait_for("the virtual server to end", lambda: not os.path.exists(socket), 10)
        assert not os.path.exists(os.path.join(tree, "build", "screen")), "the screen's file removed"
        assert "unexpected" not in open(err_path).read(), open(err_path).read()
        print("1 passed, 0 failed")
        return 0
    except AssertionError as e:
        print("FAILED:", e)
        return 1
    finally:
        shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
