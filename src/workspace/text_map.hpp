#pragma once
// The workspace index's lookup tables use the platform's flat text maps.

#include "platform/text_map.hpp"
#include "workspace/seeded_hash.hpp"

namespace quenbrix::workspace {

namespace text_map_detail = platform::text_map_detail;
using platform::TextMap;
using platform::TextMapEntry;
using platform::TextSet;

}  // namespace quenbrix::workspace
