#pragma once
// Counts of sequence-numbered datagrams (the first four bytes, little-endian), for the paced
// senders of the tests and benchmarks: how many arrived, how many distinct, how many repeated.
#include <cstdint>
#include <mutex>
#include <unordered_set>

#include "crypto/bytes.h"
#include "peer_output.h"

namespace tavro::wg::peer {

class DatagramStats {
 public:
  void note(crypto::ByteView payload) {
    std::lock_guard lock(mutex_);
    ++datagrams_;
    if (payload.size() < 4) return;
    std::uint32_t sequence = payload[0] | payload[1] << 8 | payload[2] << 16 | std::uint32_t(payload[3]) << 24;
    if (!seen_.insert(sequence).second) ++repeated_;
  }
  json report() {
    std::lock_guard lock(mutex_);
    return json{{"event", "counts"}, {"datagrams", datagrams_}, {"unique", seen_.size()}, {"repeated", repeated_}};
  }
  void reset() {
    std::lock_guard lock(mutex_);
    datagrams_ = repeated_ = 0;
    seen_.clear();
  }

 private:
  std::mutex mutex_;
  std::uint64_t datagrams_ = 0;
  std::uint64_t repeated_ = 0;
  std::unordered_set<std::uint32_t> seen_;
};

}  // namespace tavro::wg::peer
