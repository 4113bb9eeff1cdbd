'use strict';
// The page around the program: the canvas scaled by whole factors, full screen,
// the first screen that starts the sound on a user gesture, the browser's
// storage for ZIRPEL.STS and the practice texts, export and import of the
// statistics file. The program (zirpel.js) finds this object as `Module`.

var Module = (() => {
  const Home = '/zirpel';              // ZIRPEL.STS and the texts, kept in IndexedDB
  const TextFolder = Home + '/Texte';  // texts added by choosing or dropping them
  const StatsName = 'ZIRPEL.STS';
  const StatsPath = Home + '/' + StatsName;
  const MaxStatsBytes = 256 * 1024;    // a real file holds a few kilobytes
  const MaxTextBytes = 4 * 1024 * 1024;

  const $ = id => document.getElementById(id);

  // --- language ---
  // The one chosen in the selector beside the canvas (in the address, kept in the
  // browser's storage), else the browser's first:
  // German for de, English for every other (as the program does on the desktop).
  const LanguageKey = 'zirpel-language';
  function chosenLanguage() {
    const asked = new URLSearchParams(location.search).get('lang');
    if (asked === 'de' || asked === 'en') return asked;
    try {
      const kept = localStorage.getItem(LanguageKey);
      if (kept === 'de' || kept === 'en') return kept;
    } catch (e) { /* no storage: the browser's language */ }
    const first = (navigator.languages && navigator.languages[0]) || navigator.language || 'de';
    return first.toLowerCase().startsWith('de') ? 'de' : 'en';
  }
  const language = chosenLanguage();
  const L = (de, en) => (language === 'en' ? en : de);
  document.documentElement.lang = language;
  const PageTexts = {  // the page's own texts in English, by element
    'start-button': 'Click to start (with sound)', drop: 'Drop texts here', fullscreen: 'Full screen',
    export: 'Export statistics', import: 'Import statistics', texts: 'Add texts',
    'language-label': 'Language', 'extras-text': 'Extensions',
  };
  if (language === 'en')
    for (const id in PageTexts) document.getElementById(id).textContent = PageTexts[id];
  const canvas = $('canvas'), screen = $('screen'), start = $('start'), startButton = $('start-button');
  const message = $('message');
  const context2d = canvas.getContext('2d');
  const image = context2d.createImageData(320, 200);

  let started = false;      // the user gave the gesture that allows sound
  let running = false;      // the program is past its start-up and not ended
  let storage = true;       // the browser keeps our files
  let storageTold = false;
  let leaving = false;      // an import reloads the page: nothing more is saved
  let syncing = false, syncAgain = false, syncDone = [];

  function tell(text, warning) {
    message.textContent = text;
    message.className = warning ? 'warning' : '';
  }

  // --- picture ---
  // The largest whole factor of device pixels that fits, so that every screen
  // pixel is a square of whole device pixels.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const w = screen.clientWidth * ratio, h = screen.clientHeight * ratio;
    const scale = Math.max(1, Math.floor(Math.min(w / 320, h / 200)));
    canvas.style.width = (320 * scale) / ratio + 'px';
    canvas.style.height = (200 * scale) / ratio + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  fit();

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screen.requestFullscreen) screen.requestFullscreen().catch(() => {});
  }
  $('fullscreen').addEventListener('click', toggleFullscreen);
  // Ahead of the program's own key handling (which listens on the document).
  let menuKeyAt = -Infinity; // when the context-menu key went down last
  window.addEventListener('keydown', e => {
    if (e.key === 'ContextMenu') menuKeyAt = performance.now();
    const fullscreenKey = e.key === 'F11' || (e.key === 'Enter' && e.altKey);
    if (!started && !fullscreenKey && !['Control', 'Alt', 'Shift', 'Meta'].includes(e.key)) {
      begin();
    } else if (!fullscreenKey) {
      return;
    } else if (!e.repeat) {
      toggleFullscreen();
    }
    e.preventDefault();
    e.stopPropagation();
  }, true);

  // The browser's own menu never opens over the picture; a request for it
  // without a right press (a long touch) is the program's right click. The
  // context-menu key reaches the program as its Menu key; the request the
  // browser makes of it as well is left alone.
  canvas.addEventListener('contextmenu', e => {
    e.preventDefault();
    if (running && performance.now() - menuKeyAt > 1000) Module._zirpel_right_click();
  });

  // --- sound ---
  // Browsers let a page play sound only after a user gesture: the first screen
  // asks for one, and the sound starts with it.
  function begin() {
    if (started) return;
    started = true;
    start.hidden = true;
    canvas.focus();
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !Module._zirpel_audio_start) {
      tell(L('Dieser Browser gibt keinen Ton aus: Zirpel l\u00e4uft ohne Ton.',
             'This browser gives no sound: Zirpel runs without sound.'), true);
      return;
    }
    const audio = new Context({ latencyHint: 'interactive' });
    const count = Module._zirpel_audio_buffer_samples();
    const buffer = Module._zirpel_audio_start(audio.sampleRate,
                                              (audio.baseLatency || 0) + (audio.outputLatency || 0));
    // The same renderer as on the desktop fills each buffer; the node plays it
    // one buffer later.
    const node = audio.createScriptProcessor(count, 0, 1);
    node.onaudioprocess = e => {
      Module._zirpel_audio_fill(count);
      const samples = Module.HEAP16.subarray(buffer >> 1, (buffer >> 1) + count);
      const out = e.outputBuffer.getChannelData(0);
      for (let i = 0; i < count; ++i) out[i] = samples[i] / 32768;
    };
    node.connect(audio.destination);
    // The sidetone of the learner's key: a node of its own with the shortest
    // buffer the browser offers, filled by the same renderer.
    const sideCount = Module._zirpel_sidetone_buffer_samples();
    const sideBuffer = Module._zirpel_sidetone_buffer();
    const sidetone = audio.createScriptProcessor(sideCount, 0, 1);
    sidetone.onaudioprocess = e => {
      Module._zirpel_sidetone_fill(sideCount);
      const samples = Module.HEAP16.subarray(sideBuffer >> 1, (sideBuffer >> 1) + sideCount);
      const out = e.outputBuffer.getChannelData(0);
      for (let i = 0; i < sideCount; ++i) out[i] = samples[i] / 32768;
    };
    sidetone.connect(audio.destination);
    audio.resume();
    Module.zirpelSound = { context: audio, node, sidetone };
    Module.zirpelPauseSound = pause => (pause ? audio.suspend() : audio.resume()).catch(() => {});
  }
  startButton.addEventListener('click', begin);
  start.addEventListener('click', begin);

  // --- files ---
  // Told once, and it stays in view.
  function storageLost() {
    storage = false;
    if (storageTold) return;
    storageTold = true;
    const warning = $('warning');
    warning.textContent = L('Dieser Browser bewahrt keine Dateien auf: die Statistik geht beim ' +
      'Schlie\u00dfen verloren. Mit \u201eStatistik exportieren\u201c l\u00e4sst sie sich sichern.',
      'This browser keeps no files: the statistics are lost when the page is closed. ' +
      '\u201cExport statistics\u201d saves them.');
    warning.hidden = false;
  }

  // Writes what changed in the home folder to IndexedDB (in one transaction);
  // a call while a write runs writes again after it.
  function flush(done) {
    if (done) syncDone.push(done);
    if (!storage) {
      syncDone.splice(0).forEach(f => f());
      return;
    }
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, err => {
      syncing = false;
      if (err) storageLost();
      if (syncAgain) {
        syncAgain = false;
        flush();
      } else {
        syncDone.splice(0).forEach(f => f());
      }
    });
  }

  // Every write to the browser's storage, the program's own (its fsync) and
  // the page's, reports a failure (storage full or denied) once.
  function watchStorage() {
    const syncfs = IDBFS.syncfs;
    IDBFS.syncfs = (mount, populate, done) => syncfs(mount, populate, err => {
      if (err) storageLost();
      done(err);
    });
  }

  function mountStorage() {
    // The program finds its data files beside its own file, as when installed.
    FS.mkdirTree('/bin');
    FS.symlink('/bin/zirpel', '/proc/self/exe');
    FS.mkdir(Home);
    FS.mount(IDBFS, {}, Home);
    FS.chdir(Home);
    watchStorage();
    Module.addRunDependency('storage');
    const ready = err => {
      if (err) storageLost();
      try { FS.mkdir(TextFolder); } catch (e) { /* already there */ }
      Module.removeRunDependency('storage');
    };
    try {
      FS.syncfs(true, ready);
    } catch (e) {
      ready(e);
    }
  }

  // The program keeps the browser's copy of the statistics current by itself:
  // twice a second it stores what changed, since a browser that quits, a reload
  // or a closed window leaves the page no time for a save at the end. Asked,
  // it saves at its next turn (it is waiting for the browser now): what changed,
  // or with always the whole file even unchanged; then, done runs.
  let saved = [];
  function saveNow(done, always = false) {
    if (!running || leaving) {
      if (done) flush(done);
      return;
    }
    if (done) saved.push(done);
    Module._zirpel_request_save(always ? 1 : 0);
  }
  // Hidden (another tab, the tab closing): what changed in the last half second
  // is saved too, while the page still runs.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveNow();
  });
  window.addEventListener('pagehide', () => saveNow());

  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function exportStatistics() {
    saveNow(exportFile, true);
  }
  function exportFile() {
    let bytes;
    try {
      bytes = FS.readFile(StatsPath);
    } catch (e) {
      tell(L('Es gibt noch keine Statistik zum Exportieren.', 'There are no statistics to export yet.'),
           true);
      return;
    }
    download(bytes, StatsName);
    tell(StatsName + L(' exportiert (', ' exported (') + bytes.length + ' Bytes).');
  }
  $('export').addEventListener('click', exportStatistics);

  // An imported file becomes ZIRPEL.STS and the page starts again, so that the
  // program's own loader reads it: a damaged file is loaded as far as it is
  // sound and kept as ZIRPEL.BAK when the statistics are saved next.
  function importStatistics(file) {
    if (file.size > MaxStatsBytes) {
      tell(L('\u201e' + file.name + '\u201c ist mit ' + file.size + ' Bytes viel zu gro\u00df ' +
             'f\u00fcr eine Statistik und wurde nicht \u00fcbernommen.',
             '\u201c' + file.name + '\u201d, ' + file.size + ' bytes, is far too large for ' +
             'statistics and was not taken.'), true);
      return;
    }
    let exists = true;
    try { FS.stat(StatsPath); } catch (e) { exists = false; }
    if (exists && !window.confirm(L('Die Statistik in diesem Browser wird durch \u201e' + file.name +
                                    '\u201c ersetzt. Weiter?',
                                    'The statistics in this browser will be replaced by \u201c' +
                                    file.name + '\u201d. Go on?')))
      return;
    file.arrayBuffer().then(data => {
      leaving = true;
      FS.writeFile(StatsPath + '.tmp', new Uint8Array(data));
      FS.rename(StatsPath + '.tmp', StatsPath);
      flush(() => location.reload());
    });
  }
  const importInput = $('import-file');
  $('import').addEventListener('click', () => importInput.click());
  importInput.addEventListener('change', () => {
    if (importInput.files.length) importStatistics(importInput.files[0]);
    importInput.value = '';
  });

  // Practice texts go into a folder of their own, which the file dialog shows.
  function addTexts(files) {
    const taken = [], refused = [];
    let pending = files.length;
    const finish = () => {
      if (--pending > 0) return;
      flush();
      let text = taken.length ? taken.length + (taken.length === 1 ? L(' Text', ' text') :
                 L(' Texte', ' texts')) + L(' im Ordner \u201eTexte\u201c: ',
                 ' in the folder \u201cTexte\u201d: ') + taken.join(', ') + '.' : '';
      if (refused.length)
        text += L(' Zu gro\u00df (mehr als 4 MB): ', ' Too large (over 4 MB): ') + refused.join(', ') + '.';
      tell(text.trim(), refused.length > 0);
    };
    for (const file of files) {
      const name = file.name.replace(/[\/\\]/g, '_').replace(/^\.+/, '') || 'Text.txt';
      if (file.size > MaxTextBytes) {
        refused.push(file.name);
        finish();
        continue;
      }
      file.arrayBuffer().then(data => {
        FS.writeFile(TextFolder + '/' + name, new Uint8Array(data));
        taken.push(name);
        finish();
      });
    }
  }
  const textInput = $('text-files');
  $('texts').addEventListener('click', () => textInput.click());
  textInput.addEventListener('change', () => {
    if (textInput.files.length) addTexts(Array.from(textInput.files));
    textInput.value = '';
  });
  const dragging = e => e.dataTransfer && Array.from(e.dataTransfer.types).includes('Files');
  window.addEventListener('dragover', e => {
    if (!dragging(e)) return;
    e.preventDefault();
    screen.classList.add('dropping');
  });
  window.addEventListener('dragleave', () => screen.classList.remove('dropping'));
  window.addEventListener('drop', e => {
    screen.classList.remove('dropping');
    if (!dragging(e)) return;
    e.preventDefault();
    if (e.dataTransfer.files.length) addTexts(Array.from(e.dataTransfer.files));
  });

  // Another language: the program starts again in it (its statistics saved first).
  const languageSelect = $('language');
  languageSelect.value = language;
  languageSelect.addEventListener('change', () => {
    try { localStorage.setItem(LanguageKey, languageSelect.value); } catch (e) { /* this page only */ }
    const again = () => {
      const url = new URL(location.href);
      url.searchParams.set('lang', languageSelect.value);
      location.replace(url);
    };
    if (running) saveNow(again, true);
    else again();
  });

  // The extensions' switch: the program shows its state here once it runs
  // (zirpelExtras) and takes a change at its next turn.
  const extrasBox = $('extras');
  extrasBox.addEventListener('change', () => {
    if (Module._zirpel_set_extras) Module._zirpel_set_extras(extrasBox.checked ? 1 : 0);
  });

  // --- the program ---
  const errors = [];
  return {
    canvas,
    arguments: ['--language', language],
    preRun: [mountStorage],
    print: text => console.log(text),
    printErr: text => {
      console.warn(text);
      errors.push(text);
      tell(errors.slice(-3).join(' '), true);
    },
    zirpelPaint(pixels) {
      image.data.set(pixels);
      context2d.putImageData(image, 0, 0);
      if (!Module.zirpelFirstFrame) Module.zirpelFirstFrame = performance.now();
    },
    zirpelGraphics(open) {
      if (open) return;
      running = false;
      flush(() => saved.splice(0).forEach(f => f()));
      started = true;
      start.hidden = false;
      startButton.textContent = L('Zirpel ist beendet. Neu starten', 'Zirpel has ended. Start again');
      startButton.onclick = () => location.reload();
    },
    zirpelIdle() {
      running = true;
    },
    zirpelExtras(on) {
      extrasBox.checked = on;
      extrasBox.disabled = false;
    },
    zirpelSaved() {
      Module.zirpelSaves = (Module.zirpelSaves || 0) + 1;
      saved.splice(0).forEach(f => f());
    },
    zirpelFlush: flush,
  };
})();
