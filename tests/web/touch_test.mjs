// The page on a touch screen: Debian's Chromium, headless, emulating a phone at 360x640. The pad
// must show beside the picture and fit the screen without scroll bars, portrait and landscape,
// with the number pad while the speed prompt waits and the directions in play. Taps must be
// exactly key presses: the number pad types the speed (Backspace included), a direction moves
// player 1 or, after the toggle, player 2 as the native runner moves them for the same keys, and
// "Give up" ends the game to the closing screen. Online, the page joins a room of the real
// duomaze-server that the native headless runner created: its taps are the seat's player's.
//
//   node touch_test.mjs --page build/web --server build/release/server/duomaze-server
//                       --replay build/release/tools/duomaze-replay --game build/release/game
//                       [--screenshot FILE]
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import { Checks, canvasDifference, launchChromium, serve, sleep, waitForState, within } from "./browser.mjs";

const { values: options } = parseArgs({ options: {
  page: { type: "string" }, server: { type: "string" }, replay: { type: "string" },
  game: { type: "string" }, screenshot: { type: "string" } } });
const page = resolve(options.page);
const game = resolve(options.game);
// Two seconds a pass: time enough to read the canvas and tap during one delay.
const speed = "20000000";
const scratch = mkdtempSync(join(tmpdir(), "duomaze-touch-"));
const checks = new Checks();
const check = (ok, what) => checks.check(ok, what);

// The native runner's pictures for the same keys, as the keyboard test makes them.
function replay(args, keys) {
  const keyFile = join(scratch, "keys.txt");
  writeFileSync(keyFile, keys);
  try {
    execFileSync(resolve(options.replay), ["--dir", game, "--keys", keyFile, ...args], { stdio: "ignore" });
  } catch (error) {
    if (error.status !== 3) throw error;
  }
}
const firstScreen = join(scratch, "first.png");
const closingScreen = join(scratch, "closing.png");
replay(["--speed", speed, "--max-passes", "1", "--shot", `1=${firstScreen}`], "");
replay(["--speed", "0", "--final-shot", closingScreen], "1 esc\n");
const afterTaps = [2, 3].map((pass) => {
  const file = join(scratch, `taps${pass}.png`);
  replay(["--speed", speed, "--max-passes", String(pass + 1), "--shot", `${pass + 1}=${file}`],
         `${pass} up\n${pass + 1} w\n`);
  return file;
});

const portrait = { width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const landscape = { width: 640, height: 360, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
                    isLandscape: true };

// Whether the picture and the pad fit the screen side by side: both inside it, apart, no
// scroll bars, the pad's shown part as asked, and the picture no smaller than `least` wide.
async function checkFit(tab, name, keys, least) {
  const shown = await tab.evaluate(() => {
    const box = (id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width };
    };
    const visible = (id) => {
      const element = document.getElementById(id);
      return !element.hidden && element.getBoundingClientRect().width > 0;
    };
    return { view: box("view"), pad: box("pad"), moves: visible("moves"), digits: visible("digits"),
             padShown: visible("pad"), innerWidth: window.innerWidth, innerHeight: window.innerHeight,
             scrollWidth: document.scrollingElement.scrollWidth,
             scrollHeight: document.scrollingElement.scrollHeight };
  });
  const inside = (b) => b.left >= 0 && b.top >= 0 && b.right <= shown.innerWidth + 0.5 &&
                        b.bottom <= shown.innerHeight + 0.5;
  const apart = shown.view.right <= shown.pad.left + 0.5 || shown.view.bottom <= shown.pad.top + 0.5;
  const ok = shown.padShown && shown.moves === (keys === "moves") && shown.digits === (keys === "digits") &&
             inside(shown.view) && inside(shown.pad) && apart && shown.view.width >= least &&
             shown.scrollWidth <= shown.innerWidth && shown.scrollHeight <= shown.innerHeight;
  check(ok, `${name}: the picture and the pad (${keys}) fit without scroll bars (${JSON.stringify(shown)})`);
}

async function tapAll(tab, selectors) {
  for (const selector of selectors) {
    await tab.tap(selector);
  }
}
const digit = (d) => `#digits [data-digit="${d}"]`;
const move = (m) => `#moves [data-move="${m}"]`;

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

const { server: fileServer, address } = await serve(page);
const chromium = await launchChromium();
const userAgent = await chromium.browser.userAgent();
try {
  const tab = await chromium.browser.newPage();
  tab.on("pageerror", (error) => check(false, `no error on the page (${error.message})`));
  await tab.emulate({ userAgent, viewport: portrait });
  await tab.goto(address);
  await waitForState(tab, "prompt", 60);
  await sleep(200);
  await checkFit(tab, "portrait 360x640 at the prompt", "digits", 350);

  // "29", Backspace, then the rest: the game plays the speed typed.
  await tapAll(tab, [digit(2), digit(9), digit("backspace"), ...[..."0000000"].map(digit), digit("enter")]);
  await waitForState(tab, "playing", 10);
  let difference = -2;
  const until = Date.now() + 1500;
  while (difference !== 0 && Date.now() < until) {
    difference = await canvasDifference(tab, firstScreen);
  }
  check(difference === 0, `the first maze screen shows (${difference} pixels differ)`);
  await sleep(100);
  await checkFit(tab, "portrait 360x640 in play", "moves", 350);

  // Player 1's up, then player 2's: the native runner's picture for cursor up and w.
  await tab.tap(move("up"));
  await tab.tap("#seat-toggle");
  const toggled = await tab.$eval("#seat-toggle", (button) => button.textContent);
  await tab.tap(move("up"));
  let moved = false;
  const movedUntil = Date.now() + 9000;
  while (!moved && Date.now() < movedUntil) {
    moved = await canvasDifference(tab, afterTaps[0]) === 0 || await canvasDifference(tab, afterTaps[1]) === 0;
  }
  check(moved && toggled === "Player 2 (brown)",
        `up taps move player 1 and, after the toggle to ${toggled}, player 2 as cursor up and w do`);

  await tab.tap(move("give-up"));
  await waitForState(tab, "ended", 20);
  check(await canvasDifference(tab, closingScreen) === 0, "\"Give up\" ends the game to the closing screen");
  const kept = await tab.evaluate(() => window.localStorage.getItem("duomaze.lastSpeed"));
  check(kept === speed, `the number pad typed the speed, Backspace included (${kept})`);

  await tab.setViewport(landscape);
  await sleep(300);
  await checkFit(tab, "landscape 640x360 at the closing screen", "moves", 360);
  await Promise.all([tab.waitForNavigation(), tab.tap("#again")]);
  await waitForState(tab, "prompt", 60);
  await sleep(200);
  // The prompt's note takes more lines of the bar above.
  await checkFit(tab, "landscape 640x360 at the prompt", "digits", 320);

  await tab.close();

  // Without a touch screen the pad stays away.
  const desk = await chromium.browser.newPage();
  await desk.goto(address);
  await waitForState(desk, "prompt", 60);
  check(await desk.$eval("#pad", (pad) => pad.hidden), "without a touch screen the page shows no pad");
  await desk.close();

  // Online: the native runner creates a room and plays player 1; the phone joins. Its up and
  // right are player 2's w and d, and its "Give up" ends the room's game.
  const serverRun = start(resolve(options.server), ["--listen", "127.0.0.1:0", "--web", page]);
  const first = await within(10, "duomaze-server's first line", new Promise((done) => {
    createInterface({ input: serverRun.child.stdout }).once("line", done);
  }));
  const listening = /^listening on (http:\/\/127\.0\.0\.1:[0-9]+\/)$/.exec(first);
  if (!listening) throw new Error(`duomaze-server's first line: ${first}`);
  const roomServer = listening[1];
  const creatorKeys = join(scratch, "creator.keys");
  writeFileSync(creatorKeys, "3 right\n5 down\n8 down\n12 right\n900 esc\n");
  const creatorTrace = join(scratch, "creator.jsonl");
  const creator = start(resolve(options.replay), ["--dir", game, "--server", roomServer, "--create",
                                                  "--speed", "1000000", "--keys", creatorKeys,
                                                  "--trace", creatorTrace]);
  const room = await within(10, "the room's code", (async () => {
    for (;;) {
      const match = /^room ([2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4})$/m.exec(creator.stderr);
      if (match) return match[1];
      await sleep(20);
    }
  })());
  const phone = await chromium.browser.newPage();
  phone.on("pageerror", (error) => check(false, `no error on the phone (${error.message})`));
  await phone.emulate({ userAgent, viewport: portrait });
  await phone.goto(`${roomServer}?join=${room}&trace`);
  await waitForState(phone, "playing", 30);
  const seatPad = await phone.evaluate(() => ({ pad: !document.getElementById("pad").hidden,
    toggle: document.getElementById("seat-toggle").hidden }));
  check(seatPad.pad && seatPad.toggle, `the joined phone shows the pad without the player toggle (${JSON.stringify(seatPad)})`);
  for (const direction of ["up", "down-left"]) {
    await phone.tap(move(direction));
    await sleep(400);
  }
  // Right held for 1.5 s at 0.1 s a pass repeats as a held key does, once a pass at most: its
  // repeats (every 0.05 s) wait for the last press to be played, so 15 passes give at most 17
  // presses with the passes at either end, where every repeat would give 25; and none are left
  // over once it is let go.
  const right = await (await phone.$(move("right"))).boundingBox();
  await phone.touchscreen.touchStart(right.x + right.width / 2, right.y + right.height / 2);
  await sleep(1500);
  await phone.touchscreen.touchEnd();
  await sleep(1500);
  // The line shown while the phone waited for its seat is gone once the game runs.
  const statusLine = await phone.$eval("#room-status", (element) => element.textContent);
  check(statusLine === "", `the joined phone's room status is empty in play ("${statusLine}")`);
  if (options.screenshot) {
    await phone.screenshot({ path: options.screenshot });
  }
  await phone.tap(move("give-up"));
  await waitForState(phone, "ended", 30);
  const keyPasses = (key) => trace.split("\n").filter((line) => line.includes(`"key":"${key}"`)).length;
  const creatorEnd = await within(30, "the native seat's end", creator.ended);
  await phone.waitForFunction(() => typeof window.duomazeTraceText === "string", { timeout: 15000, polling: 50 });
  const trace = await phone.evaluate(() => window.duomazeTraceText);
  const native = readFileSync(creatorTrace, "utf8");
  check(creatorEnd.code === 0 && trace.length > 0 && trace === native,
        `the phone's trace is the native seat's (${JSON.stringify(creatorEnd)})`);
  check(/"key":"w"/.test(trace) && /"key":"d"/.test(trace) && /"key":"y"/.test(trace) &&
        /"key":"esc"/.test(trace),
        "the phone's taps are player 2's w, d and y, and its give-up ends the game");
  check(keyPasses("d") >= 5 && keyPasses("d") <= 17,
        `a held direction gives a press a pass at most while held, and none after (${keyPasses("d")} presses)`);
  await phone.close();
} catch (error) {
  check(false, `the touch session runs through (${error.message})`);
} finally {
  await chromium.close();
  fileServer.close();
  for (const run of processes) {
    if (run.child.exitCode === null && run.child.signalCode === null) run.child.kill("SIGTERM");
  }
  await Promise.all(processes.map((run) => within(10, "a process's end", run.ended).catch(() => {})));
  rmSync(scratch, { recursive: true, force: true });
}
checks.finish();
