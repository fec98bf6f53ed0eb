// Test tool: loads this user's identity as the window process does (making and saving it
// when there is none), prints "ID DATA-FOLDER" and logs one line.
#include <cstdio>

#include "base/log.h"
#include "identity/data_dir.h"
#include "identity/id.h"
#include "identity/identity.h"

int main() {
  using namespace tavro::identity;
  Identity identity = load_or_create_identity(true);
  auto folder = data_dir();
  std::printf("%09u %s\n", keypair_id(identity), folder ? folder->c_str() : "-");
  tavro::log_line("identity probe: " + format_id(keypair_id(identity)));
  return 0;
}
