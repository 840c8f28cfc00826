/*
 * Turns a link target into candidate workspace paths and normalises them. explicit_path_candidates
 * percent-decodes the target, anchors it at the root or at `base`, then adds one variant per note
 * extension when the last name has none, using ParsedPath equality to skip spellings that read the
 * same. normalised_path_candidates passes each candidate through normalize_relative_path and drops
 * those that fail, while is_normalized_relative_path checks the form that normalisation produces.
 */
#include "workspace/path_candidates.hpp"

#include <algorithm>

#include "workspace/path_components.hpp"
#include "workspace/percent_decode.hpp"

namespace quenbrix::workspace {
namespace {

// A path read as POSIX components: names and ".." (kept as text), with
// empty and "." components dropped.
struct ParsedPath {
  bool absolute = false;
  std::vector<std::string_view> components;
  // Defaulted equality compares the kept components, so "a//b.md" and "a/./b.md" parse equal; this
  // is how candidates that differ only in separators or "." are recognised as the same.
  friend bool operator==(const ParsedPath&, const ParsedPath&) = default;
};

ParsedPath parse_path(std::string_view path) {
  ParsedPath parsed;
  parsed.absolute = !path.empty() && path.front() == '/';
  for_each_component(path, [&](std::string_view c) {
    if (c != ".") parsed.components.push_back(c);
  });
  return parsed;
}

// A name has an extension when its last "." is neither its first nor its
// last character.
bool has_extension(std::string_view name) {
  // Example: "a.md" has one, ".bashrc" does not (dot first) and "a." does not (dot last).
  std::size_t dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && dot + 1 != name.size();
}

}  // namespace

bool starts_with_path_prefix(std::string_view target) {
  return target.starts_with('/') || target.starts_with("./") || target.starts_with("../");
}

std::vector<std::string> explicit_path_candidates(std::string_view target, std::string_view base,
                                                  std::span<const std::string> note_exts) {
  const std::string decoded = percent_decode(target);
  std::string own;
  // A leading "/" means root-relative, so base is ignored and the slashes are stripped: "//x/y"
  // becomes "x/y", and a target of only slashes leaves own empty, the root itself.
  if (!decoded.empty() && decoded.front() == '/') {
    std::size_t start = decoded.find_first_not_of('/');
    if (start != std::string::npos) own = decoded.substr(start);
  } else {
    own = join_paths(base, decoded);
  }

  // Reserved up front: the parsed views below point into these texts.
  std::vector<std::string> candidates;
  candidates.reserve(1 + note_exts.size());
  candidates.push_back(std::move(own));
  const ParsedPath parsed = parse_path(candidates.front());
  if (parsed.components.empty()) return candidates;
  const std::string_view last = parsed.components.back();
  // A last ".." names a directory and a name with an extension is taken as complete, so neither
  // gets extension variants.
  if (last == ".." || has_extension(last)) return candidates;

  // The path rebuilt from its components, ready for an extension.
  std::string stem = parsed.absolute ? "/" : "";
  for (std::string_view c : parsed.components) {
    if (stem.size() > (parsed.absolute ? 1u : 0u)) stem += '/';
    stem.append(c);
  }
  // Seeded with the own path, so an extension that reproduces it (such as an empty one) or a
  // repeated extension adds nothing.
  std::vector<ParsedPath> seen{parsed};
  for (const std::string& ext : note_exts) {
    std::string candidate = stem + ext;
    ParsedPath cparsed = parse_path(candidate);
    bool repeated = false;
    for (const ParsedPath& s : seen) repeated = repeated || s == cparsed;
    if (repeated) continue;
    candidates.push_back(std::move(candidate));
    // Read again from the stored text, which outlives `candidate`.
    seen.push_back(parse_path(candidates.back()));
  }
  return candidates;
}

NormalisedCandidates normalised_path_candidates(std::string_view target, std::string_view base,
                                                std::span<const std::string> note_exts) {
  std::vector<std::string> candidates = explicit_path_candidates(target, base, note_exts);
  NormalisedCandidates out;
  out.paths.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    std::optional<std::string> normal = normalize_relative_path(candidates[i]);
    if (!normal) continue;
    // own_kept is set only when index 0 survives, which keeps own() pointing at paths.front() only
    // in that case.
    if (i == 0) out.own_kept = true;
    out.paths.push_back(std::move(*normal));
  }
  return out;
}

std::optional<std::string> normalize_relative_path(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::nullopt;
  std::vector<std::string_view> names;
  bool climbs = false;
  for_each_component(path, [&](std::string_view c) {
    // Example: "a/./b/../c" gives "a/c"; "a/../../b" climbs at the second "..", after which every
    // later component is ignored and nothing is returned.
    if (climbs || c == ".") return;
    if (c == "..") {
      if (names.empty())
        climbs = true;
      else
        names.pop_back();
      return;
    }
    names.push_back(c);
  });
  if (climbs) return std::nullopt;
  std::string out;
  for (std::string_view name : names) {
    if (!out.empty()) out += '/';
    out.append(name);
  }
  return out;
}

bool is_normalized_relative_path(std::string_view path) {
  if (path.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view name = path.substr(start, end - start);
    // An empty name catches a leading, trailing or doubled "/", as in "/a", "a/" or "a//b".
    if (name.empty() || name == "." || name == "..") return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

}  // namespace quenbrix::workspace
