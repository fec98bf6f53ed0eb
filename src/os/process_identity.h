#pragma once
// A process named by its id and its start time, so that a reused id never counts as the
// process that once had it.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "os/process.h"

namespace tavro::os {

struct ProcessStat {
  char state = '?';              // R, S, D, Z (zombie), X (dead), ...
  std::uint64_t start_time = 0;  // clock ticks after boot
  friend bool operator==(const ProcessStat&, const ProcessStat&) = default;
};

// The fields of one /proc/PID/stat text; none when it is not one.
std::optional<ProcessStat> parse_process_stat(std::string_view text);

std::optional<ProcessStat> read_process_stat(pid_t pid);

// The process with this id and start time exists and has not ended; a zombie has ended.
bool process_alive(pid_t pid, std::uint64_t start_time);

// Sends a signal to exactly that process through a process file descriptor. Returns 0 or
// the errno value (ESRCH when it has ended or the id now names another process).
int signal_process(pid_t pid, std::uint64_t start_time, int signal_number);

// The running image of the process that the process descriptor names, opened for reading;
// -1 when that process has ended by the time the image is open (its id may name another now).
int open_process_image(int pidfd, pid_t pid);

// Ends a child process at once, as TerminateProcess does, and reaps it.
void terminate_child(ChildProcess& child);

// A process descriptor of the process that has this id now; -1 when there is none.
int open_process_descriptor(pid_t pid);

// Ends the process that the descriptor names at once and waits until it has ended, at most
// wait. True when it has ended.
bool kill_process_and_wait(int pidfd, std::chrono::milliseconds wait);

}  // namespace tavro::os
