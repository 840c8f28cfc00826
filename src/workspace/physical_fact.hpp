#pragma once
// The filesystem fact of one workspace-relative path, and its observation
// on the live disk.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quenbrix::workspace {

struct PhysicalFact {
  enum class Kind : std::uint8_t {
    Missing,    // nothing exists at the path
    Canonical,  // exists and leads, links followed, to `path` inside the workspace
    Opaque,     // exists but cannot be followed to a path inside the workspace
  };
  Kind kind = Kind::Missing;
  // The canonical workspace-relative path ("/"-separated, no leading "/",
  // empty for the root itself); empty unless Canonical.
  std::string path;

  static PhysicalFact missing() { return {Kind::Missing, {}}; }
  static PhysicalFact canonical(std::string path) { return {Kind::Canonical, std::move(path)}; }
  static PhysicalFact opaque() { return {Kind::Opaque, {}}; }

  // Same variant and, for Canonical, the same path.
  friend bool operator==(const PhysicalFact& a, const PhysicalFact& b) {
    return a.kind == b.kind && (a.kind != Kind::Canonical || a.path == b.path);
  }
};

// "missing", "canonical" or "opaque".
std::string_view physical_fact_tag(PhysicalFact::Kind kind);

// The kind whose tag is exactly `tag`; nothing for any other text.
std::optional<PhysicalFact::Kind> physical_fact_kind_from_tag(std::string_view tag);

// Observes `relative` under `root` on the disk: Missing when nothing is
// there (lstat fails, or the path holds a NUL byte, checked before any
// system call), Opaque when the entry cannot be canonicalised or leads
// outside `root` or to a name that is not UTF-8, else Canonical of the
// path relative to `root`. Never fails.
PhysicalFact observe_physical_fact(std::string_view root, std::string_view relative);

}  // namespace quenbrix::workspace
