'use strict';
// The browser build's band conditions: the extensions switched on by the page's
// check box, noise ticked on the settings window's "Band" tab, and "Test" pressed;
// the page's audio graph recorded for 3 s. Prints the level of the noise in the
// silence before the text and between its characters against the level of the
// tone, so that the noise is seen to come through the page's own sound path.
//   node bench/web_bands_bench.js [SITE_DIR]
const path = require('path');
const { Browser, serve, sleep } = require('../tests/web/devtools');
const { Trainer, Settings, startAndLook, recordSound } = require('../tests/web/trainer');

const site = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build-web', 'site'));

function rms(s, from, to) {
  let sum = 0;
  for (let i = from; i < to; ++i) sum += s[i] * s[i];
  return Math.sqrt(sum / Math.max(1, to - from));
}

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = Browser.launch();
  try {
    const t = new Trainer(await browser.newPage());
    await t.open(url);
    await startAndLook(t, true);
    await t.clickElement('extras');
    await sleep(500);
    await recordSound(t);
    const rate = await t.page.evaluate('Module.zirpelSound.context.sampleRate');
    const win = await t.openWindow(Settings, 300, 'settings');
    await t.click(win.x1 + 145, win.y1 + 28); // the "Band" tab (English titles)
    await sleep(200);
    await t.click(win.x1 + 7 + 10, win.y1 + 37 + 33); // "Rauschen"
    await sleep(200);
    if (process.env.SHOT) {
      const { data } = await t.page.send('Page.captureScreenshot', { format: 'png' });
      require('fs').writeFileSync(process.env.SHOT, Buffer.from(data, 'base64'));
    }
    await t.page.evaluate('__t.recording = true');
    await t.click(win.x1 + 7 + 30, win.y1 + 37 + 140); // "Test"
    await sleep(3000);
    const samples = new Int16Array(Buffer.from(await t.page.evaluate('__t.takeRecording()'), 'base64').buffer.slice(0));
    // Windows of 5 ms: the loudest are the tone's marks with the noise, the
    // quietest the noise alone.
    const w = Math.round(rate / 200), levels = [];
    for (let i = 0; i + w <= samples.length; i += w) levels.push(rms(samples, i, i + w));
    levels.sort((a, b) => a - b);
    const quiet = levels[Math.floor(levels.length * 0.1)], loud = levels[Math.floor(levels.length * 0.98)];
    console.log(`${(samples.length / rate).toFixed(1)} s recorded at ${rate} Hz; RMS of 5 ms windows: ` +
                `quietest tenth ${quiet.toFixed(0)}, loudest 2 % ${loud.toFixed(0)} ` +
                `(${(20 * Math.log10(loud / Math.max(quiet, 1))).toFixed(1)} dB apart)`);
    console.log(quiet > 100 ? 'the noise sounds between the marks' : 'no noise between the marks');
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch(e => {
  console.error(e);
  process.exit(1);
});
