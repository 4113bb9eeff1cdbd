'use strict';
// Driving the trainer's page in the browser as a user does (pointer, keys,
// the page's buttons and file choosers) and looking at what it shows, plays
// and keeps. Shared by the browser test and the page's benchmarks.
const fs = require('fs');
const path = require('path');
const { sleep } = require('./devtools');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Helpers inside the page: frames of the canvas and their differences.
const PageHelpers = `window.__t = {
  frames: {},
  snap(name) {
    this.frames[name] = canvas.getContext('2d').getImageData(0, 0, 320, 200).data.slice();
  },
  // Bounding box of the pixels in which the current frame differs from a kept one.
  diff(name) {
    const a = this.frames[name], b = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
    let x1 = 320, y1 = 200, x2 = -1, y2 = -1, count = 0;
    for (let i = 0; i < a.length; i += 4)
      if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) {
        const x = (i / 4) % 320, y = Math.floor(i / 4 / 320);
        x1 = Math.min(x1, x); x2 = Math.max(x2, x); y1 = Math.min(y1, y); y2 = Math.max(y2, y);
        ++count;
      }
    return { x1, y1, x2, y2, count };
  },
  file(name) {
    try { return Array.from(FS.readFile(name)); } catch (e) { return null; }
  },
  // Lowest row of a box centred on the desktop: where the middle column stops
  // repeating the desktop's pattern (8 pixels wide) of the left edge; -1 for none.
  boxBottom() {
    const d = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
    for (let y = 199; y >= 0; --y)
      for (let c = 0; c < 3; ++c)
        if (d[(y * 320 + 160) * 4 + c] !== d[y * 320 * 4 + c]) return y;
    return -1;
  },
  flushed() { return new Promise(resolve => Module.zirpelFlush(resolve)); },
  // A file as the browser's storage holds it.
  stored(name) {
    return new Promise(resolve => {
      const open = indexedDB.open('/zirpel');
      open.onerror = () => resolve(null);
      open.onsuccess = () => {
        const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get(name);
        get.onsuccess = () => resolve(get.result ? Array.from(get.result.contents, v => v & 255) : null);
        get.onerror = () => resolve(null);
      };
    });
  },
  // The page as it is hidden (another tab, the tab closed).
  hide() {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  },
};`;

class Trainer {
  constructor(page) {
    this.page = page;
  }

  // Opens the page (url null: the page has just loaded by itself).
  async open(url) {
    if (url) await this.page.goto(url);
    this.box = null;
    await this.page.evaluate(PageHelpers);
    await this.page.waitFor('Module.zirpelFirstFrame');
    await this.page.waitFor('Module.calledRun');
  }

  // Page point of screen pixel (x, y).
  async point(x, y) {
    if (!this.box) this.box = await this.page.evaluate(
      '(() => { const r = canvas.getBoundingClientRect(); return [r.x, r.y, r.width / 320]; })()');
    const [left, top, scale] = this.box;
    return [left + (x + 0.5) * scale, top + (y + 0.5) * scale];
  }

  async move(x, y, buttons = 0) {
    const [px, py] = await this.point(x, y);
    await this.page.mouse('mouseMoved', px, py, 'none', buttons);
  }

  async press(x, y, button) {
    const [px, py] = await this.point(x, y);
    await this.page.mouse('mousePressed', px, py, button, { left: 1, right: 2 }[button], 1);
  }

  async release(x, y, button) {
    const [px, py] = await this.point(x, y);
    await this.page.mouse('mouseReleased', px, py, button, 0, 1);
  }

  async click(x, y) {
    await this.move(x, y);
    await this.press(x, y, 'left');
    await sleep(40);
    await this.release(x, y, 'left');
  }

  async clickElement(id) {
    const [x, y] = await this.page.evaluate(`(() => { const r = document.getElementById('${id}')
      .getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()`);
    await this.page.click(x, y);
  }

  snap(name) {
    return this.page.evaluate(`__t.snap('${name}')`);
  }

  diff(name) {
    return this.page.evaluate(`__t.diff('${name}')`);
  }

  // Waits until the frame differs from (or, with same, equals) a kept one.
  async waitFrame(name, same = false, what = '') {
    const until = Date.now() + 10000;
    for (;;) {
      const d = await this.diff(name);
      if ((d.count === 0) === same) return d;
      if (Date.now() > until)
        throw new Error((what || 'the picture') + (same ? ' did not return to ' : ' did not leave ') +
                        name + ' (' + JSON.stringify(d) + ')');
      await sleep(20);
    }
  }

  async type(text) {
    for (const c of text) await this.page.key(c, '', c);
  }

  // The main menu at (x, y) with the right button held, released over entry i
  // (12 pixels each, the first 5 below the top).
  async menu(x, y, entry) {
    await this.snap('before menu');
    await this.move(x, y);
    await this.press(x, y, 'right');
    await this.waitFrame('before menu', false, 'the main menu');
    await this.move(x + 15, y + 11 + 12 * entry, 2);
    await sleep(50);
    await this.release(x + 15, y + 11 + 12 * entry, 'right');
    // Back where it was for the picture kept: only what the entry opened differs.
    await this.move(x, y);
  }

  // A window opened from the main menu: its box, checked to be width pixels wide.
  async openWindow(entry, width, what) {
    await this.move(60, 40);
    await sleep(50);
    await this.menu(60, 40, entry);
    await sleep(300);
    const win = await this.diff('before menu');
    check(win.x2 - win.x1 === width - 1, `the ${what} window is ${width} pixels wide: ` + JSON.stringify(win));
    return win;
  }

  file(name) {
    return this.page.evaluate(`__t.file('${name}')`);
  }

  stored(name) {
    return this.page.evaluate(`__t.stored('${name}')`);
  }

  // Files given to one of the page's file choosers.
  async choose(id, files) {
    const { root } = await this.page.send('DOM.getDocument');
    const { nodeId } = await this.page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#' + id });
    await this.page.send('DOM.setFileInputFiles', { nodeId, files });
  }

  // "Statistik exportieren": the downloaded file's bytes.
  async exportStats(downloads) {
    const file = path.join(downloads, 'ZIRPEL.STS');
    fs.rmSync(file, { force: true });
    await this.clickElement('export');
    const until = Date.now() + 10000;
    while (!fs.existsSync(file) || fs.statSync(file).size === 0) {
      if (Date.now() > until) throw new Error('no download of ZIRPEL.STS');
      await sleep(50);
    }
    await sleep(100);
    return Array.from(fs.readFileSync(file));
  }
}

// Menu entries, top to bottom.
const MemoryTraining = 0, TextPractice = 2, Settings = 3, Info = 5, Quit = 6;

async function startAndLook(t, greeted) {
  const look = await t.page.evaluate(`(() => {
    const s = getComputedStyle(canvas);
    return { width: parseFloat(s.width), height: parseFloat(s.height), rendering: s.imageRendering,
             cursor: s.cursor, overlay: !document.getElementById('start').hidden,
             ratio: devicePixelRatio };
  })()`);
  check(look.overlay, 'the first screen asks for a click before the sound starts');
  const scale = look.width * look.ratio / 320;
  check(scale >= 1 && Number.isInteger(scale) && look.height * look.ratio === 200 * scale,
        'the canvas is scaled by a whole factor: ' + JSON.stringify(look));
  check(['pixelated', 'crisp-edges'].includes(look.rendering), 'crisp pixels: ' + look.rendering);
  check(look.cursor === 'none', 'no system pointer over the canvas: ' + look.cursor);
  await t.clickElement('start-button');
  await t.page.waitFor(`Module.zirpelSound && Module.zirpelSound.context.state === 'running'`);
  check(await t.page.evaluate(`document.getElementById('start').hidden`), 'the first screen is gone');
  await welcome(t, greeted);
}

// The page's very first start (no statistics kept yet) greets the user with a box
// over the desktop, which Enter closes; a later start does not. greeted: true or
// false for a start this test knows to be the first or not; left out, nothing is
// looked at (a box another step expects may be open).
async function welcome(t, greeted) {
  if (greeted === undefined) return;
  await t.move(60, 40);
  await sleep(500);
  const bottom = await t.page.evaluate('__t.boxBottom()');
  check((bottom >= 0) === greeted, 'the welcome box ' + (greeted ? 'is shown' : 'is not shown') + ': ' + bottom);
  if (!greeted) return;
  await t.snap('welcome');
  await t.page.key('Enter', 'Enter');
  const gone = await t.waitFrame('welcome', false, 'the welcome box');
  check(gone.x2 - gone.x1 > 200 && gone.y2 - gone.y1 > 100, 'Enter closed the welcome box: ' + JSON.stringify(gone));
  await sleep(200);
  check(await t.page.evaluate('__t.boxBottom()') < 0, 'no box after Enter');
}

// A recorder on the page's audio graph, after its sound node: __t.recording
// switches it on, __t.takeRecording() gives what it took as 16-bit samples.
async function recordSound(t) {
  if (await t.page.evaluate('!!__t.takeRecording')) return;
  await t.page.evaluate(`(() => {
    const s = Module.zirpelSound;
    const tap = s.context.createScriptProcessor(4096, 1, 1);
    __t.recorded = [];
    tap.onaudioprocess = e => {
      if (__t.recording) __t.recorded.push(e.inputBuffer.getChannelData(0).slice());
    };
    s.node.connect(tap);
    tap.connect(s.context.destination);
    __t.tap = tap;
    __t.takeRecording = () => {
      __t.recording = false;
      const n = __t.recorded.reduce((a, b) => a + b.length, 0);
      const all = new Int16Array(n);
      let at = 0;
      for (const b of __t.recorded) for (let i = 0; i < b.length; ++i)
        all[at++] = Math.round(Math.max(-1, Math.min(1, b[i])) * 32767);
      __t.recorded = [];
      let text = '';
      const bytes = new Uint8Array(all.buffer);
      for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
  })()`);
}

// Opens the settings window and types the speed into "Zeichen pro Minute"
// (it is set with the Enter); the window stays open. Its top left corner.
async function setSpeed(t, tempo) {
  const win = await t.openWindow(Settings, 300, 'settings');
  await t.click(win.x1 + 40, win.y1 + 110);
  await t.page.key('End', 'End');
  for (let i = 0; i < 4; ++i) await t.page.key('Backspace', 'Backspace');
  await t.type(String(tempo));
  await t.page.key('Enter', 'Enter');
  return { x: win.x1, y: win.y1 };
}

module.exports = { check, Trainer, MemoryTraining, TextPractice, Settings, Info, Quit, startAndLook,
                   recordSound, setSpeed };
