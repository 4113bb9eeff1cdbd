'use strict';
// Figures of the browser build: the size of everything the page loads (as
// sent, and compressed with gzip and brotli as a web server would send it),
// the time from the start of a page load to the program's first frame on
// localhost, and the CPU the tab uses while the program idles at the desktop.
//   node bench/web_page_bench.js [SITE_DIR]   (after web/serve.sh or ./test.sh)
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { Browser, serve, sleep } = require('../tests/web/devtools');

const site = path.resolve(process.argv[2] || path.join(__dirname, '..', 'build-web', 'site'));

const kb = n => (n / 1024).toFixed(1) + ' KB';
const median = v => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];

async function rendererCpu(browser) {
  const { processInfo } = await browser.send('SystemInfo.getProcessInfo');
  return processInfo.filter(p => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0);
}

async function main() {
  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = Browser.launch();
  try {
    // What one load fetches, as the browser reports it.
    const page = await browser.newPage();
    await page.send('Network.enable');
    await page.send('Network.setCacheDisabled', { cacheDisabled: true });
    const loaded = new Set();
    browser.listeners.push(m => {
      if (m.method === 'Network.responseReceived' && m.params.response.url.startsWith(url))
        loaded.add(new URL(m.params.response.url).pathname);
    });
    await page.goto(url);
    await page.waitFor('Module.zirpelFirstFrame');
    await sleep(300);
    let raw = 0, gz = 0, br = 0;
    console.log('Everything the page loads:');
    for (const p of [...loaded].sort()) {
      const data = fs.readFileSync(path.join(site, p.endsWith('/') ? p + 'index.html' : p));
      const g = zlib.gzipSync(data, { level: 9 }).length;
      const b = zlib.brotliCompressSync(data).length;
      raw += data.length;
      gz += g;
      br += b;
      console.log(`  ${p.padEnd(16)} ${kb(data.length).padStart(10)}   gzip ${kb(g).padStart(9)}   brotli ${kb(b).padStart(9)}`);
    }
    console.log(`  ${'total'.padEnd(16)} ${kb(raw).padStart(10)}   gzip ${kb(gz).padStart(9)}   brotli ${kb(br).padStart(9)}` +
                ` (goal: at most 1024 KB compressed)`);

    // Page load to first frame, a fresh load (nothing cached) each time.
    const times = [];
    for (let i = 0; i < 10; ++i) {
      await page.goto(url + '?' + i);
      times.push(await page.waitFor('Module.zirpelFirstFrame'));
    }
    console.log(`Page load to the first frame on localhost, 10 loads without cache: median ` +
                `${median(times).toFixed(0)} ms, slowest ${Math.max(...times).toFixed(0)} ms (goal: at most 300 ms)`);

    // Idle at the desktop: before the first click (no sound yet) and after it.
    await sleep(2000);
    const seconds = 10;
    let before = await rendererCpu(browser);
    await sleep(seconds * 1000);
    const silentIdle = (await rendererCpu(browser)) - before;
    const r = await page.evaluate(`(() => { const b = document.getElementById('start-button')
      .getBoundingClientRect(); return [b.x + b.width / 2, b.y + b.height / 2]; })()`);
    await page.click(r[0], r[1]);
    await page.waitFor(`Module.zirpelSound && Module.zirpelSound.context.state === 'running'`);
    await sleep(3000);
    before = await rendererCpu(browser);
    await sleep(seconds * 1000);
    const soundIdle = (await rendererCpu(browser)) - before;
    console.log(`CPU of the tab idle at the desktop over ${seconds} s: ` +
                `${(100 * silentIdle / seconds).toFixed(1)} % of one core before the first click, ` +
                `${(100 * soundIdle / seconds).toFixed(1)} % with the sound started`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch(e => {
  console.error(e);
  process.exit(1);
});
