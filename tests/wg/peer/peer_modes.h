#pragma once
#include <string>
#include <vector>

namespace tavro::wg::peer {

int run_tunnel(const std::string& config_path, const std::vector<std::string>& candidates);
int run_rewrite(const std::string& config_path);
int run_udp_mode(const std::string& mode, const std::vector<std::string>& args);
int run_fault_relay(const std::vector<std::string>& args);
int run_attack_mode(const std::string& mode, const std::vector<std::string>& args);

}  // namespace tavro::wg::peer
