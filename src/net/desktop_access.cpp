#include "net/desktop_access.h"

namespace tavro::net {

// Input injection arrives with screen streaming; until then partner input is dropped here.
void inject_input_any(const InputEvent&) {}

}  // namespace tavro::net
