#pragma once
// An Xvfb of the test's own on a display it picks itself (-displayfd), ended with the object.
// XVFB_ARGS (as run_under_xvfb.sh takes it, e.g. "-extension MIT-SHM") is passed on.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace tavro::test {

class XvfbServer {
 public:
  // screen as Xvfb takes it, e.g. "640x480x16"; display_name() is empty when it did not start.
  explicit XvfbServer(const std::string& screen) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    ::fcntl(pipe_fds[0], F_SETFD, FD_CLOEXEC);
    std::string fd = std::to_string(pipe_fds[1]);
    // As tests/support/xvfb.sh starts one: no reset when the last client leaves, and a keymap
    // folder of its own where it may mount one (servers of other network namespaces have the
    // same display numbers, and so the same compiled keymap file).
    std::vector<std::string> words;
    if (::getuid() == 0) {
      words = {"unshare",
               "-m",
               "--propagation",
               "private",
               "sh",
               "-c",
               "mount -t tmpfs -o mode=0755 tavro-xkb /var/lib/xkb && exec \"$@\"",
               "xvfb"};
    }
    for (const char* word :
         {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset"}) {
      words.emplace_back(word);
    }
    if (const char* extra = std::getenv("XVFB_ARGS")) {
      std::istringstream split(extra);
      for (std::string word; split >> word;) words.push_back(word);
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      // Ends with the test, also when the test is killed or aborts.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDERR_FILENO);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    if (pid_ > 0) display_name_ = read_display(pipe_fds[0]);
    ::close(pipe_fds[0]);
  }
  ~XvfbServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& display_name() const { return display_name_; }

 private:
  // The display number and a line feed, written once the server accepts clients.
  static std::string read_display(int fd) {
    std::string number;
    for (;;) {
      pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
      if (::poll(&readable, 1, 20000) <= 0) return {};
      char c;
      if (::read(fd, &c, 1) != 1) return {};
      if (c == '\n') return number.empty() ? std::string() : ":" + number;
      number += c;
    }
  }

  pid_t pid_ = -1;
  std::string display_name_;
};

}  // namespace tavro::test
