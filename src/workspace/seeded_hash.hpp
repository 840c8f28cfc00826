#pragma once
// The workspace index's hash maps use the platform's seeded SipHash.

#include "platform/seeded_hash.hpp"

namespace quenbrix::workspace {

using platform::fresh_hash_keys;
using platform::HashKeys;
using platform::SeededHash;
using platform::SipHasher;

}  // namespace quenbrix::workspace
