// Frame time of one stage in the browser version against the desktop window, in one sitting:
// headless chromium with WebGL 2 on the CPU (SwiftShader) plays the built page (build/web/) with
// ?bench=N, as fast as it draws; the desktop program plays the same stage with --bench-frames N in
// a window under Xvfb with Mesa's software OpenGL. The desktop's figure is its median frame, from
// taking the input to the drawing finished. WebGL's finish does not wait for the browser's GPU
// process, so the browser's own median frame leaves the drawing out; its figure here is the mean
// time between animation frames, unthrottled, which the drawing paces. This prints both and their
// ratio.
//
//   node bench/web_frame_bench.mjs [--stage 12] [--frames 600] [--web build/web]
//        [--desktop build/release/app/blastwater] [--chromium chromium]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { serve } from "../web/serve.mjs";
import { Browser } from "../tests/web/cdp_browser.mjs";

const { values: options } = parseArgs({
  options: {
    stage: { type: "string", default: "12" },
    frames: { type: "string", default: "600" },
    web: { type: "string", default: "build/web" },
    desktop: { type: "string", default: "build/release/app/blastwater" },
    chromium: { type: "string", default: "chromium" },
  },
});
const stage = Number(options.stage);
const frames = Number(options.frames);
const size = { width: 720, height: 1280 };

function median(line) {
  const found = /median frame ([0-9.]+) ms, median drawing ([0-9.]+) ms/.exec(line);
  if (!found) {
    throw new Error(`no median in: ${line}`);
  }
  return { frame: Number(found[1]), drawing: Number(found[2]) };
}

async function browserRun() {
  const server = await serve(options.web, 0);
  // Animation frames as fast as the page draws, not at the display's rate.
  const browser = await Browser.launch(options.chromium, [
    `--window-size=${size.width},${size.height}`,
    "--disable-gpu-vsync",
    "--disable-frame-rate-limit",
  ]);
  try {
    const page = await browser.newPage();
    const result = new Promise((done, fail) => {
      page.onEvent((method, params) => {
        if (method === "Runtime.consoleAPICalled") {
          const text = params.args.map((arg) => String(arg.value ?? arg.description)).join(" ");
          if (text.includes("render bench:")) {
            done(text);
          } else if (params.type === "error") {
            fail(new Error(text));
          }
        }
      });
    });
    await page.send("Runtime.enable");
    await page.send("Emulation.setDeviceMetricsOverride", { ...size, deviceScaleFactor: 1, mobile: true });
    const started = Date.now();
    await page.send("Page.navigate", {
      url: `http://127.0.0.1:${server.address().port}/?level=${stage}&bench=${frames}&title=0`,
    });
    let timer;
    const line = await Promise.race([
      result,
      new Promise((_, fail) => {
        timer = setTimeout(() => fail(new Error("the page's bench did not finish")), 600000);
      }),
    ]);
    clearTimeout(timer);
    return { line, seconds: (Date.now() - started) / 1000 };
  } finally {
    await browser.close();
    server.close();
  }
}

function desktopRun() {
  const data = mkdtempSync(join(tmpdir(), "bw-bench-"));
  try {
    writeFileSync(join(data, "settings.json"), JSON.stringify({ level: stage - 1 }));
    const out = execFileSync(
      "xvfb-run",
      ["-a", "-s", "-screen 0 2400x2400x24", options.desktop, "--bench-frames", String(frames),
        "--size", `${size.width}x${size.height}`, "--data-dir", data],
      { encoding: "utf8" },
    );
    return out.split("\n").find((text) => text.includes("render bench:"));
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

const desktop = desktopRun();
const web = await browserRun();
const d = median(desktop);
const paced = /animation frames every ([0-9.]+) ms/.exec(web.line);
if (!paced) {
  throw new Error(`no animation-frame time in: ${web.line}`);
}
const w = Number(paced[1]);
console.log(`stage ${stage}, ${frames} frames at ${size.width}x${size.height}`);
console.log(`desktop (Mesa, Xvfb): ${desktop.trim()}`);
console.log(`browser (SwiftShader): ${web.line.trim()} (page opened to bench done: ${web.seconds.toFixed(1)} s)`);
console.log(`frame time: browser ${w.toFixed(2)} ms, desktop ${d.frame.toFixed(2)} ms, ratio ${(w / d.frame).toFixed(2)}`);
