#!/usr/bin/python3
"""The real window under Xvfb and openbox, driven by X key events.

Usage: window_smoke.py ZIMRA EXAMPLE_SITE OUTPUT_PNG SCREENSHOT_TOOL
Runs itself again inside xvfb-run, starts openbox and waits until it owns
the screen, starts zimra on a copy of the example project, makes it with
Ctrl+F9, opens a page, types into it, saves it with Ctrl+S, and checks the
compiled outputs and the saved bytes, then changes a file's output name in the
project window. The screenshot goes to OUTPUT_PNG.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


SHOT = []  # the screenshot command, once known


def wait_for(what, check, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    if SHOT:
        subprocess.run(SHOT)
    raise SystemExit("timed out waiting for " + what)


def window_manager_owns_screen():
    out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                         capture_output=True, text=True)
    return out.returncode == 0 and "window id" in out.stdout


def zimra_window():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "zimra"],
                         capture_output=True, text=True)
    ids = out.stdout.split()
    return ids[-1] if ids else None


def key(window, *keys):
    for k in keys:
        run("xdotool", "key", "--clearmodifiers", k)
        time.sleep(0.3)


def inner(built, example, png, shot):
    work = tempfile.mkdtemp(prefix="zimra-smoke-")
    try:
        # A program folder of its own, so the run's ZIMRA.cfg stays there.
        program_dir = os.path.join(work, "program")
        os.makedirs(program_dir)
        bin_dir = os.path.dirname(os.path.abspath(built))
        for name in os.listdir(bin_dir):
            # the tests and the helper programs stay; the window module goes
            if name.startswith("test_") or (name.startswith("zimra_") and name != "zimra_gui.so"):
                continue
            source = os.path.join(bin_dir, name)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(program_dir, name))
            else:
                shutil.copy2(source, program_dir)
        zimra = os.path.join(program_dir, "zimra")
        # Not the first run, so that no help window takes the keys meant for
        # the main window.
        config = os.path.join(program_dir, "ZIMRA.cfg")
        with open(config, "rb") as f:
            settings = f.read()
        with open(config, "wb") as f:
            f.write(settings.replace(b"\r\nTip=0\r\n", b"\r\nTip=1\r\n"))
        SHOT[:] = [shot, png]
        site = os.path.join(work, "site")
        shutil.copytree(example, site)
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=home)
        wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        try:
            wait_for("the window manager", window_manager_owns_screen)
            program = subprocess.Popen([zimra, "site.zmp"], cwd=site, env=env,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                       text=True)
            try:
                win = wait_for("the main window", zimra_window)
                run("xdotool", "windowactivate", "--sync", win)
                time.sleep(1.0)
                # The example names a destination that is not there yet: the
                # warning is answered with Enter.
                key(win, "Return")
                # Make: the progress dialog ends with Ok, pressed by Enter.
                key(win, "ctrl+F9")
                wait_for("the made site", lambda: os.path.exists(
                    os.path.join(site, "SITE", "index.html")))
                time.sleep(1.0)
                key(win, "Return")
                # Open privet.html through the open dialog: type its name.
                key(win, "shift+F5")
                time.sleep(1.0)
                run("xdotool", "type", "--delay", "50", "privet.html")
                key(win, "Return")
                time.sleep(1.0)
                key(win, "ctrl+Home")
                run("xdotool", "type", "--delay", "50", "<!-- typed -->")
                time.sleep(0.5)
                key(win, "ctrl+s")
                saved = os.path.join(site, "privet.html")
                wait_for("the saved page", lambda: os.path.exists(saved + ".bak"))
                time.sleep(0.5)
                run(shot, png, env=dict(env, QT_QPA_PLATFORM="xcb"))
                with open(saved, "rb") as f:
                    data = f.read()
                with open(os.path.join(example, "privet.html"), "rb") as f:
                    original = f.read()
                if data != b"<!-- typed -->" + original:
                    raise SystemExit("saved bytes differ: %r" % data[:80])
                for name in ("index.html", "about.html", "news.html", "img/logo.png"):
                    if not os.path.exists(os.path.join(site, "SITE", name)):
                        raise SystemExit("missing output " + name)
                with open(os.path.join(site, "SITE", "img", "logo.png"), "rb") as f, \
                        open(os.path.join(site, "img", "logo.png"), "rb") as g:
                    if f.read() != g.read():
                        raise SystemExit("the copied image differs")
                # The project window (F5): find the style sheet by typing,
                # give it another output name in its properties (Alt+P),
                # close the window; the project file on disk follows.
                key(win, "F5")
                time.sleep(1.0)
                run("xdotool", "type", "--delay", "50", "style.css")
                key(win, "alt+p")
                time.sleep(1.0)
                key(win, "ctrl+a")
                run("xdotool", "type", "--delay", "50", "main.css")
                key(win, "Return")
                time.sleep(0.5)
                key(win, "Escape")
                project_file = os.path.join(site, "site.zmp")
                wait_for("the stored properties", lambda: b"style.css*main.css*" in
                         open(project_file, "rb").read())
                # A second copy hands a file to this one and ends at once.
                second = subprocess.run([zimra, "style.css"], cwd=site, env=env,
                                        capture_output=True, text=True, timeout=20)
                if second.returncode != 0:
                    raise SystemExit("the second copy ended with %d: %s"
                                     % (second.returncode, second.stdout + second.stderr))
                # The main window's title names the active document.
                main = wait_for("the handed-over file", lambda: subprocess.run(
                    ["xdotool", "search", "--onlyvisible", "--name", "^style\\.css$"],
                    capture_output=True, text=True).stdout.split())[0]
                shown = subprocess.run(["xdotool", "getwindowgeometry", main],
                                       capture_output=True, text=True).stdout
                if "1024x" not in shown:
                    raise SystemExit("the window lost its maximised state: " + shown)
                key(win, "alt+x")
                program.wait(timeout=10)
            finally:
                if program.poll() is None:
                    program.kill()
                    program.wait()
                output = program.stdout.read()
                if output:
                    sys.stdout.write(output)
        finally:
            wm.terminate()
            wm.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("window smoke test passed")


def main():
    zimra, example, png, shot = sys.argv[1:5]
    if os.environ.get("ZIMRA_SMOKE_INNER") != "1":
        env = dict(os.environ, ZIMRA_SMOKE_INNER="1")
        env.pop("QT_QPA_PLATFORM", None)
        result = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24",
                                 sys.executable, os.path.abspath(__file__), zimra, example, png, shot],
                                env=env)
        sys.exit(result.returncode)
    inner(zimra, example, png, shot)


if __name__ == "__main__":
    main()
