#include "net/segment_runs.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro::net {
namespace {

std::vector<SegmentRun> runs_of(const std::vector<std::size_t>& sizes) {
  std::vector<crypto::Bytes> datagrams;
  for (std::size_t size : sizes) datagrams.emplace_back(size, 0);
  std::vector<crypto::ByteView> views(datagrams.begin(), datagrams.end());
  return segment_runs(views);
}

std::vector<std::size_t> repeated(std::size_t size, std::size_t count) { return std::vector<std::size_t>(count, size); }

std::vector<std::size_t> joined(std::vector<std::size_t> a, const std::vector<std::size_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SegmentRuns, EqualDatagramsTogetherWithinTheKernelsBounds) {
  struct Case {
    const char* name;
    std::vector<std::size_t> sizes;
    std::vector<SegmentRun> runs;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"one", {1191}, {{0, 1, 1191}}},
      {"a burst and the picture's short last chunk", joined(repeated(1191, 47), {300}), {{0, 48, 1191}}},
      // 55 of 1191 bytes are 65505, the most under 65507.
      {"more than a send carries", repeated(1191, 60), {{0, 55, 1191}, {55, 60, 1191}}},
      {"at most 64 a run", repeated(100, 130), {{0, 64, 100}, {64, 128, 100}, {128, 130, 100}}},
      {"a short one in the middle closes its run",
       joined(joined(repeated(1191, 3), {500}), repeated(1191, 2)),
       {{0, 4, 1191}, {4, 6, 1191}}},
      {"a longer one starts a run", {500, 1191, 1191}, {{0, 1, 500}, {1, 3, 1191}}},
      {"two short ones", {1191, 1191, 9, 9}, {{0, 3, 1191}, {3, 4, 9}}},
      {"an empty one goes alone", {1191, 0, 0, 5}, {{0, 1, 1191}, {1, 2, 0}, {2, 3, 0}, {3, 4, 5}}},
      {"a short one at the byte bound", joined(repeated(1191, 55), {2}), {{0, 56, 1191}}},
      {"a short one past the byte bound", joined(repeated(1191, 55), {3}), {{0, 55, 1191}, {55, 56, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(runs_of(c.sizes), c.runs) << c.name;
}

}  // namespace
}  // namespace tavro::net
