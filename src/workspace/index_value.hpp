#pragma once
// The native value behind one WorkspaceIndex object: every fact the build
// derived about a workspace, immutable once the build has finished, and the
// records that the build hands back beside it.
//
// Lower-cased keys below are full Unicode lower-casing of the whole key text
// (unicode::to_lower, the same function note ids use), compared byte for
// byte. Every map is a randomly seeded hash map (SeededHash); its iteration
// order is never observable through lookups.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "workspace/git_tree.hpp"
#include "workspace/input_kinds.hpp"
#include "workspace/physical_fact.hpp"
#include "workspace/resolution.hpp"
#include "workspace/seeded_hash.hpp"
#include "workspace/text_map.hpp"

namespace quenbrix::workspace {

// Position of a note among the notes sorted by final id (byte order).
using NoteIx = std::uint64_t;
// Position of a link in its note's link list as given to the build.
using LinkIx = std::uint64_t;
// Position of an attachment in the attachment paths given to the build.
using AttachmentIx = std::uint64_t;

// An ordered, never empty list of indices (all NoteIx or all attachment
// indices) under one lookup key. The first member is held inline, so a
// group of one allocates nothing; from two members on they all live in one
// heap block. Members are contiguous either way, so a group can be sorted in
// place through `members()`.
class CandidateGroup {
 public:
  explicit CandidateGroup(std::uint64_t first) noexcept : size_(1), capacity_(1), inline_(first) {}
  CandidateGroup(const CandidateGroup& other);
  CandidateGroup(CandidateGroup&& other) noexcept;
  CandidateGroup& operator=(const CandidateGroup& other);
  CandidateGroup& operator=(CandidateGroup&& other) noexcept;
  ~CandidateGroup();

  void push_back(std::uint64_t index);

  std::size_t size() const noexcept { return size_; }
  // A single member: a lookup through this group is a unique match.
  bool is_unique() const noexcept { return size_ == 1; }
  std::uint64_t front() const noexcept { return data()[0]; }
  std::uint64_t operator[](std::size_t i) const noexcept { return data()[i]; }

  const std::uint64_t* data() const noexcept { return capacity_ == 1 ? &inline_ : heap_; }
  const std::uint64_t* begin() const noexcept { return data(); }
  const std::uint64_t* end() const noexcept { return data() + size_; }
  // Writable view of the members, for sorting a group in place.
  std::span<std::uint64_t> members() noexcept { return {capacity_ == 1 ? &inline_ : heap_, size_}; }

  friend bool operator==(const CandidateGroup& a, const CandidateGroup& b) noexcept {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  void release() noexcept;
  // Takes over `other`'s members; this group holds no heap block.
  void take(CandidateGroup& other) noexcept;

  std::size_t size_;
  std::size_t capacity_;  // 1: the member is inline; else the heap block's size
  union {
    std::uint64_t inline_;
    std::uint64_t* heap_;
  };
};

// Lookup key to a single index (one entry per key).
using IndexMap = TextMap<std::uint64_t>;
// Lookup key to the group of everything filed under it.
using GroupMap = TextMap<CandidateGroup>;

// Adds `index` to the group under `key`, creating the group when the key is
// new. Members are appended in call order.
void add_to_group(GroupMap& map, std::string_view key, std::uint64_t index);

// Calls `visit(key)` for every suffix key of `text`, in this order: the whole
// text, then for every "/" from left to right the text after it, each only
// when it is not empty and does not start with "/". The keys of one text
// differ in length, so one text never files an index twice under a key.
template <typename Visit>
void for_each_path_suffix(std::string_view text, Visit&& visit) {
  if (!text.empty() && text.front() != '/') visit(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '/') continue;
    std::string_view rest = text.substr(i + 1);
    if (!rest.empty() && rest.front() != '/') visit(rest);
  }
}

// One note of the index, in NoteIx order.
struct IndexedNote {
  std::string path;          // as given in note_paths
  std::string id;            // the final id
  std::string preferred_id;  // the link target to offer: id, or the directory id
  std::string parent_dir;    // path before its last "/", "" without one
  TextSet heading_keys;      // heading slugs, lower-cased
  TextSet block_ids;         // block anchors exactly as given
};

// The build-time row of one note before sorting; its position after the
// stable sort by id is the note's NoteIx.
struct NoteIdentity {
  std::string path;
  std::string id;
  std::optional<std::string> directory_id;  // only for directory owners
  std::uint64_t input = 0;                  // position in note_paths
  bool is_index = false;                    // owns its own directory
};

// One link of a note and its outcome, resolved once by the link pass.
struct OutgoingLink {
  std::string target;                   // as given
  std::optional<std::string> fragment;  // as given (not decoded); absent when empty
  Resolution resolution;
};

// A link by its source note and its position in that note's links.
struct LinkRef {
  NoteIx source_ix = 0;
  LinkIx link_ix = 0;
  friend bool operator==(const LinkRef&, const LinkRef&) = default;
};

// One row per note in NoteIx order, as build_index returns them.
struct NoteRow {
  std::uint64_t input = 0;  // position in note_paths
  std::string id;
  std::string preferred_id;
  bool is_index = false;
  friend bool operator==(const NoteRow&, const NoteRow&) = default;
};

// One row per attachment in input order.
struct AttachmentRow {
  std::uint64_t input = 0;  // position in attachment_paths
  AttachmentKind kind = AttachmentKind::File;
  friend bool operator==(const AttachmentRow&, const AttachmentRow&) = default;
};

// The whole index. Field order is part of the design: readers name fields,
// the build fills them in this order.
struct WorkspaceIndex {
  WorkspaceIndex() = default;
  WorkspaceIndex(WorkspaceIndex&&) = default;
  WorkspaceIndex& operator=(WorkspaceIndex&&) = default;
  // Not copyable: the Ambiguous outcomes in `outgoing` view the groups of
  // this very value, and a copy's would still view the original's.
  WorkspaceIndex(const WorkspaceIndex&) = delete;
  WorkspaceIndex& operator=(const WorkspaceIndex&) = delete;

  // Canonical absolute root, or the absolute root as given when facts or a
  // git tree were supplied.
  std::string root;
  // The note extensions exactly as given, in the caller's order.
  std::vector<std::string> note_exts;
  std::vector<IndexedNote> notes;
  // Per note: one OutgoingLink per input link, in link order.
  std::vector<std::vector<OutgoingLink>> outgoing;
  // Per note: the links resolved (or missing a fragment) to it, ascending.
  std::vector<std::vector<LinkRef>> backlinks;
  // Links that resolved to nothing, ascending.
  std::vector<LinkRef> placeholders;

  // Notes by final id, exact and lower-cased.
  IndexMap note_by_id;
  GroupMap notes_by_id_lower;
  // Notes by path as given (extension included), exact and lower-cased.
  IndexMap note_by_path;
  GroupMap notes_by_path_lower;
  // Notes by every suffix key of their extension-stripped path.
  GroupMap notes_by_suffix;
  GroupMap notes_by_suffix_lower;
  // Directory owners by every suffix key of their directory path.
  GroupMap owners_by_dir_suffix;
  GroupMap owners_by_dir_suffix_lower;
  // Directory owners by directory path ("" for the workspace root).
  IndexMap owner_by_dir;
  GroupMap owners_by_dir_lower;
  // Attachments by path as given; groups ordered by attachment path bytes.
  IndexMap attachment_by_path;
  GroupMap attachments_by_path_lower;
  GroupMap attachments_by_suffix;
  GroupMap attachments_by_suffix_lower;

  // Workspace-relative path to its filesystem fact.
  TextMap<PhysicalFact> physical_facts;
  // The git tree given to the build, if any.
  std::optional<GitTree> git_tree;
  // Distinct target texts among the placeholders.
  std::uint64_t unique_placeholder_count = 0;
  // directory_mode was "resolve".
  bool resolve_directories = false;
  bool absolute_links = false;
  // Facts or a git tree were supplied: resolution never observes the disk.
  bool facts_supplied = false;
};

// What the build returns: the value and the two row lists.
struct BuildOutput {
  WorkspaceIndex workspace_index;
  std::vector<NoteRow> note_rows;
  std::vector<AttachmentRow> attachment_rows;
};

// The directory part of a path: its text before the last "/", "" without one.
std::string_view directory_of(std::string_view path);

}  // namespace quenbrix::workspace
