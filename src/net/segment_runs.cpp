#include "net/segment_runs.h"

namespace tavro::net {
namespace {

constexpr std::size_t kMaxSegments = 64;
constexpr std::size_t kMaxRunBytes = 65507;

}  // namespace

std::vector<SegmentRun> segment_runs(std::span<const crypto::ByteView> datagrams) {
  std::vector<SegmentRun> runs;
  for (std::size_t begin = 0; begin < datagrams.size();) {
    std::size_t size = datagrams[begin].size();
    std::size_t end = begin + 1;
    std::size_t bytes = size;
    auto fits = [&](std::size_t next) {
      return size > 0 && end - begin < kMaxSegments && bytes + datagrams[next].size() <= kMaxRunBytes;
    };
    while (end < datagrams.size() && datagrams[end].size() == size && fits(end)) bytes += datagrams[end++].size();
    // A shorter datagram (not an empty one) may close the run.
    if (end < datagrams.size() && datagrams[end].size() < size && !datagrams[end].empty() && fits(end)) ++end;
    runs.push_back({begin, end, size});
    begin = end;
  }
  return runs;
}

}  // namespace tavro::net
