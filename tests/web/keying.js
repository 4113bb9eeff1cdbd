'use strict';
// Timing of keyed tone in a stream of samples, as the keying benchmark measures
// it: the tone's envelope by quadrature demodulation, low-passed by three moving
// averages over whole periods of the tone (linear and symmetric, so a key edge
// shaped symmetrically about its ideal time crosses half amplitude there).

function average(input, length) {
  const out = new Float64Array(Math.max(0, input.length - length + 1));
  let sum = 0;
  for (let n = 0; n < input.length; ++n) {
    sum += input[n];
    if (n >= length) sum -= input[n - length];
    if (n + 1 >= length) out[n + 1 - length] = sum / length;
  }
  return out;
}

function gcd(a, b) {
  return b ? gcd(b, a % b) : a;
}

// Rise and fall times (seconds into the stream) at half amplitude.
function findEdges(samples, rate, hz) {
  let box = rate / gcd(rate, hz); // samples of a whole number of periods
  if (box > rate / 500) box = Math.round(rate / hz);
  const edges = { rise: [], fall: [] };
  if (samples.length <= 3 * box) return edges;
  const w = 2 * Math.PI * hz / rate;
  let i = new Float64Array(samples.length), q = new Float64Array(samples.length);
  for (let n = 0; n < samples.length; ++n) {
    i[n] = samples[n] * Math.cos(w * n);
    q[n] = samples[n] * Math.sin(w * n);
  }
  for (let pass = 0; pass < 3; ++pass) {
    i = average(i, box);
    q = average(q, box);
  }
  const a = new Float64Array(i.length);
  let peak = 0;
  for (let n = 0; n < a.length; ++n) {
    a[n] = Math.hypot(i[n], q[n]);
    peak = Math.max(peak, a[n]);
  }
  const half = peak / 2, centre = 3 * (box - 1) / 2; // a[n] belongs to sample n + centre
  for (let n = 1; n < a.length; ++n) {
    const up = a[n - 1] < half && a[n] >= half, down = a[n - 1] >= half && a[n] < half;
    if (!up && !down) continue;
    const t = (n - 1 + (half - a[n - 1]) / (a[n] - a[n - 1]) + centre) / rate;
    (up ? edges.rise : edges.fall).push(t);
  }
  return edges;
}

// The first marks and spaces against their ideal lengths in units of unitMicros.
function compareKeying(edges, marks, spaces, unitMicros) {
  const r = { ok: false, worstMark: 0, worstSpace: 0, problem: '' };
  if (edges.rise.length < marks.length || edges.fall.length < marks.length ||
      edges.fall[0] < edges.rise[0]) {
    r.problem = `found ${edges.rise.length} rises and ${edges.fall.length} falls, ` +
                `expected at least ${marks.length} marks`;
    return r;
  }
  for (let k = 0; k < marks.length; ++k) {
    const length = (edges.fall[k] - edges.rise[k]) * 1e6;
    r.worstMark = Math.max(r.worstMark, Math.abs(length - marks[k] * unitMicros));
    if (k < spaces.length) {
      const gap = (edges.rise[k + 1] - edges.fall[k]) * 1e6;
      r.worstSpace = Math.max(r.worstSpace, Math.abs(gap - spaces[k] * unitMicros));
    }
  }
  r.ok = true;
  return r;
}

module.exports = { findEdges, compareKeying };
