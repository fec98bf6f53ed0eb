// The tunnel mode: the real engine from a configuration file, its status and the datagrams
// it delivers as JSON lines, and commands on standard input:
//   send SRC_PORT HOST:PORT TEXT      one UDP datagram through the tunnel
//   pace SRC_PORT HOST:PORT RATE COUNT BYTES
//   rtt SRC_PORT HOST:PORT COUNT      1-byte echoes through the tunnel, the median round trip
//   quiet 0|1                         stop or start printing every datagram
//   counts | reset-counts | status
//   stop                              the stop flag; reports once the engine thread let go
// End of input stops the engine the same way.
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "datagram_stats.h"
#include "pacing.h"
#include "peer_modes.h"
#include "round_trip.h"
#include "wg/engine.h"
#include "wg/tunnel_ipv4.h"

namespace tavro::wg::peer {
namespace {

std::optional<UdpEndpoint> endpoint_of(const std::string& text) { return resolve_endpoint_v4(text); }

json status_event(const WireGuardStatus& status) {
  auto age_ms = [](const std::optional<Instant>& when) -> json {
    if (!when) return nullptr;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *when).count();
  };
  return json{{"event", "status"},
              {"handshake_age_ms", age_ms(status.last_handshake)},
              {"pong_age_ms", age_ms(status.last_pong)},
              {"ping_ms", status.ping_ms ? json(*status.ping_ms) : json(nullptr)},
              {"endpoint", status.endpoint ? json(to_string(*status.endpoint)) : json(nullptr)},
              {"tries", status.tries},
              {"rx_bytes", status.rx_bytes},
              {"tx_bytes", status.tx_bytes}};
}

// What a status line reports a change of; the byte counters change too often to print.
auto status_key(const WireGuardStatus& status) {
  return std::tuple(status.last_handshake, status.last_pong, status.ping_ms, status.endpoint, status.tries);
}

// Datagrams from one source, for the round trips.
class AnswerWait {
 public:
  void expect(UdpEndpoint from) {
    std::lock_guard lock(mutex_);
    from_ = from;
    arrived_ = false;
  }
  void note(const TunnelDatagram& datagram) {
    {
      std::lock_guard lock(mutex_);
      if (!from_ || datagram.from != *from_) return;
      arrived_ = true;
    }
    changed_.notify_all();
  }
  bool wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    bool arrived = changed_.wait_for(lock, limit, [this] { return arrived_; });
    arrived_ = false;
    return arrived;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<UdpEndpoint> from_;
  bool arrived_ = false;
};

// What the command loop and the threads that print what the engine delivers and reports share.
struct TunnelRun {
  std::shared_ptr<WireGuardEngine> engine;
  std::atomic<bool> done = false;
  std::atomic<bool> quiet = false;
  DatagramStats stats;
  AnswerWait answers;
};

// The engine from the configuration file, announced with its candidates; none after an error.
std::shared_ptr<WireGuardEngine> start_from_config(const std::string& config_path,
                                                   const std::vector<std::string>& candidate_texts,
                                                   Sender<TunnelDatagram> sender) {
  std::ifstream in(config_path);
  if (!in) usage("cannot read " + config_path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto config = parse_tunnel_config(text);
  if (!config) {
    emit({{"event", "error"}, {"text", config.error()}});
    return nullptr;
  }
  std::vector<UdpEndpoint> candidates;
  for (const std::string& candidate : candidate_texts) {
    auto endpoint = endpoint_of(candidate);
    if (!endpoint) usage("not an endpoint: " + candidate);
    candidates.push_back(*endpoint);
  }
  auto started = start_engine(*config, candidates, std::move(sender));
  if (!started) {
    emit({{"event", "error"}, {"text", started.error()}});
    return nullptr;
  }
  std::shared_ptr<WireGuardEngine> engine = std::move(*started);
  json ready{{"event", "started"}, {"candidates", json::array()}};
  for (const auto& candidate : engine->candidates) ready["candidates"].push_back(to_string(candidate));
  emit(ready);
  return engine;
}

// Counts every datagram delivered and prints it unless quiet, until done.
void print_deliveries(TunnelRun& run, Receiver<TunnelDatagram>& receiver) {
  for (;;) {
    auto next = receiver.recv_timeout(std::chrono::milliseconds(50));
    if (auto* datagram = std::get_if<TunnelDatagram>(&next)) {
      run.stats.note(datagram->payload);
      run.answers.note(*datagram);
      if (!run.quiet) {
        json event{{"event", "datagram"}, {"from", to_string(datagram->from)}, {"to_port", datagram->to_port}};
        event.update(describe_payload(datagram->payload));
        emit(event);
      }
    } else if (run.done) {
      return;
    }
  }
}

// A status line on each change the status reports, until done.
void watch_status(TunnelRun& run) {
  std::optional<decltype(status_key(WireGuardStatus{}))> last;
  while (!run.done) {
    WireGuardStatus status = run.engine->status->snapshot();
    if (last != status_key(status)) {
      emit(status_event(status));
      last = status_key(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The commands on standard input, until stop or its end.
void follow_commands(TunnelRun& run) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::uint16_t port = 0;
    std::string destination_text;
    if (command == "send" || command == "pace" || command == "rtt") {
      if (!(words >> port >> destination_text)) usage("bad command: " + line);
    }
    auto destination = destination_text.empty() ? std::nullopt : endpoint_of(destination_text);
    if (!destination_text.empty() && !destination) usage("not an endpoint: " + destination_text);
    auto send = [&, port](crypto::ByteView payload) {
      return send_udp_via_tunnel(*run.engine, port, *destination, payload);
    };
    if (command == "send") {
      std::string payload;
      std::getline(words >> std::ws, payload);
      emit({{"event", "sent"}, {"ok", send(crypto::as_bytes(payload))}});
    } else if (command == "pace") {
      double rate;
      std::uint64_t count;
      std::size_t bytes;
      if (!(words >> rate >> count >> bytes) || rate <= 0) usage("bad command: " + line);
      emit(pace(rate, count, bytes, send));
    } else if (command == "rtt") {
      int count;
      if (!(words >> count)) usage("bad command: " + line);
      run.answers.expect(*destination);
      const std::uint8_t one[] = {1};
      emit(measure_round_trips(
          count, [&] { return send(one); }, [&](auto limit) { return run.answers.wait(limit); }));
    } else if (command == "quiet") {
      int on = 1;
      words >> on;
      run.quiet = on != 0;
    } else if (command == "counts") {
      emit(run.stats.report());
    } else if (command == "reset-counts") {
      run.stats.reset();
    } else if (command == "status") {
      emit(status_event(run.engine->status->snapshot()));
    } else if (command == "stop") {
      break;
    } else if (!command.empty()) {
      usage("unknown command: " + line);
    }
  }
}

}  // namespace

int run_tunnel(const std::string& config_path, const std::vector<std::string>& candidate_texts) {
  auto [sender, receiver] = make_channel<TunnelDatagram>();
  TunnelRun run;
  run.engine = start_from_config(config_path, candidate_texts, std::move(sender));
  if (!run.engine) return 1;
  std::thread deliveries([&] { print_deliveries(run, receiver); });
  std::thread watcher([&] { watch_status(run); });
  follow_commands(run);
  stop_engine(*run.engine);
  for (int i = 0; i < 200 && run.engine.use_count() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  bool ended = run.engine.use_count() == 1;
  run.done = true;
  deliveries.join();
  watcher.join();
  emit({{"event", "stopped"}, {"thread_ended", ended}});
  return 0;
}

int run_rewrite(const std::string& config_path) {
  std::ifstream in(config_path);
  if (!in) usage("cannot read " + config_path);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto config = parse_tunnel_config(text);
  if (!config) {
    std::cerr << config.error() << "\n";
    return 1;
  }
  std::cout << write_tunnel_config(*config);
  return 0;
}

}  // namespace tavro::wg::peer
