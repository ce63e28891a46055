#!/usr/bin/env python3
"""End-to-end checks of the duomaze window, run by CTest.

Each check starts its own Xvfb server on a free display, runs the program with its prompt on a
pseudo-terminal, types keys into the window with xdotool and reads the window back with
ImageMagick's import. Exit status 0 passes, 1 fails, 77 skips (a tool is missing). Every process
a check starts is ended before it returns.

  game            the game shows the frame the headless runner computes, before and after a
                  cursor key and a letter key; after Escape the closing picture with its lines
                  stays in the window until a key, then the program ends with status 0
  startup-screen  started without a terminal, the window opens on the text screen: help line,
                  prompt, typing with Backspace, a refused line, then the game; a missing
                  level is reported there and waits for a key; closing it at the prompt ends
                  the program with status 0
  record          a game played in the window with --record and --trace replays headless to
                  the same trace, record for record
  laptop          the laptop preset played in the window: player 1 walks all eight directions on
                  u i o / j k l / m , . and the letters give no text of their own; a keys.conf
                  with one bad line is warned of by line and the rest of it is in force
  keys            key strings of real X key events (cursor, keypad with and without NumLock,
                  function keys, letters); test pictures in both modes, colours and 4:3 area;
                  a termination signal ends the program through the normal end
  error-in-window a run-time error during play waits for a key in the window, then ends with 0
  no-display      without a display and without a terminal the program says so in one line and
                  fails (after the prompt with --console terminal); with a terminal it plays in
                  it
  error-key-wait  a run-time error before the window waits for one key on the terminal
  outputs         a game stopped by the close button or SIGTERM leaves a recording that says
                  so and replays to the same trace, stopping there; --record /dev/full plays on
                  and ends with one line and status 4; a trace reader that quits ends the game
                  as the close button does; files named by a game that never started (closed at
                  the prompt, no display, one file named twice) stay as they were
  end-states      a table of every waiting state (the prompt on the terminal and in the window,
                  play, the error key wait on the terminal and in the window, the closing
                  screen that stays) by every way to end it (the close button, SIGINT, SIGTERM,
                  SIGHUP): status 0 for the close button, 128 plus the signal's number for a
                  signal, no hang, and the terminal's settings as they were found

The checks that type at the terminal use --console terminal.
"""

import argparse
import ctypes
import ctypes.util
import json
import os
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

SKIP = 77
SCREEN = (1280, 1024)
# The window's title: the game's name, and after a dash what it is doing (the speed prompt, the
# level played, a notice).
WINDOW_TITLE = "^duomaze( - .*)?$"
FLOOR = (170, 170, 170)
# The cells that the fixture level's players start in and step to with cursor right and d.
PLAYER_CELLS = [(7, 10), (8, 10), (23, 10), (24, 10)]


class CheckFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


def wait_for(what, predicate, timeout, interval=0.1):
    """Polls predicate until it gives a true value; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise CheckFailed(f"timed out waiting for {what}")
        time.sleep(interval)


def end_process_group(process, first_signal=signal.SIGKILL):
    """Ends a process started in a session of its own, with everything it started."""
    for sent in (first_signal, signal.SIGKILL):
        if process.poll() is not None:
            break
        try:
            os.killpg(process.pid, sent)
            process.wait(5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
    process.wait()


class XServer:
    """A private Xvfb server on the first free display number."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        # The server writes the number and its line end apart, and fails if the pipe is closed
        # in between: read up to the line end.
        announced = b""
        deadline = time.monotonic() + 20
        try:
            while not announced.endswith(b"\n") and time.monotonic() < deadline:
                if select.select([read_end], [], [], max(0, deadline - time.monotonic()))[0]:
                    chunk = os.read(read_end, 64)
                    if not chunk:
                        break
                    announced += chunk
        finally:
            os.close(read_end)
        number = announced.decode().strip() if announced.endswith(b"\n") else ""
        if not number:
            self.close()
            raise CheckFailed("Xvfb did not start")
        # What the game keeps between runs (the last speed) stays with this server.
        self.state = tempfile.mkdtemp(prefix="duomaze-state-")
        self.env = dict(os.environ, DISPLAY=":" + number, XDG_STATE_HOME=self.state)
        self.env.pop("WAYLAND_DISPLAY", None)

    def run(self, *argv):
        return subprocess.run(list(argv), env=self.env, capture_output=True, text=True,
                              timeout=20)

    def find_window(self):
        found = self.run("xdotool", "search", "--onlyvisible", "--name", WINDOW_TITLE)
        return found.stdout.split()[0] if found.returncode == 0 and found.stdout.split() else None

    def any_window_named_duomaze(self):
        return self.run("xdotool", "search", "--name", WINDOW_TITLE).stdout.strip() != ""

    def wait_for_window(self):
        window = wait_for("the window", self.find_window, 30, 0.2)
        # Typed keys go to the window with the input focus; without a window manager the test
        # gives it the focus itself.
        wait_for("the input focus", lambda: self.run(
            "xdotool", "windowfocus", "--sync", window).returncode == 0, 10, 0.2)
        return window

    def keys(self, *names):
        result = self.run("xdotool", "key", "--delay", "60", *names)
        check(result.returncode == 0, f"xdotool key {names}: {result.stderr.strip()}")

    def screenshot(self, window):
        shot = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"],
                              env=self.env, capture_output=True, timeout=20)
        check(shot.returncode == 0, f"import failed: {shot.stderr.decode(errors='replace')}")
        return read_ppm(shot.stdout)

    def ask_to_close(self, window):
        """Sends the window the close request a window manager's close button sends."""
        xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.c_void_p]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(self.env["DISPLAY"].encode())
        check(display, "cannot reach the X server")

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5),
                        ("pad", ctypes.c_long * 12)]

        message = ClientMessage()
        message.type = 33  # ClientMessage
        message.window = int(window)
        message.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        message.format = 32
        message.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        xlib.XSendEvent(display, int(window), 0, 0, ctypes.byref(message))
        xlib.XFlush(display)
        xlib.XCloseDisplay(display)

    def set_key_repeat(self, delay_ms, per_second):
        """Sets the keyboard's autorepeat as a desktop's settings would."""
        xlib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XAutoRepeatOn.argtypes = [ctypes.c_void_p]
        xlib.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint,
                                              ctypes.c_uint]
        xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(self.env["DISPLAY"].encode())
        check(display, "cannot reach the X server")
        xlib.XAutoRepeatOn(display)
        use_core_keyboard = 0x100
        check(xlib.XkbSetAutoRepeatRate(display, use_core_keyboard, delay_ms,
                                        1000 // per_second) != 0,
              "the X server did not take the key repeat rate")
        xlib.XSync(display, 0)
        xlib.XCloseDisplay(display)

    def hold(self, key, seconds):
        check(self.run("xdotool", "keydown", key).returncode == 0, f"xdotool keydown {key}")
        time.sleep(seconds)
        check(self.run("xdotool", "keyup", key).returncode == 0, f"xdotool keyup {key}")

    def window_name(self, window):
        return self.run("xdotool", "getwindowname", window).stdout.strip()

    def close(self):
        # Killed outright, the server would leave its lock and socket behind for the next one.
        end_process_group(self.process, signal.SIGTERM)
        if getattr(self, "state", None):
            shutil.rmtree(self.state, ignore_errors=True)


class Terminal:
    """A program whose standard input and output are a pseudo-terminal."""

    def __init__(self, argv, cwd, env):
        self.master, slave = os.openpty()
        self.slave_name = os.ttyname(slave)
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=slave, stdout=slave,
                                        stderr=self.errors, start_new_session=True)
        os.close(slave)
        self.output = b""

    def read_until(self, text, timeout=20, since=0):
        """Reads until the text appears in the output from offset `since` on."""
        expected = text.encode()
        deadline = time.monotonic() + timeout
        while expected not in self.output[since:]:
            remaining = deadline - time.monotonic()
            check(remaining > 0, f"timed out waiting for {text!r}; output so far: {self.output!r}")
            ready, _, _ = select.select([self.master], [], [], remaining)
            if ready:
                try:
                    chunk = os.read(self.master, 4096)
                except OSError:  # the program has ended and closed the terminal
                    chunk = b""
                check(chunk != b"", f"output ended before {text!r}: {self.output!r}")
                self.output += chunk

    def drain(self):
        while select.select([self.master], [], [], 0)[0]:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.output += chunk

    def type(self, text):
        os.write(self.master, text.encode())

    def wait(self, timeout=20):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise CheckFailed("the program did not end")

    def error_text(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def close(self):
        end_process_group(self.process)
        self.drain()
        os.close(self.master)
        self.errors.close()


def with_output(failure, program):
    """The failure with what the program wrote, to see why."""
    if program is None:
        return str(failure)
    program.drain()
    return (f"{failure}\n  terminal: {program.output.decode(errors='replace')!r}"
            f"\n  standard error: {program.error_text()!r}")


def read_ppm(data):
    """A binary PPM as (width, height, RGB bytes row by row)."""
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[position + 1:position + 1 + width * height * 3]


def read_png(path):
    converted = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                               timeout=20)
    check(converted.returncode == 0, f"convert {path} failed")
    return read_ppm(converted.stdout)


def pixel(image, x, y):
    width, _, data = image
    offset = (y * width + x) * 3
    return tuple(data[offset:offset + 3])


def letterbox(width, height):
    """The 4:3 picture area of a window of this size, as the host computes it."""
    if width * 3 >= height * 4:
        area = (height * 4 // 3, height)
    else:
        area = (width, width * 3 // 4)
    return (width - area[0]) // 2, (height - area[1]) // 2, area[0], area[1]


def as_shown(shot, frame_width, frame_height):
    """The window's picture area sampled at the centre of every frame pixel, as an image of
    the frame's size."""
    width, height, data = shot
    left, top, area_width, area_height = letterbox(width, height)
    columns = [left + (2 * x + 1) * area_width // (2 * frame_width) for x in range(frame_width)]
    rows = [top + (2 * y + 1) * area_height // (2 * frame_height) for y in range(frame_height)]
    sampled = b"".join(data[(row * width + column) * 3:(row * width + column) * 3 + 3]
                       for row in rows for column in columns)
    return frame_width, frame_height, sampled


def differences(shown, frame):
    """Pixels where two images of one size differ."""
    width, height, _ = frame
    if shown[2] == frame[2]:
        return []
    return [(x, y) for y in range(height) for x in range(width)
            if pixel(shown, x, y) != pixel(frame, x, y)]


def wait_until_shown(server, window, frame, what):
    """Waits until the window shows the frame; fails with where it differs."""
    last = []
    seen = []

    def shown():
        seen[:] = [as_shown(server.screenshot(window), frame[0], frame[1])]
        last[:] = differences(seen[0], frame)
        return not last

    try:
        wait_for(what, shown, 15, 0.3)
    except CheckFailed:
        x, y = last[0]
        raise CheckFailed(f"{what}: {len(last)} pixels differ from the frame, the first at "
                          f"({x}, {y}), where the frame has {pixel(frame, x, y)} and the window "
                          f"{pixel(seen[0], x, y)}")


def share_of(image, colour):
    width, height, _ = image
    return sum(1 for y in range(height) for x in range(width)
               if pixel(image, x, y) == colour) / (width * height)


def to_8_bit(component):
    return (component * 255 + 31) // 63


def image_of(width, height, colour_at):
    return width, height, b"".join(bytes(colour_at(x, y)) for y in range(height)
                                   for x in range(width))


def level_folder(levels):
    folder = tempfile.mkdtemp(prefix="duomaze-window-")
    for name in os.listdir(levels):
        shutil.copy(os.path.join(levels, name), folder)
    return folder


def replay_frames(args, folder, keys, passes):
    """The screens the headless runner computes at the end of the given passes."""
    with open(os.path.join(folder, "keys.txt"), "w") as script:
        script.write("".join(f"{number} {key}\n" for number, key in keys))
    shots = [argument for number in passes
             for argument in ("--shot", f"{number}={os.path.join(folder, f'pass{number}.png')}")]
    result = subprocess.run([args.replay, "--dir", folder, "--speed", "0", "--keys",
                             os.path.join(folder, "keys.txt"), "--max-passes",
                             str(max(passes) + 1), *shots], capture_output=True, timeout=60)
    check(result.returncode == 3, f"duomaze-replay ended with {result.returncode}")
    return {number: read_png(os.path.join(folder, f"pass{number}.png")) for number in passes}


def start_game(server, args, folder, speed, *options):
    game = Terminal([args.app, "--console", "terminal", *options], folder, server.env)
    game.read_until("more is slower):")
    game.type(speed + "\r")
    return game


def check_game(args):
    folder = level_folder(args.levels)
    server = XServer()
    game = None
    try:
        frames = replay_frames(args, folder, [(2, "right"), (3, "d")], [1, 2, 3])
        game = start_game(server, args, folder, "100000")
        window = server.wait_for_window()
        width, height, _ = server.screenshot(window)
        # As large as the screen leaves room for a frame and a title bar, 4:3.
        filling = letterbox(SCREEN[0] - 32, SCREEN[1] - 64)[2:]
        check((width, height) == filling,
              f"the window is {width}x{height}, not {filling} on a {SCREEN} screen")

        wait_until_shown(server, window, frames[1], "the maze as drawn")
        before = as_shown(server.screenshot(window), 640, 480)
        check(share_of(before, FLOOR) > 0.5, "the floor colour does not dominate the window")

        server.keys("Right")
        wait_until_shown(server, window, frames[2], "player 1 after cursor right")
        server.keys("d")
        wait_until_shown(server, window, frames[3], "player 2 after d")
        # Both players' cells, before and after: each player left one and entered the other.
        for (column, row) in PLAYER_CELLS:
            box = [(21 * column + 10 + dx, 21 * row + 10 + dy)
                   for dx in range(21) for dy in range(21)]
            check(any(pixel(before, x, y) != pixel(frames[3], x, y) for x, y in box),
                  f"nothing changed in cell ({column}, {row}) after the keys")

        server.keys("Escape")
        # The closing picture and its two lines, as the headless runner ends the same game.
        closing = final_frame(args, folder, [(2, "right"), (3, "d"), (4, "esc")])
        wait_until_shown(server, window, closing, "the closing screen")
        time.sleep(1)
        check(game.process.poll() is None, "the program did not keep the closing screen")
        wait_until_shown(server, window, closing, "the closing screen a second later")
        server.keys("x")
        status = game.wait()
        check(status == 0, f"the game ended with status {status} after the closing screen")
        check(not server.any_window_named_duomaze(), "the window is still there after the end")
        game.close()

        # At whole multiples only, the window starts at twice 640x480 and shows the maze there.
        game = start_game(server, args, folder, "100000", "--integer-scale")
        window = server.wait_for_window()
        width, height, _ = server.screenshot(window)
        check((width, height) == (1280, 960),
              f"the window is {width}x{height}, not twice 640x480 on a {SCREEN} screen")
        wait_until_shown(server, window, frames[1], "the maze at twice its size")
        server.keys("Escape")
        wait_until_shown(server, window, final_frame(args, folder, [(1, "esc")]),
                         "the closing screen at twice its size")
        server.keys("x")
        check(game.wait() == 0, "the game at whole multiples did not end with status 0")
    except CheckFailed as failure:
        raise CheckFailed(with_output(failure, game))
    finally:
        if game:
            game.close()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def final_frame(args, folder, keys):
    """The closing screen the headless runner ends the game with."""
    with open(os.path.join(folder, "final-keys.txt"), "w") as script:
        script.write("".join(f"{number} {key}\n" for number, key in keys))
    shot = os.path.join(folder, "final.png")
    result = subprocess.run([args.replay, "--dir", folder, "--keys",
                             os.path.join(folder, "final-keys.txt"), "--final-shot", shot],
                            capture_output=True, timeout=60)
    check(result.returncode == 0, f"duomaze-replay ended with {result.returncode}")
    return read_png(shot)


def text_screen(args, folder, *steps):
    """The start-up text screen that the steps give (see window_probe --text-screen)."""
    path = os.path.join(folder, "text-screen.png")
    result = subprocess.run([args.probe, "--text-screen", path, *steps], capture_output=True,
                            timeout=20)
    check(result.returncode == 0, f"window_probe --text-screen failed: {result.stderr!r}")
    return read_png(path)


HELP = "w:Keys left: asdw | Keys right: cursor\\n"
PROMPT = "w:Speed (10 for 386 DX, 1000000 for P4 3.2, more is slower):"


def start_in_window(server, args, folder, *options):
    """The program as a desktop menu starts it: no terminal, standard input at its end."""
    errors = tempfile.TemporaryFile()
    game = subprocess.Popen([args.app, *options], cwd=folder, env=server.env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors,
                            start_new_session=True)
    return game, errors


def ended_with(game, timeout=20):
    try:
        return game.wait(timeout)
    except subprocess.TimeoutExpired:
        raise CheckFailed("the program did not end")


def check_startup_screen(args):
    folder = level_folder(args.levels)
    server = XServer()
    game = None
    try:
        game, _ = start_in_window(server, args, folder)
        window = server.wait_for_window()
        # The first time the line suggests 10 passes a second; typing replaces the suggestion.
        wait_until_shown(server, window, text_screen(args, folder, HELP, PROMPT, "s:1000000"),
                         "the help line and the prompt with its suggestion")
        check(server.window_name(window) == "duomaze - speed: delay steps of 100 ns per pass; "
              "1000000 = 10 passes a second",
              f"the title at the prompt is {server.window_name(window)!r}")
        server.keys("1", "2", "a", "BackSpace", "x", "Return")
        wait_until_shown(server, window, text_screen(
            args, folder, HELP, PROMPT, "t:12x\\r", "w:Korrigieren Sie die Eingabe\\n", PROMPT,
            "s:1000000"), "the refused line and the repeated prompt")
        server.keys("1", "0", "0", "0", "0", "0", "Return")
        frames = replay_frames(args, folder, [], [1])
        wait_until_shown(server, window, frames[1], "the maze after the speed typed in the window")
        server.keys("Escape")
        wait_until_shown(server, window, final_frame(args, folder, [(1, "esc")]),
                         "the closing screen")
        # Enter there plays again from the prompt, which suggests the speed just played; Enter
        # takes it, and the first level opens again.
        wait_for("the offer to play again in the title", lambda: server.window_name(window) ==
                 "duomaze - Enter: play again \u00b7 Esc: quit", 5)
        server.keys("Return")
        wait_until_shown(server, window, text_screen(args, folder, HELP, PROMPT, "s:100000"),
                         "the prompt of the new game")
        check(game.poll() is None, "the program ended on Enter at the closing screen")
        server.keys("Return")
        wait_until_shown(server, window, frames[1], "the maze of the new game")
        server.keys("Escape")
        wait_until_shown(server, window, final_frame(args, folder, [(1, "esc")]),
                         "the closing screen of the new game")
        server.keys("space")
        check(ended_with(game) == 0, "the program did not end with status 0 after the key")
        end_process_group(game)

        # A run-time error at the prompt's screen: shown there, and it waits for a key.
        os.remove(os.path.join(folder, "lvl01.dat"))
        game, errors = start_in_window(server, args, folder, "--speed", "0")
        window = server.wait_for_window()
        message = ("w:\\nDatei nicht gefunden in Zeile Keine Zeilennummer in Modul DUOMAZE  "
                   "an Adresse 1A2B:0035\\n\\nBeliebige Taste zum Fortsetzen dr\\x81cken")
        wait_until_shown(server, window, text_screen(args, folder, HELP, PROMPT, "t:0\\r",
                                                     message), "the error on the text screen")
        time.sleep(0.5)
        check(game.poll() is None, "the program did not wait for a key after the error")
        server.keys("k")
        check(ended_with(game) == 0, "the program did not end with status 0 after the error")
        end_process_group(game)

        # Closing the window at the prompt ends the program normally. The line suggests the
        # speed the game took last time.
        game, _ = start_in_window(server, args, folder)
        window = server.wait_for_window()
        wait_until_shown(server, window, text_screen(args, folder, HELP, PROMPT, "s:100000"),
                         "the prompt suggesting the speed of the last game")
        server.ask_to_close(window)
        check(ended_with(game) == 0, "closing the window at the prompt did not end with status 0")
    finally:
        if game:
            end_process_group(game)
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def live_text(path):
    """What a game has written so far of an output file: while it runs, the file is written
    under a temporary name beside its own (.NAME.XXXXXXXX.part) and renamed when complete."""
    folder, name = os.path.split(path)
    for candidate in [path] + [os.path.join(folder, entry) for entry in os.listdir(folder)
                               if entry.startswith("." + name + ".")
                               and entry.endswith(".part")]:
        try:
            with open(candidate) as file:
                return file.read()
        except FileNotFoundError:
            pass
    return ""


def read_trace(path):
    with open(path) as trace:
        return [json.loads(line) for line in trace]


def check_record(args):
    folder = level_folder(args.levels)
    server = XServer()
    game = None
    try:
        recording = os.path.join(folder, "played.keys")
        live_trace = os.path.join(folder, "live.jsonl")
        # 0.1 s a pass: presses 0.3 s apart fall into different passes.
        game, errors = start_in_window(server, args, folder, "--speed", "1000000", "--record",
                                       recording, "--trace", live_trace, "--exit-at-once")
        window = server.wait_for_window()
        wait_for("the first pass", lambda: '"event":"pass"' in live_text(live_trace), 15)
        for key in ("Right", "d", "Left", "a", "Escape"):
            server.keys(key)
            time.sleep(0.3)
        check(ended_with(game) == 0, "the game did not end with status 0")

        with open(recording) as played:
            script = played.read()
        check("#@ speed 1000000\n" in script, f"no speed line in the recording: {script!r}")
        replayed_trace = os.path.join(folder, "replayed.jsonl")
        result = subprocess.run([args.replay, "--dir", folder, "--keys", recording, "--trace",
                                 replayed_trace], capture_output=True, timeout=60)
        check(result.returncode == 0, f"duomaze-replay ended with {result.returncode}")
        live, replayed = read_trace(live_trace), read_trace(replayed_trace)
        keys = [record["key"] for record in live if record.get("key")]
        check(keys == ["right", "d", "left", "a", "esc"], f"the game polled {keys}")
        check(live[-1] == {"event": "end", "pass": live[-1]["pass"], "outcome": "lost"},
              f"the live trace ends with {live[-1]}")
        for number, (seen, again) in enumerate(zip(live, replayed)):
            check(seen == again, f"record {number + 1} differs: {seen} live, {again} replayed")
        check(len(live) == len(replayed),
              f"{len(live)} records live, {len(replayed)} replayed")
    finally:
        if game:
            end_process_group(game)
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def polled(trace_text):
    """The keys the game polled so far, in the order it polled them, from a live trace."""
    keys = []
    for line in trace_text.splitlines():
        try:
            record = json.loads(line)
        except json.JSONDecodeError:
            continue  # the line being written
        if record.get("key"):
            keys.append(record["key"])
    return keys


def passes_so_far(trace_text):
    return trace_text.count('"event":"pass"')


def check_hold_and_pause(args):
    """A held key moves its player once a pass and stops when it is let go; the pause stops the
    passes and takes the key that ends it away from the game; the trace is what the keys the
    game polled give."""
    folder = level_folder(args.levels)
    server = XServer()
    game = None
    try:
        recording = os.path.join(folder, "played.keys")
        live_trace = os.path.join(folder, "live.jsonl")
        game, errors = start_in_window(server, args, folder, "--speed", "1000000", "--record",
                                       recording, "--trace", live_trace, "--exit-at-once")
        window = server.wait_for_window()
        wait_for("the first pass", lambda: '"event":"pass"' in live_text(live_trace), 15)
        measured = []
        for delay, rate in ((250, 25), (250, 40)):
            server.set_key_repeat(delay, rate)
            for key, name in (("Down", "down"), ("Up", "up")):
                before = polled(live_text(live_trace)).count(name)
                server.hold(key, 1.5)
                released = time.monotonic()
                # A pass writes its record after its delay of 0.1 s: a record that shows later
                # than that after the release is of a pass that polled after it.
                count_at = []
                while time.monotonic() < released + 0.8:
                    count_at.append((time.monotonic(), polled(live_text(live_trace)).count(name)))
                    time.sleep(0.01)
                polled_before = max(count for at, count in count_at if at <= released + 0.12)
                # 1.25 s of repeats at 10 passes a second: about a step a pass.
                check(polled_before - before >= 8,
                      f"holding {key} ({rate}/s) moved player 1 only {polled_before - before} times")
                measured.append(count_at[-1][1] - polled_before)
        print(f"steps after a held key was let go: {measured}")
        check(max(measured) <= 1, f"steps after a held key was let go: {measured}")

        # The pause: no pass until a key, which the game never sees.
        server.keys("Pause")
        wait_for("the pause in the title", lambda: server.window_name(window).endswith("paused"),
                 5)
        paused_at = passes_so_far(live_text(live_trace))
        time.sleep(1.0)
        check(passes_so_far(live_text(live_trace)) == paused_at,
              "passes went on during the pause")
        server.keys("a")
        wait_for("the passes after the pause",
                 lambda: passes_so_far(live_text(live_trace)) > paused_at + 3, 5)
        check(server.window_name(window) == "duomaze - level 1",
              f"the title is {server.window_name(window)!r} in play after the pause")
        server.keys("Escape")
        check(ended_with(game) == 0, "the game did not end with status 0")
        keys = polled(live_text(live_trace))
        check("a" not in keys, f"the key that ended the pause reached the game: {keys}")

        replayed_trace = os.path.join(folder, "replayed.jsonl")
        result = subprocess.run([args.replay, "--dir", folder, "--keys", recording, "--trace",
                                 replayed_trace], capture_output=True, timeout=60)
        check(result.returncode == 0, f"duomaze-replay ended with {result.returncode}")
        check(read_trace(live_trace) == read_trace(replayed_trace),
              "the live trace differs from the trace of its recording replayed")
    finally:
        if game:
            end_process_group(game)
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def replay_recording(args, folder, recording, trace):
    """duomaze-replay of a recording: its status, standard error and trace."""
    result = subprocess.run([args.replay, "--dir", folder, "--keys", recording, "--trace",
                             trace], capture_output=True, timeout=60)
    return result.returncode, result.stderr.decode(errors="replace"), read_trace(trace)


def stopped_game(server, args, folder, way, trace):
    """A game with --record and --trace, stopped while playing by `way` (the close button or a
    signal); returns the status, standard error and the recording."""
    recording = os.path.join(folder, "played.keys")
    game, errors = start_in_window(server, args, folder, "--speed", "1000000", "--record",
                                   recording, "--trace", trace)
    try:
        window = server.wait_for_window()
        wait_for("the first pass", lambda: '"event":"pass"' in live_text(trace), 15)
        server.keys("Right")
        time.sleep(0.5)
        if way == "close button":
            server.ask_to_close(window)
        else:
            game.send_signal(way)
        status = ended_with(game, 10)
        errors.seek(0)
        with open(recording) as played:
            return status, errors.read().decode(errors="replace"), played.read()
    finally:
        end_process_group(game)
        errors.close()


def check_outputs(args):
    folder = level_folder(args.levels)
    server = XServer()
    try:
        # Stopped from outside: the recording says how, and its replay stops at the same pass.
        for way, expected_status, how in (("close button", 0, "window closed"),
                                          (signal.SIGTERM, 128 + signal.SIGTERM,
                                           "signal SIGTERM")):
            trace = os.path.join(folder, "live.jsonl")
            status, errors, script = stopped_game(server, args, folder, way, trace)
            check(status == expected_status, f"{how}: status {status}; {errors!r}")
            end = script.splitlines()[-1].split(" ", 4)
            check(end[:2] == ["#@", "end"] and end[4] == how,
                  f"{how}: the recording ends with {script.splitlines()[-1]!r}")
            live = read_trace(trace)
            check(int(end[2]) == live[-1]["pass"] and int(end[2]) > 1,
                  f"{how}: the recording stops after pass {end[2]}, the trace at {live[-1]}")
            replayed_status, replay_errors, replayed = replay_recording(
                args, folder, os.path.join(folder, "played.keys"),
                os.path.join(folder, "replayed.jsonl"))
            check(replayed_status == 0 and replayed == live,
                  f"{how}: the replay ({replayed_status}, {len(replayed)} records) differs from "
                  f"the {len(live)} records played")
            check(f"the recording stops after pass {end[2]}: {how}" in replay_errors,
                  f"{how}: the replay does not say why it stops: {replay_errors!r}")

        # A recording that cannot be written: the game plays on, one line, status 4.
        game, errors = start_in_window(server, args, folder, "--speed", "100000",
                                       "--record", "/dev/full", "--exit-at-once")
        server.wait_for_window()
        time.sleep(0.5)
        server.keys("Escape")
        status = ended_with(game)
        errors.seek(0)
        text = errors.read().decode(errors="replace")
        check(status == 4, f"--record /dev/full: status {status}")
        check(text == "duomaze: --record /dev/full: No space left on device\n",
              f"--record /dev/full: {text!r}")

        # A trace piped to a reader that quits ends the game as the close button does.
        recording = os.path.join(folder, "piped.keys")
        errors = tempfile.TemporaryFile()
        game = subprocess.Popen(
            f"{shlex.quote(args.app)} --speed 1000000 --record {shlex.quote(recording)} "
            "--trace - | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}", shell=True,
            executable="/bin/bash", cwd=folder, env=server.env, stdin=subprocess.DEVNULL,
            stderr=errors, start_new_session=True)
        try:
            status = ended_with(game)
            errors.seek(0)
            text = errors.read().decode(errors="replace")
            check(status == 4 and "duomaze: --trace -: Broken pipe\n" in text,
                  f"a trace reader that quits: status {status}; {text!r}")
            with open(recording) as played:
                last = played.read().splitlines()[-1]
            check(last.startswith("#@ end ") and
                  last.endswith(" output pipe closed by its reader"),
                  f"the piped game's recording ends with {last!r}")
        finally:
            end_process_group(game)
            errors.close()

        # Files that exist are left as they were when the game does not start.
        old_keys, old_trace = (os.path.join(folder, name) for name in ("old.keys", "old.jsonl"))
        for name in (old_keys, old_trace):
            with open(name, "w") as old:
                old.write("kept\n")
        game, errors = start_in_window(server, args, folder, "--record", old_keys, "--trace",
                                       old_trace)
        server.ask_to_close(server.wait_for_window())
        check(ended_with(game) == 0, "closing at the prompt did not end with status 0")
        no_display = {name: value for name, value in os.environ.items()
                      if name not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
        result = subprocess.run([args.app, "--record", old_keys, "--trace", old_trace],
                                cwd=folder, env=no_display, capture_output=True, timeout=20)
        check(result.returncode == 1, f"without a display: status {result.returncode}")
        for same in (["--record", old_keys, "--trace", old_keys],
                     ["--record", "-", "--trace", "-"]):
            result = subprocess.run([args.app, *same], cwd=folder, env=server.env,
                                    capture_output=True, timeout=20)
            check(result.returncode == 2 and b"name one file" in result.stderr,
                  f"{same}: status {result.returncode}, {result.stderr!r}")
        for name in (old_keys, old_trace):
            with open(name) as old:
                check(old.read() == "kept\n", f"{name} was changed by a game that never started")
        with open("/dev/full", "w") as full:
            result = subprocess.run([args.app, "--print-keys"], stdout=full,
                                    stderr=subprocess.PIPE, timeout=20)
        check(result.returncode == 4 and b"could not be written" in result.stderr,
              f"--print-keys into a full device: {result.returncode}, {result.stderr!r}")
        leftovers = [entry for entry in os.listdir(folder) if entry.endswith(".part")]
        check(not leftovers, f"temporary files left behind: {leftovers}")
    finally:
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def check_laptop(args):
    folder = level_folder(args.levels)
    server = XServer()
    game = None
    try:
        config = os.path.join(folder, "config", "duomaze")
        os.makedirs(config)
        with open(os.path.join(config, "keys.conf"), "w") as keys_conf:
            keys_conf.write("# player 2 also steps up with t\np2-up = T, W\np1-up = Keypad8\n")
        server.env = dict(server.env, XDG_CONFIG_HOME=os.path.join(folder, "config"))
        live_trace = os.path.join(folder, "live.jsonl")
        game, errors = start_in_window(server, args, folder, "--speed", "1000000",
                                       "--keys-preset", "laptop", "--trace", live_trace,
                                       "--exit-at-once")
        window = server.wait_for_window()
        # The complaint shows in the title too, for a player without a terminal.
        wait_for("the complaint in the title", lambda: server.window_name(window).startswith(
            'duomaze - keys.conf:3: unknown key name "Keypad8"'), 5)
        wait_for("the first pass", lambda: '"event":"pass"' in live_text(live_trace), 15)
        typed = ["u", "o", "m", "period", "comma", "k", "i", "j", "l", "t", "Escape"]
        for key in typed:
            server.keys(key)
            time.sleep(0.3)
        check(ended_with(game) == 0, "the game did not end with status 0")
        errors.seek(0)
        complaints = errors.read().decode(errors="replace")
        check('keys.conf:3: unknown key name "Keypad8"' in complaints,
              f"no warning of the bad line: {complaints!r}")

        live = read_trace(live_trace)
        passes = [record for record in live if record.get("key")]
        keys = [record["key"] for record in passes]
        check(keys == ["7", "9", "1", "3", "down", "down", "up", "left", "right", "w", "esc"],
              f"the game polled {keys}")
        # From (7, 10): up-left, up-right, down-left, down-right, down twice, up, left, right.
        walked = [tuple(record["p1"]) for record in passes[:9]]
        check(walked == [(6, 9), (7, 8), (6, 9), (7, 10), (7, 11), (7, 12), (7, 11), (6, 11),
                         (7, 11)], f"player 1 walked {walked}")
        check(tuple(passes[9]["p2"]) == (23, 9), f"player 2 stands at {passes[9]['p2']}")
    finally:
        if game:
            end_process_group(game)
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


KEY_CASES = [
    ("Left", "00 4b"), ("Up", "00 48"), ("Right", "00 4d"), ("Down", "00 50"),
    ("Home", "00 47"), ("End", "00 4f"), ("Prior", "00 49"), ("Next", "00 51"),
    ("Insert", "00 52"), ("Delete", "00 53"), ("F1", "00 3b"), ("F11", "00 85"),
    ("Escape", "1b"), ("Return", "0d"), ("BackSpace", "08"), ("Tab", "09"),
    ("y", "79"), ("z", "7a"), ("space", "20"), ("shift+a", "41"),
    # The keypad without NumLock gives the cursor block's codes.
    ("KP_Up", "00 48"), ("KP_Home", "00 47"), ("KP_Left", "00 4b"),
]

# With NumLock on, the keypad's keys type their digits. (xdotool switches NumLock on by itself
# to type these, and leaves the lock state that the window system reports out of step.)
KEYPAD_DIGITS = [("KP_8", "38"), ("KP_5", "35"), ("KP_1", "31")]


# The probe's pictures: stripes of the 16 standard colours at 8 bits; blocks of 256-colour
# entries (i mod 64, 3i mod 64, 7i mod 64).
STANDARD_COLOURS = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0),
                    (170, 0, 170), (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255),
                    (85, 255, 85), (85, 255, 255), (255, 85, 85), (255, 85, 255),
                    (255, 255, 85), (255, 255, 255)]


def probe_block_colour(x, y):
    entry = x // 20 + 16 * (y // 25)
    return [to_8_bit(entry % 64), to_8_bit(entry * 3 % 64), to_8_bit(entry * 7 % 64)]


def probe_keys(server, probe, cases):
    """Each key gives exactly the one expected key string."""
    for name, expected in cases:
        mark = len(probe.output)
        server.keys(name)
        probe.read_until(f"key {expected}\r\n", 10, since=mark)
        time.sleep(0.05)
        probe.drain()
        check(probe.output[mark:] == f"key {expected}\r\n".encode(),
              f"{name} gave {probe.output[mark:]!r}, not {expected}")


def check_keys(args):
    server = XServer()
    probe = None
    try:
        probe = Terminal([args.probe], tempfile.gettempdir(), server.env)
        probe.read_until("ready")
        window = server.wait_for_window()

        stripes = image_of(640, 480, lambda x, y: STANDARD_COLOURS[x // 40])
        wait_until_shown(server, window, stripes, "the 640x480 test picture")

        probe_keys(server, probe, KEY_CASES)
        probe_keys(server, probe, KEYPAD_DIGITS)

        mark = len(probe.output)
        server.keys("F9")
        probe.read_until("mode 320x200", 10, since=mark)
        blocks = image_of(320, 200, probe_block_colour)
        wait_until_shown(server, window, blocks, "the 320x200 test picture stretched to 4:3")

        # Alt+Enter and F12 are the window's own and give no key string. (Whether the window goes full
        # screen is up to a window manager, which this server has none of; so this comes last.)
        mark = len(probe.output)
        server.keys("alt+Return", "alt+KP_Enter", "F12", "F1")
        probe.read_until("key 00 3b\r\n", 10, since=mark)
        check(probe.output[mark:] == b"key 00 3b\r\n",
              f"Alt+Enter or F12 reached the program: {probe.output[mark:]!r}")

        # A termination signal is no close request: it ends the program as a signal does (the
        # program's own handling of it is checked by end-states).
        probe.process.send_signal(signal.SIGTERM)
        status = probe.wait()
        check(status == -signal.SIGTERM, f"the probe ended with status {status} after SIGTERM")
        check(not server.any_window_named_duomaze(), "the window is still there after the end")
    except CheckFailed as failure:
        raise CheckFailed(with_output(failure, probe))
    finally:
        if probe:
            probe.close()
        server.close()


def check_error_in_window(args):
    folder = level_folder(args.levels)
    # The level names a next level that is missing and has an exit right of player 1.
    path = os.path.join(folder, "lvl01.dat")
    with open(path, "rb") as level:
        lines = level.read().split(b"\r\n")
    lines[0] = b"missing.dat"
    lines[16] = lines[16][:7] + b"a" + lines[16][8:]
    with open(path, "wb") as level:
        level.write(b"\r\n".join(lines))
    server = XServer()
    game = None
    try:
        game = start_game(server, args, folder, "100000")
        window = server.wait_for_window()
        server.keys("Right")
        wait_for("the error message", lambda: "Datei nicht gefunden" in game.error_text(), 15)
        time.sleep(0.5)
        check(game.process.poll() is None and server.find_window() == window,
              "the program did not wait for a key in its window")
        server.keys("space")
        status = game.wait()
        check(status == 0, f"the program ended with status {status} after the error")
        check(not server.any_window_named_duomaze(), "the window is still there after the end")
    except CheckFailed as failure:
        raise CheckFailed(with_output(failure, game))
    finally:
        if game:
            game.close()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def check_no_display(args):
    folder = level_folder(args.levels)
    env = {name: value for name, value in os.environ.items()
           if name not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    try:
        # Standard input not a terminal: nowhere to play.
        for options, typed in (([], b""), (["--console", "terminal"], b"0\n")):
            result = subprocess.run([args.app, *options], cwd=folder, env=env, input=typed,
                                    capture_output=True, timeout=20)
            errors = result.stderr.decode(errors="replace")
            check(result.returncode == 1,
                  f"the program ended with status {result.returncode} without a display")
            check(errors.count("\n") == 1 and
                  errors.startswith("duomaze: cannot open a window: no display"),
                  f"unexpected message: {errors!r}")
            check(bool(typed) == (b"more is slower):" in result.stdout),
                  f"a prompt without a window: {result.stdout!r}")
        # A terminal: the game plays in it, and Ctrl+C ends it as the close button would.
        for options in ([], ["--console", "terminal"]):
            game = Terminal([args.app, *options], folder, env)
            try:
                found = terminal_settings(game.slave_name)
                game.read_until("more is slower):")
                game.type("1000000\r")
                game.read_until("\x1b[?1049h")
                game.read_until("\u2580")
                game.type("\x03")
                status = game.wait()
                check(status == 0, f"the program ended with status {status} after Ctrl+C")
                check(terminal_settings(game.slave_name) == found,
                      "the terminal's settings were not restored")
            finally:
                game.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def check_error_key_wait(args):
    folder = tempfile.mkdtemp(prefix="duomaze-window-")  # no level: error 53 at once
    game = Terminal([args.app, "--console", "terminal"], folder, os.environ)
    try:
        game.read_until("more is slower):")
        game.type("0\r")
        game.read_until("Beliebige Taste zum Fortsetzen dr\u00fccken")
        time.sleep(0.3)
        check(game.process.poll() is None, "the program did not wait for a key")
        game.type("k")  # one key, no Enter
        status = game.wait(10)
        check(status == 0, f"the program ended with status {status} after the error")
        game.drain()
        check("Datei nicht gefunden" in game.output.decode(errors="replace"),
              "the message is not on the terminal")
        check("Datei nicht gefunden" in game.error_text(), "the message is not on standard error")
        check(not game.output.endswith(b"k"), "the key was echoed")
    finally:
        game.close()
        shutil.rmtree(folder, ignore_errors=True)


END_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def terminal_settings(name):
    terminal = os.open(name, os.O_RDWR | os.O_NOCTTY)
    try:
        return termios.tcgetattr(terminal)
    finally:
        os.close(terminal)


def end_terminal_state(args, state, folder, sent):
    """Ends a terminal state with a signal; returns what went wrong, or None."""
    # LeakSanitizer, where the program is built with it, turns a leak into status 23 here:
    # nothing of SDL is loaded before the window opens. A display is named, so that the
    # program does not play in the terminal for want of one: the window opens only for the game.
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:exitcode=23",
               DISPLAY=os.environ.get("DISPLAY") or ":99")
    game = Terminal([args.app, "--console", "terminal"], folder, env)
    try:
        found = terminal_settings(game.slave_name)
        game.read_until("more is slower):")
        if state == "terminal error key wait":
            game.type("0\r")
            game.read_until("Beliebige Taste zum Fortsetzen dr\u00fccken")
            during = wait_for("echo switched off by the key wait", lambda: (
                None if terminal_settings(game.slave_name)[3] & termios.ECHO else True), 5)
            check(during, "the key wait did not switch echo off")
        game.process.send_signal(sent)
        status = game.wait(10)
        if status != 128 + sent:
            return f"status {status}; {game.error_text().strip()!r}"
        if terminal_settings(game.slave_name) != found:
            return "the terminal's settings were not restored"
        return None
    finally:
        game.close()


def end_window_state(server, args, state, folders, way):
    """Brings the program into a window state and ends it; returns what went wrong, or None."""
    options = {"window prompt": [], "play": ["--speed", "1000000"],
               "window error key wait": ["--speed", "0"],
               "closing screen": ["--speed", "0"]}[state]
    folder = folders["empty" if state == "window error key wait" else "levels"]
    game, errors = start_in_window(server, args, folder, *options)
    try:
        window = server.wait_for_window()
        if state == "closing screen":
            server.keys("Escape")
        time.sleep(0.5)
        if game.poll() is not None:
            return f"ended by itself with status {game.returncode} before it was ended"
        if way == "close button":
            server.ask_to_close(window)
            expected = 0
        else:
            game.send_signal(way)
            expected = 128 + way
        status = ended_with(game, 10)
        if status != expected:
            errors.seek(0)
            return f"status {status}; {errors.read().decode(errors='replace').strip()!r}"
        return None
    finally:
        end_process_group(game)
        errors.close()


def check_end_states(args):
    folders = {"levels": level_folder(args.levels),
               "empty": tempfile.mkdtemp(prefix="duomaze-window-")}
    failures = []
    try:
        for state in ("terminal prompt", "terminal error key wait"):
            folder = folders["empty" if state == "terminal error key wait" else "levels"]
            for sent in END_SIGNALS:
                try:
                    failure = end_terminal_state(args, state, folder, sent)
                except CheckFailed as problem:
                    failure = str(problem)
                if failure:
                    failures.append(f"{state} / {signal.Signals(sent).name}: {failure}")
        server = XServer()
        try:
            for state in ("window prompt", "play", "window error key wait", "closing screen"):
                for way in ("close button", *END_SIGNALS):
                    try:
                        failure = end_window_state(server, args, state, folders, way)
                    except CheckFailed as problem:
                        failure = str(problem)
                    name = way if isinstance(way, str) else signal.Signals(way).name
                    if failure:
                        failures.append(f"{state} / {name}: {failure}")
        finally:
            server.close()
    finally:
        for folder in folders.values():
            shutil.rmtree(folder, ignore_errors=True)
    check(not failures, "\n  ".join(["states that did not end cleanly:", *failures]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--levels", required=True)
    parser.add_argument("check", choices=["game", "keys", "error-in-window", "no-display",
                                          "error-key-wait", "startup-screen", "record",
                                          "laptop", "end-states", "outputs", "hold-and-pause"])
    args = parser.parse_args()
    for name in ("app", "probe", "replay", "levels"):
        setattr(args, name, os.path.abspath(getattr(args, name)))

    needs_x = args.check in ("game", "keys", "error-in-window", "startup-screen", "record",
                             "laptop", "end-states", "outputs", "hold-and-pause")
    tools = ["Xvfb", "xdotool", "import", "convert"] if needs_x else []
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return SKIP

    checks = {"game": check_game, "keys": check_keys, "error-in-window": check_error_in_window,
              "no-display": check_no_display, "error-key-wait": check_error_key_wait,
              "startup-screen": check_startup_screen, "record": check_record,
              "laptop": check_laptop, "end-states": check_end_states,
              "outputs": check_outputs, "hold-and-pause": check_hold_and_pause}
    try:
        checks[args.check](args)
    except CheckFailed as failure:
        print(f"FAILED: {failure}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
