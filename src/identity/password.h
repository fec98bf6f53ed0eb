#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tavro::identity {

// Draws a uniform index in 0..upper_bound-1.
using UniformDraw = std::function<std::uint32_t(std::uint32_t upper_bound)>;

// count characters, each drawn uniformly from the password alphabet.
std::string make_password(const UniformDraw& draw, int count);

// Six characters from the operating system's cryptographic generator.
std::string new_password();

}  // namespace tavro::identity
