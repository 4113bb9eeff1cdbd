#include "platform/pipewire_stream.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {
int64_t MonotonicNanos() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// How long opening may wait for the server's answers and the stream's start.
constexpr int64_t AnswerNanos = 500000000;
constexpr int64_t SteadyWaitNanos = 200000000;
} // namespace

struct NPipeWireStream::NImpl {
  pw_thread_loop *Loop = nullptr;
  pw_context *Context = nullptr;
  pw_core *Core = nullptr;
  pw_registry *Registry = nullptr;
  pw_stream *Stream = nullptr;
  spa_hook CoreHook{}, RegistryHook{}, StreamHook{};
  NSamples Samples;
  int Rate = 48000;
  bool Recording = false;
  // Processing thread: the stream runs (played: the graph's cycles came on
  // time); cycles on time in a row; when the first and the last cycle came
  // (monotonic nanoseconds), and the last one's samples.
  bool Steady = false;
  int OnTimeCycles = 0;
  int64_t FirstCall = 0, LastCall = 0;
  size_t LastCount = 0;
  // Changed in the loop's thread, read with the loop locked.
  bool SinkSeen = false, Synced = false;
  int SyncSeq = -1;
  pw_stream_state State = PW_STREAM_STATE_UNCONNECTED;
  std::atomic<bool> Error{false};
  std::atomic<uint32_t> Cycle{0}, Delay{0}, Stalls{0};

  ~NImpl() {
    if (Loop) pw_thread_loop_stop(Loop);
    if (Stream) pw_stream_destroy(Stream);
    if (Registry) pw_proxy_destroy(reinterpret_cast<pw_proxy *>(Registry));
    if (Core) pw_core_disconnect(Core);
    if (Context) pw_context_destroy(Context);
    if (Loop) pw_thread_loop_destroy(Loop);
  }

  // Waits (the loop locked) until `done` holds or the time is up.
  template <typename F> bool WaitFor(F done) {
    timespec until;
    pw_thread_loop_get_time(Loop, &until, AnswerNanos);
    while (!done() && !Error.load())
      if (pw_thread_loop_timed_wait_full(Loop, &until) != 0) break;
    return done();
  }

  static void OnCoreDone(void *data, uint32_t id, int seq) {
    auto *s = static_cast<NImpl *>(data);
    if (id == PW_ID_CORE && seq == s->SyncSeq) s->Synced = true;
    pw_thread_loop_signal(s->Loop, false);
  }
  static void OnCoreError(void *data, uint32_t id, int, int res, const char *) {
    auto *s = static_cast<NImpl *>(data);
    // The connection broke (the server went away), or the stream itself failed.
    if (id == PW_ID_CORE || res == -EPIPE) s->Error = true;
    pw_thread_loop_signal(s->Loop, false);
  }
  static void OnGlobal(void *data, uint32_t, uint32_t, const char *type, uint32_t,
                       const spa_dict *props) {
    auto *s = static_cast<NImpl *>(data);
    const char *kind = props ? spa_dict_lookup(props, PW_KEY_MEDIA_CLASS) : nullptr;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0 && kind &&
        std::strcmp(kind, "Audio/Sink") == 0)
      s->SinkSeen = true;
  }
  static void OnState(void *data, pw_stream_state, pw_stream_state state, const char *) {
    auto *s = static_cast<NImpl *>(data);
    s->State = state;
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) s->Error = true;
    pw_thread_loop_signal(s->Loop, false);
  }
  // Once a cycle: how long after the last one it came. A cycle more than half
  // a cycle late, once the stream runs, is a stall (the graph went on without
  // it meanwhile). A graph that ran a longer cycle when a played stream joined
  // finishes it before it takes up the stream's: its first cycles come late
  // against the ones after (21 ms instead of 2.7). The stream plays silence
  // until two cycles in a row came on time (or for 200 ms at most), so that
  // whoever fills it sees the graph's own pace from its first request on.
  void Pace(size_t count) {
    const int64_t nanos = MonotonicNanos();
    if (FirstCall == 0) FirstCall = nanos;
    const double cycle = double(std::max(count, LastCount)) * 1e9 / Rate;
    const bool onTime = LastCall != 0 && double(nanos - LastCall) <= 1.5 * cycle;
    if (Steady && !onTime) Stalls.fetch_add(1);
    OnTimeCycles = onTime ? OnTimeCycles + 1 : 0;
    if (!Steady) Steady = Recording || OnTimeCycles >= 2 || nanos - FirstCall > SteadyWaitNanos;
    LastCall = nanos;
    LastCount = count;
  }

  // In the graph's processing thread, once a cycle.
  static void OnProcess(void *data) {
    auto *s = static_cast<NImpl *>(data);
    pw_buffer *b = pw_stream_dequeue_buffer(s->Stream);
    if (!b) return;
    pw_time t = {};
    int64_t delay = 0;
    const bool timed =
        pw_stream_get_time_n(s->Stream, &t, sizeof t) == 0 && t.rate.denom != 0 && t.now != 0;
    if (timed) delay = t.delay * 1000000000 * t.rate.num / t.rate.denom;
    spa_data &d = b->buffer->datas[0];
    auto *samples = static_cast<int16_t *>(d.data);
    size_t count = 0;
    if (samples && s->Recording && d.chunk) {
      // What the graph gives: the samples that reached the recording this
      // cycle, which played a delay before it.
      const uint32_t offset = std::min(d.chunk->offset, d.maxsize);
      count = std::min(d.chunk->size, d.maxsize - offset) / sizeof(int16_t);
      samples += offset / sizeof(int16_t);
    } else if (samples && !s->Recording) {
      // What the graph asks for (its quantum): the next samples to play, a
      // delay after this cycle.
      count = d.maxsize / sizeof(int16_t);
      if (b->requested) count = std::min<size_t>(count, b->requested);
    }
    s->Pace(count);
    if (s->Recording) {
      if (count) s->Samples(samples, count, timed ? t.now - delay : 0);
    } else {
      if (s->Steady && count)
        s->Samples(samples, count, timed ? t.now + delay : 0);
      else if (samples)
        std::fill_n(samples, count, int16_t(0));
      d.chunk->offset = 0;
      d.chunk->stride = sizeof(int16_t);
      d.chunk->size = static_cast<uint32_t>(count * sizeof(int16_t));
    }
    s->Delay = static_cast<uint32_t>(std::max<int64_t>(delay, 0) / 1000);
    s->Cycle = static_cast<uint32_t>(count);
    pw_stream_queue_buffer(s->Stream, b);
  }
};

namespace {
const pw_core_events CoreEvents = [] {
  pw_core_events e = {};
  e.version = PW_VERSION_CORE_EVENTS;
  e.done = NPipeWireStream::NImpl::OnCoreDone;
  e.error = NPipeWireStream::NImpl::OnCoreError;
  return e;
}();
const pw_registry_events RegistryEvents = [] {
  pw_registry_events e = {};
  e.version = PW_VERSION_REGISTRY_EVENTS;
  e.global = NPipeWireStream::NImpl::OnGlobal;
  return e;
}();
const pw_stream_events StreamEvents = [] {
  pw_stream_events e = {};
  e.version = PW_VERSION_STREAM_EVENTS;
  e.state_changed = NPipeWireStream::NImpl::OnState;
  e.process = NPipeWireStream::NImpl::OnProcess;
  return e;
}();
} // namespace

NPipeWireStream::NPipeWireStream(std::unique_ptr<NImpl> impl) : Impl(std::move(impl)) {}
NPipeWireStream::~NPipeWireStream() = default;

std::unique_ptr<NPipeWireStream> NPipeWireStream::Open(const NPipeWireRequest &request,
                                                       NSamples samples) {
  pw_init(nullptr, nullptr);
  auto s = std::make_unique<NImpl>();
  s->Samples = std::move(samples);
  s->Recording = !request.Monitored.empty();
  s->Rate = request.Rate;
  s->Loop = pw_thread_loop_new("zirpel-pipewire", nullptr);
  if (!s->Loop) return nullptr;
  // The configuration of PipeWire's real-time clients: the thread that fills
  // the stream asks for real-time priority (directly, or of RTKit), as the
  // server's own threads have it, so that a busy desktop does not hold it up.
  s->Context = pw_context_new(pw_thread_loop_get_loop(s->Loop),
                              pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
  if (!s->Context || pw_thread_loop_start(s->Loop) != 0) return nullptr;
  pw_thread_loop_lock(s->Loop);
  struct NUnlock {
    pw_thread_loop *Loop;
    ~NUnlock() { pw_thread_loop_unlock(Loop); }
  } unlock{s->Loop};
  // No server (the socket is missing): nothing is waited for.
  s->Core = pw_context_connect(s->Context, nullptr, 0);
  if (!s->Core) return nullptr;
  pw_core_add_listener(s->Core, &s->CoreHook, &CoreEvents, s.get());
  s->Registry = pw_core_get_registry(s->Core, PW_VERSION_REGISTRY, 0);
  if (!s->Registry) return nullptr;
  pw_registry_add_listener(s->Registry, &s->RegistryHook, &RegistryEvents, s.get());
  // The server lists its objects before it answers a sync sent after asking.
  s->SyncSeq = pw_core_sync(s->Core, PW_ID_CORE, 0);
  if (!s->WaitFor([&] { return s->Synced; }) || !s->SinkSeen) return nullptr;

  const std::string latency = std::to_string(request.Quantum) + "/" + std::to_string(request.Rate);
  pw_properties *props = pw_properties_new(
      PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, s->Recording ? "Capture" : "Playback",
      PW_KEY_APP_NAME, request.App.c_str(), PW_KEY_NODE_NAME, request.App.c_str(),
      PW_KEY_MEDIA_NAME, request.Name.c_str(), PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
  if (s->Recording) {
    pw_properties_set(props, PW_KEY_TARGET_OBJECT, request.Monitored.c_str());
    pw_properties_set(props, PW_KEY_STREAM_CAPTURE_SINK, "true");
  }
  s->Stream = pw_stream_new(s->Core, request.Name.c_str(), props);
  if (!s->Stream) return nullptr;
  pw_stream_add_listener(s->Stream, &s->StreamHook, &StreamEvents, s.get());
  uint8_t buffer[256];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
  spa_audio_info_raw info = {};
  info.format = SPA_AUDIO_FORMAT_S16;
  info.rate = static_cast<uint32_t>(request.Rate);
  info.channels = 1;
  info.position[0] = SPA_AUDIO_CHANNEL_MONO;
  const spa_pod *params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
  const auto flags = static_cast<pw_stream_flags>(
      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  if (pw_stream_connect(s->Stream, s->Recording ? PW_DIRECTION_INPUT : PW_DIRECTION_OUTPUT,
                        PW_ID_ANY, flags, params, 1) != 0)
    return nullptr;
  if (!s->WaitFor([&] { return s->State == PW_STREAM_STATE_STREAMING; })) return nullptr;
  return std::unique_ptr<NPipeWireStream>(new NPipeWireStream(std::move(s)));
}

bool NPipeWireStream::Failed() const {
  return Impl->Error.load();
}

uint32_t NPipeWireStream::CycleSamples() const {
  return Impl->Cycle.load();
}

uint32_t NPipeWireStream::Stalls() const {
  return Impl->Stalls.load();
}

uint32_t NPipeWireStream::DelayMicros() const {
  return Impl->Delay.load();
}
