#pragma once
#include <cstdint>
#include <filesystem>

#include "os/local_pipe.h"

namespace tavro::helper {

// The agent's pipe of a session in the system folder.
std::filesystem::path agent_pipe_path(std::uint32_t session);

// The "--desktop-agent" mode: serves the pipe of its session until it is ended; returns only
// when it cannot start.
void desktop_agent_main();

// Accepts a client only when it runs an image byte for byte the same as the agent's own.
bool check_pipe_client(const os::LocalConnection& connection, pid_t client_pid);

// Serves capture and input requests until the client closes, an error, or an unknown tag.
void serve_agent_client(const os::LocalConnection& connection);

}  // namespace tavro::helper
