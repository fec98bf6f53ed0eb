#pragma once
// Seed corpus files: written by the corpus makers, read back and run through a fuzz target by
// the replay tests of the ordinary build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "crypto/bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tavro::fuzz {

inline crypto::Bytes read_corpus_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return crypto::Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_corpus_file(const std::filesystem::path& path, crypto::ByteView bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The folder a corpus maker writes its seeds into.
struct CorpusFolder {
  std::filesystem::path path;

  void save(const std::string& name, crypto::ByteView bytes) const { write_corpus_file(path / name, bytes); }
};

// The folder named by a corpus maker's only argument; none, after the usage line, for any other
// arguments.
inline std::optional<CorpusFolder> corpus_folder_argument(int argc, char** argv, const char* program) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", program);
    return std::nullopt;
  }
  return CorpusFolder{argv[1]};
}

// Every file of the folder through the target, which returns 0 unless the input is rejected;
// how many files ran and how many were rejected.
struct CorpusRun {
  int files = 0;
  int rejected = 0;
};

inline CorpusRun run_every_corpus_file(const std::filesystem::path& folder) {
  CorpusRun run;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    crypto::Bytes bytes = read_corpus_file(entry.path());
    if (LLVMFuzzerTestOneInput(bytes.data(), bytes.size()) != 0) ++run.rejected;
    ++run.files;
  }
  return run;
}

}  // namespace tavro::fuzz
