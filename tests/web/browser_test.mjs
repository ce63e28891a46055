// The page in a real browser: Debian's Chromium, headless, loads it from a local server; the
// speed is typed at the prompt; the canvas (the frame itself) must show the first maze screen
// exactly as the native runner draws it, and again after two keys; the page names the level,
// and holds the game while it is out of sight; after Escape the closing screen must show and
// stay, filling windows of several sizes without scroll bars, and "Play again" must start a
// fresh game. Also: the page opened as a file says how to serve it.
//
//   node browser_test.mjs --page build/web --replay build/release/tools/duomaze-replay
//                         --game build/release/game [--screenshot FILE]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { Checks, canvasDifference, launchChromium, serve, sleep, waitForState } from "./browser.mjs";

const { values: options } = parseArgs({ options: {
  page: { type: "string" }, replay: { type: "string" }, game: { type: "string" },
  screenshot: { type: "string" } } });
const page = resolve(options.page);
// Two seconds a pass: time enough to read the canvas during the first delay.
const speed = "20000000";
const scratch = mkdtempSync(join(tmpdir(), "duomaze-browser-"));
const checks = new Checks();
const check = (ok, what) => checks.check(ok, what);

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

// Makes the page believe that it is out of sight, or in sight again, as when its tab is in the
// background: headless Chromium has no background.
function setHidden(tab, hidden) {
  return tab.evaluate((hide) => {
    if (hide) {
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    } else {
      delete document.visibilityState;
    }
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
}

// Where the page shows the picture and how: its box and the room for it, the page's scroll
// size, and the number of frame pixels that the view does not hold as whole blocks of its own
// pixels.
function measureView(tab) {
  return tab.evaluate(() => {
    const view = document.getElementById("view");
    const screen = document.getElementById("screen");
    const box = view.getBoundingClientRect();
    const room = document.getElementById("stage").getBoundingClientRect();
    const across = view.width / screen.width;
    const down = view.height / screen.height;
    let uneven = -1;
    if (Number.isInteger(across) && Number.isInteger(down)) {
      const frame = screen.getContext("2d").getImageData(0, 0, screen.width, screen.height).data;
      const shown = view.getContext("2d").getImageData(0, 0, view.width, view.height).data;
      uneven = 0;
      for (let y = 0; y < screen.height; ++y) {
        for (let x = 0; x < screen.width; ++x) {
          const at = (y * screen.width + x) * 4;
          for (const [dx, dy] of [[0, 0], [across - 1, down - 1]]) {
            const there = ((y * down + dy) * view.width + x * across + dx) * 4;
            if (frame[at] !== shown[there] || frame[at + 1] !== shown[there + 1] ||
                frame[at + 2] !== shown[there + 2]) {
              ++uneven;
              break;
            }
          }
        }
      }
    }
    return { width: box.width, height: box.height, top: box.top, roomWidth: room.width,
             roomHeight: room.height, barBottom: document.getElementById("bar").getBoundingClientRect().bottom,
             scrollHeight: document.scrollingElement.scrollHeight, innerHeight: window.innerHeight,
             scrollWidth: document.scrollingElement.scrollWidth, innerWidth: window.innerWidth,
             rendering: view.style.imageRendering, uneven };
  });
}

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
  const during = await tab.evaluate(() => ({ level: document.getElementById("level").textContent,
    title: document.title, again: document.getElementById("again").hidden }));
  check(during.level === "Level 1" && during.title === "duomaze \u2014 level 1" && during.again,
        `the page names the first level, without "Play again" (${JSON.stringify(during)})`);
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

  // Out of sight, the page holds the game at the end of the pass and says so; in sight again,
  // the game goes on.
  await setHidden(tab, true);
  await waitForState(tab, "paused", 5);
  await sleep(2500);
  const paused = await tab.evaluate(() => ({ state: document.getElementById("screen").dataset.state,
    status: document.getElementById("status").textContent }));
  check(paused.state === "paused" && paused.status.includes("Paused"),
        `the game stays paused while the page is hidden (${JSON.stringify(paused)})`);
  await setHidden(tab, false);
  await waitForState(tab, "playing", 2);
  check(await tab.$eval("#status", (element) => element.textContent === ""),
        "the game goes on when the page shows again, without the note");

  await tab.keyboard.press("Escape");
  await waitForState(tab, "ended", 20);
  check(await canvasDifference(tab, closingScreen) === 0, "the closing screen shows after Escape");
  await sleep(1500);
  await tab.keyboard.press("Space");
  await sleep(300);
  check(await canvasDifference(tab, closingScreen) === 0, "the closing screen stays");
  const ended = await tab.evaluate(() => ({ status: document.getElementById("status").textContent,
    again: !document.getElementById("again").hidden }));
  check(ended.status === "The game is over: you lost." && ended.again,
        `the page says the game is over and offers "Play again" (${JSON.stringify(ended)})`);

  // The closing screen is 320x200: five times its width and six times its height make 4:3
  // exactly, where nothing is left to smooth.
  const windows = [
    { width: 1280, height: 800, least: 641 },
    { width: 800, height: 600, least: 0 },
    { width: 360, height: 640, least: 0 },
    { width: 1600, pictureHeight: 1200, least: 1600, whole: true },
  ];
  for (const size of windows) {
    let height = size.height;
    if (size.pictureHeight) {
      await tab.setViewport({ width: size.width, height: size.pictureHeight * 2 });
      height = size.pictureHeight +
        Math.ceil(await tab.$eval("#bar", (bar) => bar.getBoundingClientRect().height));
    }
    await tab.setViewport({ width: size.width, height });
    await sleep(200);
    const shown = await measureView(tab);
    const name = `${size.width}x${height}`;
    const fits = shown.scrollHeight <= shown.innerHeight && shown.scrollWidth <= shown.innerWidth &&
                 shown.barBottom <= shown.top;
    const largest = shown.width <= shown.roomWidth && shown.height <= shown.roomHeight &&
                    (shown.roomWidth - shown.width < 1 || shown.roomHeight - shown.height < 1);
    check(fits && largest && Math.abs(shown.width * 3 - shown.height * 4) <= 4 &&
          shown.width >= size.least,
          `in ${name} the picture is the largest 4:3 that fits below the bar, without scroll bars ` +
          `(${JSON.stringify(shown)})`);
    check(shown.rendering === (size.whole ? "pixelated" : "auto") && shown.uneven === 0,
          `in ${name} the view enlarges the frame by whole multiples, ` +
          `${size.whole ? "pixelated" : "then smoothly"} (${shown.uneven} pixels differ)`);
  }

  await Promise.all([tab.waitForNavigation(), tab.click("#again")]);
  await waitForState(tab, "prompt", 60);
  const fresh = await tab.evaluate(() => ({ level: document.getElementById("level").textContent,
    again: document.getElementById("again").hidden }));
  check(fresh.level === "" && fresh.again, `"Play again" starts a fresh game (${JSON.stringify(fresh)})`);
  // The speed of the game before is kept and suggested: Enter alone takes it.
  const kept = await tab.evaluate(() => window.localStorage.getItem("duomaze.lastSpeed"));
  check(kept === speed, `the page keeps the speed played (${kept})`);
  await tab.keyboard.press("Enter");
  await waitForState(tab, "playing", 10);
  check(true, "Enter alone takes the suggested speed and starts the game");
} catch (error) {
  check(false, `the browser session runs through (${error.message})`);
} finally {
  await chromium.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}
checks.finish();
