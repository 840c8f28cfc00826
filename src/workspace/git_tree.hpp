#pragma once
// A git tree given as path entries, and the walk of one path through it,
// symbolic links included, without touching the filesystem.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "workspace/physical_fact.hpp"
#include "workspace/seeded_hash.hpp"

namespace quenbrix::workspace {

// One entry: its kind ("directory", "symlink", "opaque" or any leaf kind,
// matched exactly) and, for a symlink, its target.
struct GitTreeEntry {
  std::string kind;
  std::string target;
};

// The entries keyed by workspace-relative path, matched byte for byte.
// Besides the path map it keeps, for every entry, the link from the entry
// of its path's leading part, so a walk probes one component at a time and
// stays linear in the path's length. Movable, not copyable (the maps view
// the stored paths).
class GitTree {
 public:
  enum class Kind : std::uint8_t { Directory, Symlink, Opaque, Leaf };
  // Index of an entry; kPrefixStart stands for the empty prefix before
  // the first component, whether or not the tree has an entry "".
  using Node = std::size_t;
  static constexpr Node kNone = static_cast<Node>(-1);
  static constexpr Node kPrefixStart = static_cast<Node>(-2);

  GitTree() = default;
  // The entries in the caller's order; a repeated path keeps its last entry.
  explicit GitTree(std::vector<std::pair<std::string, GitTreeEntry>> entries);
  GitTree(GitTree&&) noexcept = default;
  GitTree& operator=(GitTree&&) noexcept = default;
  GitTree(const GitTree&) = delete;
  GitTree& operator=(const GitTree&) = delete;

  std::size_t size() const { return by_path_.size(); }
  bool empty() const { return by_path_.empty(); }

  // The entry stored under exactly `path`, or nullptr.
  const GitTreeEntry* find(std::string_view path) const;

  // The entry whose path is the prefix `parent` followed by "/" and
  // `part` (just `part` when `parent` is kPrefixStart), or kNone.
  Node child(Node parent, std::string_view part) const;
  // The entry stored under the empty path, or kNone.
  Node empty_path_entry() const { return empty_path_; }

  Kind kind(Node node) const { return nodes_[node].kind; }
  const GitTreeEntry& entry(Node node) const { return nodes_[node].entry; }

 private:
  struct Stored {
    std::string path;
    GitTreeEntry entry;
    Kind kind;
  };
  struct Edge {
    Node parent;
    std::string_view part;
    friend bool operator==(const Edge&, const Edge&) = default;
  };
  struct EdgeHash {
    EdgeHash() : keys(fresh_hash_keys()) {}
    HashKeys keys;
    std::size_t operator()(const Edge& e) const {
      SipHasher<1, 3> h(keys.k0, keys.k1);
      h.write_u64(e.parent);
      h.write(e.part);
      return static_cast<std::size_t>(h.finish());
    }
  };

  std::vector<Stored> nodes_;
  std::unordered_map<std::string_view, Node, SeededHash, std::equal_to<>> by_path_;
  std::unordered_map<Edge, Node, EdgeHash> children_;
  Node empty_path_ = kNone;
};

// The fact of `path` in `tree`: Missing when a prefix of it has no entry or
// a leaf stands in its middle, Opaque at an "opaque" entry, at a link that
// is absolute, empty or climbs above the root, or at the 40th link of one
// walk; else Canonical of the path as rewritten by the links followed.
PhysicalFact resolve_tree_path(const GitTree& tree, std::string_view path);

}  // namespace quenbrix::workspace
