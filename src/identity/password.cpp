#include "identity/password.h"

#include "crypto/random.h"
#include "identity/constants.h"

namespace tavro::identity {

std::string make_password(const UniformDraw& draw, int count) {
  std::string password;
  for (int i = 0; i < count; ++i) {
    password +=
        kPasswordAlphabet[draw(static_cast<std::uint32_t>(kPasswordAlphabet.size())) % kPasswordAlphabet.size()];
  }
  return password;
}

std::string new_password() { return make_password(crypto::random_uniform, kPasswordLength); }

}  // namespace tavro::identity
