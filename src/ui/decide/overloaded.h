#pragma once

namespace tavro::ui {

// One visitor made of several lambdas, for std::visit.
template <class... Fns>
struct Overloaded : Fns... {
  using Fns::operator()...;
};

}  // namespace tavro::ui
