#pragma once
#include <filesystem>
#include <optional>

namespace tavro::identity {

// The per-user data folder: "TAVRO" under APPDATA, else under HOME; none without either. A
// run elevated for another user takes that user's home from the user database for HOME.
// An older "Fernlook" folder there is moved to the new name first when the new one is
// missing. Creates nothing.
std::optional<std::filesystem::path> data_dir();

}  // namespace tavro::identity
