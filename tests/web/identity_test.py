#!/usr/bin/env python3
"""The WebAssembly runner plays the same game as the native one.

Runs a set of games with both duomaze-replay builds and compares their standard output,
standard error, exit status, traces and PNGs byte for byte: the test chain, a lost game, refused
speed input, a run-time error, unusable arguments, and random keys over every level of the
shipped chain.
"""
import argparse
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import time

MOVES = ["q", "w", "e", "a", "s", "d", "y", "x", "c", "z", "up", "down", "left", "right",
         "home", "end", "pgup", "pgdn", "1", "2", "3", "4", "5", "6", "7", "8", "9"]
OTHERS = ["space", "enter", "backspace", "tab", "ins", "del", "f1", "f12", "chr:0", "chr:200",
          "ext:59", "ext:133", "A", "~"]


def random_key_script(rng, passes):
    lines = []
    for number in range(1, passes + 1):
        roll = rng.random()
        if roll < 0.55:
            lines.append(f"{number} {rng.choice(MOVES)}")
        elif roll < 0.6:
            lines.append(f"{number} {rng.choice(OTHERS)}")
        elif roll < 0.65:
            # Two presses in one pass: the second waits for the next poll.
            lines.append(f"{number} {rng.choice(MOVES)}")
            lines.append(f"{number} {rng.choice(MOVES)}")
    if rng.random() < 0.2:
        lines.append(f"{rng.randint(passes // 2, passes)} esc")
    return "\n".join(lines) + "\n"


class Comparison:
    def __init__(self, native, wasm, scratch):
        self.native = native
        self.wasm = wasm
        self.scratch = scratch
        self.failures = []
        self.passes = 0
        self.count = 0
        self.passes_by_game = {}

    def run(self, name, arguments, keys=None, shots=()):
        results = {}
        for build, program in (("native", self.native), ("wasm", self.wasm)):
            folder = self.scratch / name / build
            folder.mkdir(parents=True)
            # Each runs in its own folder with the same relative names, so that the messages
            # that name a file read the same.
            command = [str(program)] + arguments + ["--trace", "trace.jsonl",
                                                    "--final-shot", "final.png"]
            if keys is not None:
                (folder / "keys.txt").write_text(keys)
                command += ["--keys", "keys.txt"]
            for shot in shots:
                command += ["--shot", f"{shot}=shot{shot}.png"]
            done = subprocess.run(command, capture_output=True, timeout=300, check=False,
                                  cwd=folder)
            (folder / "stdout").write_bytes(done.stdout)
            (folder / "stderr").write_bytes(done.stderr)
            results[build] = (done.returncode, folder)
        self.count += 1
        (native_status, native_folder), (wasm_status, wasm_folder) = results["native"], results["wasm"]
        if native_status != wasm_status:
            self.failures.append(f"{name}: exit status {native_status} native, {wasm_status} wasm")
        names = sorted(p.name for p in native_folder.iterdir() if p.name != "keys.txt")
        wasm_names = sorted(p.name for p in wasm_folder.iterdir() if p.name != "keys.txt")
        if names != wasm_names:
            self.failures.append(f"{name}: files {names} native, {wasm_names} wasm")
        for file in names:
            if (wasm_folder / file).exists() and \
                    (native_folder / file).read_bytes() != (wasm_folder / file).read_bytes():
                self.failures.append(f"{name}: {file} differs ({native_folder / file} and "
                                     f"{wasm_folder / file})")
        trace = native_folder / "trace.jsonl"
        if trace.exists():
            passes = trace.read_text().count('"event":"pass"')
            self.passes += passes
            self.passes_by_game[name] = passes
        return native_status


def shipped_chain_from(game, level, folder):
    """The shipped game folder, started at the given level."""
    folder.mkdir(parents=True)
    for file in game.iterdir():
        shutil.copy(file, folder / file.name)
    shutil.copy(game / f"lvl{level:02d}.dat", folder / "lvl01.dat")
    return folder


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--native", required=True, type=pathlib.Path)
    parser.add_argument("--wasm", required=True, type=pathlib.Path)
    parser.add_argument("--test-data", required=True, type=pathlib.Path)
    parser.add_argument("--game", required=True, type=pathlib.Path,
                        help="the shipped game folder with its closing pictures")
    parser.add_argument("--seed", type=int, default=20240613)
    parser.add_argument("--games-per-level", type=int, default=2)
    parser.add_argument("--list-games", action="store_true", help="print each game's passes")
    arguments = parser.parse_args()

    started = time.monotonic()
    # Kept when a run differs, so that the files named in the report can be looked at.
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="duomaze-identity-"))
    compare = Comparison(arguments.native.resolve(), arguments.wasm.resolve(), scratch)
    data = arguments.test_data.resolve()
    compare.run("chain", ["--dir", str(data / "chain")], "1 6\n2 right\n3 6\n", shots=(0, 1, 2))
    compare.run("lost", ["--dir", str(data / "lost")], shots=(0,))
    compare.run("refused-speed", ["--dir", str(data / "escape"), "--speed", "12abc\\n5,6\\n10.5"],
                "3 esc\n")
    compare.run("runtime-error", ["--dir", str(data / "broken")], "1 6\n")
    compare.run("missing-level", ["--dir", str(scratch)])
    compare.run("pass-limit", ["--dir", str(data / "escape"), "--max-passes", "4"], shots=(4,))
    compare.run("bad-arguments", ["--dir", str(data / "chain"), "--shot", "x.png"])
    compare.run("bad-key", ["--dir", str(data / "chain")], "0 up\n")

    rng = random.Random(arguments.seed)
    for level in range(1, 11):
        folder = shipped_chain_from(arguments.game.resolve(), level, scratch / f"game{level:02d}")
        for game in range(arguments.games_per_level):
            passes = rng.choice((120, 400, 1500))
            shots = sorted(rng.sample(range(0, passes), 3))
            compare.run(f"random-{level:02d}-{game}",
                        ["--dir", str(folder), "--speed", str(rng.randint(0, 3)),
                         "--max-passes", str(passes)],
                        random_key_script(rng, passes), shots)

    seconds = time.monotonic() - started
    # Two runners that both fail to start agree too; the games must really have been played.
    if compare.passes_by_game.get("chain") != 3 or compare.passes < 2000:
        compare.failures.append(f"too few passes played: {compare.passes_by_game}")
    if arguments.list_games:
        for name, passes in compare.passes_by_game.items():
            print(f"{name}: {passes} passes")
    for failure in compare.failures[:20]:
        print("FAIL", failure)
    if len(compare.failures) > 20:
        print(f"... and {len(compare.failures) - 20} more differences")
    print(f"{compare.count} games, {compare.passes} passes, compared in {seconds:.1f} s")
    if compare.failures:
        print("0 passed, 1 failed")
        return 1
    shutil.rmtree(scratch)
    print("native and WebAssembly runners agree byte for byte")
    return 0


if __name__ == "__main__":
    sys.exit(main())
