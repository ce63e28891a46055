// The phone's side of scripts/photograph-online --phone: Debian's Chromium, headless, emulating a
// 360x640 touch screen, creates a room on the duomaze-server that serves the page and plays it
// by taps: the speed on the number pad, a few steps, then "Give up". At the closing screen it
// photographs the phone's screen.
//
// Talks on standard output: "room CODE" once the room is there, "ended" once the picture is
// written; it closes the page when standard input ends.
//
//   node photograph_phone.mjs --address http://127.0.0.1:PORT/ --out FILE.png
import { parseArgs } from "node:util";
import { launchChromium, sleep, waitForState } from "./browser.mjs";

const { values: options } = parseArgs({ options: {
  address: { type: "string" }, out: { type: "string" } } });
const phone = { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const digit = (d) => `#digits [data-digit="${d}"]`;
const move = (m) => `#moves [data-move="${m}"]`;

const chromium = await launchChromium();
let status = 0;
try {
  const tab = await chromium.browser.newPage();
  tab.on("pageerror", (error) => console.error(`the page: ${error.message}`));
  await tab.emulate({ userAgent: await chromium.browser.userAgent(), viewport: phone });
  await tab.goto(`${options.address}?create`);
  const code = await tab.waitForFunction(() => {
    const shown = document.getElementById("room-code").textContent;
    return /^[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}$/.test(shown) ? shown : false;
  }, { timeout: 30000, polling: 50 }).then((handle) => handle.jsonValue());
  console.log(`room ${code}`);

  // Player 2 joins from the window; then the creator types the speed.
  await waitForState(tab, "prompt", 60);
  for (const key of [..."1000000", "enter"]) {
    await tab.tap(digit(key));
  }
  await waitForState(tab, "playing", 20);
  for (const step of ["right", "right", "down", "down-right", "up"]) {
    await tab.tap(move(step));
    await sleep(250);
  }
  await tab.tap(move("give-up"));
  await waitForState(tab, "ended", 30);
  // The closing screen is drawn.
  await sleep(1000);
  await tab.screenshot({ path: options.out });
  console.log("ended");
  await new Promise((done) => {
    process.stdin.on("end", done);
    process.stdin.resume();
  });
} catch (error) {
  console.error(`photograph_phone: ${error.message}`);
  status = 1;
} finally {
  await chromium.close();
}
process.exit(status);
