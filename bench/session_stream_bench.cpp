// A whole session streaming full motion at each screen size: the partner is a process of its
// own (tavro-peer serve, the real session and screen sender threads) on a display of its own
// whose screen changes everywhere every 30 ms; the supporter is a session thread in this
// process. Run inside a private network namespace with only lo (test.sh does; Xvfb gets
// XVFB_ARGS, there "-nolisten unix"). Over a window of seconds (--stream_seconds, default 5):
//   partner_ms      the partner process's CPU time per picture the supporter published
//   supporter_ms    the supporter's session thread's CPU time per picture
//   compress_ms, decompress_ms  bare TurboJPEG of the same pictures, timed in this process's
//                   main thread between the pictures, in the same window
//   x_partner = partner_ms / compress_ms, x_supporter = supporter_ms / decompress_ms
// and where the partner's time goes: its session thread, its screen sender and the rest.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "crypto/x25519.h"
#include "net/session_thread.h"
#include "picture_bench.h"
#include "root_pictures.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace tavro;
using bench::ScreenSize;
using Clock = std::chrono::steady_clock;

constexpr unsigned kPictures = 7;  // a capture 100 ms after another never sees the same one
constexpr auto kChangeEvery = std::chrono::milliseconds(30);
constexpr const char* kPassword = "k7mp2q";
double stream_seconds = 5;

std::string own_folder() {
  char path[4096];
  ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  std::string exe(path, length > 0 ? static_cast<std::size_t>(length) : 0);
  return exe.substr(0, exe.rfind('/'));
}

std::string thread_name(int pid, int tid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

std::vector<int> thread_ids(int pid) {
  std::vector<int> ids;
  DIR* tasks = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
  if (tasks == nullptr) return ids;
  while (dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] != '.') ids.push_back(std::atoi(entry->d_name));
  }
  ::closedir(tasks);
  return ids;
}

// Each thread's CPU time so far.
std::map<int, double> thread_times(int pid) {
  std::map<int, double> times;
  for (int tid : thread_ids(pid)) times[tid] = bench::task_cpu_ms(pid, tid);
  return times;
}

// tavro-peer serve on the display, away from this machine's folders; ends when its input closes.
class PartnerProcess {
 public:
  PartnerProcess(const std::string& display, const std::string& home) {
    std::string peer = own_folder() + "/../tavro-peer";
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {"DISPLAY=" + display,
                                      "HOME=" + home,
                                      "TMPDIR=" + home,
                                      "TAVRO_SYSTEM_FOLDER=" + home + "/no-system",
                                      "ProgramFiles=" + home + "/no-programs",
                                      "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (std::string& word : words) env.push_back(word.data());
    env.push_back(nullptr);
    std::string home_folder = home;
    std::vector<std::string> args = {peer, "serve", "--password", kPassword, "--home", home_folder};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, peer.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }
  ~PartnerProcess() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  PartnerProcess(const PartnerProcess&) = delete;
  PartnerProcess& operator=(const PartnerProcess&) = delete;

  int pid() const { return pid_; }

  // The ID it announces once its socket is open; 0 when none comes within 20 s.
  std::uint32_t wait_for_id() {
    std::string line;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
      pollfd readable{.fd = output_, .events = POLLIN, .revents = 0};
      if (::poll(&readable, 1, 100) <= 0) continue;
      char c;
      if (::read(output_, &c, 1) != 1) return 0;
      if (c != '\n') {
        line += c;
        continue;
      }
      if (auto at = line.find("\"id\":"); line.find("\"ready\"") != std::string::npos && at != std::string::npos) {
        return static_cast<std::uint32_t>(std::stoul(line.substr(at + 5)));
      }
      line.clear();
    }
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

identity::Identity new_identity() {
  auto pair = crypto::generate_keypair();
  return identity::Identity{pair->private_key, pair->public_key};
}

// The pictures the display shows as the partner streams them, and those compressed bare.
struct AnchorPictures {
  std::vector<platform::RgbFrame> streamed;
  std::vector<crypto::Bytes> jpegs;
};

AnchorPictures anchor_pictures(const std::vector<std::vector<std::uint8_t>>& desktops, ScreenSize screen) {
  AnchorPictures pictures;
  for (const auto& desktop : desktops) {
    pictures.streamed.push_back(bench::streamed_picture(desktop, screen));
    pictures.jpegs.push_back(bench::bare_jpeg(pictures.streamed.back()));
  }
  return pictures;
}

// The partner's threads before the session. Its session thread is the one named so; the screen
// sender, started later by it, carries the same name.
struct PartnerThreads {
  int pid = 0;
  int session_thread = 0;
  std::vector<int> before;
};

PartnerThreads partner_threads_before(int pid) {
  int session_thread = 0;
  for (int tid : thread_ids(pid)) {
    if (thread_name(pid, tid) == "tunnel") session_thread = tid;
  }
  return {.pid = pid, .session_thread = session_thread, .before = thread_ids(pid)};
}

// The supporter's session thread in this process. Pictures are taken out as the window takes
// them, their memory handed back once shown.
struct Supporter {
  net::NetCommandSender commands;
  net::SessionShared session;
  int thread = 0;
  std::uint64_t seen = 0;

  std::uint64_t take_pictures() {
    return session->with([&](net::SessionState& shared) {
      if (shared.frame_seq != seen && shared.frame) {
        shared.spare_rgba = std::move(shared.frame->rgba);
        shared.frame.reset();
      }
      seen = shared.frame_seq;
      return seen;
    });
  }
};

Supporter start_supporter() {
  std::vector<int> before = thread_ids(::getpid());
  auto [commands, shared] = net::spawn_tunnel_thread(new_identity(), "", std::nullopt, [] {});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // it names itself once it runs
  Supporter supporter{.commands = std::move(commands), .session = std::move(shared)};
  for (int tid : thread_ids(::getpid())) {
    if (std::ranges::find(before, tid) == before.end() && thread_name(::getpid(), tid) == "tunnel")
      supporter.thread = tid;
  }
  return supporter;
}

// Bare TurboJPEG of the same pictures, timed in this thread between the pictures.
struct AnchorTimes {
  explicit AnchorTimes(const AnchorPictures& pictures) : pictures(pictures) {}

  const AnchorPictures& pictures;
  bench::BareCompressor compressor;
  bench::BareDecompressor decompressor;
  std::vector<double> compress_ms, decompress_ms;

  void time(std::size_t anchor) {
    double cpu = bench::thread_cpu_ms();
    benchmark::DoNotOptimize(compressor.compress(pictures.streamed[anchor]).data());
    compress_ms.push_back(bench::thread_cpu_ms() - cpu);
    cpu = bench::thread_cpu_ms();
    benchmark::DoNotOptimize(decompressor.decompress(pictures.jpegs[anchor]));
    decompress_ms.push_back(bench::thread_cpu_ms() - cpu);
  }
};

// What the window of streaming cost the two sides.
struct StreamCost {
  double partner_ms = 0, supporter_ms = 0, seconds = 0;
  std::uint64_t pictures = 0;
  std::map<std::string, double> partner_threads;
};

// Each partner thread's time since the start, to its session thread, its sender or the rest.
void add_partner_times(const PartnerThreads& partner, std::map<int, double>& partner_start, StreamCost& cost) {
  for (auto [tid, ms] : thread_times(partner.pid)) {
    double spent = ms - (partner_start.contains(tid) ? partner_start[tid] : 0.0);
    cost.partner_ms += spent;
    bool started_later = std::ranges::find(partner.before, tid) == partner.before.end();
    if (tid == partner.session_thread) {
      cost.partner_threads["partner_session_ms"] += spent;
    } else if (started_later && spent > cost.partner_threads["partner_sender_ms"]) {
      cost.partner_threads["partner_other_ms"] += cost.partner_threads["partner_sender_ms"];
      cost.partner_threads["partner_sender_ms"] = spent;
    } else {
      cost.partner_threads["partner_other_ms"] += spent;
    }
  }
}

// Takes pictures out for stream_seconds, an anchor timed every 100 ms between them.
void stream_window(Supporter& supporter, const PartnerThreads& partner, AnchorTimes& anchors, StreamCost& cost) {
  std::uint64_t first_seq = supporter.take_pictures();
  std::map<int, double> partner_start = thread_times(partner.pid);
  double supporter_start = bench::task_cpu_ms(::getpid(), supporter.thread);
  auto start = Clock::now();
  std::size_t anchor = 0;
  auto next_anchor = start;
  while (Clock::now() - start < std::chrono::duration<double>(stream_seconds)) {
    supporter.take_pictures();
    if (Clock::now() >= next_anchor) {
      anchor = (anchor + 1) % kPictures;
      anchors.time(anchor);
      next_anchor += std::chrono::milliseconds(100);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  cost.pictures = supporter.take_pictures() - first_seq;
  cost.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  cost.supporter_ms = bench::task_cpu_ms(::getpid(), supporter.thread) - supporter_start;
  add_partner_times(partner, partner_start, cost);
}

void report(benchmark::State& state, const StreamCost& cost, const AnchorTimes& anchors) {
  auto per_picture = [&](double ms) { return ms / static_cast<double>(cost.pictures); };
  state.counters["pictures_per_s"] = static_cast<double>(cost.pictures) / cost.seconds;
  state.counters["partner_ms"] = per_picture(cost.partner_ms);
  state.counters["supporter_ms"] = per_picture(cost.supporter_ms);
  state.counters["compress_ms"] = bench::median(anchors.compress_ms);
  state.counters["decompress_ms"] = bench::median(anchors.decompress_ms);
  state.counters["x_partner"] = per_picture(cost.partner_ms) / bench::median(anchors.compress_ms);
  state.counters["x_supporter"] = per_picture(cost.supporter_ms) / bench::median(anchors.decompress_ms);
  // The sender is the busiest thread started with the session.
  for (auto [name, ms] : cost.partner_threads) state.counters[name] = per_picture(ms);
}

void session_stream(benchmark::State& state, ScreenSize screen) {
  std::vector<std::vector<std::uint8_t>> desktops = bench::full_motion_pictures(screen.width, screen.height, kPictures);
  AnchorPictures pictures = anchor_pictures(desktops, screen);
  bench::RootPictures root(screen, desktops);
  desktops.clear();
  if (!root.ready()) return state.SkipWithError("no display of that size (Xvfb)");
  testing::TempDir home;
  PartnerProcess partner(root.display_name(), home.path().string());
  std::uint32_t partner_id = partner.wait_for_id();
  if (partner_id == 0) return state.SkipWithError("tavro-peer serve did not start (is it built beside bench/?)");
  PartnerThreads partner_threads = partner_threads_before(partner.pid());

  std::atomic<bool> stop{false};
  std::thread changer([&] {
    for (std::size_t shown = 0; !stop; shown = (shown + 1) % kPictures) {
      root.show(shown);
      std::this_thread::sleep_for(kChangeEvery);
    }
  });

  Supporter supporter = start_supporter();
  supporter.commands.send({net::NetCommand::Connect{partner_id, kPassword, std::nullopt}});
  auto first_deadline = Clock::now() + std::chrono::seconds(20);
  while (supporter.take_pictures() < 3 && Clock::now() < first_deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  bool streaming = supporter.seen >= 3;

  AnchorTimes anchors(pictures);
  StreamCost cost;
  for (auto _ : state) {
    if (!streaming) break;
    stream_window(supporter, partner_threads, anchors, cost);
  }
  stop = true;
  changer.join();
  supporter.commands.send({net::NetCommand::Disconnect{}});
  if (!streaming || cost.pictures == 0) return state.SkipWithError("no pictures arrived");
  report(state, cost, anchors);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.starts_with("--stream_seconds=")) {
      stream_seconds = std::stod(arg.substr(17));
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  for (ScreenSize screen : bench::kScreenSizes) {
    benchmark::RegisterBenchmark(("SessionStream/" + screen.name()).c_str(), session_stream, screen)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
