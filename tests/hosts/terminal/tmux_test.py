#!/usr/bin/env python3
"""duomaze --terminal in detached tmux panes of a fixed size, on a private tmux server.

golden           a game with keys; the pane at one pass, captured with its colours, against
                 duomaze-replay's screenshot of that pass (the recorded keys) laid out by the
                 terminal host's own rule (terminal_reference); the closing picture likewise
compact          the same in an 80 x 24 pane, two characters a maze cell
sixteen-colours  without COLORTERM the pane holds only the classic sixteen colours
no-display       without --terminal, no display and a terminal: the game plays in it
give-up, error, ctrl-c, sigterm, sighup, closed
                 each way out: the exit status, and the terminal's settings (stty -g) as before
too-small        a small pane shows one line with the size needed; grown, the game shows
two-clients      two tmux clients attached to one session play one game, each with its keys

Exit status 77 (skipped) without tmux."""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

COLUMNS, ROWS = 91, 36
SGR = re.compile(r"\x1b\[([0-9;:]*)m")


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


class Tmux:
    """A tmux server of its own (its own socket, no configuration), killed at the end."""

    def __init__(self, folder, name):
        # Without a status line, a pane is as large as its window, and a client's terminal.
        config = os.path.join(folder, "tmux.conf")
        with open(config, "w", encoding="utf-8") as file:
            file.write("set -g status off\n")
        self.base = ["tmux", "-S", os.path.join(folder, name), "-f", config]

    def __call__(self, *args, check_status=True):
        result = subprocess.run(self.base + list(args), capture_output=True, text=True, timeout=10)
        if check_status and result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def kill(self):
        subprocess.run(self.base + ["kill-server"], capture_output=True, timeout=10)


def wait_for(predicate, what, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.02)
    raise Failure(f"waited {seconds} s for {what}")


def read(path):
    try:
        with open(path, encoding="utf-8") as file:
            return file.read()
    except FileNotFoundError:
        return ""


def read_live(path):
    """A file the game writes as it goes: beside its name as .NAME.XXXXXXXX.part until it is
    complete."""
    if os.path.exists(path):
        return read(path)
    folder, name = os.path.split(path)
    parts = [f for f in os.listdir(folder) if f.startswith(f".{name}.") and f.endswith(".part")]
    return read(os.path.join(folder, parts[0])) if parts else ""


def passes_in(trace):
    return sum(1 for line in read_live(trace).splitlines() if '"event":"pass"' in line)


def parse_capture(text, columns, rows):
    """A pane captured with -e as rows of (glyph, ink, paper); colours as 0xRRGGBB, None for the
    terminal's default, or ("classic", n) for a classic colour by number."""
    grid = []
    # capture-pane writes only the changes of colour, from one line into the next.
    ink = paper = None
    for line in text.split("\n")[:rows]:
        cells = []
        at = 0
        while at < len(line):
            match = SGR.match(line, at)
            if match:
                params = [int(p) if p else 0 for p in re.split("[;:]", match.group(1))]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        ink = paper = None
                    elif p in (38, 48) and i + 4 < len(params) and params[i + 1] == 2:
                        colour = (params[i + 2] << 16) | (params[i + 3] << 8) | params[i + 4]
                        if p == 38:
                            ink = colour
                        else:
                            paper = colour
                        i += 4
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                        colour = ("classic", params[i + 2]) if params[i + 2] < 16 else ("256", params[i + 2])
                        if p == 38:
                            ink = colour
                        else:
                            paper = colour
                        i += 2
                    elif 30 <= p <= 37 or 90 <= p <= 97:
                        ink = ("classic", p - 30 if p < 90 else p - 90 + 8)
                    elif 40 <= p <= 47 or 100 <= p <= 107:
                        paper = ("classic", p - 40 if p < 100 else p - 100 + 8)
                    elif p == 39:
                        ink = None
                    elif p == 49:
                        paper = None
                    i += 1
                at = match.end()
                continue
            if line[at] == "\x1b":
                at += 1
                continue
            if ord(line[at]) == 0x2584:
                # The lower half block in swapped colours is the upper one.
                cells.append((0x2580, paper, ink))
            else:
                cells.append((ord(line[at]), ink, paper))
            at += 1
        cells += [(0x20, None, None)] * (columns - len(cells))
        grid.append(cells[:columns])
    grid += [[(0x20, None, None)] * columns] * (rows - len(grid))
    return grid


def capture(tmux, target):
    return tmux("capture-pane", "-e", "-p", "-N", "-t", target)


def reference(args, png, compact=False):
    text = subprocess.run([args.reference, png] + (["--compact"] if compact else []), capture_output=True, text=True, check=True,
                          timeout=30).stdout
    grid = []
    for line in text.splitlines():
        row = []
        for cell in line.split(" "):
            glyph, ink, paper = (int(part, 16) for part in cell.split(":"))
            row.append((glyph, ink, paper))
        grid.append(row)
    return grid


def compare(pane, expected, what, rows):
    """Cell by cell: the character, its paper, and its ink where a character shows it."""
    wrong = []
    for row, (got_row, want_row) in enumerate(zip(pane, expected)):
        for column, (got, want) in enumerate(zip(got_row, want_row)):
            glyph_ok = got[0] == want[0]
            paper_ok = got[2] == want[2] or (got[2] is None and want[2] == 0)
            ink_ok = want[0] == 0x20 or got[1] == want[1]
            if not (glyph_ok and paper_ok and ink_ok):
                wrong.append(f"({column},{row}) got {got[0]:X}:{got[1]}:{got[2]} "
                             f"want {want[0]:X}:{want[1]:06X}:{want[2]:06X}")
    check(len(expected) == rows, f"{what}: the reference has {len(expected)} rows")
    check(not wrong, f"{what}: {len(wrong)} cells differ, first: " + "; ".join(wrong[:5]))


def start_game(tmux, folder, args, extra="", colorterm="truecolor", size=(COLUMNS, ROWS),
               session="game", before="", after="", option="--terminal"):
    """duomaze --terminal in a new session; a shell around it notes the terminal's settings
    before and after, and the exit status."""
    trace = os.path.join(folder, "trace.jsonl")
    record = os.path.join(folder, "keys.txt")
    app = (f"{args.app} {option} --dir {args.levels} --trace {trace} --record {record} "
           f"{extra}")
    script = (f"{before}stty -g > {folder}/before; {app}; echo $? > {folder}/status; "
              f"stty -g > {folder}/after; {after}sleep 60")
    env = ["-e", f"COLORTERM={colorterm or ''}", "-e", "DISPLAY=", "-e", "WAYLAND_DISPLAY="]
    tmux("new-session", "-d", "-s", session, "-x", str(size[0]), "-y", str(size[1]), *env,
         "sh", "-c", script)
    return trace, record


def half_blocks(text):
    return text.count("\u2580") + text.count("\u2584")


def game_pid(tmux, target):
    shell = tmux("list-panes", "-t", target, "-F", "#{pane_pid}").split()[0]
    children = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True).stdout.split()
    return int(children[0]) if children else None


def playing(trace):
    return '"event":"level"' in read_live(trace)


def finished(folder):
    return read(os.path.join(folder, "after")) != ""


def check_restored(folder, status):
    wait_for(lambda: finished(folder), "the end of duomaze")
    got = read(os.path.join(folder, "status")).strip()
    check(got == str(status), f"exit status {got}, expected {status}")
    before = read(os.path.join(folder, "before")).strip()
    after = read(os.path.join(folder, "after")).strip()
    check(before and before == after, f"terminal settings before {before!r}, after {after!r}")


def run_golden(tmux, folder, args, compact=False):
    columns, rows = (80, 24) if compact else (COLUMNS, ROWS)
    # 0.3 s a pass: time enough to capture a pass between two trace lines.
    trace, record = start_game(tmux, folder, args, "--speed 3000000", size=(columns, rows))
    wait_for(lambda: playing(trace), "the first level")
    for key in ["Right", "d", "Down", "s", "KP_4"]:
        tmux("send-keys", "-t", "game", key)
        time.sleep(0.05)
    target_pass = 8
    # The pass after the one the trace ends with is the one on show: its frame is presented as
    # its delay begins, and the trace's line follows the delay.
    wait_for(lambda: passes_in(trace) >= target_pass - 1, f"pass {target_pass - 1}")
    time.sleep(0.1)
    pane = capture(tmux, "game")
    check(passes_in(trace) == target_pass - 1, "the capture took longer than a pass")
    tmux("send-keys", "-t", "game", "Escape")
    wait_for(lambda: '"event":"end"' in read_live(trace), "the end of the game")
    time.sleep(0.3)
    closing = capture(tmux, "game")
    tmux("send-keys", "-t", "game", "x")
    check_restored(folder, 0)

    keys = read(record)
    check("right" in keys and " d" in keys, f"the recording lacks the keys sent: {keys}")
    shot = os.path.join(folder, "shot.png")
    final = os.path.join(folder, "final.png")
    subprocess.run([args.replay, "--dir", args.levels, "--keys", record,
                    "--shot", f"{target_pass}={shot}", "--final-shot", final],
                   check=True, capture_output=True, timeout=30)
    compare(parse_capture(pane, columns, rows), reference(args, shot, compact), f"pass {target_pass}",
            rows)
    compare(parse_capture(closing, columns, rows), reference(args, final, compact),
            "the closing picture", rows)


def run_sixteen_colours(tmux, folder, args):
    trace, _ = start_game(tmux, folder, args, "--speed 1000000 --exit-at-once", colorterm=None)
    wait_for(lambda: playing(trace), "the first level")
    time.sleep(0.3)
    pane = parse_capture(capture(tmux, "game"), COLUMNS, ROWS)
    colours = {colour for row in pane for cell in row for colour in cell[1:] if colour is not None}
    check(colours, "no colours in the pane")
    check(all(isinstance(c, tuple) and c[0] == "classic" for c in colours),
          f"colours beyond the classic sixteen: {sorted(map(str, colours))[:5]}")
    # Floor (light grey) and wall (dark grey) stay apart.
    check({("classic", 7), ("classic", 8)} <= colours, f"floor and wall missing: {colours}")
    tmux("send-keys", "-t", "game", "Escape")
    check_restored(folder, 0)


def run_give_up(tmux, folder, args):
    trace, _ = start_game(tmux, folder, args, "--speed 100000")
    wait_for(lambda: playing(trace), "the first level")
    tmux("send-keys", "-t", "game", "Escape")
    wait_for(lambda: '"event":"end"' in read_live(trace), "the end of the game")
    # The closing picture stays until a key.
    time.sleep(0.3)
    check(not finished(folder), "the closing picture did not wait for a key")
    tmux("send-keys", "-t", "game", "q")
    check_restored(folder, 0)


def run_no_display(tmux, folder, args):
    # Without --terminal: no display, a terminal on standard input and output.
    trace, _ = start_game(tmux, folder, args, "--speed 100000", option="")
    wait_for(lambda: playing(trace), "the first level")
    wait_for(lambda: half_blocks(capture(tmux, "game")) > 500, "the game in the terminal")
    tmux("send-keys", "-t", "game", "C-c")
    check_restored(folder, 0)


def run_error(tmux, folder, args):
    # A chain whose second level is missing: key 6 twice leaves the first, and the game stops
    # with its run-time error on the playing screen, waiting for a key.
    levels = os.path.join(folder, "levels")
    os.mkdir(levels)
    shutil.copy(os.path.join(args.data, "chain", "lvl01.dat"), levels)
    args.levels, shipped = levels, args.levels
    try:
        trace, _ = start_game(tmux, folder, args, "--speed 1000000")
    finally:
        args.levels = shipped
    wait_for(lambda: playing(trace), "the first level")
    tmux("send-keys", "-t", "game", "6")
    time.sleep(0.15)
    tmux("send-keys", "-t", "game", "6")
    wait_for(lambda: '"event":"error"' in read_live(trace), "the run-time error")
    # The message is the terminal's own text, as the window shows it on its text screen.
    wait_for(lambda: "Datei nicht gefunden" in tmux("capture-pane", "-p", "-t", "game"),
             "the message on the terminal")
    time.sleep(0.3)
    check(not finished(folder), "the error did not wait for a key")
    tmux("send-keys", "-t", "game", "k")
    check_restored(folder, 0)


def run_ctrl_c(tmux, folder, args):
    trace, _ = start_game(tmux, folder, args, "--speed 100000")
    wait_for(lambda: playing(trace), "the first level")
    tmux("send-keys", "-t", "game", "C-c")
    check_restored(folder, 0)
    check('"event":"end"' not in read(trace), "the game ended as if played out")


def run_signal(tmux, folder, args, number, status):
    trace, _ = start_game(tmux, folder, args, "--speed 100000")
    wait_for(lambda: playing(trace), "the first level")
    pid = wait_for(lambda: game_pid(tmux, "game"), "the game's process")
    os.kill(pid, number)
    check_restored(folder, status)


def run_closed(tmux, folder, args):
    # The shell outlives its terminal to tell the status; duomaze gets the hang-up.
    trace, _ = start_game(tmux, folder, args, "--speed 100000", before="trap '' HUP; ")
    wait_for(lambda: playing(trace), "the first level")
    pid = wait_for(lambda: game_pid(tmux, "game"), "the game's process")
    tmux("kill-session", "-t", "game")
    wait_for(lambda: not os.path.exists(f"/proc/{pid}") or
             read(f"/proc/{pid}/stat").split()[2] == "Z", "duomaze to end with its terminal")
    got = wait_for(lambda: read(os.path.join(folder, "status")).strip(), "the exit status")
    check(got == "0", f"exit status {got} after the terminal closed, expected 0")


def run_too_small(tmux, folder, args):
    trace, _ = start_game(tmux, folder, args, "--speed 100000", size=(60, 20))
    wait_for(lambda: playing(trace), "the first level")
    wait_for(lambda: "duomaze needs 80 x 24 characters, has 60 x 20"
             in tmux("capture-pane", "-p", "-t", "game"), "the line about the size")
    # The game waits meanwhile.
    held = passes_in(trace)
    time.sleep(0.3)
    check(passes_in(trace) == held, "the game went on in a terminal too small")
    tmux("resize-window", "-t", "game", "-x", str(COLUMNS), "-y", str(ROWS))
    wait_for(lambda: half_blocks(capture(tmux, "game")) > 500, "the game after the resize")
    wait_for(lambda: passes_in(trace) > held, "the game to go on")
    tmux("send-keys", "-t", "game", "C-c")
    check_restored(folder, 0)


def run_two_clients(tmux, folder, args):
    trace, record = start_game(tmux, folder, args, "--speed 1000000", session="duo")
    wait_for(lambda: playing(trace), "the first level")
    # Two players, each in a terminal of their own attached to the session "duo".
    outer = Tmux(folder, "outer")
    try:
        inner = " ".join(tmux.base)
        for player in ("one", "two"):
            outer("new-session", "-d", "-s", player, "-x", str(COLUMNS), "-y", str(ROWS),
                  "sh", "-c", f"unset TMUX; exec {inner} attach -t duo")
        wait_for(lambda: len(tmux("list-clients", "-t", "duo").splitlines()) == 2,
                 "two clients on the game")
        outer("send-keys", "-t", "one", "Right")
        outer("send-keys", "-t", "two", "a")
        wait_for(lambda: "right" in read_live(record) and " a" in read_live(record),
                 "a key of each player in the game")
        # Both see the game.
        for player in ("one", "two"):
            check(half_blocks(outer("capture-pane", "-p", "-t", player)) > 500,
                  f"player {player} does not see the game")
        outer("send-keys", "-t", "two", "C-c")
        check_restored(folder, 0)
    finally:
        outer.kill()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check")
    parser.add_argument("--app", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--levels", required=True)
    parser.add_argument("--data", required=True, help="the tests' level folders")
    args = parser.parse_args()
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        return 77
    checks = {
        "golden": run_golden,
        "compact": lambda t, f, a: run_golden(t, f, a, compact=True),
        "sixteen-colours": run_sixteen_colours,
        "give-up": run_give_up,
        "error": run_error,
        "no-display": run_no_display,
        "ctrl-c": run_ctrl_c,
        "sigterm": lambda t, f, a: run_signal(t, f, a, signal.SIGTERM, 128 + signal.SIGTERM),
        "sighup": lambda t, f, a: run_signal(t, f, a, signal.SIGHUP, 0),
        "closed": run_closed,
        "too-small": run_too_small,
        "two-clients": run_two_clients,
    }
    with tempfile.TemporaryDirectory(prefix="duomaze-tmux-") as folder:
        tmux = Tmux(folder, "inner")
        try:
            checks[args.check](tmux, folder, args)
        except Failure as failure:
            print(f"{args.check}: {failure}")
            for session in ("game", "duo"):
                print(tmux("capture-pane", "-p", "-t", session, check_status=False))
            return 1
        finally:
            tmux.kill()
    print(f"{args.check}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
