/*
 * Gathers the distinct normalised paths that path-form links can name, then observes each on a
 * thread pool. path_link_candidates walks every note's links, picks the path-form ones and
 * collects their candidates into a set. collect_physical_facts copies that set into a vector,
 * hands index ranges to the pool, has physical_fact_pairs fill a preallocated pair list for each
 * range, and moves the pairs into the result map. explicit_path_facts chains these, building the
 * pool between the two steps.
 */
#include "workspace/physical_facts_collect.hpp"

#include <cstddef>

#include "workspace/path_candidates.hpp"

namespace quenbrix::workspace {

TextSet path_link_candidates(std::span<const std::string> note_exts,
                             std::span<const IndexedNote> notes,
                             std::span<const std::vector<LinkInput>> links_by_ix,
                             bool absolute_links) {
  TextSet candidates;
  // Link list k belongs to notes[k], whose parent_dir is read for targets that are not root-based,
  // so notes must cover every index of links_by_ix.
  for (std::size_t k = 0; k < links_by_ix.size(); ++k) {
    for (const LinkInput& link : links_by_ix[k]) {
      const std::string_view target = link.target;
      if (target.empty()) continue;
      const bool md = link.kind.is(LinkKind::Md);
      const bool relative_form = starts_with_path_prefix(target);
      // Example: with absolute_links, wiki target "dir/page" is taken from the root while "page"
      // alone is skipped; an md link is never root-based.
      const bool root_based =
          absolute_links && !md && !relative_form && target.find('/') != std::string_view::npos;
      if (!md && !relative_form && !root_based) continue;
      const std::string_view base =
          root_based ? std::string_view() : std::string_view(notes[k].parent_dir);
      for (const std::string& path : normalised_path_candidates(target, base, note_exts).paths) {
        candidates.insert(path);
      }
    }
  }
  return candidates;
}

void physical_fact_pairs(std::string_view root, std::span<std::string> paths,
                         std::span<std::pair<std::string, PhysicalFact>> out) {
  for (std::size_t i = 0; i < paths.size(); ++i) {
    PhysicalFact fact = observe_physical_fact(root, paths[i]);
    // The caller's path strings are moved out, leaving them valid but unspecified.
    out[i] = {std::move(paths[i]), std::move(fact)};
  }
}

PhysicalFacts collect_physical_facts(pool::ThreadPool& pool, std::string_view root,
                                     TextSet candidates) {
  std::vector<std::string> paths;
  paths.reserve(candidates.size());
  // Copied into a vector so pool ranges can address paths by position.
  for (std::string_view path : candidates) paths.emplace_back(path);

  // Every range writes its own slots of a list sized up front.
  std::vector<std::pair<std::string, PhysicalFact>> pairs(paths.size());
  const std::span<std::string> all_paths(paths);
  const std::span<std::pair<std::string, PhysicalFact>> all_pairs(pairs);
  pool::parallel_reduce<std::size_t>(
      pool, paths.size(),
      [&](std::size_t begin, std::size_t end) {
        physical_fact_pairs(root, all_paths.subspan(begin, end - begin),
                            all_pairs.subspan(begin, end - begin));
        return end - begin;
      },
      [](std::size_t left, std::size_t right) { return left + right; });

  PhysicalFacts facts;
  facts.reserve(pairs.size());
  for (auto& [path, fact] : pairs) facts.emplace(std::move(path), std::move(fact));
  return facts;
}

platform::Expected<PhysicalFacts, std::string> explicit_path_facts(
    pool::WorkerPool& workers, std::string_view root, std::span<const std::string> note_exts,
    std::span<const IndexedNote> notes, std::span<const std::vector<LinkInput>> links_by_ix,
    bool absolute_links) {
  // Candidates are gathered before the pool is requested, and the pool is requested even when the
  // set is empty.
  TextSet candidates = path_link_candidates(note_exts, notes, links_by_ix, absolute_links);
  pool::PoolBuild built = pool::get_or_build_pool(workers);
  if (!built)
    return platform::unexpected(std::string("cannot create path workers: ") + built.error());
  return collect_physical_facts(*(*built)->pool, root, std::move(candidates));
}

}  // namespace quenbrix::workspace
