// Two real session threads in this process on loopback (run inside a private network
// namespace with only lo, on a 1920x1080 display in DISPLAY: test.sh does both). The
// partner's screen steps every 30 ms through five pictures, so every capture differs; the
// supporter counts the frames it publishes and how long after each change the frame showing
// it was published (which includes the wait for the next capture cycle: the minimum is the
// time from capture to the published frame).
#include <benchmark/benchmark.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "crypto/x25519.h"
#include "identity/id.h"
#include "net/tunnel_thread.h"
#include "support/desktop_picture.h"
#include "support/x11_root_picture.h"

namespace {

using namespace tavro;
using Clock = std::chrono::steady_clock;

// Pictures that differ everywhere, told apart by the red of their top-left corner (25, 75, ...).
std::vector<std::uint8_t> marked_picture(unsigned seed, std::uint8_t red) {
  auto picture = test::desktop_picture_bgrx(1920, 1080, seed);
  for (std::size_t y = 0; y < 64; ++y)
    for (std::size_t x = 0; x < 64; ++x) picture[(y * 1920 + x) * 4 + 2] = red;
  return picture;
}

identity::Identity new_identity() {
  auto pair = crypto::generate_keypair();
  return identity::Identity{pair->private_key, pair->public_key};
}

void BM_SessionStreamLoopback(benchmark::State& state) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || DisplayWidth(display, 0) != 1920) {
    state.SkipWithError("needs a 1920x1080 display in DISPLAY");
    return;
  }
  constexpr int kPictures = 5;
  std::vector<std::uint8_t> pictures[kPictures];
  Pixmap pixmaps[kPictures];
  for (int i = 0; i < kPictures; ++i) {
    pictures[i] = marked_picture(i + 1, static_cast<std::uint8_t>(25 + 50 * i));
    test::show_on_root(display, pictures[i], 1920, 1080);
    // Keep each picture as a pixmap, so a change is one cheap server-side switch.
    pixmaps[i] = XCreatePixmap(display, DefaultRootWindow(display), 1920, 1080, DefaultDepth(display, 0));
    GC gc = XCreateGC(display, pixmaps[i], 0, nullptr);
    XCopyArea(display, DefaultRootWindow(display), pixmaps[i], gc, 0, 0, 1920, 1080, 0, 0);
    XFreeGC(display, gc);
  }
  XSync(display, False);

  identity::Identity partner_identity = new_identity();
  std::uint32_t partner_id = identity::id_from_public_key(partner_identity.public_key);
  auto [partner_commands, partner] = net::spawn_tunnel_thread(partner_identity, "k7mp2q", std::nullopt, [] {});
  auto [supporter_commands, supporter] = net::spawn_tunnel_thread(new_identity(), "", std::nullopt, [] {});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  supporter_commands.send({net::NetCommand::Connect{partner_id, "k7mp2q", std::nullopt}});

  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> change_times[kPictures] = {};  // when each picture was last put up
  std::thread changer([&] {
    for (int shown = 0; !stop; shown = (shown + 1) % kPictures) {
      XSetWindowBackgroundPixmap(display, DefaultRootWindow(display), pixmaps[shown]);
      XClearWindow(display, DefaultRootWindow(display));
      XSync(display, False);
      change_times[shown] = Clock::now().time_since_epoch().count();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  });

  std::uint64_t frames = 0;
  std::vector<double> latencies_ms;
  double seconds = 0;
  for (auto _ : state) {
    std::uint64_t seen = 0;
    Clock::time_point first{};
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      auto frame = supporter->with([&](net::SessionState& shared) -> std::optional<net::RemoteFrame> {
        if (shared.frame_seq == seen || !shared.frame) return std::nullopt;
        seen = shared.frame_seq;
        return std::move(shared.frame);
      });
      if (!frame) continue;
      auto now = Clock::now();
      if (frames == 0) first = now;
      ++frames;
      int which = std::clamp((frame->rgba[(16 * frame->width + 16) * 4] + 25) / 50 - 1, 0, kPictures - 1);
      auto changed = Clock::time_point(Clock::duration(change_times[which].load()));
      latencies_ms.push_back(std::chrono::duration<double, std::milli>(now - changed).count());
      if (now - first >= std::chrono::seconds(5)) break;
    }
    seconds = std::chrono::duration<double>(Clock::now() - first).count();
  }
  stop = true;
  changer.join();
  state.counters["partner_sent_MB"] = static_cast<double>(partner->snapshot().bytes_sent) / 1e6;
  state.counters["supporter_received_MB"] = static_cast<double>(supporter->snapshot().bytes_received) / 1e6;
  supporter_commands.send({net::NetCommand::Disconnect{}});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  XCloseDisplay(display);
  if (frames < 2) {
    state.SkipWithError("no frames arrived");
    return;
  }
  std::ranges::sort(latencies_ms);
  state.counters["frames_per_s"] = static_cast<double>(frames - 1) / seconds;
  state.counters["change_to_frame_min_ms"] = latencies_ms.front();
  state.counters["change_to_frame_median_ms"] = latencies_ms[latencies_ms.size() / 2];
}

BENCHMARK(BM_SessionStreamLoopback)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
