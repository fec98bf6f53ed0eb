#pragma once

namespace tavro::crypto {

// Starts libsodium once (it then picks the fastest implementations for this CPU); every
// wrapper calls it before its first libsodium call. Throws when no entropy source is usable.
void ensure_sodium();

}  // namespace tavro::crypto
