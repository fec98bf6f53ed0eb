#pragma once
// The window process sets the helper up by itself when it runs as administrator and the
// helper is missing, stopped or another build.
#include <optional>
#include <string>

#include "base/shared.h"
#include "crypto/bytes.h"
#include "helper/action_status.h"
#include "helper/service_state.h"

namespace tavro::helper {

struct SetupFacts {
  bool is_installed_copy = false;  // this executable is the program folder's copy
  HelperState state = HelperState::Unknown;
  std::optional<crypto::Digest32> own_digest;
  std::optional<crypto::Digest32> installed_digest;  // read only when the own digest was
};

// Whether the helper is to be set up.
bool helper_needs_setup(const SetupFacts& facts);

struct SetupResult {
  std::optional<std::string> error;  // none: the helper was set up
};

// None when nothing was done, else the outcome of the install.
std::optional<SetupResult> auto_setup_helper_if_admin();

// The message the set-up thread leaves for the window.
std::string setup_message(const std::optional<SetupResult>& result);

// The body of the unnamed thread the window process starts once at its start.
void helper_setup_thread(const SharedHelperStatus& status);

}  // namespace tavro::helper
