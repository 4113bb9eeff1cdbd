'use strict';
// A small driver for Chromium over its DevTools protocol, spoken through the
// pipe that --remote-debugging-pipe opens (file descriptors 3 and 4): no
// WebSocket, no packages.
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

class Browser {
  // Starts a headless Chromium with a fresh profile, or with the profile
  // directory given (which close then leaves in place, for the next start).
  // Muted unless sound is asked for: then it plays to the sound server that
  // PULSE_SERVER names (or the user's).
  static launch(profile = null, { sound = false } = {}) {
    const executable = process.env.CHROMIUM || '/usr/bin/chromium';
    const own = !profile;
    if (own) profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zirpel-chromium-'));
    const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', '--no-default-browser-check',
                  '--window-size=1000,700', '--remote-debugging-pipe',
                  '--user-data-dir=' + profile, 'about:blank'];
    if (!sound) args.unshift('--mute-audio');
    // Chromium refuses to run as root inside its sandbox.
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    return new Browser(child, own ? profile : null);
  }

  constructor(child, ownProfile) {
    this.child = child;
    this.ownProfile = ownProfile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = '';
    child.stderr.on('data', d => { this.stderr = (this.stderr + d).slice(-4000); });
    child.stdio[3].on('error', () => { /* the browser has gone */ });
    let pending = '';
    child.stdio[4].on('data', chunk => {
      pending += chunk.toString('utf8');
      let end;
      while ((end = pending.indexOf('\0')) >= 0) {
        const message = JSON.parse(pending.slice(0, end));
        pending = pending.slice(end + 1);
        this.receive(message);
      }
    });
    this.exited = new Promise(resolve => child.on('exit', resolve));
  }

  receive(message) {
    if (message.id && this.waiting.has(message.id)) {
      const { resolve, reject, method } = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (message.error) reject(new Error(method + ': ' + message.error.message));
      else resolve(message.result);
    } else if (message.method) {
      for (const l of this.listeners) l(message);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.child.stdio[3].write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject, method }));
  }

  // A new tab (or a window of its own), attached.
  async newPage(newWindow = false) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank', newWindow });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    return page;
  }

  // Ends the browser as the protocol's Browser.close does, or with a signal.
  async close(signal = null) {
    if (signal) {
      this.child.kill(signal);
    } else {
      try {
        await Promise.race([this.send('Browser.close'), new Promise(r => setTimeout(r, 3000))]);
      } catch (e) { /* already gone */ }
    }
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await this.exited;
    clearTimeout(timer);
    if (this.ownProfile) fs.rmSync(this.ownProfile, { recursive: true, force: true });
  }
}

class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.console = [];
    this.errors = [];
    this.dialogs = [];
    browser.listeners.push(m => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.consoleAPICalled')
        this.console.push(m.params.args.map(a => a.value !== undefined ? a.value : a.description).join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        this.errors.push(m.params.exceptionDetails.exception
                         ? m.params.exceptionDetails.exception.description
                         : m.params.exceptionDetails.text);
      if (m.method === 'Page.javascriptDialogOpening') {
        this.dialogs.push(m.params.message);
        this.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // Waits for the next event of that name in this tab.
  event(method, timeoutMs = 20000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no ' + method + ' within ' + timeoutMs + ' ms')),
                               timeoutMs);
      const listener = m => {
        if (m.sessionId !== this.sessionId || m.method !== method) return;
        clearTimeout(timer);
        this.browser.listeners.splice(this.browser.listeners.indexOf(listener), 1);
        resolve(m.params);
      };
      this.browser.listeners.push(listener);
    });
  }

  async goto(url) {
    const loaded = this.event('Page.loadEventFired');
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    const loaded = this.event('Page.loadEventFired');
    await this.send('Page.reload');
    await loaded;
  }

  // The value of a page expression (a promise is awaited).
  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails)
      throw new Error('evaluate ' + expression + ': ' +
                      (r.exceptionDetails.exception ? r.exceptionDetails.exception.description
                                                    : r.exceptionDetails.text));
    return r.result.value;
  }

  // Polls a page expression until it is truthy.
  async waitFor(expression, timeoutMs = 20000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.evaluate(expression);
      if (v) return v;
      if (Date.now() > until) throw new Error('timed out waiting for ' + expression);
      await sleep(20);
    }
  }

  mouse(type, x, y, button = 'none', buttons = 0, clickCount = 0) {
    return this.send('Input.dispatchMouseEvent', { type, x, y, button, buttons, clickCount });
  }

  async click(x, y, button = 'left', holdMs = 60) {
    const bits = { left: 1, right: 2, middle: 4 }[button];
    await this.mouse('mouseMoved', x, y);
    await this.mouse('mousePressed', x, y, button, bits, 1);
    await sleep(holdMs);
    await this.mouse('mouseReleased', x, y, button, 0, 1);
  }

  // A key as a keyboard gives it: key value, code and (for printable keys) text.
  async key(key, code, text, modifiers = 0) {
    const common = { key, code, modifiers };
    const keyCodes = { Enter: 13, Escape: 27, Tab: 9, Backspace: 8, F11: 122 };
    if (keyCodes[key]) common.windowsVirtualKeyCode = keyCodes[key];
    await this.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...common });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
  }
}

function sleep(ms) {
  return new Promise(r => setTimeout(r, ms));
}

// The site as a static web server gives it.
function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                  '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
  const server = http.createServer((req, res) => {
    const name = path.join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = name.endsWith('/') ? path.join(name, 'index.html') : name;
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

module.exports = { Browser, Page, serve, sleep };
