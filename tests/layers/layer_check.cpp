// layer_check ROOT: fails when a source file under ROOT/src includes a folder that the layer
// table ROOT/src/layers.txt does not allow it.
#include <cstdio>

#include "layer_tree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SOURCE_ROOT\n", argv[0]);
    return 2;
  }
  const auto faults = tavro::layers::layer_faults(argv[1]);
  if (!faults) {
    std::fprintf(stderr, "%s\n", faults.error().c_str());
    return 2;
  }
  for (const auto& fault : *faults) std::printf("%s\n", fault.c_str());
  return faults->empty() ? 0 : 1;
}
