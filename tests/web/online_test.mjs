// The page in a room of the real duomaze-server, which serves it: Debian's Chromium, headless,
// plays one seat and the native headless runner (duomaze-replay --server) or a second page the
// other. Both ends must write the same trace, and the server's key log must replay to it; the
// server must find the two games' outcomes and trace digests alike, so the page's SHA-256 of its
// levels and of its trace are the native ones. Also: the lobby creates a room; a room that does
// not exist, a server that does not answer and levels that differ each end in one sentence with
// a way back to the lobby.
//
//   node online_test.mjs --page build/web --server build/release/server/duomaze-server
//                        --replay build/release/tools/duomaze-replay --game build/release/game
import { spawn, execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import { Checks, launchChromium, sleep, waitForState, within } from "./browser.mjs";

const { values: options } = parseArgs({ options: {
  page: { type: "string" }, server: { type: "string" }, replay: { type: "string" },
  game: { type: "string" } } });
const game = resolve(options.game);
const scratch = mkdtempSync(join(tmpdir(), "duomaze-online-"));
const checks = new Checks();
const check = (ok, what) => checks.check(ok, what);

// A process that ends with the test: its output collected, its end awaited with a deadline.
const processes = [];
function start(program, args) {
  const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
  const run = { child, stdout: "", stderr: "" };
  child.stdout.on("data", (data) => { run.stdout += data; });
  child.stderr.on("data", (data) => { run.stderr += data; });
  run.ended = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal })));
  processes.push(run);
  return run;
}

// duomaze-server on 127.0.0.1, port 0, serving the page; the address from its first line.
async function startServer(recordDir) {
  const child = spawn(resolve(options.server), ["--listen", "127.0.0.1:0", "--web", resolve(options.page),
                                                "--record-dir", recordDir],
                      { stdio: ["ignore", "pipe", "pipe"] });
  const run = { child, stdout: "", stderr: "" };
  child.stderr.on("data", (data) => { run.stderr += data; });
  run.ended = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal })));
  processes.push(run);
  const first = await within(10, "duomaze-server's first line", new Promise((done) => {
    createInterface({ input: child.stdout }).once("line", done);
  }));
  const match = /^listening on (http:\/\/127\.0\.0\.1:[0-9]+\/)$/.exec(first);
  if (!match) throw new Error(`duomaze-server's first line: ${first}`);
  return { run, address: match[1] };
}

// A port on 127.0.0.1 that nothing listens on: one the system gave and took back.
function closedPort() {
  return new Promise((done) => {
    const probe = createServer();
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

function roomCodeShown(tab, seconds) {
  return tab.waitForFunction(() => {
    const code = document.getElementById("room-code").textContent;
    return /^[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}$/.test(code) ? code : false;
  }, { timeout: seconds * 1000, polling: 50 }).then((handle) => handle.jsonValue());
}

// The room's status line once it matches; null when it did not within `seconds`.
function roomStatusMatching(tab, pattern, seconds) {
  return tab.waitForFunction((source) => {
    const line = document.getElementById("room-status").textContent;
    return new RegExp(source).test(line) ? line : false;
  }, { timeout: seconds * 1000, polling: 20 }, pattern.source)
    .then((handle) => handle.jsonValue(), () => null);
}

async function pageTrace(tab) {
  await tab.waitForFunction(() => typeof window.duomazeTraceText === "string",
                            { timeout: 15000, polling: 50 });
  return tab.evaluate(() => window.duomazeTraceText);
}

function replayKeyLog(keyLog) {
  const trace = join(scratch, `replayed-${processes.length}.jsonl`);
  try {
    execFileSync(resolve(options.replay), ["--dir", game, "--keys", keyLog, "--trace", trace],
                 { stdio: "ignore", timeout: 60000 });
  } catch (error) {
    return `duomaze-replay --keys failed (${error.message})`;
  }
  return readFileSync(trace, "utf8");
}

// What the server's log says of the end of the room's game: the digest both traces had.
function agreedDigest(serverLog) {
  const match = /both games ended alike, .* trace ([0-9a-f]{64})/.exec(serverLog);
  return match ? match[1] : null;
}

// Player 1 on the page types the speed and moves; player 2 (the joiner) gives up at pass 60.
const speed = "300000";
async function playAsCreator(tab) {
  await waitForState(tab, "prompt", 30);
  await tab.keyboard.type(speed);
  await tab.keyboard.press("Enter");
  await waitForState(tab, "playing", 20);
  for (const key of ["ArrowUp", "ArrowLeft", "KeyA", "ArrowDown"]) {
    await tab.keyboard.press(key);
    await sleep(120);
  }
}

const records = join(scratch, "records");
mkdirSync(records);
const { run: server, address } = await startServer(records);
const chromium = await launchChromium();
try {
  const errors = [];
  const open = async (url) => {
    const tab = await chromium.browser.newPage();
    tab.on("pageerror", (error) => errors.push(error.message));
    await tab.goto(url);
    return tab;
  };

  // The page served by duomaze-server offers the rooms; creating one shows its code.
  const lobby = await open(address);
  await waitForState(lobby, "lobby", 20);
  check(await lobby.$eval("#view", (view) => view.hidden), "the page served by duomaze-server opens on its lobby");
  await Promise.all([lobby.waitForNavigation(), lobby.click("#create")]);
  check(lobby.url() === address + "?create" || lobby.url().endsWith("?create"),
        `"Create a room" goes to the room (${lobby.url()})`);
  const code = await roomCodeShown(lobby, 20);
  const status = await lobby.$eval("#room-status", (element) => element.textContent);
  check(status === `room ${code}: waiting for player 2 to join`,
        `the page names its room and waits for player 2 (${code}: "${status}")`);

  await lobby.close();

  // A page creates a room and keeps its trace; the native headless runner joins by the code in
  // lower case, without the dash.
  const creator = await open(`${address}?create&trace`);
  const room = await roomCodeShown(creator, 20);
  const joinerKeys = join(scratch, "joiner.keys");
  writeFileSync(joinerKeys, "4 d\n9 x\n160 esc\n");
  const joinerTrace = join(scratch, "joiner.jsonl");
  const joiner = start(resolve(options.replay), ["--dir", game, "--server", address, "--join",
                                                 room.replace("-", "").toLowerCase(), "--keys",
                                                 joinerKeys, "--trace", joinerTrace]);
  await playAsCreator(creator);
  // The native seat stops answering: the page shows the room's pause and then its countdown,
  // and the game goes on to the same end.
  joiner.child.kill("SIGSTOP");
  const paused = await roomStatusMatching(creator, /^waiting for player 2: no answer for \d+ s$/, 15);
  check(paused !== null, `the page shows that the room waits for the silent player 2 (${paused})`);
  joiner.child.kill("SIGCONT");
  const resuming = await roomStatusMatching(creator, /^resuming in [1-3] s$/, 15);
  check(resuming !== null, `the page counts down to the room's resumption (${resuming})`);
  await waitForState(creator, "ended", 30);
  const joinerEnd = await within(30, "the native seat's end", joiner.ended);
  check(joinerEnd.code === 0,
        `the native seat ends with status 0 (${JSON.stringify(joinerEnd)}: ${joiner.stderr.trim()})`);
  const trace = await pageTrace(creator);
  const native = readFileSync(joinerTrace, "utf8");
  check(trace.length > 0 && trace === native,
        `the page's trace is the native seat's (${trace.split("\n").length} and ${native.split("\n").length} lines)`);
  check(/"event":"pass","pass":160,/.test(trace) && /"event":"end"/.test(trace),
        "the game ran to the joiner's Escape");
  check(/"key":"up"/.test(trace), "the page's presses reached the game");
  const keyLog = join(records, `${room.replace("-", "")}.keys`);
  check(replayKeyLog(keyLog) === trace, "the server's key log replays to the page's trace");
  const ended = await creator.evaluate(() => ({ status: document.getElementById("status").textContent,
    again: document.getElementById("again").textContent }));
  check(ended.status === "The game is over: you lost." && ended.again === "Back to the lobby",
        `the page's closing screen says how the game ended and leads back (${JSON.stringify(ended)})`);
  await sleep(500);
  const digest = agreedDigest(server.stderr);
  check(digest !== null && digest === createHash("sha256").update(trace).digest("hex"),
        `the server found both games alike, with the SHA-256 of the page's trace (${digest})`);
  await creator.close();

  // Two pages in one room. Each plays with whichever keys it likes: the cursor keys of the
  // joining page move player 2. Player 1 gives up with Escape.
  const first = await open(`${address}?create&trace`);
  const pair = await roomCodeShown(first, 20);
  const second = await open(`${address}?join=${pair}&trace`);
  await first.bringToFront();
  await playAsCreator(first);
  await second.bringToFront();
  for (const key of ["ArrowLeft", "ArrowDown"]) {
    await second.keyboard.press(key);
    await sleep(150);
  }
  await sleep(300);
  await first.bringToFront();
  await first.keyboard.press("Escape");
  await Promise.all([waitForState(first, "ended", 30), waitForState(second, "ended", 30)]);
  const [firstTrace, secondTrace] = await Promise.all([pageTrace(first), pageTrace(second)]);
  check(firstTrace.length > 0 && firstTrace === secondTrace,
        `two pages in one room write the same trace (${firstTrace.split("\n").length} lines)`);
  check(/"key":"a"/.test(secondTrace) && /"key":"x"/.test(secondTrace) && /"key":"esc"/.test(secondTrace),
        "the joining page's cursor keys move player 2, and Escape ends the game");
  check(replayKeyLog(join(records, `${pair.replace("-", "")}.keys`)) === firstTrace,
        "the server's key log of the two pages' room replays to their trace");
  await Promise.all([first.close(), second.close()]);

  // Rooms that cannot be played: one sentence each, and a way back to the lobby. Levels that
  // differ: a native seat creates a room in a folder whose victory picture has one byte more.
  const otherGame = join(scratch, "other-game");
  cpSync(game, otherGame, { recursive: true });
  writeFileSync(join(otherGame, "victory.pcx"), Buffer.concat([readFileSync(join(game, "victory.pcx")),
                                                               Buffer.from([0])]));
  const otherCreator = start(resolve(options.replay), ["--dir", otherGame, "--server", address, "--create"]);
  const otherRoom = await within(10, "the other room's code", (async () => {
    for (;;) {
      const match = /^room ([2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4})$/m.exec(otherCreator.stderr);
      if (match) return match[1];
      await sleep(20);
    }
  })());
  const silent = await closedPort();
  const unplayable = [
    { query: "?join=ZZZZ-ZZZZ", says: "The server did not seat you: no room ZZZZ-ZZZZ.",
      what: "a room that does not exist" },
    { query: `?join=${otherRoom.toLowerCase()}`,
      says: "The server did not seat you: your level files differ from the room's.",
      what: "a room whose levels differ" },
    { query: `?server=http://127.0.0.1:${silent}/&create`,
      says: `No game server answers at ws://127.0.0.1:${silent}/play`, what: "a server that does not answer" },
    { query: "?join=ABCD", says: "The server did not seat you: \"ABCD\" is not a room code (XXXX-XXXX).",
      what: "a code that cannot be one" },
  ];
  for (const { query, says, what } of unplayable) {
    const tab = await open(address + query);
    try {
      await waitForState(tab, "failed", 20);
      const message = await tab.$eval("#message", (element) => element.firstChild.textContent);
      check(message.startsWith(says), `${what}: the page says so in one sentence ("${message}")`);
      await Promise.all([tab.waitForNavigation(), tab.click("#back-to-lobby")]);
      await waitForState(tab, "lobby", 10);
      check(true, `${what}: "Back to the lobby" leads there`);
    } catch (error) {
      check(false, `${what}: the page fails clearly and leads back (${error.message})`);
    }
    await tab.close();
  }

  check(errors.length === 0, `no error on the pages (${errors.slice(0, 3).join("; ")})`);
} catch (error) {
  check(false, `the online session runs through (${error.message})`);
} finally {
  await chromium.close();
  for (const run of processes) {
    if (run.child.exitCode === null && run.child.signalCode === null) run.child.kill("SIGTERM");
  }
  await Promise.all(processes.map((run) => within(10, "a process's end", run.ended).catch(() => {})));
  rmSync(scratch, { recursive: true, force: true });
}
checks.finish();
