// Watching a room from the page's lobby, on the real duomaze-server with two native headless
// runners as the players: the code typed as people type it and "Watch a room" open the watch view
// with ?watch=CODE in the address bar, and the page follows the game to the end with the players'
// trace. A room that does not exist, asked for from the keyboard or a phone's touch screen, and a
// server that does not answer end in one sentence with a way back to the lobby (Enter in the code
// field joins instead); a code that cannot be one is refused in the lobby.
//
//   node lobby_watch_test.mjs --page build/web --server build/release/server/duomaze-server
//                             --replay build/release/tools/duomaze-replay --game build/release/game
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { Checks, launchChromium, sleep, waitForState, within } from "./browser.mjs";
import { Processes, closedPort, nativeRoomCode, pageTrace, startServer } from "./rooms.mjs";

const { values: options } = parseArgs({ options: {
  page: { type: "string" }, server: { type: "string" }, replay: { type: "string" },
  game: { type: "string" } } });
const game = resolve(options.game);
const scratch = mkdtempSync(join(tmpdir(), "duomaze-lobby-watch-"));
const checks = new Checks();
const check = (ok, what) => checks.check(ok, what);
const processes = new Processes();

// A native seat of the room with the key script `keys`, writing its trace.
function nativeSeat(address, seatArgs, keys, name) {
  const keyFile = join(scratch, `${name}.keys`);
  writeFileSync(keyFile, keys);
  const trace = join(scratch, `${name}.jsonl`);
  const run = processes.start(resolve(options.replay), ["--dir", game, "--server", address,
                                                        ...seatArgs, "--keys", keyFile,
                                                        "--trace", trace]);
  return { run, trace };
}

// A lobby page (kept traces handed on to its rooms) with `typed` in the code field; on a touch
// screen of that size when `viewport` is given.
async function lobbyWith(open, lobby, typed, viewport = null) {
  const tab = await open(lobby, viewport);
  await waitForState(tab, "lobby", 20);
  await (viewport ? tab.tap("#join-code") : tab.click("#join-code"));
  await tab.keyboard.type(typed);
  return tab;
}

const records = join(scratch, "records");
mkdirSync(records);
const { address } = await startServer(processes, options.server, options.page, records);
const chromium = await launchChromium();
try {
  const errors = [];
  const open = async (url, viewport) => {
    const tab = await chromium.browser.newPage();
    tab.on("pageerror", (error) => errors.push(error.message));
    if (viewport) await tab.setViewport(viewport);
    await tab.goto(url);
    return tab;
  };

  // Two native players, 30 ms a pass; player 2 gives up at pass 120. Player 2 joins once the
  // page watches, so the page follows the whole game.
  const creator = nativeSeat(address, ["--create", "--speed", "300000"],
                             "3 left\n6 up\n19 right\n30 down\n45 up\n70 left\n", "creator");
  const code = await nativeRoomCode(creator.run, 10);
  const watcher = await lobbyWith(open, `${address}?trace`, code.replace("-", "").toLowerCase());
  await Promise.all([watcher.waitForNavigation(), watcher.click("#watch")]);
  const asked = new URL(watcher.url()).searchParams;
  check(asked.get("watch") === code && asked.has("trace") && !asked.has("join"),
        `"Watch a room" puts the room in the address bar (${watcher.url()})`);
  const title = await within(20, "the watcher's title", (async () => {
    for (;;) {
      const now = await watcher.title();
      if (now.includes("watching")) return now;
      await sleep(50);
    }
  })());
  check(title.startsWith(`duomaze \u2014 watching room ${code}`), `the page watches the room (${title})`);
  const joiner = nativeSeat(address, ["--join", code], "4 a\n20 w\n50 s\n80 d\n120 esc\n", "joiner");
  await waitForState(watcher, "ended", 30);
  for (const [name, seat] of [["creator", creator], ["joiner", joiner]]) {
    const end = await within(20, `the native ${name}'s end`, seat.run.ended);
    check(end.code === 0, `the native ${name} ends with status 0 (${JSON.stringify(end)}: ` +
                          `${seat.run.stderr.trim()})`);
  }
  const trace = readFileSync(creator.trace, "utf8");
  check(/"event":"pass","pass":120,/.test(trace) && /"event":"end"/.test(trace) &&
        readFileSync(joiner.trace, "utf8") === trace, "the players' game ran to the joiner's Escape");
  const watched = await pageTrace(watcher);
  check(watched === trace, `the watching page's trace is the players' (${watched.split("\n").length} lines)`);
  await watcher.close();

  // A room that does not exist, asked for from the keyboard alone (Tab to "Watch a room",
  // Enter) and on a phone's touch screen: one sentence, and a way back. Enter in the code field
  // joins it instead. The lobby of a server that does not answer says so when asked to watch.
  const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };
  const watchRefused = "The server did not let you watch: no room ZZZZ-ZZZZ.";
  const lobby = `${address}?trace`;
  const silent = await closedPort();
  const ways = [
    { how: "from the keyboard", lobby, typed: "zzzz-zzzz", viewport: null, says: watchRefused,
      async ask(tab) {
      await tab.keyboard.press("Tab");
      await tab.keyboard.press("Tab");
      const focused = await tab.evaluate(() => document.activeElement.id);
      check(focused === "watch", `Tab reaches "Watch a room" from the code field (${focused})`);
      await tab.keyboard.press("Enter");
    } },
    { how: "by touch", lobby, typed: "ZZZZZZZZ", viewport: phone, says: watchRefused,
      ask: (tab) => tab.tap("#watch") },
    { how: "by Enter in the field", lobby, typed: "zzzzzzzz", viewport: null,
      says: "The server did not seat you: no room ZZZZ-ZZZZ.", ask: (tab) => tab.keyboard.press("Enter") },
    { how: "of a server that does not answer", lobby: `${address}?server=http://127.0.0.1:${silent}/`,
      typed: "ZZZZ-ZZZZ", viewport: null, says: `No game server answers at ws://127.0.0.1:${silent}/play`,
      ask: (tab) => tab.click("#watch") },
  ];
  for (const { how, lobby, typed, viewport, says, ask } of ways) {
    const tab = await lobbyWith(open, lobby, typed, viewport);
    await Promise.all([tab.waitForNavigation(), ask(tab)]);
    await waitForState(tab, "failed", 20);
    const said = await tab.$eval("#message", (element) => element.firstChild.textContent);
    check(said.startsWith(says), `a room that cannot be watched, ${how}: one sentence ("${said}")`);
    await Promise.all([tab.waitForNavigation(), tab.click("#back-to-lobby")]);
    await waitForState(tab, "lobby", 10);
    const back = new URL(tab.url()).searchParams;
    check(!back.has("watch") && !back.has("join"), `${how}: "Back to the lobby" leads there (${tab.url()})`);
    await tab.close();
  }

  // A code that cannot be one stays in the lobby, which says what a code looks like.
  const wrong = await lobbyWith(open, `${address}?trace`, "ABCD");
  await wrong.click("#watch");
  const problem = await wrong.waitForFunction(
    () => document.getElementById("join-problem").textContent || false,
    { timeout: 5000, polling: 20 }).then((handle) => handle.jsonValue());
  check(problem === "A room code is 8 letters and digits, like ABCD-EFGH." &&
        (await wrong.evaluate(() => document.getElementById("screen").dataset.state)) === "lobby",
        `a code that cannot be one is refused in the lobby ("${problem}")`);
  await wrong.close();

  check(errors.length === 0, `no error on the pages (${errors.slice(0, 3).join("; ")})`);
} catch (error) {
  check(false, `the lobby's watch session runs through (${error.message})`);
} finally {
  await chromium.close();
  await processes.stop();
  rmSync(scratch, { recursive: true, force: true });
}
checks.finish();
