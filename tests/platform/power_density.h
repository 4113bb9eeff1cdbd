// Power spectra of rendered sound for the mixer's tests and the tone-shape
// benchmark: a radix-2 FFT of a block of samples.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

// Power of each bin of the first 2^k samples of x (k as large as fits),
// normalised so that the bins from 0 to the Nyquist frequency sum to the
// block's mean square (Parseval); `window` applies a Hann window first.
inline std::vector<double> PowerSpectrum(const std::vector<double> &x, bool window = false) {
  size_t n = 1;
  while (n * 2 <= x.size()) n *= 2;
  std::vector<std::complex<double>> a(n);
  double windowPower = 0;
  for (size_t i = 0; i < n; ++i) {
    double w = window ? 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n) : 1;
    a[i] = x[i] * w;
    windowPower += w * w;
  }
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
  std::vector<double> p(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k)
    p[k] = std::norm(a[k]) / (double(n) * windowPower) * (k == 0 || k == n / 2 ? 1 : 2);
  return p;
}

// Sum of the bins whose frequencies lie within [fromHz, toHz].
inline double BandPower(const std::vector<double> &p, int rate, double fromHz, double toHz) {
  double binHz = rate / 2.0 / double(p.size() - 1), sum = 0;
  for (size_t k = 0; k < p.size(); ++k)
    if (k * binHz >= fromHz && k * binHz <= toHz) sum += p[k];
  return sum;
}
