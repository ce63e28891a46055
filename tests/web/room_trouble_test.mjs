// A page's room when something goes wrong mid-way, on the real duomaze-server with the native
// headless runner as the other seat: the tab closes (the partner is told at once, not after the
// room's long pause), a third player knocks on a full room (one sentence, back to the lobby), and
// the page's link is cut once by a proxy (the page rejoins its seat and its game ends as the
// partner's, as the server's key log replays; a page watching through the proxy watches again
// and writes the same trace).
//
//   node room_trouble_test.mjs --page build/web --server build/release/server/duomaze-server
//                              --replay build/release/tools/duomaze-replay --game build/release/game
//                              --proxy tests/net/delay_proxy.py
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { Checks, launchChromium, sleep, waitForState, within } from "./browser.mjs";
import { Processes, checkUnplayable, keyLogOf, pageTrace, replayKeyLog, roomCodeShown,
         roomStatusMatching, startServer } from "./rooms.mjs";

const { values: options } = parseArgs({ options: {
  page: { type: "string" }, server: { type: "string" }, replay: { type: "string" },
  game: { type: "string" }, proxy: { type: "string" } } });
const game = resolve(options.game);
const scratch = mkdtempSync(join(tmpdir(), "duomaze-trouble-"));
const checks = new Checks();
const check = (ok, what) => checks.check(ok, what);
const processes = new Processes();

// The native runner joins `code` as player 2 with the key script `keys`, writing its trace.
function nativeJoiner(address, code, keys, name) {
  const keyFile = join(scratch, `${name}.keys`);
  writeFileSync(keyFile, keys);
  const trace = join(scratch, `${name}.jsonl`);
  const run = processes.start(resolve(options.replay), ["--dir", game, "--server", address,
                                                        "--join", code, "--keys", keyFile,
                                                        "--trace", trace]);
  return { run, trace };
}

// Player 1 on the page types a quick speed and moves a little.
async function playAsCreator(tab) {
  await waitForState(tab, "prompt", 30);
  await tab.keyboard.type("300000");
  await tab.keyboard.press("Enter");
  await waitForState(tab, "playing", 20);
  for (const key of ["ArrowUp", "ArrowLeft"]) {
    await tab.keyboard.press(key);
    await sleep(120);
  }
}

const records = join(scratch, "records");
mkdirSync(records);
const { run: server, address } = await startServer(processes, options.server, options.page, records);
const chromium = await launchChromium();
try {
  const errors = [];
  const open = async (url) => {
    const tab = await chromium.browser.newPage();
    tab.on("pageerror", (error) => errors.push(error.message));
    await tab.goto(url);
    return tab;
  };

  // A full room: a third player gets one sentence. Then the page's tab closes mid-game: the
  // native seat hears that player 1 left and ends by itself, long before the room would give up
  // on a silent seat (2 minutes).
  const leaver = await open(`${address}?create`);
  const code = await roomCodeShown(leaver, 20);
  const stayer = nativeJoiner(address, code, "2000 esc\n", "stayer");
  await playAsCreator(leaver);
  await checkUnplayable(check, open, `${address}?join=${code}`,
                        `The server did not seat you: room ${code} is full.`, "a full room");
  const closedAt = Date.now();
  await leaver.close();
  const stayerEnd = await within(10, "the native seat's end after the tab closed", stayer.run.ended)
    .catch((error) => ({ error: error.message }));
  const took = Date.now() - closedAt;
  check(stayerEnd.code === 0 && /room ended: player 1 left/.test(stayer.run.stderr),
        `a closed tab tells the partner at once: it ends in ${took} ms, as for a partner who ` +
        `left (${JSON.stringify(stayerEnd)}: ${stayer.run.stderr.trim().split("\n").pop()})`);
  const stayerLog = readFileSync(keyLogOf(records, code), "utf8");
  check(/^#@ end \d+ \d+ player 1 left$/m.test(stayerLog),
        `the server's key log ends with player 1 leaving (${stayerLog.trim().split("\n").pop()})`);

  // The page plays through a proxy that cuts its link once, mid-game, and lets no one through
  // for 1.5 s after (on loopback a page is back within milliseconds, too soon for its status
  // line to show it); the native seat is connected straight to the server.
  const { run: proxy, match } = await processes.startReading("python3", [
    resolve(options.proxy), "--target", new URL(address).host, "--cut-on-signal",
    "--down-ms", "1500", "--max-seconds", "120"], /^proxy on (127\.0\.0\.1:[0-9]+)$/);
  const cutter = await open(`${address}?server=ws://${match[1]}/&create&trace`);
  const room = await roomCodeShown(cutter, 20);
  // A second page watches the room through the same proxy: the cut breaks its link as well.
  const watcher = await open(`${address}?server=ws://${match[1]}/&watch=${room}&trace`);
  await roomStatusMatching(watcher, /^watching room/, 20);
  await cutter.bringToFront();
  const partner = nativeJoiner(address, room, "4 d\n9 x\n200 esc\n", "partner");
  await playAsCreator(cutter);
  proxy.child.kill("SIGUSR1");
  const lost = await roomStatusMatching(cutter, /reconnecting|link lost/, 10);
  check(lost !== null, `the page shows its lost link (${lost})`);
  const watcherLost = await roomStatusMatching(watcher, /reconnecting/, 10);
  check(watcherLost !== null, `the watching page shows its lost link (${watcherLost})`);
  await waitForState(cutter, "ended", 40);
  const partnerEnd = await within(30, "the native seat's end", partner.run.ended);
  check(partnerEnd.code === 0,
        `the partner's game ends by itself (${JSON.stringify(partnerEnd)}: ${partner.run.stderr.trim()})`);
  check(/^cut$/m.test(proxy.stderr), "the proxy cut the page's link");
  const trace = await pageTrace(cutter);
  const native = readFileSync(partner.trace, "utf8");
  check(trace.length > 0 && trace === native && /"event":"pass","pass":200,/.test(trace),
        `after the cut the page rejoined, and its game ended as the partner's ` +
        `(${trace.split("\n").length} and ${native.split("\n").length} lines)`);
  check(replayKeyLog(options.replay, game, keyLogOf(records, room), join(scratch, "replayed.jsonl")) === trace,
        "the server's key log of the cut room replays to the page's trace");
  await cutter.close();
  await waitForState(watcher, "ended", 20);
  const watched = await pageTrace(watcher);
  const watches = server.stderr.match(new RegExp(`room ${room}: watched by connection`, "g")) || [];
  check(watched === trace && watches.length === 2,
        `after the cut the watching page watched again (${watches.length} times in all), and its ` +
        `trace is the players' (${watched.split("\n").length} lines)`);
  await watcher.close();

  check(errors.length === 0, `no error on the pages (${errors.slice(0, 3).join("; ")})`);
} catch (error) {
  check(false, `the session runs through (${error.message})`);
} finally {
  await chromium.close();
  await processes.stop();
  rmSync(scratch, { recursive: true, force: true });
}
checks.finish();
