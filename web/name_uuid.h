#pragma once

#include <array>
#include <cstdint>
#include <string>

/// A UUID's 16 bytes.
using Uuid = std::array<uint8_t, 16>;

/// The name-based UUID (version 5, SHA-1) of `name` in the namespace `space`: the same
/// name in the same namespace gives the same UUID on every host, every time.
Uuid NameUuid(const Uuid& space, const std::string& name);

/// The UUID as a URN, "urn:uuid:" and its 36 characters in lower case.
std::string UuidUrn(const Uuid& uuid);
