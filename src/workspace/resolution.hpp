#pragma once
// The outcome of resolving one link target.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quenbrix::workspace {

enum class TargetKind : std::uint8_t { Note, Attachment };

// "note" or "attachment".
std::string_view target_kind_text(TargetKind kind);

// One thing a link can name: a note by its NoteIx, or an attachment by its
// position in the attachment paths given to the build.
struct TargetRef {
  TargetKind kind;
  std::uint64_t index;
  friend bool operator==(const TargetRef&, const TargetRef&) = default;
};

struct Resolved {
  TargetRef target;
  friend bool operator==(const Resolved&, const Resolved&) = default;
};
struct Unresolved {
  friend bool operator==(const Unresolved&, const Unresolved&) = default;
};
// Two or more candidates of one kind, in the order of the lookup group. The
// members are a view of that group in the index that resolved the target,
// not a copy: every link that resolves to one group shares its members, so
// an index of n links to a group of n notes holds n views, not n * n
// indices. A view stays valid as long as that index lives, also when the
// index is moved (a group of two or more members keeps them in one heap
// block, which a move hands on); the index is never copied.
struct Ambiguous {
  TargetKind kind = TargetKind::Note;
  std::span<const std::uint64_t> members;

  std::size_t size() const noexcept { return members.size(); }
  TargetRef operator[](std::size_t i) const noexcept { return TargetRef{kind, members[i]}; }

  // Same kind and the same members in the same order.
  friend bool operator==(const Ambiguous& a, const Ambiguous& b) noexcept {
    return a.kind == b.kind && std::ranges::equal(a.members, b.members);
  }
};
// The note was found, but its fragment names neither a heading nor a block.
struct MissingFragment {
  std::uint64_t note;
  friend bool operator==(const MissingFragment&, const MissingFragment&) = default;
};

using Resolution = std::variant<Resolved, Unresolved, Ambiguous, MissingFragment>;

}  // namespace quenbrix::workspace
