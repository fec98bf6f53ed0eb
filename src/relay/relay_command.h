#pragma once
// The UI's commands to the relay thread.
#include <string>
#include <variant>

#include "base/channel.h"

namespace tavro::relay {

struct RelayCommand {
  struct Import {
    std::string wg_quick;
  };
  struct Reset {};
  struct Join {};
  struct CheckServer {};
  struct Rejoin {
    std::string token;  // the token it was raised for; acts only while that one is held
  };

  std::variant<Import, Reset, Join, CheckServer, Rejoin> command;
};

using RelayCommandSender = Sender<RelayCommand>;

}  // namespace tavro::relay
