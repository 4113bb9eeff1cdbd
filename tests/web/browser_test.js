'use strict';
// The browser build end to end: a headless Chromium drives the real page as a
// user would (pointer, keys, buttons, files) and checks what it shows, what its
// audio graph plays and what it keeps in the browser's storage.
//   node tests/web/browser_test.js SITE_DIR
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Browser, serve, sleep } = require('./devtools');
const { findEdges, compareKeying } = require('./keying');
const { check, Trainer, MemoryTraining, TextPractice, Info, Quit, startAndLook, recordSound,
        setSpeed } = require('./trainer');

const site = path.resolve(process.argv[2] || 'build-web/site');
const Repertoire = "abcdefghijklmnopqrstuvwxyz\u00e4\u00f6\u00fc$\u00e90123456789.:-(),?/'=+;_";

// The fields of ZIRPEL.STS the test looks at.
function statsFields(bytes) {
  let p = 0;
  const string = () => { p += 1 + bytes[p]; };
  const word = () => { const v = (bytes[p] | (bytes[p + 1] << 8)) << 16 >> 16; p += 2; return v; };
  const long = () => { const v = bytes[p] | (bytes[p + 1] << 8) | (bytes[p + 2] << 16) | (bytes[p + 3] << 24); p += 4; return v; };
  string();
  const tempo = word();
  word();
  word();
  string();
  const sets = word();
  for (let k = 0; k < sets; ++k) { string(); string(); }
  p += 54 * 12; // the repertoire's figures
  const answers = long();
  return { tempo, answers, complete: p <= bytes.length };
}

function same(a, b) {
  return a !== null && b !== null && a.length === b.length && a.every((v, i) => v === b[i]);
}

// The keys of the desktop program: F10 opens the main menu at the pointer over
// the desktop, a digit chooses; Tab and Shift+Tab move the focus in a window and
// stay the program's (the page's focus stays on the picture).
async function keyboard(t) {
  await t.move(60, 40);
  await sleep(100);
  await t.snap('desktop');
  await t.page.key('F10', 'F10');
  const menu = await t.waitFrame('desktop', false, 'the menu from F10');
  check(Math.abs(menu.x1 - 60) <= 2 && Math.abs(menu.y1 - 40) <= 2, 'the menu opens at the pointer: ' + JSON.stringify(menu));
  await t.page.key('4', 'Digit4', '4'); // "Einstellungen"
  await sleep(300);
  await t.snap('settings');
  await t.page.key('Tab', 'Tab');
  await t.waitFrame('settings', false, 'the focus mark after Tab');
  await t.snap('marked');
  await t.page.key('Tab', 'Tab');
  await t.waitFrame('marked', false, 'the focus mark after another Tab');
  await t.page.key('Tab', 'Tab', '', 8); // Shift+Tab: back
  await t.waitFrame('marked', true, 'the focus mark back after Shift+Tab');
  check(await t.page.evaluate('document.activeElement === canvas'), 'the picture keeps the page focus');
  await t.page.key('Escape', 'Escape'); // closes the settings window
  await t.move(60, 40);
  await t.waitFrame('desktop', true, 'closing the settings window by Escape');
  // The context-menu key is the Menu key: the menu by key at the pointer, once.
  await t.page.key('ContextMenu', 'ContextMenu');
  const byMenuKey = await t.waitFrame('desktop', false, 'the menu from the Menu key');
  check(Math.abs(byMenuKey.x1 - 60) <= 2 && Math.abs(byMenuKey.y1 - 40) <= 2, 'the Menu key opens it at the pointer: ' + JSON.stringify(byMenuKey));
  await t.page.evaluate(`canvas.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }))`);
  await t.page.key('Escape', 'Escape');
  await t.waitFrame('desktop', true, 'closing the menu by Escape (and no second one from the request)');
}

// The learner's key in the browser: watched keys and a mouse button come as
// contact changes stamped with their events' own times, even when the page was
// busy as they came; the browser does nothing with them, the right button's menu
// request opens nothing while it is the key, and a Ctrl key held as the key makes
// no shortcut of another.
async function learnersKey(t) {
  await t.move(60, 40);
  await sleep(100);
  await t.snap('desktop');
  // Space (contact 0), Left Ctrl and the right button (contact 1).
  await t.page.evaluate('Module._zirpel_watch_contacts(44, 224, 0, 2)');
  await t.page.evaluate(`(() => {
    __t.inputs = [];
    for (const type of ['keydown', 'keyup', 'mousedown', 'mouseup'])
      window.addEventListener(type, e => __t.inputs.push({ type, code: e.code, button: e.button,
        at: e.timeStamp, handled: performance.now(), kept: e.defaultPrevented }));
    __t.contacts = () => {
      const all = [];
      for (let c; (c = Module._zirpel_take_contact()) >= 0;)
        all.push({ contact: c >> 1, closed: (c & 1) === 1, at: Module._zirpel_contact_time() });
      return all;
    };
  })()`);
  const down = (code, key, text) => t.page.send('Input.dispatchKeyEvent',
    { type: text ? 'keyDown' : 'rawKeyDown', key, code, text });
  const up = (code, key) => t.page.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code });
  const busy = ms => t.page.send('Runtime.evaluate',
    { expression: `{ const end = performance.now() + ${ms}; while (performance.now() < end); }` });
  await down('Space', ' ', ' ');
  await sleep(30);
  await up('Space', ' ');
  // The page busy for 60 ms while Left Ctrl goes down: the event waits for it.
  const held = busy(60);
  await sleep(10);
  await down('ControlLeft', 'Control');
  await held;
  await sleep(30);
  await up('ControlLeft', 'Control');
  await t.press(60, 40, 'right');
  await sleep(30);
  await t.release(60, 40, 'right');
  await sleep(100);
  const inputs = await t.page.evaluate('__t.inputs');
  const contacts = await t.page.evaluate('__t.contacts()');
  const expected = [[0, true], [0, false], [1, true], [1, false], [1, true], [1, false]];
  check(contacts.length === expected.length &&
        contacts.every((c, i) => c.contact === expected[i][0] && c.closed === expected[i][1]),
        'the keys and the button come as the contacts\' changes: ' + JSON.stringify(contacts));
  contacts.forEach((c, i) => {
    const input = inputs[i];
    check(Math.abs(c.at - input.at) < 0.01, `change ${i} is stamped with its event's time: ` +
          `${c.at.toFixed(3)} ms against ${input.at.toFixed(3)} ms`);
    check(input.type.startsWith('mouse') || input.kept, `the browser does nothing with ${input.code}`);
  });
  const late = inputs[2].handled - inputs[2].at;
  check(late > 20, 'the busy page took Left Ctrl ' + late.toFixed(1) + ' ms after its event');
  console.log(`  busy page: Left Ctrl handled ${late.toFixed(1)} ms after its event, stamped with the event's time`);
  check((await t.diff('desktop')).count === 0, "the right button opened no menu while it is the key");
  // With the paddle on Left Ctrl held, F10 is still the program's, no shortcut.
  await down('ControlLeft', 'Control');
  await t.page.key('F10', 'F10', '', 2);
  await t.waitFrame('desktop', false, 'the menu from F10 with the paddle held');
  await up('ControlLeft', 'Control');
  await t.page.key('Escape', 'Escape');
  await t.waitFrame('desktop', true, 'closing the menu by Escape');
  await t.page.evaluate('Module._zirpel_watch_contacts(0, 0, 0, 0)');
}

async function menuAndInfo(t) {
  await t.move(60, 40);
  await sleep(100);
  await t.snap('desktop');
  await t.page.evaluate(`window.addEventListener('contextmenu', e => { __t.menuKept = e.defaultPrevented; })`);
  await t.menu(60, 40, Info);
  const box = await t.waitFrame('desktop', false, 'Info');
  check(box.x2 - box.x1 > 60, 'the Info box is shown: ' + JSON.stringify(box));
  check(await t.page.evaluate('__t.menuKept') === true, "the browser's context menu stays closed");
  await t.click(160, box.y2 - 14);
  await t.move(60, 40);
  await t.waitFrame('desktop', true, 'closing Info');

  // A touchpad's two-finger click: press and release at once. The menu stays
  // open, the next click chooses.
  await t.move(60, 40);
  await t.press(60, 40, 'right');
  await sleep(15);
  await t.release(60, 40, 'right');
  await t.waitFrame('desktop', false, 'the menu after a quick click');
  await sleep(300);
  check((await t.diff('desktop')).count > 0, 'the menu stays open after a quick right click');
  await t.click(75, 40 + 11 + 12 * Info);
  await sleep(300);
  const again = await t.diff('desktop');
  check(again.x2 - again.x1 > 60 && again.y2 - again.y1 > 30, 'the click chose Info: ' + JSON.stringify(again));
  await t.click(160, box.y2 - 14);
  await t.move(60, 40);
  await t.waitFrame('desktop', true, 'closing Info again');

  // A request for the context menu without a right press (a long touch): the
  // main menu at the pointer, chosen by the next click.
  await sleep(1000);
  await t.page.evaluate(`canvas.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }))`);
  await t.waitFrame('desktop', false, 'the menu from the menu key');
  await t.click(75, 40 + 11 + 12 * Info);
  await sleep(300);
  const third = await t.diff('desktop');
  check(third.x2 - third.x1 > 60 && third.y2 - third.y1 > 30, 'the click chose Info: ' + JSON.stringify(third));
  await t.click(160, box.y2 - 14);
  await t.move(60, 40);
  await t.waitFrame('desktop', true, 'closing Info a third time');
}

// The settings window's "Test" at each speed, measured on the samples of the
// page's audio graph: every mark and space within one sample of its length.
async function keying(t) {
  await recordSound(t);
  const rate = await t.page.evaluate('Module.zirpelSound.context.sampleRate');
  const results = [];
  for (const tempo of [30, 120, 300]) {
    const { x, y } = await setSpeed(t, tempo);
    await sleep(100);
    await t.page.evaluate('__t.recording = true');
    await t.click(x + 30, y + 178); // "Test"
    // The unit: three characters per 57 units of "vvv" (20 each, the last
    // without its pause). Two of them and the output latency are recorded.
    const unit = 3 * 60e6 / tempo / 57;
    await sleep(unit * 42 / 1000 + 400);
    const samples = new Int16Array(Buffer.from(await t.page.evaluate('__t.takeRecording()'), 'base64').buffer.slice(0));
    await t.page.key('Escape', 'Escape');
    await sleep(200);
    // The window closes with its close box.
    await t.click(x + 8, y + 6);
    await sleep(200);
    await t.move(60, 40);
    await t.waitFrame('before menu', true, 'closing the settings window');
    const edges = findEdges(samples, rate, 1000);
    const r = compareKeying(edges, [1, 1, 1, 3, 1, 1, 1, 3], [1, 1, 1, 11, 1, 1, 1], unit);
    check(r.ok, tempo + ' cpm: ' + r.problem);
    results.push(r);
    const sampleMicros = 1e6 / rate;
    console.log(`  ${tempo} cpm: worst mark ${r.worstMark.toFixed(1)} us, worst space ` +
                `${r.worstSpace.toFixed(1)} us (one sample: ${sampleMicros.toFixed(1)} us)`);
    check(Math.max(r.worstMark, r.worstSpace) <= sampleMicros,
          tempo + ' cpm: a mark or space is off by more than one sample');
  }
}

// A run of the memory training, answered by typing every character of the
// repertoire in turn (each right one is recorded, the others click).
async function trainingRun(t) {
  const win = await t.openWindow(MemoryTraining, 180, 'memory training');
  await t.click(win.x1 + 25, win.y1 + 27); // "Starten"
  await sleep(300);
  for (let pass = 0; pass < 3; ++pass) {
    await t.type(Repertoire);
    await sleep(400);
  }
  await t.click(win.x1 + 115, win.y1 + 27); // "Abbrechen"
  await sleep(200);
  await t.click(win.x1 + 8, win.y1 + 6);
  await t.move(60, 40);
  await t.waitFrame('before menu', true, 'closing the memory training');
}

// What the program keeps: saved when the page is hidden, the same bytes in
// the storage, in the export and after a reload, and in a new tab.
async function keeping(t, url, downloads) {
  const saves = await t.page.evaluate('Module.zirpelSaves || 0');
  await t.page.evaluate('__t.hide()');
  await t.page.waitFor(`Module.zirpelSaves > ${saves}`);
  const stored = await t.stored('/zirpel/ZIRPEL.STS');
  check(stored !== null, 'hiding the page saved ZIRPEL.STS into the storage');
  const fields = statsFields(stored);
  check(fields.tempo === 300 && fields.answers > 0,
        'the stored file holds the speed set and the answers given: ' + JSON.stringify(fields));
  const saved = await t.file('/zirpel/ZIRPEL.STS');
  check(same(saved, stored), 'the storage holds what the program saved');
  const exported = await t.exportStats(downloads);
  check(same(exported, stored), 'the export gives the bytes of ZIRPEL.STS');

  await t.open(url);
  check(same(await t.file('/zirpel/ZIRPEL.STS'), stored), 'after a reload ZIRPEL.STS is still there');
  await startAndLook(t, false);
  check(same(await t.exportStats(downloads), stored), 'the reloaded program saves the same statistics');
}

// The extensions' check box beside the screen: the program shows its state there,
// a click switches them, remembered in ZIRPEL.EXT (kept in the browser's storage
// like ZIRPEL.STS) for the next start; ZIRPEL.STS stays as it was.
async function extensions(t, url) {
  const box = () => t.page.evaluate(`(() => { const b = document.getElementById('extras');
    return { checked: b.checked, disabled: b.disabled }; })()`);
  const sideSwitch = async () => {
    const side = await t.stored('/zirpel/ZIRPEL.EXT');
    // "ZPEX", version 1, then the switch's record: "XTRA", length 1, "1" or "0".
    return side && String.fromCharCode(...side.slice(0, 4)) === 'ZPEX' &&
      String.fromCharCode(...side.slice(6, 10)) === 'XTRA' ? String.fromCharCode(side[14]) : null;
  };
  await t.page.waitFor(`!document.getElementById('extras').disabled`);
  check(!(await box()).checked, 'the extensions are off at first');
  check(await t.stored('/zirpel/ZIRPEL.EXT') === null, 'off, no side file is kept');
  await t.page.evaluate('__t.flushed()');
  const stats = await t.stored('/zirpel/ZIRPEL.STS');

  await t.clickElement('extras');
  for (let k = 0; k < 30 && await sideSwitch() !== '1'; ++k) await sleep(100);
  check(await sideSwitch() === '1', 'switched on, ZIRPEL.EXT is kept and says so');

  await t.open(url);
  await startAndLook(t);
  await t.page.waitFor(`!document.getElementById('extras').disabled`);
  check((await box()).checked, 'the next start has them on and the box shows it');
  await t.clickElement('extras');
  for (let k = 0; k < 30 && await sideSwitch() !== '0'; ++k) await sleep(100);
  check(await sideSwitch() === '0', 'switched off again, ZIRPEL.EXT remembers it');
  await t.page.evaluate('__t.flushed()');
  check(same(await t.stored('/zirpel/ZIRPEL.STS'), stats), 'ZIRPEL.STS is the same throughout');
}

// The sending practice in the browser (extensions on): its window from the main
// menu, a run keyed on Left Ctrl as a straight key, ended by Escape; the run's
// result in the side file (the SEND record) has the speed it was keyed at.
async function sendingPractice(t) {
  await t.clickElement('extras');
  await t.page.waitFor(`document.getElementById('extras').checked`);
  const win = await t.openWindow(8, 320, 'sending practice');
  await t.click(win.x1 + 40, win.y1 + 186); // "Starten"
  await sleep(300);
  await t.snap('sending');
  const down = () => t.page.send('Input.dispatchKeyEvent',
    { type: 'rawKeyDown', key: 'Control', code: 'ControlLeft' });
  const up = () => t.page.send('Input.dispatchKeyEvent',
    { type: 'keyUp', key: 'Control', code: 'ControlLeft' });
  // "paris" at 80 ms a unit.
  const unit = 80;
  for (const pattern of ['.--.', '.-', '.-.', '..', '...']) {
    for (const e of pattern) {
      await down();
      await sleep(e === '.' ? unit : 3 * unit);
      await up();
      await sleep(unit);
    }
    await sleep(2 * unit);
  }
  await t.waitFrame('sending', false, 'the decoded text');
  await sleep(8 * unit);
  await t.page.key('Escape', 'Escape'); // ends the run; its report opens
  await sleep(300);
  await t.page.evaluate('__t.flushed()');
  const side = await t.stored('/zirpel/ZIRPEL.EXT');
  let p = 6, send = null;
  while (side && p + 8 <= side.length) {
    const tag = String.fromCharCode(...side.slice(p, p + 4));
    const length = side[p + 4] | (side[p + 5] << 8) | (side[p + 6] << 16) | (side[p + 7] << 24);
    if (tag === 'SEND') send = side.slice(p + 8, p + 8 + length);
    p += 8 + length;
  }
  check(send !== null && send.length === 36, 'the run is kept in the side file: ' + (send && send.length));
  if (send) {
    const unitMicros = send[10] | (send[11] << 8) | (send[12] << 16) | (send[13] << 24);
    const ratio = (send[14] | (send[15] << 8)) / 1000;
    console.log(`  sent at a unit of ${(unitMicros / 1000).toFixed(1)} ms, dash/dot ${ratio.toFixed(2)}`);
    check(Math.abs(unitMicros - unit * 1000) < 0.25 * unit * 1000 && ratio > 2.4 && ratio < 3.6,
          'the run\'s speed and ratio are those keyed: ' + unitMicros + ' us, ' + ratio);
  }
  await t.page.key('Escape', 'Escape'); // the report
  await sleep(200);
  await t.page.key('Escape', 'Escape'); // the window
  await sleep(200);
  await t.clickElement('extras');
  await t.page.waitFor(`!document.getElementById('extras').checked`);
  await t.move(60, 40);
}

// However the browser session ends, what changed just over a second before is
// in the browser's storage: the page gets no time to save at the end of most of
// these, so the program keeps the storage current as it runs. Each way sets its
// own speed, leaves the page at once, and the file is read in the storage of a
// new tab (of a browser started again on the same profile where it ended).
async function endings(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zirpel-endings-'));
  let browser = Browser.launch(profile);
  const ways = [
    { name: 'reload', tempo: 41, end: page => page.reload() },
    { name: 'navigation to another page', tempo: 42, end: page => page.goto('about:blank') },
    { name: 'window closed', tempo: 43, window: true,
      end: page => browser.send('Target.closeTarget', { targetId: page.targetId }) },
    { name: 'Browser.close', tempo: 44, end: () => browser.close(), quits: true },
    { name: 'SIGTERM to the browser', tempo: 45, end: () => browser.close('SIGTERM'), quits: true },
  ];
  try {
    for (const way of ways) {
      const page = await browser.newPage(way.window);
      const t = new Trainer(page);
      await t.open(url);
      await startAndLook(t, way === ways[0]); // a profile of its own: the first start greets
      const before = statsFields(await t.stored('/zirpel/ZIRPEL.STS') || [0, 0, 0]).tempo;
      check(before !== way.tempo, way.name + ': the speed is ' + way.tempo + ' before it is set');
      await setSpeed(t, way.tempo);
      await sleep(1100);
      await way.end(page);
      if (way.quits) browser = Browser.launch(profile);
      const look = await browser.newPage();
      const t2 = new Trainer(look);
      await t2.open(url);
      const stored = await t2.stored('/zirpel/ZIRPEL.STS');
      check(stored !== null && statsFields(stored).tempo === way.tempo,
            way.name + ': the speed set 1.1 s before is stored: ' +
            JSON.stringify(stored && statsFields(stored)));
      check(page.errors.length === 0 && look.errors.length === 0,
            way.name + ': errors on the page: ' + page.errors.concat(look.errors).join('; '));
      for (const p of [page, look])
        await browser.send('Target.closeTarget', { targetId: p.targetId }).catch(() => {});
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// Import: a damaged file is loaded as far as it is sound and kept as ZIRPEL.BAK;
// one far too large is refused. Texts go into their own folder and stay.
async function files(t, downloads) {
  const before = await t.file('/zirpel/ZIRPEL.STS');
  const big = path.join(downloads, 'gross.sts');
  fs.writeFileSync(big, Buffer.alloc(300 * 1024, 7));
  await t.choose('import-file', [big]);
  await t.page.waitFor(`document.getElementById('message').textContent.includes('zu gro')`);
  check(same(await t.file('/zirpel/ZIRPEL.STS'), before), 'a file far too large is not taken');

  // Each import replaces the file and starts the page again; the program's
  // loader takes what is sound, the next save keeps the import as ZIRPEL.BAK.
  let noise = 12345;
  const imports = [
    { name: 'cut', bytes: before.slice(0, 10), tempo: 300 }, // the test text and three numbers
    { name: 'noise', bytes: Array.from({ length: 4000 }, () => (noise = (noise * 1103515245 + 12345) >>> 0) >>> 24) },
    { name: 'empty', bytes: [], tempo: 30 }, // nothing in it: the defaults
  ];
  for (const imp of imports) {
    const file = path.join(downloads, imp.name + '.sts');
    fs.writeFileSync(file, Buffer.from(imp.bytes));
    const reloaded = t.page.event('Page.loadEventFired');
    await t.choose('import-file', [file]);
    await reloaded;
    check(t.page.dialogs.some(d => d.includes('ersetzt')), 'the import asks before it replaces');
    await t.open(null);
    check(same(await t.file('/zirpel/ZIRPEL.STS'), imp.bytes), imp.name + ': the imported file is ZIRPEL.STS');
    await startAndLook(t);
    // The program tells that the file was damaged; its box is closed with OK.
    const bottom = await t.page.waitFor('__t.boxBottom() >= 0 ? __t.boxBottom() + 1 : 0') - 1;
    await t.click(160, bottom - 21);
    await t.move(60, 40);
    await t.page.waitFor('__t.boxBottom() < 0');
    const repaired = statsFields(await t.exportStats(downloads));
    check(repaired.complete && (imp.tempo === undefined || repaired.tempo === imp.tempo),
          imp.name + ': loaded as far as it is sound, saved whole: ' + JSON.stringify(repaired));
    check(same(await t.file('/zirpel/ZIRPEL.BAK'), imp.bytes), imp.name + ': kept as ZIRPEL.BAK');
    check(t.page.errors.length === 0, imp.name + ': errors on the page: ' + t.page.errors.join('; '));
  }

  const text = path.join(downloads, 'Übung.txt');
  fs.writeFileSync(text, 'Grüße aus dem Browser\n');
  await t.choose('text-files', [text]);
  await t.page.waitFor(`__t.file('/zirpel/Texte/Übung.txt')`);
  await t.page.evaluate(`(() => {
    const data = new DataTransfer();
    data.items.add(new File(['abc'], 'abgelegt.txt', { type: 'text/plain' }));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: data, cancelable: true }));
  })()`);
  await t.page.waitFor(`__t.file('/zirpel/Texte/abgelegt.txt')`);
  await t.page.evaluate('__t.flushed()');
  check(same(await t.stored('/zirpel/Texte/Übung.txt'), Array.from(fs.readFileSync(text))),
        'a chosen text is kept in the storage with its bytes');
  check(same(await t.stored('/zirpel/Texte/abgelegt.txt'), [97, 98, 99]), 'a dropped text is kept');
}

// "Text üben" finds the added texts in their folder through the file
// dialog, and sounds the one chosen.
async function textFromFolder(t) {
  const win = await t.openWindow(TextPractice, 260, 'text practice');
  await t.snap('text window');
  await t.click(win.x1 + 30, win.y1 + 45); // "Durchsuchen..."
  await sleep(400);
  await t.snap('dialog');
  await t.click(184, 106); // "Texte" below the current folder, /zirpel
  await sleep(100);
  await t.click(184, 106);
  await sleep(400);
  check((await t.diff('dialog')).count > 0, 'the folder "Texte" opens');
  await t.click(28, 46); // the first text in it
  await sleep(100);
  await t.click(180, 184); // OK
  await sleep(400);
  await recordSound(t);
  await t.page.evaluate('__t.recording = true');
  await t.click(win.x1 + 25, win.y1 + 161); // "Start"
  await sleep(2500);
  const samples = new Int16Array(Buffer.from(await t.page.evaluate('__t.takeRecording()'), 'base64').buffer.slice(0));
  const rate = await t.page.evaluate('Module.zirpelSound.context.sampleRate');
  const marks = findEdges(samples, rate, 1000).rise.length;
  check(marks >= 3, 'the chosen text sounds: ' + marks + ' marks');
  // The short text has ended: its solution window is dismissed, the window closed.
  await t.click(231, 188); // "Abbruch"
  await sleep(300);
  await t.click(win.x1 + 8, win.y1 + 6);
  await t.move(60, 40);
  await t.waitFrame('before menu', true, 'closing the text practice');
}

// Full screen by key and by button; "Programmende" saves and leaves a page
// that offers a new start.
async function fullScreenAndEnd(t) {
  const full = 'document.fullscreenElement === document.getElementById("screen")';
  const place = 'JSON.stringify(canvas.getBoundingClientRect())';
  const before = await t.page.evaluate(place);
  await t.page.key('F11', 'F11');
  await t.page.waitFor(full);
  const scaled = await t.page.evaluate('canvas.getBoundingClientRect().width');
  check(scaled % 320 === 0, 'the full screen picture is scaled by a whole factor: ' + scaled);
  await t.page.key('F11', 'F11');
  await t.page.waitFor('document.fullscreenElement === null');
  await t.clickElement('fullscreen');
  await t.page.waitFor(full);
  await t.page.key('Enter', 'Enter', '\r', 1); // Alt+Enter
  await t.page.waitFor(`document.fullscreenElement === null && ${place} === '${before}'`);
  t.box = null;
  await t.move(60, 40);
  await sleep(100);
  const saves = await t.page.evaluate('Module.zirpelSaves || 0');
  await t.menu(60, 40, Quit);
  await t.page.waitFor(`!document.getElementById('start').hidden`);
  check((await t.page.evaluate(`document.getElementById('start-button').textContent`)).includes('beendet'),
        'the page says that the program has ended');
  check(statsFields(await t.stored('/zirpel/ZIRPEL.STS')).complete, 'the statistics were saved at the end');
  check(await t.page.evaluate('Module.zirpelSaves || 0') === saves, 'the end saved by itself');
}

// A browser that keeps no files (storage denied, or full at the first save):
// the program runs, the page says so, and the export still works.
async function noStorage(browser, url, downloads) {
  const cases = [
    ['denied', `Object.defineProperty(window, 'indexedDB', { value: {
       open() { throw new DOMException('denied', 'SecurityError'); } } });`],
    ['full', `IDBObjectStore.prototype.put = function () {
       throw new DOMException('full', 'QuotaExceededError'); };`],
  ];
  for (const [name, source] of cases) {
    const page = await browser.newPage();
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source });
    const t = new Trainer(page);
    await t.open(url);
    await startAndLook(t);
    const exported = await t.exportStats(downloads);
    check(statsFields(exported).complete, name + ': the export works');
    const message = await page.evaluate(`document.getElementById('warning').textContent`);
    check(message.includes('bewahrt keine Dateien'), name + ': the page says that nothing is kept: ' + message);
    check(page.errors.length === 0, name + ': errors on the page: ' + page.errors.join('; '));
    await browser.send('Target.closeTarget', { targetId: page.targetId });
  }
}

// The page in the browser's language: English for an English browser, with the
// program's texts from its catalogue; the selector starts it again in German with
// the same statistics, byte for byte.
async function languages(browser, url) {
  const page = await browser.newPage();
  await page.send('Page.addScriptToEvaluateOnNewDocument', {
    source: `Object.defineProperty(navigator, 'languages', { get: () => ['en-GB', 'de'] });` });
  const t = new Trainer(page);
  await t.open(url);
  const look = () => page.evaluate(`({ lang: document.documentElement.lang,
    start: document.getElementById('start-button').textContent,
    exportText: document.getElementById('export').textContent,
    chosen: document.getElementById('language').value })`);
  const english = await look();
  check(english.lang === 'en' && english.start.startsWith('Click to start') &&
        english.exportText === 'Export statistics' && english.chosen === 'en',
        'an English browser gets the English page: ' + JSON.stringify(english));
  await startAndLook(t);
  // The main menu's box: its width follows its longest entry.
  const menuWidth = async () => {
    await t.move(60, 40);
    await sleep(100);
    await t.snap('desktop');
    await t.press(60, 40, 'right');
    const box = await t.waitFrame('desktop', false, 'the main menu');
    await t.move(300, 190, 2);
    await t.release(300, 190, 'right');
    await t.move(60, 40);
    await t.waitFrame('desktop', true, 'the menu left without a choice');
    return box.x2 - box.x1 + 1;
  };
  const englishMenu = await menuWidth();
  await page.evaluate('__t.flushed()');
  const before = await t.stored('/zirpel/ZIRPEL.STS');
  const reloaded = page.event('Page.loadEventFired');
  await page.evaluate(`(() => { const s = document.getElementById('language');
    s.value = 'de'; s.dispatchEvent(new Event('change')); })()`);
  await reloaded;
  await t.open(null);
  const german = await look();
  check(german.lang === 'de' && german.start.startsWith('Zum Starten') && german.chosen === 'de',
        'the selector gives the German page: ' + JSON.stringify(german));
  await startAndLook(t);
  const germanMenu = await menuWidth();
  check(englishMenu !== germanMenu, `the menu's texts changed with the language (${englishMenu} pixels wide in both)`);
  const after = await t.stored('/zirpel/ZIRPEL.STS');
  check(before && after && before.length === after.length && before.every((b, i) => b === after[i]),
        'the statistics file is the same in both languages');
  check(page.errors.length === 0, 'errors on the page: ' + page.errors.join('; '));
  await browser.send('Target.closeTarget', { targetId: page.targetId });
}

async function main() {
  const server = await serve(site);
  // The program's own language; an English browser is a step of its own.
  const url = `http://127.0.0.1:${server.address().port}/?lang=de`;
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'zirpel-downloads-'));
  const browser = Browser.launch();
  // However the page hangs, the browser does not outlive the test.
  const deadline = setTimeout(() => {
    console.error('FAILED: the browser test took longer than 3 minutes');
    browser.child.kill('SIGKILL');
    process.exit(1);
  }, 180000);
  let page;
  try {
    page = await browser.newPage();
    await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    const t = new Trainer(page);
    const steps = [
      ['start', () => t.open(url).then(() => startAndLook(t, true))],
      ['menu and Info', () => menuAndInfo(t)],
      ['keys', () => keyboard(t)],
      ['the learner\'s key', () => learnersKey(t)],
      ['settings and Test', () => keying(t)],
      ['training run', () => trainingRun(t)],
      ['kept in the browser', () => keeping(t, url, downloads)],
      ['the extensions\' check box', () => extensions(t, url)],
      ['the sending practice', () => sendingPractice(t)],
      ['import and texts', () => files(t, downloads)],
      ['text from the added folder', () => textFromFolder(t)],
      ['full screen, Programmende', () => fullScreenAndEnd(t)],
      ['storage denied', () => noStorage(browser, url, downloads)],
      ['every way of ending', () => endings(url)],
      ['the browser\'s language and the selector', () => languages(browser, url.replace('?lang=de', ''))],
    ];
    for (const [name, step] of steps) {
      process.stdout.write(name + '\n');
      await step();
    }
    check(page.errors.length === 0, 'errors on the page: ' + page.errors.join('; '));
    console.log('browser test passed');
  } catch (e) {
    console.error('FAILED: ' + e.message);
    if (page && process.env.ZIRPEL_WEB_SCREENSHOT) {
      const shot = await page.send('Page.captureScreenshot', { format: 'png' }).catch(() => null);
      if (shot) fs.writeFileSync(process.env.ZIRPEL_WEB_SCREENSHOT, Buffer.from(shot.data, 'base64'));
    }
    if (page) console.error('page console:\n  ' + page.console.slice(-20).map(JSON.stringify).join('\n  ') +
                            '\npage errors:\n  ' + page.errors.join('\n  '));
    process.exitCode = 1;
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(downloads, { recursive: true, force: true });
    clearTimeout(deadline);
  }
}

main();
