'use strict';
// A private PulseAudio daemon for the browser's sound: a user daemon of its own in
// a fresh directory (no configuration, no autospawn), its null sink on the system
// clock, the monitor recorded into a file. Shared by the page's sound benchmarks.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { sleep } = require('./devtools');

const Rate = 48000;

// The server logs at debug level, which names the underruns of its streams.
async function startSink() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zirpel-pulse-'));
  const env = { ...process.env, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir + '/run',
                PULSE_STATE_PATH: dir + '/state', HOME: dir };
  const log = fs.openSync(dir + '/log', 'w');
  const server = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--log-target=stderr', '--log-level=debug', '-L', `module-null-sink sink_name=zirpel rate=${Rate}`,
    '-L', `module-native-protocol-unix auth-anonymous=1 socket=${dir}/native`], { env, stdio: ['ignore', log, log] });
  for (let i = 0; i < 400 && !fs.existsSync(dir + '/native'); ++i) await sleep(50);
  if (!fs.existsSync(dir + '/native')) throw new Error('pulseaudio did not start: ' + fs.readFileSync(dir + '/log', 'utf8'));
  const address = 'unix:' + dir + '/native';
  const monitor = dir + '/monitor.raw';
  const recorder = spawn('parec', ['--server=' + address, '--device=zirpel.monitor', '--raw', '--format=s16le',
    '--channels=1', '--rate=' + Rate, '--latency-msec=10'], { stdio: ['ignore', fs.openSync(monitor, 'w'), 'ignore'] });
  // An idle null sink renders in long blocks until its monitor flows in short steps.
  await sleep(2500);
  return {
    address,
    recorded: () => fs.statSync(monitor).size >> 1,
    since(from) {
      const bytes = fs.readFileSync(monitor);
      return new Int16Array(bytes.buffer.slice(bytes.byteOffset + from * 2, bytes.byteOffset + (bytes.length & ~1)));
    },
    // Underruns of playback streams logged so far, not counting the end of a
    // stream that was closed (it runs dry just before it is freed).
    underruns() {
      const lines = fs.readFileSync(dir + '/log', 'utf8').split('\n');
      let count = 0;
      lines.forEach((line, i) => {
        if (!/Underrun on|Implicit underrun/.test(line)) return;
        if (!lines.slice(i + 1, i + 11).some(l => l.includes('Freeing input'))) ++count;
      });
      return count;
    },
    stop() {
      recorder.kill();
      server.kill();
      setTimeout(() => fs.rmSync(dir, { recursive: true, force: true }), 500);
    },
  };
}

module.exports = { Rate, startSink };
