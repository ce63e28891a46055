// The page in a real browser: Debian's Chromium, headless, loads it from a local server; the
// speed is typed at the prompt; the canvas (the frame itself) must show the first maze screen
// exactly as the native runner draws it, and again after two keys; after Escape the closing
// screen must show and stay. Also: the page opened as a file says how to serve it.
//
//   node browser_test.mjs --page build/web --replay build/release/tools/duomaze-replay
//                         --game build/release/game [--screenshot FILE]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { canvasDifference, launchChromium, serve, waitForState } from "./browser.mjs";

const { values: options } = parseArgs({ options: {
  page: { type: "string" }, replay: { type: "string" }, game: { type: "string" },
  screenshot: { type: "string" } } });
const page = resolve(options.page);
// Two seconds a pass: time enough to read the canvas during the first delay.
const speed = "20000000";
const scratch = mkdtempSync(join(tmpdir(), "duomaze-browser-"));
const failures = [];
let checks = 0;
function check(ok, what) {
  ++checks;
  if (!ok) failures.push(what);
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
}

// The runner's pictures of the same levels: the screen at the end of the first pass (the first
// one the page presents, as the host first gets control in that pass's delay) and the closing
// screen of a game given up.
function replay(args, keys) {
  const keyFile = join(scratch, "keys.txt");
  writeFileSync(keyFile, keys);
  try {
    execFileSync(resolve(options.replay), ["--dir", resolve(options.game), "--keys", keyFile, ...args],
                 { stdio: "ignore" });
  } catch (error) {
    if (error.status !== 3) throw error;
  }
}
const firstScreen = join(scratch, "first.png");
const closingScreen = join(scratch, "closing.png");
replay(["--speed", speed, "--max-passes", "1", "--shot", `1=${firstScreen}`], "");
replay(["--speed", "0", "--final-shot", closingScreen], "1 esc\n");
const afterKeys = [2, 3].map((pass) => {
  const file = join(scratch, `keys${pass}.png`);
  replay(["--speed", speed, "--max-passes", String(pass + 1), "--shot", `${pass + 1}=${file}`],
         `${pass} up\n${pass + 1} w\n`);
  return file;
});

const { server, address } = await serve(page);
const chromium = await launchChromium();
try {
  const tab = await chromium.browser.newPage();
  tab.on("pageerror", (error) => check(false, `no error on the page (${error.message})`));

  await tab.goto("file://" + join(page, "index.html"));
  const fileMessage = await tab.$eval("#message", (element) => element.textContent).catch(() => "");
  check(fileMessage.includes("serve"), "the page opened as a file says how to serve it");

  await tab.goto(address);
  await waitForState(tab, "prompt", 60);
  check(true, "the page reaches the speed prompt");
  await tab.keyboard.type(speed);
  await tab.keyboard.press("Enter");
  await waitForState(tab, "playing", 10);

  let difference = -2;
  const until = Date.now() + 1800;
  while (difference !== 0 && Date.now() < until) {
    difference = await canvasDifference(tab, firstScreen);
  }
  check(difference === 0, `the first maze screen matches the native runner's (${difference} pixels differ)`);
  if (options.screenshot) {
    await tab.screenshot({ path: options.screenshot });
  }

  // Cursor up (a scan code) and w (a character), pressed during the first pass's delay, are
  // polled in the next two passes; under a heavy load they may fall one pass later.
  await tab.keyboard.press("ArrowUp");
  await tab.keyboard.press("KeyW");
  let moved = false;
  const movedUntil = Date.now() + 9000;
  while (!moved && Date.now() < movedUntil) {
    moved = await canvasDifference(tab, afterKeys[0]) === 0 ||
            await canvasDifference(tab, afterKeys[1]) === 0;
  }
  check(moved, "cursor up and w move the players as in the native runner");
  check(await tab.evaluate(() => window.scrollY === 0 && window.scrollX === 0),
        "the game's keys do not scroll the page");
  await tab.keyboard.press("Escape");
  await waitForState(tab, "ended", 20);
  check(await canvasDifference(tab, closingScreen) === 0, "the closing screen shows after Escape");
  await new Promise((done) => setTimeout(done, 1500));
  await tab.keyboard.press("Space");
  await new Promise((done) => setTimeout(done, 300));
  check(await canvasDifference(tab, closingScreen) === 0, "the closing screen stays");
} catch (error) {
  check(false, `the browser session runs through (${error.message})`);
} finally {
  await chromium.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`${checks - failures.length} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
