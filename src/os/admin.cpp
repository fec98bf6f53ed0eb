#include "os/admin.h"

#include <unistd.h>

namespace tavro::os {

bool is_user_admin() { return geteuid() == 0; }

}  // namespace tavro::os
