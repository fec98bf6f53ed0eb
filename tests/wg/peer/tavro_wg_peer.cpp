// A test driver for the tunnel: the real engine run from a wg-quick file, the configuration
// writer, plain UDP helpers for the far side, a relay that damages traffic on purpose, and an
// attacker that captures and floods handshake initiations.
// Every mode reports as JSON lines on standard output (see peer_output.h for the usage).
#include <string>
#include <vector>

#include "peer_modes.h"
#include "peer_output.h"

int main(int argc, char** argv) {
  using namespace tavro::wg::peer;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) usage("no mode");
  std::string mode = args[0];
  args.erase(args.begin());
  if (mode == "tunnel") {
    if (args.empty()) usage("tunnel takes CONFIG");
    std::vector<std::string> candidates;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] != "--candidate" || i + 1 >= args.size()) usage("unknown argument " + args[i]);
      candidates.push_back(args[++i]);
    }
    return run_tunnel(args[0], candidates);
  }
  if (mode == "rewrite") {
    if (args.size() != 1) usage("rewrite takes CONFIG");
    return run_rewrite(args[0]);
  }
  if (mode == "fault-relay") return run_fault_relay(args);
  if (mode == "capture" || mode == "flood") return run_attack_mode(mode, args);
  if (mode.starts_with("udp-")) return run_udp_mode(mode, args);
  usage("unknown mode " + mode);
}
