#include "sound_check.h"

#include "app/desktop.h"
#include "app/settingswindow.h"
#include "app/speedpage.h"
#include "engine/morse.h"
#include "engine/morsewindow.h"
#include "engine/settings.h"
#include "gui/notebook.h"
#include "gui/numberfield.h"
#include "platform/audio.h"
#include "platform/platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// Moving average over `length` samples: out[n] is the mean of in[n .. n + length - 1].
std::vector<double> Average(const std::vector<double> &in, size_t length) {
  std::vector<double> out(in.size() >= length ? in.size() - length + 1 : 0);
  double sum = 0;
  for (size_t n = 0; n < in.size(); ++n) {
    sum += in[n];
    if (n >= length) sum -= in[n - length];
    if (n + 1 >= length) out[n + 1 - length] = sum / double(length);
  }
  return out;
}

// "vvv": each v is dot, dot, dot, dash; 11 silent units between characters.
const std::vector<int> VvvMarks = {1, 1, 1, 3, 1, 1, 1, 3, 1, 1, 1, 3};
const std::vector<int> VvvSpaces = {1, 1, 1, 11, 1, 1, 1, 11, 1, 1, 1};

// Morse code of the marks and spaces in units: marks of two units or more are
// dashes, spaces of two or more end a character.
std::string Decode(const std::vector<double> &marks, const std::vector<double> &spaces) {
  std::string text;
  MorseCode code = 0;
  int bit = 0;
  auto finish = [&] {
    auto c = std::find(MorseTable.begin(), MorseTable.end(), code);
    text += c == MorseTable.end() ? '?' : char(c - MorseTable.begin());
    code = 0;
    bit = 0;
  };
  for (size_t i = 0; i < marks.size(); ++i) {
    int len = marks[i] >= 2 ? 3 : 1;
    for (int k = 0; k < len; ++k) code |= MorseCode(1) << bit++;
    ++bit;
    if (i + 1 == marks.size() || spaces[i] >= 2) finish();
  }
  return text;
}

// Ends the Test loop `hold` clock ticks after its text has been sounded or,
// at the latest, after `units` unit ticks, noting whether the sound device was
// open then: it sits on the focused path of the settings window, so the ticks
// pass it on their way to the window.
class NTickLimit : public NView {
public:
  NTickLimit(uint32_t units, uint32_t hold)
      : NView(MakeRect(0, 0, -1, -1)), Left(units), Hold(hold) {
    Options |= ofSelectable;
  }
  void HandleEvent(uint16_t kind, uint16_t data) override {
    NView::HandleEvent(kind, data);
    bool end = kind == evMorseTick && --Left == 0;
    if (kind == evTimer && !static_cast<NMorseWindow *>(Owner)->Sending()) end = Hold-- == 0;
    if (!end) return;
    OpenAtEnd = Platform->Audio() && Platform->Audio()->DeviceOpen();
    Owner->State |= sfEndModal;
  }
  uint32_t Left, Hold;
  bool OpenAtEnd = false;
};

// Runs a program with stdout and stderr sent to files; it ends with the
// process that started it, also when that one is killed.
pid_t Spawn(const std::vector<std::string> &args, const std::vector<std::string> &env,
            const std::string &out, const std::string &err) {
  std::vector<char *> argv, envp;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  // The given variables first: a program reads the first of duplicate names.
  for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
  for (char **e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  pid_t pid = fork();
  if (pid != 0) return pid > 0 ? pid : 0;
  // The child: only calls that are safe after fork in a threaded process.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(127);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
  execvpe(argv[0], argv.data(), envp.data());
  _exit(127);
}

void Stop(pid_t &pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status;
  for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  pid = 0;
}

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

NEdges FindEdges(const std::vector<int16_t> &s, int rate, int hz) {
  size_t box = size_t(rate / std::gcd(rate, hz)); // samples of a whole number of periods
  if (box > size_t(rate / 500)) box = size_t(std::lround(double(rate) / hz));
  NEdges edges;
  if (s.size() <= 3 * box) return edges;
  const double w = 2 * M_PI * hz / rate;
  std::vector<double> i(s.size()), q(s.size());
  for (size_t n = 0; n < s.size(); ++n) {
    i[n] = s[n] * std::cos(w * double(n));
    q[n] = s[n] * std::sin(w * double(n));
  }
  for (int pass = 0; pass < 3; ++pass) {
    i = Average(i, box);
    q = Average(q, box);
  }
  std::vector<double> a(i.size());
  for (size_t n = 0; n < a.size(); ++n) a[n] = std::hypot(i[n], q[n]);
  const double half = *std::max_element(a.begin(), a.end()) / 2;
  const double centre = 3 * (double(box) - 1) / 2; // a[n] belongs to sample n + centre
  for (size_t n = 1; n < a.size(); ++n) {
    bool up = a[n - 1] < half && a[n] >= half, down = a[n - 1] >= half && a[n] < half;
    if (!up && !down) continue;
    double t = (double(n - 1) + (half - a[n - 1]) / (a[n] - a[n - 1]) + centre) / rate;
    (up ? edges.Rise : edges.Fall).push_back(t);
  }
  return edges;
}

NKeying MeasureVvv(const NEdges &e, uint32_t unit) {
  NKeying r;
  r.Marks = e.Rise.size();
  if (e.Rise.size() != e.Fall.size() || e.Rise.empty()) return r;
  std::vector<double> marks, spaces; // in units
  for (size_t i = 0; i < e.Rise.size(); ++i) {
    marks.push_back((e.Fall[i] - e.Rise[i]) * 1e6 / unit);
    if (i + 1 < e.Rise.size()) spaces.push_back((e.Rise[i + 1] - e.Fall[i]) * 1e6 / unit);
  }
  r.Decoded = Decode(marks, spaces);
  if (marks.size() != VvvMarks.size()) return r;
  // Edges against their ideal times (least squares), and every length at scale 1.
  std::vector<double> ideal, got;
  double at = 0;
  for (size_t i = 0; i < marks.size(); ++i) {
    r.WorstMarkMicros = std::max(r.WorstMarkMicros, std::fabs(marks[i] - VvvMarks[i]) * unit);
    ideal.push_back(at);
    got.push_back(e.Rise[i] * 1e6);
    at += VvvMarks[i] * double(unit);
    ideal.push_back(at);
    got.push_back(e.Fall[i] * 1e6);
    if (i < spaces.size()) {
      r.WorstSpaceMicros = std::max(r.WorstSpaceMicros, std::fabs(spaces[i] - VvvSpaces[i]) * unit);
      at += VvvSpaces[i] * double(unit);
    }
  }
  double mx = std::accumulate(ideal.begin(), ideal.end(), 0.0) / double(ideal.size());
  double my = std::accumulate(got.begin(), got.end(), 0.0) / double(got.size());
  double sxy = 0, sxx = 0;
  for (size_t i = 0; i < ideal.size(); ++i) {
    sxy += (ideal[i] - mx) * (got[i] - my);
    sxx += (ideal[i] - mx) * (ideal[i] - mx);
  }
  r.ScalePpm = (sxy / sxx - 1) * 1e6;
  r.Ok = true;
  return r;
}

bool SoundSpeedTest(NMainDesktop &desktop, int16_t tempo, uint32_t units, uint32_t holdTicks) {
  auto *window = new NSettingsWindow();
  desktop.Insert(window);
  auto *speed = static_cast<NSpeedPage *>(window->Notebook->PageViews(window->Notebook->Tabs));
  speed->TempoField->DigitText = std::to_string(tempo); // typed, then Enter
  speed->HandleEvent(evNotify, 2);
  auto *limit = new NTickLimit(units, holdTicks);
  window->Insert(limit);
  speed->HandleEvent(evCommand, cmTest);
  const bool open = limit->OpenAtEnd;
  delete window;
  return open;
}

double SteadyMicros() {
  using namespace std::chrono;
  return double(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) / 1e3;
}

NPulseServer::~NPulseServer() {
  StopServer();
  if (!Dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
}

std::string NPulseServer::Address() const {
  return "unix:" + Dir + (Kind == NServerKind::PipeWire ? "/pulse/native" : "/native");
}

bool NPulseServer::WaitForSocket(const std::string &path, const char *program, std::string &why) {
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  for (int i = 0; i < 400; ++i) { // up to 20 s on a busy machine
    int status;
    if (waitpid(Server, &status, WNOHANG) == Server) {
      Server = 0;
      why =
          WIFEXITED(status) && WEXITSTATUS(status) == 127
              ? std::string(program) + " cannot be run (not installed?)"
              : std::string(program) + " ended at start: " + ReadFile(Dir + "/log").substr(0, 2000);
      return false;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bool up = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  why = std::string(program) + " did not open its socket within 20 s";
  return false;
}

// PipeWire as a desktop runs it: the daemon, WirePlumber and pipewire-pulse,
// with a session bus of their own; the null sink is made through the pulse
// layer, as a user's pactl would. The daemon logs its graph's xruns,
// pipewire-pulse (at debug level) the underruns of its streams.
bool NPulseServer::StartPipeWire(std::string &why) {
  std::vector<std::string> env = {
      "XDG_RUNTIME_DIR=" + Dir, "HOME=" + Dir, "XDG_CONFIG_HOME=" + Dir + "/config",
      "XDG_STATE_HOME=" + Dir + "/state", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + Dir + "/bus"};
  Server = Spawn({"dbus-daemon", "--session", "--address=unix:path=" + Dir + "/bus", "--nofork",
                  "--nopidfile"},
                 env, "/dev/null", Dir + "/log");
  if (!Server || !WaitForSocket(Dir + "/bus", "dbus-daemon", why)) return false;
  Helpers.push_back(Server);
  env.push_back("PIPEWIRE_DEBUG=3"); // its graph's xruns
  Server = Spawn({"pipewire"}, env, "/dev/null", Dir + "/pipewire.log");
  env.pop_back();
  if (!Server || !WaitForSocket(Dir + "/pipewire-0", "pipewire", why)) return false;
  Helpers.push_back(Server);
  Server = Spawn({"wireplumber"}, env, "/dev/null", Dir + "/log");
  if (!Server) return false;
  Helpers.push_back(Server);
  env.push_back("PIPEWIRE_DEBUG=2,mod.protocol-pulse:4");
  Server = Spawn({"pipewire-pulse"}, env, "/dev/null", Dir + "/pulse.log");
  if (!Server || !WaitForSocket(Dir + "/pulse/native", "pipewire-pulse", why)) return false;
  pid_t pactl = Spawn({"pactl", "--server=" + Address(), "load-module", "module-null-sink",
                       "sink_name=zirpel", "rate=48000"},
                      {}, "/dev/null", Dir + "/log");
  int status = 0;
  if (!pactl || waitpid(pactl, &status, 0) != pactl || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    why = "pactl could not make the null sink: " + ReadFile(Dir + "/log").substr(0, 2000);
    return false;
  }
  return true;
}

bool NPulseServer::Start(std::string &why, NServerKind kind) {
  Kind = kind;
  std::string name = (std::filesystem::temp_directory_path() / "zirpel-pulse-XXXXXX").string();
  if (!mkdtemp(name.data())) {
    why = "no temporary directory";
    return false;
  }
  Dir = name;
  if (kind == NServerKind::PipeWire) {
    if (!StartPipeWire(why)) return false;
  } else {
    // A user daemon of its own (also when run as root), no configuration files,
    // no autospawn, everything below Dir; the null sink keeps the system clock.
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + Dir, "PULSE_RUNTIME_PATH=" + Dir + "/run",
                                    "PULSE_STATE_PATH=" + Dir + "/state", "HOME=" + Dir};
    Server = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                    "--use-pid-file=no", "--log-target=stderr", "--log-level=debug", "--log-time=1",
                    "-L", "module-null-sink sink_name=zirpel rate=48000", "-L",
                    "module-native-protocol-unix auth-anonymous=1 socket=" + Dir + "/native"},
                   env, "/dev/null", Dir + "/log");
    if (!Server) {
      why = "no process could be started";
      return false;
    }
    if (!WaitForSocket(Dir + "/native", "pulseaudio", why)) return false;
  }
  if (kind == NServerKind::PipeWire) {
    // The program's streams on PipeWire's own interface find the server here too.
    setenv("PIPEWIRE_RUNTIME_DIR", Dir.c_str(), 1);
    MonitorSamples.reserve(size_t(48000) * 60 * 15);
    // A longer cycle than any stream measured asks: the graph runs at theirs.
    Monitor = NPipeWireStream::Open(
        {48000, 1024, "zirpel-monitor", "monitor", "zirpel"},
        [this](int16_t *samples, size_t count, int64_t playedNanos) {
          std::lock_guard guard(MonitorLock);
          const size_t before = MonitorSamples.size();
          MonitorSamples.insert(MonitorSamples.end(), samples, samples + count);
          if (playedNanos == 0) return;
          std::lock_guard arrivals(ArrivalLock);
          Arrivals.push_back(
              {double(playedNanos) / 1e3 + double(count) * 1e6 / 48000, before, before + count});
        });
    if (!Monitor) {
      why = "the null sink's monitor could not be recorded";
      return false;
    }
  } else {
    Recorder = Spawn({"parec", "--server=" + Address(), "--device=zirpel.monitor", "--raw",
                      "--format=s16le", "--channels=1", "--rate=48000",
                      "--latency-msec=" + std::to_string(RecorderLatencyMillis)},
                     // Not the 40 ms the program's sound output asks of the
                     // client library for itself (set once an SDL platform ran).
                     {"PULSE_LATENCY_MSEC=" + std::to_string(RecorderLatencyMillis)},
                     Dir + "/monitor.raw", Dir + "/parec.log");
    if (!Recorder) {
      why = "no process could be started";
      return false;
    }
  }
  // An idle null sink renders in long blocks and takes up a short latency only
  // when its current block ends (up to 2 s later): wait until the monitor flows
  // in short steps.
  size_t steady = 0, last = 0;
  for (int i = 0; i < 500 && steady < 10; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    size_t now = Recorded();
    steady = now > last ? steady + 1 : 0;
    last = now;
  }
  if (steady < 10) {
    int status;
    bool missing = Recorder && waitpid(Recorder, &status, WNOHANG) == Recorder &&
                   WIFEXITED(status) && WEXITSTATUS(status) == 127;
    if (missing) Recorder = 0;
    why = missing ? "parec cannot be run (package pulseaudio-utils not installed?)"
                  : "the null sink's monitor did not record: " + ReadFile(Dir + "/parec.log");
    return false;
  }
  if (!Monitor) {
    Watching = true;
    Watcher = std::thread([this] { Watch(); });
  }
  return true;
}

void NPulseServer::Watch() {
  using namespace std::chrono;
  size_t last = Recorded();
  while (Watching) {
    std::this_thread::sleep_for(microseconds(250));
    const size_t now = Recorded();
    if (now == last) continue;
    const double t = SteadyMicros();
    std::lock_guard guard(ArrivalLock);
    Arrivals.push_back({t, last, now});
    last = now;
  }
}

double NPulseServer::SinkRatePpm() const {
  std::lock_guard guard(ArrivalLock);
  if (Arrivals.size() < 100) return 0;
  // The earliest arrival against its place (its end, as in PlayedAt), over the
  // first and the last fifth of the recording: a sink that plays fast delivers
  // its samples ever earlier.
  auto earliest = [this](size_t from, size_t to, double &at) {
    double best = 1e300;
    for (size_t i = from; i < to; ++i) {
      const double offset = Arrivals[i].Micros - double(Arrivals[i].After) * 1e6 / 48000;
      if (offset < best) best = offset, at = Arrivals[i].Micros;
    }
    return best;
  };
  const size_t fifth = Arrivals.size() / 5;
  double t0 = 0, t1 = 0;
  const double o0 = earliest(0, fifth, t0),
               o1 = earliest(Arrivals.size() - fifth, Arrivals.size(), t1);
  return t1 > t0 ? -(o1 - o0) / (t1 - t0) * 1e6 : 0;
}

double NPulseServer::SinkBlockMicros() const {
  if (Kind == NServerKind::PipeWire) return 0; // the arrivals are when the samples played
  const double now = SteadyMicros();
  if (now - BlockAsked < 1e6) return Block;
  pid_t pactl =
      Spawn({"pactl", "--server=" + Address(), "list", "sinks"}, {}, Dir + "/sinks", Dir + "/log");
  int status = 0;
  if (pactl) waitpid(pactl, &status, 0);
  const std::string text = ReadFile(Dir + "/sinks");
  const size_t at = text.find("configured ");
  const double told = at == std::string::npos ? 0 : std::atof(text.c_str() + at + 11);
  Block = told > 0 ? told : RecorderLatencyMillis * 1000.0;
  BlockAsked = now;
  return Block;
}

double NPulseServer::PlayedAt(double n) const {
  const double block = SinkBlockMicros();
  std::lock_guard guard(ArrivalLock);
  // The null sink renders a block when it begins to play it and hands it to its
  // monitor at once: samples that reached the recording by a time began to play
  // in a block that had begun by then, so the last of them played no later than
  // a block after it. The tightest of these bounds among the arrivals within a
  // second of sample n places the sink's timeline (its clock keeps the system's
  // to a few ppm over a second). The recorder reads on a period of its own, in
  // pieces of any size, so it is the pieces' ends that are bound. Checked
  // against the server's own latency figures for a stream of its own: within
  // 0.4 ms, whatever the size of the buffers written.
  if (Kind == NServerKind::PipeWire) {
    // Each buffer recorded is placed by the graph: the one that holds sample n
    // (or the nearest) tells when it played, to the sample.
    auto after = std::upper_bound(Arrivals.begin(), Arrivals.end(), n,
                                  [](double v, const NArrival &a) { return v < double(a.After); });
    if (after == Arrivals.end()) {
      if (Arrivals.empty()) return 0;
      --after;
    }
    return after->Micros - (double(after->After) - n) * 1e6 / 48000;
  }
  double earliest = 0;
  bool any = false;
  for (double window : {48000.0, 0.0}) {
    for (const NArrival &a : Arrivals) {
      if (window > 0 && (double(a.After) + window < n || double(a.Before) > n + window)) continue;
      const double offset = a.Micros - double(a.After) * 1e6 / 48000;
      if (!any || offset < earliest) earliest = offset;
      any = true;
    }
    if (any) break;
  }
  return any ? earliest + block + n * 1e6 / 48000 : 0;
}

size_t NPulseServer::Recorded() const {
  if (Kind == NServerKind::PipeWire) {
    std::lock_guard guard(MonitorLock);
    return MonitorSamples.size();
  }
  std::error_code ec;
  auto size = std::filesystem::file_size(Dir + "/monitor.raw", ec);
  return ec ? 0 : size_t(size) / 2;
}

std::vector<int16_t> NPulseServer::RecordedSince(size_t from) const {
  if (Kind == NServerKind::PipeWire) {
    std::lock_guard guard(MonitorLock);
    return {MonitorSamples.begin() + std::ptrdiff_t(std::min(from, MonitorSamples.size())),
            MonitorSamples.end()};
  }
  std::string bytes = ReadFile(Dir + "/monitor.raw");
  size_t count = bytes.size() / 2 > from ? bytes.size() / 2 - from : 0;
  std::vector<int16_t> samples(count);
  std::copy_n(bytes.data() + from * 2, count * 2, reinterpret_cast<char *>(samples.data()));
  return samples;
}

size_t NPulseServer::Underruns() const {
  bool pipewire = Kind == NServerKind::PipeWire;
  std::istringstream log(ReadFile(Dir + (pipewire ? "/pulse.log" : "/log")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  // A stream that is closed runs dry just before it is freed: that is its end.
  const char *end = pipewire ? "DELETE_STREAM" : "Freeing input";
  size_t count = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool underrun = pipewire ? lines[i].find("] underrun") != std::string::npos
                             : lines[i].find("Underrun on") != std::string::npos ||
                                   lines[i].find("Implicit underrun") != std::string::npos;
    if (!underrun) continue;
    bool ends = false;
    for (size_t k = i + 1; k < lines.size() && k <= i + 10; ++k)
      ends = ends || lines[k].find(end) != std::string::npos;
    if (!ends) ++count;
  }
  if (pipewire) {
    std::istringstream graph(ReadFile(Dir + "/pipewire.log"));
    for (std::string line; std::getline(graph, line);)
      if (line.find("XRun") != std::string::npos) ++count;
  }
  return count;
}

void NPulseServer::StopRecording() {
  Monitor.reset();
  Watching = false;
  if (Watcher.joinable()) Watcher.join();
  Stop(Recorder);
}

void NPulseServer::StopServer() {
  StopRecording();
  Stop(Server);
  while (!Helpers.empty()) {
    Stop(Helpers.back());
    Helpers.pop_back();
  }
}

double NPulseServer::CpuSeconds() const {
  std::vector<pid_t> pids = Helpers;
  pids.push_back(Server);
  double ticks = 0;
  for (pid_t pid : pids) {
    // utime and stime are fields 14 and 15 of /proc/PID/stat, in clock ticks.
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream fields(stat.substr(paren + 2));
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i)
      if (i >= 14) ticks += std::stod(field);
  }
  return ticks / double(sysconf(_SC_CLK_TCK));
}

NPlayedLine PlayedLine(const NPulseServer &server, size_t from) {
  NPlayedLine line;
  // The sink's rate, once the recording is long enough to show it (a null sink
  // plays within 100 ppm of the system clock: 0.1 ms in a second).
  const bool longRecording = server.Recorded() - from >= 60 * 48000;
  line.Period = 1e6 / (48000 * (1 + (longRecording ? server.SinkRatePpm() / 1e6 : 0)));
  line.Origin = 1e300;
  for (size_t n = from, end = server.Recorded(); n < end; n += 4800)
    line.Origin = std::min(line.Origin, server.PlayedAt(n) - double(n) * line.Period);
  return line;
}
