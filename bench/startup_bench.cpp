// The program as a user starts it on an X display ($DISPLAY, e.g. Xvfb): time from
// exec to the first frame on the screen, peak memory (VmHWM) at the idle desktop,
// CPU use while idle there, and the program's CPU time per pointer move over its
// window. Each run starts the real executable in a fresh
// directory; the first frame counts when the centre pixel of its window is no
// longer black (the desktop is never black there).
//   startup_bench [runs] [path to zirpel] [process id of the X server]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The process that says it owns the window (_NET_WM_PID), 0 when none does.
long WindowPid(Display *display, Window w) {
  static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char *data = nullptr;
  long pid = 0;
  if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                         &after, &data) == Success &&
      data && items == 1)
    pid = *reinterpret_cast<long *>(data);
  if (data) XFree(data);
  return pid;
}

// The top-level window of process pid, 0 while there is none.
Window FindWindow(Display *display, pid_t pid) {
  Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i)
    if (WindowPid(display, children[i]) == pid) found = children[i];
  if (children) XFree(children);
  return found;
}

// True once the window is mapped and its centre shows something other than black.
// A window that is gone (SDL may replace its first window) is forgotten.
bool ShowsFrame(Display *display, Window &w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, w, &a)) w = 0;
  if (!w || a.map_state != IsViewable) return false;
  XImage *image = XGetImage(display, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
  if (!image) return false;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel != 0;
}

// A field of /proc/<pid>/status in kB.
long StatusKb(pid_t pid, const std::string &field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

// User plus system CPU time of the process in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::atol(f.c_str());
    if (i == 15) {
      stime = std::atol(f.c_str());
      break;
    }
  }
  return double(utime + stime) / sysconf(_SC_CLK_TCK);
}

// CPU time of the process's threads in seconds, to the nanosecond (schedstat).
double ThreadCpuSeconds(pid_t pid) {
  double total = 0;
  std::error_code ec;
  for (const auto &task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns / 1e9;
  }
  return total;
}

struct NRun {
  double FirstFrameMs = -1;
  double PeakRssMb = -1;
  double IdleCpuPercent = -1;
  double MicrosPerMove = -1;       // of the program's CPU
  double ServerMicrosPerMove = -1; // of the X server's, when its process is known
};

// Moves the pointer over the window to and fro, `moves` times 5 ms apart (the
// program draws its own pointer and presents each move): the CPU time per move in
// microseconds of the program and of the X server (server 0: not measured).
void PointerMoves(Display *display, Window w, pid_t pid, pid_t server, int moves, NRun &run) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, w, &a)) return;
  const double cpu0 = ThreadCpuSeconds(pid), server0 = server ? ThreadCpuSeconds(server) : 0;
  for (int i = 0; i < moves; ++i) {
    const int step = i % 100 < 50 ? i % 50 : 50 - i % 50; // to and fro
    XWarpPointer(display, None, w, 0, 0, 0, 0, a.width / 4 + step * a.width / 100,
                 a.height / 4 + step * a.height / 100);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run.MicrosPerMove = 1e6 * (ThreadCpuSeconds(pid) - cpu0) / moves;
  if (server) run.ServerMicrosPerMove = 1e6 * (ThreadCpuSeconds(server) - server0) / moves;
}

NRun RunOnce(Display *display, const std::string &zirpel, double idleSeconds, int moves = 0,
             pid_t server = 0) {
  char dirName[] = "/tmp/zirpel-bench-XXXXXX";
  if (!mkdtemp(dirName)) return {};
  NRun run;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dirName) != 0) _exit(127);
    execl(zirpel.c_str(), zirpel.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  Window w = 0;
  while (Clock::now() - start < std::chrono::seconds(10)) {
    if (!w) w = FindWindow(display, pid);
    if (w && ShowsFrame(display, w)) {
      run.FirstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::printf("the program ended before its first frame\n");
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (run.FirstFrameMs >= 0) {
    // Settle at the desktop, then measure the idle program.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpu0 = CpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(idleSeconds));
    run.IdleCpuPercent = 100 * (CpuSeconds(pid) - cpu0) / idleSeconds;
    run.PeakRssMb = StatusKb(pid, "VmHWM") / 1024.0;
    if (moves > 0) PointerMoves(display, w, pid, server, moves, run);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  fs::remove_all(dirName);
  return run;
}

// A window of an earlier run may vanish between two requests about it.
int IgnoreError(Display *, XErrorEvent *) {
  return 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const std::string zirpel = argc > 2 ? argv[2] : (self.parent_path() / "../bin/zirpel").string();
  const pid_t server = argc > 3 ? static_cast<pid_t>(std::atol(argv[3])) : 0;
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::puts("startup_bench: no X display (set DISPLAY, e.g. to an Xvfb server)");
    return 1;
  }
  XSetErrorHandler(IgnoreError);
  std::vector<double> frame, rss;
  for (int i = 0; i < runs; ++i) {
    const NRun r = RunOnce(display, zirpel, 1.0);
    if (r.FirstFrameMs < 0) {
      std::printf("run %d: no frame within 10 s\n", i + 1);
      continue;
    }
    frame.push_back(r.FirstFrameMs);
    rss.push_back(r.PeakRssMb);
  }
  const NRun idle = RunOnce(display, zirpel, 10.0, 400, server);
  XCloseDisplay(display);
  if (frame.empty()) return 1;
  std::printf("%s on %s, %zu runs\n", zirpel.c_str(), std::getenv("DISPLAY"), frame.size());
  std::printf("exec to first frame: median %.1f ms (min %.1f, max %.1f)\n", Median(frame),
              *std::min_element(frame.begin(), frame.end()),
              *std::max_element(frame.begin(), frame.end()));
  std::printf("peak RSS at the idle desktop: median %.1f MB (max %.1f)\n", Median(rss),
              *std::max_element(rss.begin(), rss.end()));
  std::printf("CPU at the idle desktop: %.2f %% of one core over 10 s\n", idle.IdleCpuPercent);
  std::printf("pointer moves over the window: %.0f us of the program's CPU per move",
              idle.MicrosPerMove);
  if (server) std::printf(", %.0f us of the X server's", idle.ServerMicrosPerMove);
  std::printf(" (400 moves)\n");
  return 0;
}
