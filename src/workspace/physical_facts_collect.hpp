#pragma once
// The filesystem facts of every path that the workspace's path-form links
// can name, observed once per distinct path on the path pool.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/expected.hpp"
#include "pool/pool.hpp"
#include "workspace/index_value.hpp"
#include "workspace/link_input.hpp"
#include "workspace/physical_fact.hpp"
#include "workspace/seeded_hash.hpp"

namespace quenbrix::workspace {

using PhysicalFacts = TextMap<PhysicalFact>;

// The normalised candidate paths of every path-form link: an "md" link, a
// target starting with "/", "./" or "../", and, with `absolute_links`, a
// wiki or embed target containing "/" (taken from the workspace root).
// Empty targets never count. Candidates that climb above the root are
// dropped; a path named by several links is kept once.
TextSet path_link_candidates(std::span<const std::string> note_exts,
                             std::span<const IndexedNote> notes,
                             std::span<const std::vector<LinkInput>> links_by_ix,
                             bool absolute_links);

// Observes every path of `paths` under `root` into the matching slot of
// `out` (same length), moving the path into its pair.
void physical_fact_pairs(std::string_view root, std::span<std::string> paths,
                         std::span<std::pair<std::string, PhysicalFact>> out);

// Observes every candidate under `root` on `pool`, in contiguous ranges,
// and gathers the facts into a new map.
PhysicalFacts collect_physical_facts(pool::ThreadPool& pool, std::string_view root,
                                     TextSet candidates);

// The facts of every path-form link's candidates, observed on `workers`
// (which is built even when there is nothing to observe); the text
// "cannot create path workers: {}" when that pool cannot be built.
platform::Expected<PhysicalFacts, std::string> explicit_path_facts(
    pool::WorkerPool& workers, std::string_view root, std::span<const std::string> note_exts,
    std::span<const IndexedNote> notes, std::span<const std::vector<LinkInput>> links_by_ix,
    bool absolute_links);

}  // namespace quenbrix::workspace
