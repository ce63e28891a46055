// Measures the page in Debian's Chromium: the size of its files, the time from loading it to
// the speed prompt, and the share of one core its tab uses while the game plays at speed
// 1000000 (0.1 s a pass), from Chromium's performance metrics.
//
//   node measure.mjs --page build/web [--seconds 10]
import { readdirSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { launchChromium, serve, waitForState } from "./browser.mjs";

const { values: options } = parseArgs({ options: {
  page: { type: "string" }, seconds: { type: "string", default: "10" } } });
const page = resolve(options.page);
const pageFiles = ["index.html", "duomaze.js", "duomaze.wasm"];
const bytes = pageFiles.reduce((sum, file) => sum + statSync(join(page, file)).size, 0);
console.log(`page files: ${pageFiles.join(", ")}: ${bytes} bytes (${(bytes / 1024).toFixed(0)} KiB)`);
if (readdirSync(page).some((file) => file.endsWith(".data"))) {
  console.log("note: the folder also holds .data files");
}

const { server, address } = await serve(page);
const chromium = await launchChromium();
try {
  const tab = await chromium.browser.newPage();
  await tab.goto(address);
  await waitForState(tab, "prompt", 60);
  // The page's clock starts when the navigation does.
  const toPrompt = await tab.evaluate(() => performance.now());
  console.log(`load to prompt: ${toPrompt.toFixed(0)} ms`);

  await tab.keyboard.type("1000000");
  await tab.keyboard.press("Enter");
  await waitForState(tab, "playing", 10);
  const session = await tab.createCDPSession();
  await session.send("Performance.enable");
  const metric = async () => {
    const { metrics } = await session.send("Performance.getMetrics");
    return Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
  };
  const before = await metric();
  await new Promise((done) => setTimeout(done, Number(options.seconds) * 1000));
  const after = await metric();
  const state = await tab.$eval("#screen", (canvas) => canvas.dataset.state);
  const wall = after.Timestamp - before.Timestamp;
  const share = (name) => (100 * (after[name] - before[name]) / wall).toFixed(1);
  console.log(`playing at 1000000 for ${wall.toFixed(1)} s (game ${state === "playing" ? "still running" : "ended meanwhile"}):` +
              ` TaskDuration ${share("TaskDuration")}% of one core, ScriptDuration ${share("ScriptDuration")}%`);
} finally {
  await chromium.close();
  server.close();
}
