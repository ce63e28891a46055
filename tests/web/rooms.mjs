// Shared by the online browser tests: the real duomaze-server and the native headless runner as
// child processes that end with the test, and what the tests read from a page in a room.
import { spawn, execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createServer } from "node:net";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { sleep, within } from "./browser.mjs";

// The processes a test started: each one's output collected, its end awaited with a deadline.
export class Processes {
  constructor() {
    this.runs = [];
  }
  start(program, args) {
    const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
    const run = { child, stdout: "", stderr: "" };
    child.stdout.on("data", (data) => { run.stdout += data; });
    child.stderr.on("data", (data) => { run.stderr += data; });
    run.ended = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal })));
    this.runs.push(run);
    return run;
  }
  // Starts a program whose first line of standard output matches `pattern`; resolves to the run
  // and the match. What follows the first line is not collected.
  async startReading(program, args, pattern) {
    const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
    const run = { child, stdout: "", stderr: "" };
    child.stderr.on("data", (data) => { run.stderr += data; });
    run.ended = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal })));
    this.runs.push(run);
    const first = await within(10, `${program}'s first line`, new Promise((done) => {
      createInterface({ input: child.stdout }).once("line", done);
    }));
    const match = pattern.exec(first);
    if (!match) throw new Error(`${program}'s first line: ${first}`);
    return { run, match };
  }
  // Ends what still runs and waits for every end.
  async stop() {
    for (const run of this.runs) {
      if (run.child.exitCode === null && run.child.signalCode === null) run.child.kill("SIGTERM");
    }
    await Promise.all(this.runs.map((run) => within(10, "a process's end", run.ended).catch(() => {})));
  }
}

// duomaze-server on 127.0.0.1, port 0, serving the page; the address from its first line.
export async function startServer(processes, serverProgram, pageFolder, recordDir) {
  const { run, match } = await processes.startReading(
    resolve(serverProgram), ["--listen", "127.0.0.1:0", "--web", resolve(pageFolder),
                             "--record-dir", recordDir],
    /^listening on (http:\/\/127\.0\.0\.1:[0-9]+\/)$/);
  return { run, address: match[1] };
}

// A port on 127.0.0.1 that nothing listens on: one the system gave and took back.
export function closedPort() {
  return new Promise((done) => {
    const probe = createServer();
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

export function roomCodeShown(tab, seconds) {
  return tab.waitForFunction(() => {
    const code = document.getElementById("room-code").textContent;
    return /^[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}$/.test(code) ? code : false;
  }, { timeout: seconds * 1000, polling: 50 }).then((handle) => handle.jsonValue());
}

// The room's status line once it matches; null when it did not within `seconds`.
export function roomStatusMatching(tab, pattern, seconds) {
  return tab.waitForFunction((source) => {
    const line = document.getElementById("room-status").textContent;
    return new RegExp(source).test(line) ? line : false;
  }, { timeout: seconds * 1000, polling: 20 }, pattern.source)
    .then((handle) => handle.jsonValue(), () => null);
}

// The trace a page opened with &trace kept, once its game is over.
export async function pageTrace(tab) {
  await tab.waitForFunction(() => typeof window.duomazeTraceText === "string",
                            { timeout: 15000, polling: 50 });
  return tab.evaluate(() => window.duomazeTraceText);
}

// The trace the native runner plays from a key log of the server; a sentence when it failed.
export function replayKeyLog(replayProgram, game, keyLog, traceFile) {
  try {
    execFileSync(resolve(replayProgram), ["--dir", game, "--keys", keyLog, "--trace", traceFile],
                 { stdio: "ignore", timeout: 60000 });
  } catch (error) {
    return `duomaze-replay --keys failed (${error.message})`;
  }
  return readFileSync(traceFile, "utf8");
}

// Resolves to the room code a native runner started with --create writes on standard error.
export function nativeRoomCode(run, seconds) {
  return within(seconds, "the native room's code", (async () => {
    for (;;) {
      const match = /^room ([2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4})$/m.exec(run.stderr);
      if (match) return match[1];
      await sleep(20);
    }
  })());
}

// The key log of a room, in the server's --record-dir.
export function keyLogOf(records, code) {
  return join(records, `${code.replace("-", "")}.keys`);
}

// A tab that cannot play its room: it says `says` (the start of its one sentence) and leads
// back to the lobby. Checks both and closes the tab.
export async function checkUnplayable(check, open, url, says, what) {
  const tab = await open(url);
  try {
    await tab.waitForFunction(() => document.getElementById("screen").dataset.state === "failed",
                              { timeout: 20000, polling: 20 });
    const message = await tab.$eval("#message", (element) => element.firstChild.textContent);
    check(message.startsWith(says), `${what}: the page says so in one sentence ("${message}")`);
    await Promise.all([tab.waitForNavigation(), tab.click("#back-to-lobby")]);
    await tab.waitForFunction(() => document.getElementById("screen").dataset.state === "lobby",
                              { timeout: 10000, polling: 20 });
    check(true, `${what}: "Back to the lobby" leads there`);
  } catch (error) {
    check(false, `${what}: the page fails clearly and leads back (${error.message})`);
  }
  await tab.close();
}
