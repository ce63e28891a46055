#!/usr/bin/env python3
"""The WebAssembly runner under node is a seat of an online room like the native one.

On the real duomaze-server, node's runner plays a room against the native runner, once creating
it and once joining it: both end with status 0, write the same trace, and the server's key log
replays to it. Rooms that cannot be played (no server, no such room) end both runners with the
same status and the same words.
"""
import argparse
import pathlib
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile

DEADLINE = 60


class Server:
    """duomaze-server on 127.0.0.1, port 0, writing its key logs into `records`."""

    def __init__(self, program, records):
        self.process = subprocess.Popen([str(program), "--listen", "127.0.0.1:0", "--record-dir",
                                         str(records)], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        first = self.process.stdout.readline().strip()
        match = re.fullmatch(r"listening on (http://127\.0\.0\.1:[0-9]+/)", first)
        if not match:
            self.stop()
            raise RuntimeError(f"duomaze-server's first line: {first!r}")
        self.address = match.group(1)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def room_code(process, seconds):
    """The room a runner started with --create names on standard error; its first line."""
    ready, _, _ = select.select([process.stderr], [], [], seconds)
    line = process.stderr.readline() if ready else ""
    if not line:
        return None
    match = re.fullmatch(r"room ([2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4})\n", line)
    return match.group(1) if match else None


class Test:
    def __init__(self, args, scratch):
        self.args = args
        self.scratch = scratch
        self.failures = []
        self.made = 0

    def check(self, ok, what):
        self.made += 1
        if not ok:
            self.failures.append(what)
        print(f"{'ok  ' if ok else 'FAIL'} {what}", flush=True)

    def seat(self, program, name, arguments, keys):
        key_file = self.scratch / f"{name}.keys"
        key_file.write_text(keys)
        return subprocess.Popen([str(program), "--dir", str(self.args.game)] + arguments +
                                ["--keys", str(key_file), "--trace", str(self.scratch / f"{name}.jsonl")],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def play(self, server, records, creator, joiner, what):
        """One room: `creator` and `joiner` are (program, name); player 1 types the speed."""
        first = self.seat(creator[0], creator[1], ["--server", server.address, "--create",
                                                   "--speed", "300000"], "3 up\n7 left\n90 esc\n")
        code = room_code(first, 20)
        if code is None:
            first.kill()
            self.check(False, f"{what}: the creator names its room ({first.communicate()[1]})")
            return
        second = self.seat(joiner[0], joiner[1], ["--server", server.address, "--join",
                                                  code.replace("-", "").lower()], "4 d\n20 x\n")
        ends = []
        for process in (first, second):
            try:
                _, err = process.communicate(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                process.kill()
                _, err = process.communicate()
            ends.append((process.returncode, err.strip()))
        self.check(all(status == 0 for status, _ in ends),
                   f"{what}: both seats end with status 0 ({ends})")
        traces = [(self.scratch / f"{name}.jsonl").read_text() for _, name in (creator, joiner)]
        self.check(traces[0] != "" and traces[0] == traces[1] and '"event":"end"' in traces[0],
                   f"{what}: both write the same trace to the game's end "
                   f"({traces[0].count(chr(10))} lines)")
        replayed = self.scratch / f"{creator[1]}-replayed.jsonl"
        subprocess.run([str(self.args.native), "--dir", str(self.args.game), "--keys",
                        str(records / f"{code.replace('-', '')}.keys"), "--trace", str(replayed)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=DEADLINE,
                       check=False)
        self.check(replayed.exists() and replayed.read_text() == traces[0],
                   f"{what}: the server's key log replays to that trace")

    def refused(self, server, closed_port):
        """Rooms that cannot be played end both runners alike: status 1 and one line, whose start
        is the client's (the rest is the socket library's reason)."""
        cases = [
            ("no server", ["--server", f"ws://127.0.0.1:{closed_port}/", "--create"],
             "duomaze-replay: no connection to the server: "),
            ("no such room", ["--server", server.address, "--join", "ZZZZ-ZZZZ"],
             "duomaze-replay: no room ZZZZ-ZZZZ\n"),
        ]
        for what, arguments, words in cases:
            results = []
            for program in (self.args.native, self.args.wasm):
                done = subprocess.run([str(program), "--dir", str(self.args.game)] + arguments,
                                      capture_output=True, text=True, timeout=DEADLINE, check=False)
                results.append((done.returncode, done.stderr))
            self.check(all(status == 1 and err.startswith(words) and err.count("\n") == 1
                           for status, err in results),
                       f"{what}: node's runner ends as the native one ({results})")


def closed_port():
    """A port on 127.0.0.1 that nothing listens on: one the system gave and took back."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native", type=pathlib.Path, required=True)
    parser.add_argument("--wasm", type=pathlib.Path, required=True)
    parser.add_argument("--server", type=pathlib.Path, required=True)
    parser.add_argument("--game", type=pathlib.Path, required=True)
    args = parser.parse_args()
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="duomaze-node-client-"))
    records = scratch / "records"
    records.mkdir()
    test = Test(args, scratch)
    server = Server(args.server, records)
    try:
        test.play(server, records, (args.wasm, "node-creates"), (args.native, "native-joins"),
                  "node's runner creates the room, the native one joins")
        test.play(server, records, (args.native, "native-creates"), (args.wasm, "node-joins"),
                  "the native runner creates the room, node's joins")
        test.refused(server, closed_port())
    finally:
        server.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"{test.made - len(test.failures)} passed, {len(test.failures)} failed")
    return 1 if test.failures else 0


if __name__ == "__main__":
    sys.exit(main())
