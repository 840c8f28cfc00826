/*
 * Resolves a workspace path against a git tree given as path entries, without using the disk. The
 * constructor stores the entries, maps each path to its node and links each node from the node of
 * its path minus the last component. resolve_tree_path follows those links one part at a time,
 * starting from kPrefixStart. A symlink rewrites the path against the link's own directory and
 * restarts the walk, for a bounded number of passes.
 */
#include "workspace/git_tree.hpp"

#include <optional>

#include "workspace/path_candidates.hpp"
#include "workspace/path_components.hpp"

namespace quenbrix::workspace {
namespace {

// Kinds are matched exactly; any other text, such as "file" or "", is a leaf.
GitTree::Kind classify(std::string_view kind) {
  if (kind == "directory") return GitTree::Kind::Directory;
  if (kind == "symlink") return GitTree::Kind::Symlink;
  if (kind == "opaque") return GitTree::Kind::Opaque;
  return GitTree::Kind::Leaf;
}

// `path` without its last component: trailing "/" and non-leading "."
// components are not components; empty for a one-component path.
std::string_view parent_path(std::string_view path) {
  // Drops trailing slashes and "/." suffixes before taking off the last component, so "a/b/." and
  // "a/b/" both give "a".
  for (;;) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(1);
      continue;
    }
    break;
  }
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  path = path.substr(0, slash);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Each symlink followed starts a new pass; a link met in pass 40 gives Opaque, so at most 39 links
// are followed in one walk.
constexpr int kPassLimit = 40;

}  // namespace

GitTree::GitTree(std::vector<std::pair<std::string, GitTreeEntry>> entries) {
  nodes_.reserve(entries.size());
  for (auto& [path, entry] : entries) {
    Kind kind = classify(entry.kind);
    nodes_.push_back(Stored{std::move(path), std::move(entry), kind});
  }
  // nodes_ no longer grows, so views of its paths stay valid (a move of
  // the vector keeps its elements in place).
  by_path_.reserve(nodes_.size());
  // insert_or_assign lets a repeated path point at its last entry; earlier copies stay in nodes_,
  // but nothing reaches them.
  for (Node i = 0; i < nodes_.size(); ++i) by_path_.insert_or_assign(nodes_[i].path, i);

  children_.reserve(by_path_.size());
  for (const auto& [path, node] : by_path_) {
    if (path.empty()) {
      empty_path_ = node;
      continue;
    }
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
      children_.emplace(Edge{kPrefixStart, path}, node);
      continue;
    }
    auto parent = by_path_.find(path.substr(0, slash));
    // An entry whose parent path has no entry gets no edge, so no walk can reach it.
    if (parent == by_path_.end()) continue;
    children_.emplace(Edge{parent->second, path.substr(slash + 1)}, node);
  }
}

const GitTreeEntry* GitTree::find(std::string_view path) const {
  auto it = by_path_.find(path);
  return it == by_path_.end() ? nullptr : &nodes_[it->second].entry;
}

GitTree::Node GitTree::child(Node parent, std::string_view part) const {
  auto it = children_.find(Edge{parent, part});
  return it == children_.end() ? kNone : it->second;
}

PhysicalFact resolve_tree_path(const GitTree& tree, std::string_view path) {
  if (tree.empty()) return PhysicalFact::missing();
  std::string current(path);
  for (int pass = 1;; ++pass) {
    // Walk the parts of `current` (split at every "/", empty parts
    // kept). The prefix is `current` from its first non-empty part to
    // the end of the part in hand; before that part it is empty.
    GitTree::Node node = GitTree::kNone;
    bool prefix_empty = true;
    std::size_t prefix_start = 0;
    std::size_t pos = 0;
    for (;;) {
      std::size_t end = current.find('/', pos);
      const bool last = end == std::string::npos;
      if (last) end = current.size();
      const std::string_view part(current.data() + pos, end - pos);
      // Leading empty parts land on the tree's "" entry and go through the same kind checks; e.g.
      // the path "" alone is Canonical only if that entry exists and is a directory or leaf.
      if (prefix_empty && part.empty()) {
        node = tree.empty_path_entry();
      } else if (prefix_empty) {
        node = tree.child(GitTree::kPrefixStart, part);
        prefix_empty = false;
        prefix_start = pos;
      } else {
        node = tree.child(node, part);
      }
      if (node == GitTree::kNone) return PhysicalFact::missing();

      const GitTree::Kind kind = tree.kind(node);
      if (kind == GitTree::Kind::Opaque) return PhysicalFact::opaque();
      if (kind == GitTree::Kind::Symlink) {
        const std::string& target = tree.entry(node).target;
        if (target.empty() || target.front() == '/') return PhysicalFact::opaque();
        // The link is read from its own directory: for "notes/l/x.md" with l linking to "../docs",
        // parent_path of the prefix "notes/l" is "notes". The target is joined to it, then the
        // remaining "x.md", and the result is normalised.
        const std::string_view prefix =
            prefix_empty ? std::string_view()
                         : std::string_view(current).substr(prefix_start, end - prefix_start);
        const std::string_view rest =
            last ? std::string_view() : std::string_view(current).substr(end + 1);
        std::optional<std::string> normalized =
            normalize_relative_path(join_paths(join_paths(parent_path(prefix), target), rest));
        if (!normalized) return PhysicalFact::opaque();
        if (pass == kPassLimit) return PhysicalFact::opaque();
        // A normalised path is already in "/"-joined form.
        current = std::move(*normalized);
        // Restart the walk from the first part of the rewritten path, in the next pass.
        break;
      }
      // The last entry here is a directory or leaf, and the fact carries the path as rewritten so
      // far.
      if (last) return PhysicalFact::canonical(std::move(current));
      if (kind != GitTree::Kind::Directory) return PhysicalFact::missing();
      pos = end + 1;
    }
  }
}

}  // namespace quenbrix::workspace
