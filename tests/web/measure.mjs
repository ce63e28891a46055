// Measures the page in Debian's Chromium: the size of its files, the time from loading it to
// the speed prompt, and the share of one core its tab uses while the game plays at speed
// 1000000 (0.1 s a pass), from Chromium's performance metrics. With --server, online as well:
// the time from loading the page from duomaze-server to its lobby, from opening a join link to
// the first pass on the page's canvas (the native runner created the room and moves in the
// first pass), and the tab's share of a core while it plays the room at speed 1000000.
//
//   node measure.mjs --page build/web [--seconds 10] [--server build/release/server/duomaze-server
//                    --replay build/release/tools/duomaze-replay --game build/release/game]
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { parseArgs } from "node:util";
import { launchChromium, serve, waitForState } from "./browser.mjs";

const { values: options } = parseArgs({ options: {
  page: { type: "string" }, seconds: { type: "string", default: "10" }, server: { type: "string" },
  replay: { type: "string" }, game: { type: "string" } } });

// The tab's share of one core over `seconds`, from Chromium's performance metrics.
async function coreShare(tab, seconds) {
  const session = await tab.createCDPSession();
  await session.send("Performance.enable");
  const metric = async () => {
    const { metrics } = await session.send("Performance.getMetrics");
    return Object.fromEntries(metrics.map(({ name, value }) => [name, value]));
  };
  const before = await metric();
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const after = await metric();
  const wall = after.Timestamp - before.Timestamp;
  const share = (name) => (100 * (after[name] - before[name]) / wall).toFixed(1);
  return { wall: wall.toFixed(1), task: share("TaskDuration"), script: share("ScriptDuration") };
}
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
  const offline = await coreShare(tab, Number(options.seconds));
  const state = await tab.$eval("#screen", (canvas) => canvas.dataset.state);
  console.log(`playing at 1000000 for ${offline.wall} s (game ${state === "playing" ? "still running" : "ended meanwhile"}):` +
              ` TaskDuration ${offline.task}% of one core, ScriptDuration ${offline.script}%`);
  await tab.close();
  if (options.server) {
    await measureOnline();
  }
} finally {
  await chromium.close();
  server.close();
}

async function measureOnline() {
  const scratch = mkdtempSync(join(tmpdir(), "duomaze-measure-"));
  const children = [];
  const run = (program, args) => {
    const child = spawn(program, args, { stdio: ["ignore", "pipe", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (data) => { stderr += data; });
    children.push(child);
    return { child, stderr: () => stderr };
  };
  const until = async (seconds, what, probe) => {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const value = probe();
      if (value) return value;
      if (Date.now() > end) throw new Error(`${what}: nothing after ${seconds} s`);
      await new Promise((done) => setTimeout(done, 20));
    }
  };
  try {
    const server = run(resolve(options.server), ["--listen", "127.0.0.1:0", "--web", resolve(options.page)]);
    const first = await new Promise((done) => createInterface({ input: server.child.stdout }).once("line", done));
    const address = /^listening on (http:\/\/127\.0\.0\.1:[0-9]+\/)$/.exec(first)[1];

    const lobby = await chromium.browser.newPage();
    await lobby.goto(address);
    await waitForState(lobby, "lobby", 30);
    console.log(`online: load to the lobby: ${(await lobby.evaluate(() => performance.now())).toFixed(0)} ms`);
    await lobby.close();

    // The native seat moves in the first pass and plays long enough for the measurement.
    const keys = join(scratch, "creator.keys");
    const passes = Math.ceil(Number(options.seconds) * 10) + 200;
    writeFileSync(keys, `1 right\n${passes} esc\n`);
    const creator = run(resolve(options.replay), ["--dir", resolve(options.game), "--server", address,
                                                  "--create", "--speed", "1000000", "--keys", keys]);
    const room = await until(10, "the room's code",
                             () => /^room ([2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4})$/m.exec(creator.stderr())?.[1]);
    const tab = await chromium.browser.newPage();
    await tab.goto(`${address}?join=${room}`);
    await waitForState(tab, "playing", 30);
    // The first picture of the maze is the level before its first pass; the first pass moves
    // player 1 and so changes it.
    const firstPass = await tab.evaluate(() => new Promise((done) => {
      const canvas = document.getElementById("screen");
      const sum = () => canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data
        .reduce((total, value, at) => (total + value * (at % 251 + 1)) % 1000000007, 0);
      const start = sum();
      const look = () => {
        if (sum() !== start) {
          done(performance.now());
        } else {
          setTimeout(look, 5);
        }
      };
      look();
    }));
    console.log(`online: join link to the first pass: ${firstPass.toFixed(0)} ms`);
    const online = await coreShare(tab, Number(options.seconds));
    const state = await tab.$eval("#screen", (canvas) => canvas.dataset.state);
    console.log(`online: playing the room at 1000000 for ${online.wall} s (game ${state === "playing" ? "still running" : "ended meanwhile"}):` +
                ` TaskDuration ${online.task}% of one core, ScriptDuration ${online.script}%`);
    await tab.close();
  } finally {
    for (const child of children) {
      if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    }
    rmSync(scratch, { recursive: true, force: true });
  }
}
