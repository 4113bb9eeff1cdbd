'use strict';
// The browser build's keying as a listener gets it: Chromium's sound goes to a
// private PulseAudio daemon with a null sink whose monitor is recorded, and the
// settings window's "Test" ("vvv") at 30, 120 and 300 characters per minute is
// timed at half amplitude of the recorded tone. In each browser start every speed
// is tested from a fresh settings window (the sound node paused, as after any
// silence) and pressed again just after that test ended (its loop and the node
// still running). Prints for each speed and kind the worst error of the first mark
// and of every other mark and space, and how many first marks were off by more
// than 0.1 ms.
//   node bench/web_sound_bench.js [SITE_DIR] [BROWSER_STARTS] [busy]
// busy: the page's own thread is kept busy 8 ms of every 25 ms, as by a page
// doing other work or a loaded machine.
const path = require('path');
const { Browser, serve, sleep } = require('../tests/web/devtools');
const { Rate, startSink } = require('../tests/web/pulse_sink');
const { findEdges } = require('../tests/web/keying');
const { Trainer, startAndLook, setSpeed } = require('../tests/web/trainer');

const site = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build-web', 'site'));
const starts = Number(process.argv[3] || 4);
const busy = process.argv[4] === 'busy';
const Marks = [1, 1, 1, 3, 1, 1, 1, 3, 1, 1, 1, 3], Spaces = [1, 1, 1, 11, 1, 1, 1, 11, 1, 1, 1];

// Errors (us) of the first mark and of every later mark and space of "vvv".
function errors(samples, unit) {
  const e = findEdges(samples, Rate, 1000);
  if (e.rise.length < Marks.length || e.fall.length < Marks.length) return null;
  const rest = [];
  for (let k = 0; k < Marks.length; ++k) {
    if (k > 0) rest.push((e.fall[k] - e.rise[k]) * 1e6 - Marks[k] * unit);
    if (k < Spaces.length) rest.push((e.rise[k + 1] - e.fall[k]) * 1e6 - Spaces[k] * unit);
  }
  return { first: (e.fall[0] - e.rise[0]) * 1e6 - unit, rest: Math.max(...rest.map(Math.abs)) };
}

async function main() {
  const sink = await startSink();
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  process.env.PULSE_SERVER = sink.address;
  const figures = {};
  try {
    for (let start = 0; start < starts; ++start) {
      const browser = Browser.launch(null, { sound: true });
      try {
        const t = new Trainer(await browser.newPage());
        await t.open(url);
        await startAndLook(t, true); // a fresh profile: the first start's welcome is closed
        if (busy)
          await t.page.evaluate('setInterval(() => { const end = performance.now() + 8; while (performance.now() < end); }, 25)');
        for (const tempo of [30, 120, 300]) {
          const unit = 3 * 60e6 / tempo / 57;
          const { x, y } = await setSpeed(t, tempo);
          await sleep(2000); // the node pauses after 1.5 s of silence
          for (const kind of ['after a silence', 'pressed again']) {
            const from = sink.recorded();
            await t.click(x + 30, y + 178); // "Test"
            await sleep(unit * 57 / 1000 + 300);
            const r = errors(sink.since(from), unit);
            const f = figures[tempo + ' cpm, ' + kind] ||= { runs: 0, unreadable: 0, firstOff: 0, first: 0, rest: 0 };
            ++f.runs;
            if (!r) {
              ++f.unreadable;
              continue;
            }
            if (Math.abs(r.first) > 100) ++f.firstOff;
            f.first = Math.max(f.first, Math.abs(r.first));
            f.rest = Math.max(f.rest, r.rest);
          }
          await t.page.key('Escape', 'Escape');
          await sleep(200);
          await t.click(x + 8, y + 6); // the close box
          await sleep(200);
          await t.move(60, 40);
          await t.waitFrame('before menu', true, 'closing the settings window');
        }
      } finally {
        await browser.close();
      }
    }
  } finally {
    server.close();
    sink.stop();
  }
  console.log(`"Test" at the sink, ${starts} browser starts${busy ? ', the page kept busy' : ''}:`);
  for (const [name, f] of Object.entries(figures))
    console.log(`  ${name.padEnd(28)} worst first mark ${(f.first / 1000).toFixed(3)} ms, every other ` +
                `element ${f.rest.toFixed(1)} us; first mark off by > 0.1 ms in ${f.firstOff} of ${f.runs}` +
                (f.unreadable ? `, ${f.unreadable} not readable` : ''));
}

main().catch(e => {
  console.error(e);
  process.exit(1);
});
