// The browser version in a real browser: Debian's chromium, headless, with WebGL 2 on the CPU, opens
// the built page from a local server and plays it as a person on a phone would, with touch taps
// sent through the browser's own input (DevTools' Input.dispatchTouchEvent).
//
//   node tests/web/browser_test.mjs --web build/web --chromium /usr/bin/chromium
//        --replay assets/replays/stage01.replay [--pictures DIR]
//
// It checks that the page loads without a console error and shows the title over the stage, that
// after a tap on Play the stage shows (many colours, water at the bottom) and the taps of stage 1's
// shipped replay win it (each later by the frames the title stood), that after a mouse click on
// the result button and opening the page again stage 2 is shown (the level, the stars and the
// analytics lines are kept in the browser's storage), and that a corrupt stored settings file is
// kept aside and replaced by defaults as on the desktop.
// It prints the loading figures (bytes, compressed bytes, time to the first frame) on the way.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";
import { serve } from "../../web/serve.mjs";
import { Browser } from "./cdp_browser.mjs";
import { decodePng } from "./png.mjs";

const { values: options } = parseArgs({
  options: {
    web: { type: "string" },
    chromium: { type: "string", default: "chromium" },
    replay: { type: "string" },
    pictures: { type: "string" },
  },
});
assert.ok(options.web && options.replay, "give --web FOLDER and --replay FILE");
if (!existsSync(join(options.web, "blastwater.wasm"))) {
  console.log(`skipped: the browser version is not built in ${options.web} (make web builds it)`);
  process.exit(77);
}

const screen = { width: 720, height: 1280 };
const secondsToStart = 90; // generous: CI machines are small and SwiftShader draws on the CPU
const replay = JSON.parse(readFileSync(options.replay, "utf8"));
assert.deepEqual(replay.size, [screen.width, screen.height], "the replay was recorded at 720x1280");
assert.equal(replay.stage, 0, "the replay plays stage 1");

function sleep(ms) {
  return new Promise((done) => setTimeout(done, ms));
}

async function waitFor(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  let lastError;
  while (Date.now() < end) {
    try {
      const value = await test();
      if (value) {
        return value;
      }
    } catch (error) {
      lastError = error; // the page is between two documents while it loads
    }
    await sleep(5);
  }
  throw new Error(`timed out waiting for ${what}${lastError ? ` (last error: ${lastError.message})` : ""}`);
}

// What the page said: console calls, uncaught exceptions and the browser's own error entries.
const said = [];
function lines(from, type) {
  return said.slice(from).filter((entry) => type === undefined || entry.type === type).map((entry) => entry.text);
}
function problems(from, allowed = []) {
  return said
    .slice(from)
    .filter((entry) => entry.type === "error" || entry.type === "exception" || /^\[error\]/.test(entry.text))
    .filter((entry) => !allowed.some((pattern) => pattern.test(entry.text)))
    .map((entry) => `${entry.type}: ${entry.text}`);
}

// Pixel checks of a screenshot.
function judge(picture) {
  const colours = new Set();
  for (let y = 0; y < picture.height; y += 4) {
    for (let x = 0; x < picture.width; x += 4) {
      const [r, g, b] = picture.pixel(x, y);
      colours.add((r << 16) | (g << 8) | b);
    }
  }
  // Water: a saturated blue to blue-green, red low and blue well above it (the pale sky, the sand, the
  // greys and the result panel's veil are none of it), in the lower 40% of the screen, below the island.
  let water = 0;
  let total = 0;
  for (let y = Math.floor(picture.height * 0.6); y < picture.height; y += 2) {
    for (let x = 0; x < picture.width; x += 2) {
      const [r, , b] = picture.pixel(x, y);
      water += r < 120 && b > r + 70 ? 1 : 0;
      ++total;
    }
  }
  return { colours: colours.size, water: water / total };
}

const server = await serve(options.web, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await Browser.launch(options.chromium, [`--window-size=${screen.width},${screen.height}`]);
const failures = [];
let passed = 0;
async function check(name, body) {
  try {
    await body();
    ++passed;
    console.log(`ok - ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`not ok - ${name}\n  ${String(error.stack ?? error).replaceAll("\n", "\n  ")}`);
  }
}

try {
  const page = await browser.newPage();
  page.onEvent((method, params) => {
    if (method === "Runtime.consoleAPICalled") {
      const text = params.args.map((arg) => (arg.value !== undefined ? String(arg.value) : arg.description)).join(" ");
      said.push({ type: params.type, text });
    } else if (method === "Runtime.exceptionThrown") {
      const details = params.exceptionDetails;
      said.push({ type: "exception", text: details.exception?.description ?? details.text });
    } else if (method === "Log.entryAdded" && params.entry.level === "error") {
      said.push({ type: "error", text: `${params.entry.text} ${params.entry.url ?? ""}`.trim() });
    }
  });
  await page.send("Runtime.enable");
  await page.send("Log.enable");
  await page.send("Page.enable");
  await page.send("Emulation.setDeviceMetricsOverride", {
    width: screen.width,
    height: screen.height,
    deviceScaleFactor: 1,
    mobile: true,
  });
  await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });

  const frame = () => page.evaluate("typeof _bw_frame_number === 'function' ? _bw_frame_number() : 0");
  const locate = async (name) => {
    const text = await page.evaluate(`Module.ccall('bw_locate', 'string', ['string'], [${JSON.stringify(name)}])`);
    return text ? text.split(",").map(Number) : null;
  };
  const storageIdle = () => page.evaluate("!!Module.bwStorage && !Module.bwStorage.busy");
  const readData = (name) =>
    page.evaluate(`(() => { try { return FS.readFile('/data/${name}', { encoding: 'utf8' }); } catch (e) { return null; } })()`);
  const started = (from, level) => lines(from).some((text) => text === `[info] [Orvane Analytics] Started. Level ${level}`);
  // Opens `how` (an address, or "reload"); resolves when the stage's first frame is up, with the time
  // it took.
  const open = async (how) => {
    await page.send(how === "reload" ? "Page.reload" : "Page.navigate", how === "reload" ? {} : { url: how });
    await waitFor("the first frame of the stage", async () => (await frame()) > 0, secondsToStart);
    return page.evaluate("Module.firstFrameAt");
  };
  const picture = async (name) => {
    const png = await page.screenshot();
    if (options.pictures) {
      mkdirSync(options.pictures, { recursive: true });
      writeFileSync(join(options.pictures, name), png);
    }
    return decodePng(png);
  };

  let sizes = "";
  let compressed = 0;
  for (const file of readdirSync(options.web).sort()) {
    const bytes = readFileSync(join(options.web, file));
    const packed = gzipSync(bytes, { level: 9 }).length;
    compressed += packed;
    sizes += ` ${file} ${(bytes.length / 1e6).toFixed(2)} MB (${(packed / 1e6).toFixed(2)} MB gzip);`;
  }
  console.log(`# page:${sizes} together ${(compressed / 1e6).toFixed(2)} MB compressed`);

  let firstLoad = 0;
  // A player's page starts on the title over the stored stage, which stands still under it; Play is
  // tapped at this frame, which becomes the stage's first, so the replay's taps come that much later.
  const playFrame = 6;
  const shift = playFrame - 1;
  const tapAt = async (frameNumber, x, y) => {
    // The tap lands between the frame before its own and its own: the game waits there for it.
    await page.evaluate(`_bw_hold_at_frame(${frameNumber - 1})`);
    await waitFor(`frame ${frameNumber - 1}`, async () => (await frame()) === frameNumber - 1, 60);
    await page.tap(x, y);
    await page.evaluate("_bw_hold_at_frame(0)");
  };
  await check("the page loads and shows the title over stage 1 without a console error", async () => {
    const ms = await open(`${url}?hold=${playFrame - 1}`);
    console.log(`# opening the page to the first frame of the stage: ${Math.round(ms)} ms`);
    await waitFor("the frames before Play", async () => (await frame()) === playFrame - 1, 30);
    assert.ok(started(firstLoad, 1), `the game started at stage 1; it said:\n${lines(firstLoad).join("\n")}`);
    assert.ok((await locate("PlayButton")) !== null, "the title shows its Play button");
    // The browser's own OpenAL plays, over Web Audio (it waits for the first tap to be heard).
    assert.ok(lines(firstLoad).some((text) => text.startsWith("[info] Sound: ")),
      `the game plays its sound; it said:\n${lines(firstLoad).join("\n")}`);
    const { colours } = judge(await picture("title.png"));
    assert.ok(colours > 20, `the canvas shows the title over a stage, not a blank (${colours} colours)`);
    assert.deepEqual(problems(firstLoad), []);
  });

  await check("Play, then quick taps at the frames of the shipped replay win stage 1", async () => {
    const [px, py] = await locate("PlayButton");
    await tapAt(playFrame, px, py);
    await waitFor("the title to go", async () => (await locate("PlayButton")) === null, 30);
    const first = replay.taps[0].frame + shift;
    await page.evaluate(`_bw_hold_at_frame(${first - 1})`);
    await waitFor(`frame ${first - 1}`, async () => (await frame()) === first - 1, 60);
    const { colours, water } = judge(await picture("stage01.png"));
    assert.ok(colours > 20, `the canvas shows a stage, not a blank (${colours} colours)`);
    assert.ok(water > 0.1, `the bottom of the screen shows water (${(water * 100).toFixed(0)}% of it)`);
    for (const tap of replay.taps) {
      assert.equal(tap.hold, 1, "a quick tap is seen held for one frame");
      await tapAt(tap.frame + shift, tap.x, tap.y);
    }
    await waitFor("the result panel", async () => (await locate("RestartButton")) !== null, 60);
    assert.ok((await locate("WinText")) !== null, "the panel says the stage is won");
    await picture("stage01-won.png");
    assert.deepEqual(problems(firstLoad), []);
  });

  await check("after a mouse click on the result button and opening the page again, stage 2 is shown and the progress is kept", async () => {
    const [x, y] = await locate("RestartButton");
    const before = said.length;
    await page.click(x, y);
    await waitFor("stage 2 to start", async () => started(before, 2), 30);
    assert.ok(lines(before).includes("[info] [Orvane Analytics] Complete. Level 1"));
    await waitFor("the level to be stored", async () => (await storageIdle()) && (await readData("settings.json")), 30);
    const stored = JSON.parse(await readData("settings.json"));
    assert.equal(stored.level, 1);
    assert.equal(stored.furthest, 1);
    assert.ok(stored["stars.1"] >= 1, "the stars are kept beside the level");

    // Opened again, as a script opens it: without the title, so the stage shows at once.
    const reload = said.length;
    const ms = await open(`${url}?title=0`);
    console.log(`# opening the page again to the first frame of the stage: ${Math.round(ms)} ms`);
    await waitFor("a few frames", async () => (await frame()) >= 10, 30);
    assert.ok(started(reload, 2), `stage 2 is shown after the reload; the game said:\n${lines(reload).join("\n")}`);
    assert.ok(!started(reload, 1));
    const { colours, water } = judge(await picture("stage02.png"));
    assert.ok(colours > 20 && water > 0.1, `stage 2 is drawn (${colours} colours, ${(water * 100).toFixed(0)}% water)`);
    const events = (await readData("analytics.jsonl")).trim().split("\n").map((line) => JSON.parse(line));
    const kinds = events.map((event) => `${event.event} ${event.level}`);
    assert.deepEqual(kinds, ["level_started 1", "level_complete 1", "level_started 2", "level_started 2"]);
    assert.deepEqual(problems(before), []);
  });

  await check("a corrupt stored settings file is kept aside and the game starts from the first stage", async () => {
    const garbage = '{"level": "two"';
    await page.evaluate(
      `FS.writeFile('/data/settings.json', ${JSON.stringify(garbage)}); new Promise((done) => FS.syncfs(false, done))`,
    );
    const reload = said.length;
    await open(`${url}?title=0`);
    await waitFor("a few frames", async () => (await frame()) >= 10, 30);
    assert.ok(started(reload, 1), `the game starts at stage 1; it said:\n${lines(reload).join("\n")}`);
    assert.ok(
      lines(reload).some((text) => /^\[error\] Settings file \/data\/settings\.json is corrupt .*kept aside/.test(text)),
      "one error line says so",
    );
    await waitFor("the storage to settle", storageIdle, 30);
    assert.equal(await readData("settings.json.corrupt"), garbage);
    assert.equal(await readData("settings.json"), null, "nothing is stored until the next win");
    assert.deepEqual(problems(reload, [/^\[error\] Settings file .* is corrupt/]), []);
  });
} finally {
  await browser.close();
  server.close();
}

console.log(`${passed} passed, ${failures.length} failed`);
process.exitCode = failures.length === 0 ? 0 : 1;
