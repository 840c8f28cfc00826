#pragma once
// The workspace index: note ids, orderings, path candidates, percent
// decoding, resolutions, filesystem facts and git trees, the index value, its
// build (index_build.hpp, in named steps ending with the link pass) and the
// queries asked of a built index (queries.hpp).

#include "workspace/git_tree.hpp"
#include "workspace/index_build.hpp"
#include "workspace/index_value.hpp"
#include "workspace/input_kinds.hpp"
#include "workspace/link_input.hpp"
#include "workspace/link_pass.hpp"
#include "workspace/lookups.hpp"
#include "workspace/note_ids.hpp"
#include "workspace/orderings.hpp"
#include "workspace/path_candidates.hpp"
#include "workspace/path_components.hpp"
#include "workspace/path_entries.hpp"
#include "workspace/path_resolution.hpp"
#include "workspace/percent_decode.hpp"
#include "workspace/physical_fact.hpp"
#include "workspace/physical_facts_collect.hpp"
#include "workspace/preferred_ids.hpp"
#include "workspace/queries.hpp"
#include "workspace/resolution.hpp"
#include "workspace/seeded_hash.hpp"
#include "workspace/target_resolution.hpp"
