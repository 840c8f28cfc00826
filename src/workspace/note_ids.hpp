#pragma once
// Names of notes derived from their workspace-relative paths: the path
// without its note extension, the file stem, and the shortest trailing runs
// of components that tell a set of paths apart.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quenbrix::workspace {

// `path` without the first extension of `note_exts` (in list order) that
// ends it, ignoring case; `path` unchanged when none does. An extension is
// a plain suffix, so it carries its own leading dot. The result is a view
// into `path`.
std::string_view strip_note_ext(std::string_view path, std::span<const std::string> note_exts);

// The file name of `path` without its extension: the text after the last
// "/", cut before its last "." unless that dot is the name's first
// character. A view into `path`.
std::string_view note_stem(std::string_view path);

// For each path, in input order, its shortest run of trailing components
// (case kept, joined with "/") that no other path ends with when both are
// lower-cased; the whole path when another path ends with all of it.
std::vector<std::string> shortest_unique_suffixes(std::span<const std::string_view> paths);

}  // namespace quenbrix::workspace
