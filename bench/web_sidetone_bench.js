'use strict';
// The browser build's sidetone from the key to the sink: Chromium's sound goes to
// a private PulseAudio daemon with a null sink whose monitor is recorded; the
// sending practice ("Geben üben", the extensions switched on by the page's box) is
// started with its defaults (a straight key on Left Ctrl, the sidetone on), and
// Left Ctrl is pressed and released through the DevTools protocol in a hand's
// rhythm at about 18 wpm. The latency is the heard half-amplitude edge less the
// time the key was sent to the browser, on this process's monotonic clock, which
// also times the recording's growth (when the sink played a sample: on one line
// below which no sample reached the recording). Prints mean, minimum,
// percentiles and maximum of the press's and the release's latency, the heard
// marks against the key's, and the server's underruns.
//   node bench/web_sidetone_bench.js [SITE_DIR] [SECONDS]
const path = require('path');
const { Browser, serve, sleep } = require('../tests/web/devtools');
const { Rate, startSink } = require('../tests/web/pulse_sink');
const { findEdges } = require('../tests/web/keying');
const { Trainer, startAndLook } = require('../tests/web/trainer');

const site = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build-web', 'site'));
const seconds = Number(process.argv[3] || 20);
const Pitch = 1000; // the program's default
const SendingEntry = 8; // of the main menu with the extensions on

const nowMs = () => Number(process.hrtime.bigint()) / 1e6;

// Dots and dashes, element, character and word gaps, each off by up to a fifth.
function plan(total) {
  let seed = 1;
  const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const unit = 66, presses = [];
  for (let t = 0; t < total;) {
    const mark = (random() < 0.5 ? 1 : 3) * unit * (0.8 + 0.4 * random());
    const gap = random();
    presses.push({ hold: mark, after: (gap < 0.6 ? 1 : gap < 0.9 ? 3 : 7) * unit * (0.8 + 0.4 * random()) });
    t += mark + presses[presses.length - 1].after;
  }
  return presses;
}

function summary(name, values) {
  const v = [...values].sort((a, b) => a - b);
  const at = q => v[Math.min(v.length - 1, Math.floor(q * v.length))];
  const mean = v.reduce((a, b) => a + b, 0) / v.length;
  console.log(`  ${name.padEnd(24)} n ${String(v.length).padStart(5)}  mean ${mean.toFixed(2)}  min ${v[0].toFixed(2)}` +
              `  p50 ${at(0.5).toFixed(2)}  p95 ${at(0.95).toFixed(2)}  p99 ${at(0.99).toFixed(2)}` +
              `  max ${v[v.length - 1].toFixed(2)} ms`);
}

async function main() {
  const sink = await startSink();
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  process.env.PULSE_SERVER = sink.address;
  const browser = Browser.launch(null, { sound: true });
  // The recording's growth: [when, samples recorded by then].
  const arrivals = [];
  let last = 0;
  const watch = setInterval(() => {
    const n = sink.recorded();
    if (n !== last) arrivals.push([nowMs(), n]);
    last = n;
  }, 1);
  try {
    const t = new Trainer(await browser.newPage());
    await t.open(url);
    await startAndLook(t, true);
    await t.clickElement('extras');
    await sleep(500);
    await t.move(60, 40);
    await sleep(50);
    await t.menu(60, 40, SendingEntry);
    await sleep(500);
    await t.page.key('Enter', 'Enter'); // "Starten", the window's default
    await sleep(500);
    if (process.env.SHOT) {
      const { data } = await t.page.send('Page.captureScreenshot', { format: 'png' });
      require('fs').writeFileSync(process.env.SHOT, Buffer.from(data, 'base64'));
    }
    const context = await t.page.evaluate(`(() => { const c = Module.zirpelSound.context;
      return { base: c.baseLatency * 1000, output: c.outputLatency * 1000 }; })()`);
    const key = type => t.page.send('Input.dispatchKeyEvent',
      { type, key: 'Control', code: 'ControlLeft', windowsVirtualKeyCode: 17 });
    const from = sink.recorded(), underruns = sink.underruns();
    const sent = [];
    const keying = plan(seconds * 1000);
    let due = nowMs() + 300;
    for (const p of keying) {
      while (nowMs() < due) await sleep(Math.max(0, Math.min(2, due - nowMs() - 1)));
      const down = nowMs();
      await key('rawKeyDown');
      due = down + p.hold;
      while (nowMs() < due) await sleep(Math.max(0, Math.min(2, due - nowMs() - 1)));
      const up = nowMs();
      await key('keyUp');
      sent.push({ down, up });
      due = up + p.after;
    }
    await sleep(500);
    clearInterval(watch);
    const samples = sink.since(from);
    const edges = findEdges(samples, Rate, Pitch);
    let origin = Infinity;
    for (const [at, n] of arrivals) if (n > from) origin = Math.min(origin, at - (n - from) * 1000 / Rate);
    const played = s => origin + s * 1000;
    const rises = [], falls = [], marks = [];
    let r = 0, f = 0, unheard = 0;
    for (const k of sent) {
      while (r < edges.rise.length && played(edges.rise[r]) < k.down) ++r;
      while (f < edges.fall.length && played(edges.fall[f]) < k.up) ++f;
      if (r >= edges.rise.length || f >= edges.fall.length) {
        ++unheard;
        continue;
      }
      rises.push(played(edges.rise[r]) - k.down);
      falls.push(played(edges.fall[f]) - k.up);
      marks.push((edges.fall[f] - edges.rise[r]) * 1000 - (k.up - k.down));
    }
    console.log(`sidetone of the page through PulseAudio, Left Ctrl sent through the DevTools protocol, ` +
                `${seconds} s of keying (${sent.length} presses):`);
    console.log(`  the audio context's own latency: base ${context.base.toFixed(2)} ms, output ` +
                `${context.output.toFixed(2)} ms`);
    if (!rises.length) throw new Error('no sidetone heard');
    summary('press to heard rise', rises);
    summary('release to heard fall', falls);
    summary("heard mark less key's", marks);
    console.log(`  heard: ${edges.rise.length} rises, ${edges.fall.length} falls; presses unheard ${unheard};` +
                ` server underruns ${sink.underruns() - underruns}`);
  } finally {
    clearInterval(watch);
    await browser.close();
    server.close();
    sink.stop();
  }
}

main().catch(e => {
  console.error(e);
  process.exit(1);
});
