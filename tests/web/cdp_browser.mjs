// A small client of the browser's DevTools protocol over a pipe (Chromium's --remote-debugging-pipe:
// JSON messages ending in a NUL byte, commands on the child's fd 3, answers and events on its fd 4),
// so the browser test needs no package beyond node and Debian's chromium.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/// Chromium's switches for a headless run with WebGL 2 on the CPU (SwiftShader through ANGLE).
export const headlessSwitches = [
  "--headless=new",
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
  "--no-first-run",
  "--no-default-browser-check",
  "--disable-extensions",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--mute-audio",
  "--hide-scrollbars",
];

export class Browser {
  /// Starts `executable` headless with its own empty profile. `extraSwitches` are added.
  static async launch(executable, extraSwitches = []) {
    const profile = mkdtempSync(join(tmpdir(), "bw-browser-"));
    const switches = [...headlessSwitches, `--user-data-dir=${profile}`, "--remote-debugging-pipe", ...extraSwitches];
    // Root cannot use Chromium's sandbox; CI runs as root.
    if (process.getuid && process.getuid() === 0) {
      switches.push("--no-sandbox");
    }
    const child = spawn(executable, [...switches, "about:blank"], {
      stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"],
    });
    const browser = new Browser(child, profile);
    await browser.send("Target.getTargets");
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = new Set();
    this.stderr = "";
    this.exited = false;
    let pending = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      pending = Buffer.concat([pending, chunk]);
      let end;
      while ((end = pending.indexOf(0)) >= 0) {
        const message = JSON.parse(pending.subarray(0, end).toString("utf8"));
        pending = pending.subarray(end + 1);
        this.receive(message);
      }
    });
    child.stderr.on("data", (chunk) => {
      this.stderr = (this.stderr + chunk.toString()).slice(-20000);
    });
    child.on("exit", (code, signal) => {
      this.exited = true;
      const failure = new Error(`the browser exited (${code ?? signal}); its last words:\n${this.stderr}`);
      for (const { fail } of this.waiting.values()) {
        fail(failure);
      }
      this.waiting.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiter = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (!waiter) {
        return;
      }
      if (message.error) {
        waiter.fail(new Error(`${waiter.method}: ${message.error.message}`));
      } else {
        waiter.done(message.result);
      }
      return;
    }
    for (const listener of this.listeners) {
      listener(message);
    }
  }

  /// Sends a command (to the page of `sessionId`, when given) and resolves to its result.
  send(method, params = {}, sessionId = undefined) {
    if (this.exited) {
      return Promise.reject(new Error(`${method}: the browser is gone`));
    }
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) {
      message.sessionId = sessionId;
    }
    return new Promise((done, fail) => {
      this.waiting.set(id, { done, fail, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  /// Calls `listener(message)` for every event.
  onEvent(listener) {
    this.listeners.add(listener);
  }

  /// Opens a new page and attaches to it; resolves to a `Page`.
  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    return new Page(this, sessionId);
  }

  async close() {
    if (!this.exited) {
      const gone = new Promise((done) => this.child.once("exit", done));
      this.send("Browser.close").catch(() => {});
      const timer = setTimeout(() => this.child.kill("SIGKILL"), 5000);
      await gone;
      clearTimeout(timer);
    }
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  /// Calls `listener(method, params)` for this page's events.
  onEvent(listener) {
    this.browser.onEvent((message) => {
      if (message.sessionId === this.sessionId) {
        listener(message.method, message.params);
      }
    });
  }

  /// The value of a JavaScript expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression,
      returnByValue: true,
      awaitPromise: true,
    });
    if (exceptionDetails) {
      throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    }
    return result.value;
  }

  /// A touch that lands at (x, y) in page pixels and lifts at once, as a quick tap does.
  async tap(x, y) {
    await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
    await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }

  /// A quick click of the left mouse button at (x, y) in page pixels.
  async click(x, y) {
    const button = { x, y, button: "left", clickCount: 1 };
    await this.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
    await this.send("Input.dispatchMouseEvent", { type: "mousePressed", ...button });
    await this.send("Input.dispatchMouseEvent", { type: "mouseReleased", ...button });
  }

  /// A PNG of what the page shows, as a Buffer.
  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}
