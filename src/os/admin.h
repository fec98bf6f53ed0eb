#pragma once

namespace tavro::os {

// Administrator rights: the process runs with effective uid 0.
bool is_user_admin();

}  // namespace tavro::os
