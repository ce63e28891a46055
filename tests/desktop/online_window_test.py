#!/usr/bin/env python3
"""End-to-end checks of the duomaze window in an online room of the real duomaze-server.

Each check starts its own Xvfb server (see window_test.py) and a duomaze-server on 127.0.0.1
with port 0, reading the real port from its first line. Exit status 0 passes, 1 fails, 77 skips.
Every process a check starts is ended before it returns.

  room     the window creates a room: its start-up screen shows the code and how to join, and
           its title the room and the seat; a headless seat joins by the code typed in lower
           case; each player's keys are their own (a letter key of player 2's typed in the
           window moves player 1 the same way), both ends write the same trace, the window's recording and the
           server's key log replay to it, and the pause key leaves the game running
  refused  joining a room that does not exist says so in one line and ends with status 1
  watch    the window watches a room two headless seats play, arriving after its start: its
           title says it watches, its presses reach nobody, its trace is the players', and it
           ends with status 0 with the room
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import window_test as w


class GameServer:
    """duomaze-server on 127.0.0.1, port 0, with its key logs in a folder of its own."""

    def __init__(self, program):
        self.logs = tempfile.mkdtemp(prefix="duomaze-logs-")
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen([program, "--listen", "127.0.0.1:0", "--record-dir",
                                         self.logs], stdout=subprocess.PIPE,
                                        stderr=self.errors, stdin=subprocess.DEVNULL,
                                        start_new_session=True)
        first = self.process.stdout.readline().decode()
        match = re.fullmatch(r"listening on http://127\.0\.0\.1:([0-9]+)/\n", first)
        if not match:
            self.close()
            raise w.CheckFailed(f"duomaze-server's first line: {first!r}")
        self.url = f"ws://127.0.0.1:{match.group(1)}/play"

    def close(self):
        w.end_process_group(self.process, w.signal.SIGTERM)
        self.process.stdout.close()
        shutil.rmtree(self.logs, ignore_errors=True)


def room_code(server, window):
    title = w.wait_for("the room in the title", lambda: re.fullmatch(
        r"duomaze - room ([2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}) - player 1",
        server.window_name(window)), 15, 0.2)
    return title.group(1)


def check_room(args):
    folder = w.level_folder(args.levels)
    server = w.XServer()
    rooms = None
    game = joiner = None
    try:
        rooms = GameServer(args.server)
        recording = os.path.join(folder, "played.keys")
        live_trace = os.path.join(folder, "live.jsonl")
        game, errors = w.start_in_window(server, args, folder, "--server", rooms.url,
                                         "--create", "--speed", "1000000", "--record",
                                         recording, "--trace", live_trace, "--exit-at-once")
        window = server.wait_for_window()
        code = room_code(server, window)
        w.wait_until_shown(server, window, w.text_screen(
            args, folder, f"w:Connecting to {rooms.url} ...\\n\\nRoom {code}\\n\\n"
            f"The other player joins with:\\n  duomaze --server {rooms.url} --join {code}\\n\\n"
            "Waiting for player 2 ...\\n"), "the room's start-up screen")

        joiner_keys = os.path.join(folder, "joiner.keys")
        with open(joiner_keys, "w") as script:
            script.write("5 a\n70 esc\n")
        joiner_trace = os.path.join(folder, "joiner.jsonl")
        joiner = subprocess.Popen([args.replay, "--dir", folder, "--server", rooms.url, "--join",
                                   code.replace("-", "").lower(), "--keys", joiner_keys,
                                   "--trace", joiner_trace], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, start_new_session=True)
        w.wait_for("the first pass", lambda: '"event":"pass"' in w.live_text(live_trace), 15)
        check_title = server.window_name(window)
        w.check(check_title == f"duomaze - room {code} - player 1 - level 1",
                f"the title in play: {check_title!r}")
        # 0.1 s a pass: presses 0.3 s apart fall into different passes. "d", player 2's right
        # at one keyboard, is player 1's right here; Pause does not stop the room's clock.
        for key in ("Right", "d", "Pause", "Left"):
            server.keys(key)
            time.sleep(0.3)
        before = w.passes_so_far(w.live_text(live_trace))
        time.sleep(0.5)
        w.check(w.passes_so_far(w.live_text(live_trace)) > before, "the pause key held the game")
        w.check(w.ended_with(game, 30) == 0, "the window's game did not end with status 0")
        w.check(w.ended_with(joiner, 30) == 0,
                f"the joiner ended otherwise: {joiner.stderr.read().decode(errors='replace')}")

        live, joined = w.read_trace(live_trace), w.read_trace(joiner_trace)
        w.check(live == joined, "the two ends' traces differ")
        # Each seat's presses in its order, whatever the other's did between them.
        keys = [record["key"] for record in live if record.get("key")]
        w.check([key for key in keys if key in ("right", "left", "d")] == ["right", "right", "left"]
                and keys.count("a") == 1 and keys[-1] == "esc", f"the game polled {keys}")
        w.check(live[-1] == {"event": "end", "pass": live[-1]["pass"], "outcome": "lost"},
                f"the trace ends with {live[-1]}")
        logs = os.listdir(rooms.logs)
        w.check(logs == [code.replace("-", "") + ".keys"], f"the server's key logs: {logs}")
        for script in (recording, os.path.join(rooms.logs, logs[0])):
            status, stderr, replayed = w.replay_recording(
                args, folder, script, os.path.join(folder, "replayed.jsonl"))
            w.check(status == 0, f"duomaze-replay of {script} ended with {status}: {stderr}")
            w.check(replayed == live, f"{script} replays to another game")
    finally:
        for process in (game, joiner):
            if process:
                w.end_process_group(process)
        if rooms:
            rooms.close()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def check_watch(args):
    folder = w.level_folder(args.levels)
    server = w.XServer()
    rooms = None
    seats = []
    game = None
    try:
        rooms = GameServer(args.server)
        traces = {}

        def seat(name, keys, *options):
            script = os.path.join(folder, name + ".keys")
            with open(script, "w") as out:
                out.write(keys)
            traces[name] = os.path.join(folder, name + ".jsonl")
            process = subprocess.Popen([args.replay, "--dir", folder, "--server", rooms.url,
                                        *options, "--keys", script, "--trace", traces[name]],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                       start_new_session=True)
            seats.append(process)
            return process

        # 0.1 s a pass; player 2's Escape ends the game some 6 s after the start.
        creator = seat("creator", "3 left\n20 up\n", "--create", "--speed", "1000000")
        line = w.wait_for("the room's code", lambda: creator.stderr.readline().decode(), 15)
        code = re.fullmatch(r"room ([2-9A-HJ-NP-Z-]{9})\n", line)
        w.check(code, f"the creator said {line!r}")
        code = code.group(1)
        seat("joiner", "4 a\n30 w\n60 esc\n", "--join", code)
        w.wait_for("the first passes", lambda: w.passes_so_far(w.live_text(traces["creator"])) > 5,
                   15)
        watched = os.path.join(folder, "watched.jsonl")
        game, errors = w.start_in_window(server, args, folder, "--server", rooms.url, "--watch",
                                         code, "--trace", watched, "--exit-at-once")
        window = server.wait_for_window()
        w.wait_for("the title", lambda: server.window_name(window).startswith(
            f"duomaze - watching room {code}"), 15, 0.2)
        # Keys of either player typed in the watcher's window reach nobody.
        for key in ("Right", "d", "Escape"):
            server.keys(key)
            time.sleep(0.3)
        for process in seats:
            w.check(w.ended_with(process, 30) == 0,
                    f"a seat ended otherwise: {process.stderr.read().decode(errors='replace')}")
        w.check(w.ended_with(game, 30) == 0, "the watcher did not end with status 0")
        played = w.read_trace(traces["creator"])
        w.check(w.read_trace(traces["joiner"]) == played, "the two seats' traces differ")
        w.check(w.read_trace(watched) == played, "the watcher's trace is not the players'")
        keys = [record["key"] for record in played if record.get("key")]
        w.check(keys == ["left", "a", "up", "w", "esc"], f"the game polled {keys}")
    finally:
        for process in [*seats, game]:
            if process:
                w.end_process_group(process)
        if rooms:
            rooms.close()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def check_refused(args):
    folder = w.level_folder(args.levels)
    server = w.XServer()
    rooms = None
    game = None
    try:
        rooms = GameServer(args.server)
        game, errors = w.start_in_window(server, args, folder, "--server", rooms.url,
                                         "--join", "abcd-efgh", "--exit-at-once")
        w.check(w.ended_with(game) == 1, "a refused seat did not end with status 1")
        errors.seek(0)
        said = errors.read().decode()
        w.check(said == "duomaze: no room ABCD-EFGH\n", f"standard error: {said!r}")
    finally:
        if game:
            w.end_process_group(game)
        if rooms:
            rooms.close()
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("app", "probe", "replay", "server", "levels"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("check", choices=["room", "refused", "watch"])
    args = parser.parse_args()
    for name in ("app", "probe", "replay", "server", "levels"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    missing = [tool for tool in ("Xvfb", "xdotool", "import", "convert")
               if shutil.which(tool) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return w.SKIP
    try:
        {"room": check_room, "refused": check_refused, "watch": check_watch}[args.check](args)
    except w.CheckFailed as failure:
        print(f"FAILED: {failure}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
