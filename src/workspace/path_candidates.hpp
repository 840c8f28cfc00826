#pragma once
// Turning a link target written as a path into workspace-relative paths.
// Paths are read the POSIX way: empty and "." components carry nothing,
// ".." is the parent, a leading "/" makes the path absolute.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrix::workspace {

// Whether `target` is written as a path from the note's directory or the
// workspace root: it starts with "/", "./" or "../".
bool starts_with_path_prefix(std::string_view target);

// The candidate paths of `target` (percent-decoded first) seen from the
// directory `base`: first the target's own path (root-relative when it
// starts with "/"), then, when its last component is a name without an
// extension, that path with each of `note_exts` appended to the name, in
// list order, skipping paths already listed. Never empty.
std::vector<std::string> explicit_path_candidates(std::string_view target, std::string_view base,
                                                  std::span<const std::string> note_exts);

// The candidates of explicit_path_candidates that normalise (see
// normalize_relative_path), in candidate order and normalised form; those
// that are absolute or climb above the root are dropped.
struct NormalisedCandidates {
  std::vector<std::string> paths;
  bool own_kept = false;  // the first candidate, the target's own path, heads `paths`

  // The normalised form of the target's own path, or nullptr when it was dropped.
  const std::string* own() const { return own_kept ? &paths.front() : nullptr; }
};
NormalisedCandidates normalised_path_candidates(std::string_view target, std::string_view base,
                                                std::span<const std::string> note_exts);

// `path` with "." dropped and each ".." removing the name before it, names
// joined by single "/"; nothing when `path` is absolute or climbs above its
// start. The empty text stands for the start itself.
std::optional<std::string> normalize_relative_path(std::string_view path);

// Whether `path` is in the form that normalize_relative_path gives: the
// empty text (the start itself), or names joined by single "/", none of them
// "." or "..", without a leading or trailing "/". These are the only paths
// the index build records facts for; under a root, each names a place inside
// it (or, through a symbolic link inside it, wherever that link leads).
bool is_normalized_relative_path(std::string_view path);

}  // namespace quenbrix::workspace
