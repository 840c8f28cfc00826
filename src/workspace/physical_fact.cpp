/*
 * Maps fact kinds to and from their tags and observes one path on the live disk.
 * observe_physical_fact joins root and relative path, checks existence with lstat, canonicalises
 * with realpath, then compares the result component by component against root and rebuilds the
 * remainder as a workspace-relative path.
 */
#include "workspace/physical_fact.hpp"

#include <sys/stat.h>
#include <cstdlib>
#include <memory>
#include <vector>

#include "unicode/utf8_validate.hpp"
#include "workspace/path_components.hpp"

namespace quenbrix::workspace {
namespace {

// realpath with a null buffer returns memory from malloc, which must be released with free.
struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// Components of an absolute or relative path with empty and "." ones
// dropped; a leading "/" is kept as the component "/".
std::vector<std::string_view> comparable_components(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') out.push_back(path.substr(0, 1));
  for_each_component(path, [&](std::string_view c) {
    if (c != ".") out.push_back(c);
  });
  return out;
}

}  // namespace

std::string_view physical_fact_tag(PhysicalFact::Kind kind) {
  switch (kind) {
    case PhysicalFact::Kind::Missing:
      return "missing";
    case PhysicalFact::Kind::Canonical:
      return "canonical";
    case PhysicalFact::Kind::Opaque:
      return "opaque";
  }
  return "missing";
}

std::optional<PhysicalFact::Kind> physical_fact_kind_from_tag(std::string_view tag) {
  if (tag == "missing") return PhysicalFact::Kind::Missing;
  if (tag == "canonical") return PhysicalFact::Kind::Canonical;
  if (tag == "opaque") return PhysicalFact::Kind::Opaque;
  return std::nullopt;
}

PhysicalFact observe_physical_fact(std::string_view root, std::string_view relative) {
  const std::string joined = join_paths(root, relative);
  // The system calls take C strings: a NUL would silently cut the path.
  if (joined.find('\0') != std::string::npos) return PhysicalFact::missing();

  struct stat st;
  // lstat does not follow a final symbolic link, so a dangling link counts as existing; realpath
  // then fails on it and the fact is Opaque.
  if (::lstat(joined.c_str(), &st) != 0) return PhysicalFact::missing();

  std::unique_ptr<char, FreeDeleter> resolved(::realpath(joined.c_str(), nullptr));
  if (!resolved) return PhysicalFact::opaque();
  const std::string_view canonical(resolved.get());

  const std::vector<std::string_view> root_parts = comparable_components(root);
  const std::vector<std::string_view> parts = comparable_components(canonical);
  if (parts.size() < root_parts.size()) return PhysicalFact::opaque();
  // Components, not characters, are compared: root "/w" does not contain "/wx/a", since "w"
  // differs from "wx", though the text "/w" is its prefix.
  for (std::size_t i = 0; i < root_parts.size(); ++i) {
    if (parts[i] != root_parts[i]) return PhysicalFact::opaque();
  }

  std::string out;
  // When the canonical path equals root no components remain and the result is Canonical of the
  // empty path, the root itself.
  for (std::size_t i = root_parts.size(); i < parts.size(); ++i) {
    std::string_view c = parts[i];
    // "/" can only be the first component, reached here only when root yields no components (as ""
    // or "." do), so such a root never matches the absolute canonical path.
    if (c == "/") return PhysicalFact::opaque();
    if (unicode::validate_utf8(c)) return PhysicalFact::opaque();
    if (!out.empty()) out += '/';
    out.append(c);
  }
  return PhysicalFact::canonical(std::move(out));
}

}  // namespace quenbrix::workspace
