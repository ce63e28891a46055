// The page in a room of the real duomaze-server, which serves it: Debian's Chromium, headless,
// plays one seat and the native headless runner (duomaze-replay --server) or a second page the
// other. Both ends must write the same trace, and the server's key log must replay to it; the
// server must find the two games' outcomes and trace digests alike, so the page's SHA-256 of its
// levels and of its trace are the native ones. Also: the lobby creates a room; a room that does
// not exist, a server that does not answer and levels that differ each end in one sentence with
// a way back to the lobby. A page that watches a room mid-game writes the players' trace.
//
//   node online_test.mjs --page build/web --server build/release/server/duomaze-server
//                        --replay build/release/tools/duomaze-replay --game build/release/game
import { createHash } from "node:crypto";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { parseArgs } from "node:util";
import { Checks, launchChromium, sleep, waitForState, within } from "./browser.mjs";
import { Processes, checkUnplayable, closedPort, keyLogOf, nativeRoomCode, pageTrace,
         replayKeyLog as replayWith, roomCodeShown, roomStatusMatching, startServer } from "./rooms.mjs";

const { values: options } = parseArgs({ options: {
  page: { type: "string" }, server: { type: "string" }, replay: { type: "string" },
  game: { type: "string" } } });
const game = resolve(options.game);
const scratch = mkdtempSync(join(tmpdir(), "duomaze-online-"));
const checks = new Checks();
const check = (ok, what) => checks.check(ok, what);
const processes = new Processes();
const start = (program, args) => processes.start(program, args);
let replays = 0;
const replayKeyLog = (keyLog) => replayWith(options.replay, game, keyLog,
                                            join(scratch, `replayed-${++replays}.jsonl`));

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
  // A page watches the room from here, mid-game: it catches up, then follows to the end.
  const watcher = await open(`${address}?watch=${room}&trace`);
  const watcherTitle = await within(20, "the watcher's title", (async () => {
    for (;;) {
      const title = await watcher.title();
      if (title.includes("watching")) return title;
      await sleep(50);
    }
  })());
  check(watcherTitle.startsWith(`duomaze \u2014 watching room ${room}`),
        `the watcher's title says so (${watcherTitle})`);
  await creator.bringToFront();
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
  check(replayKeyLog(keyLogOf(records, room)) === trace, "the server's key log replays to the page's trace");
  const watched = await pageTrace(watcher);
  check(watched === trace, `the watching page's trace is the players' (${watched.split("\n").length} lines)`);
  await watcher.close();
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
  check(replayKeyLog(keyLogOf(records, pair)) === firstTrace,
        "the server's key log of the two pages' room replays to their trace");
  await Promise.all([first.close(), second.close()]);

  // Rooms that cannot be played: one sentence each, and a way back to the lobby. Levels that
  // differ: a native seat creates a room in a folder whose victory picture has one byte more.
  const otherGame = join(scratch, "other-game");
  cpSync(game, otherGame, { recursive: true });
  writeFileSync(join(otherGame, "victory.pcx"), Buffer.concat([readFileSync(join(game, "victory.pcx")),
                                                               Buffer.from([0])]));
  const otherCreator = start(resolve(options.replay), ["--dir", otherGame, "--server", address, "--create"]);
  const otherRoom = await nativeRoomCode(otherCreator, 10);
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
    await checkUnplayable(check, open, address + query, says, what);
  }

  check(errors.length === 0, `no error on the pages (${errors.slice(0, 3).join("; ")})`);
} catch (error) {
  check(false, `the online session runs through (${error.message})`);
} finally {
  await chromium.close();
  await processes.stop();
  rmSync(scratch, { recursive: true, force: true });
}
checks.finish();
