// A stranger at the desktop agent's socket, for the refusal tests:
//   agent-probe connect PATH      connects and prints "verdict N", "closed" (no verdict), or
//                                 "no connection: TEXT"
//   agent-probe fake-agent PATH   takes the socket's name, prints "listening", then for each
//                                 client "client", answers it as an accepting agent and prints
//                                 "request" for every capture request it gets
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "helper/agent_protocol.h"
#include "os/local_pipe.h"
#include "os/process.h"

namespace {

using namespace tavro;
using namespace std::chrono_literals;

int connect_and_report(const char* path) {
  auto connection = os::LocalConnection::connect(path);
  if (!connection) {
    std::printf("no connection: %s\n", os::system_error_text(connection.error()).c_str());
    return 0;
  }
  std::uint8_t verdict = 0;
  if (connection->read_exact(std::span(&verdict, 1), 5s)) {
    std::printf("verdict %d\n", verdict);
  } else {
    std::printf("closed\n");
  }
  return 0;
}

int fake_agent(const char* path) {
  ::unlink(path);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
    std::printf("can't listen: %s\n", std::strerror(errno));
    return 1;
  }
  ::chmod(path, 0666);
  std::printf("listening\n");
  std::fflush(stdout);
  // A whole magenta picture, so that a capture through this fake shows.
  platform::RgbFrame frame{.rgb = {}, .width = 1600, .height = 900};
  for (std::size_t i = 0; i < frame.width * frame.height; ++i) frame.rgb.insert(frame.rgb.end(), {255, 0, 255});
  std::vector<std::uint8_t> reply = helper::encode_capture_reply(frame);
  for (;;) {
    int client_fd = ::accept(fd, nullptr, nullptr);
    if (client_fd < 0) continue;
    os::LocalConnection client(client_fd);
    std::printf("client\n");
    std::fflush(stdout);
    std::uint8_t accepted = helper::kVerdictAccepted;
    client.write_all(std::span(&accepted, 1), 1s);
    std::array<std::uint8_t, helper::kCaptureRequestBytes> request{};
    while (client.read_exact(request, std::nullopt)) {
      std::printf("request\n");
      std::fflush(stdout);
      if (request[0] == helper::kCaptureRequestTag && !client.write_all(reply, 2s)) break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "connect") return connect_and_report(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "fake-agent") return fake_agent(argv[2]);
  std::fprintf(stderr, "usage: agent-probe connect PATH | fake-agent PATH\n");
  return 2;
}
