#include "workspace/link_pass.hpp"

#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>

#include "workspace/percent_decode.hpp"
#include "workspace/target_resolution.hpp"

namespace quenbrix::workspace {
namespace {

std::string invalid_kind_message(std::string_view kind, std::uint64_t input, std::size_t link_ix) {
  std::string message = "invalid link kind ";
  message.append(kind);
  message.append(" at note input ");
  message.append(std::to_string(input));
  message.append(" link ");
  message.append(std::to_string(link_ix));
  return message;
}

// The note a link names for the backlink lists: a resolved note, or the
// note whose heading or block was missing.
std::optional<NoteIx> linked_note(const Resolution& resolution) {
  if (const auto* hit = std::get_if<Resolved>(&resolution)) {
    if (hit->target.kind == TargetKind::Note) return hit->target.index;
    return std::nullopt;
  }
  if (const auto* miss = std::get_if<MissingFragment>(&resolution)) return miss->note;
  return std::nullopt;
}

// The number of distinct target texts, byte for byte, among the links that
// `placeholders` names. The set holds views of the stored targets.
std::uint64_t distinct_placeholder_targets(const std::vector<LinkRef>& placeholders,
                                           const std::vector<std::vector<OutgoingLink>>& outgoing) {
  std::unordered_set<std::string_view, SeededHash, std::equal_to<>> targets;
  targets.reserve(placeholders.size());
  for (const LinkRef& ref : placeholders)
    targets.insert(outgoing[ref.source_ix][ref.link_ix].target);
  return targets.size();
}

}  // namespace

platform::Expected<void, std::string> run_link_pass(
    WorkspaceIndex& index, std::span<const NoteIdentity> rows,
    std::vector<std::vector<LinkInput>> links_by_ix) {
  const std::size_t note_count = links_by_ix.size();
  std::vector<std::vector<OutgoingLink>> outgoing;
  outgoing.reserve(note_count);
  std::vector<std::vector<LinkRef>> backlinks(note_count);
  std::vector<LinkRef> placeholders;

  for (std::size_t k = 0; k < note_count; ++k) {
    std::vector<LinkInput>& links = links_by_ix[k];
    std::vector<OutgoingLink> resolved;
    resolved.reserve(links.size());
    for (std::size_t link_ix = 0; link_ix < links.size(); ++link_ix) {
      LinkInput& link = links[link_ix];
      const std::optional<LinkKind> kind = link.kind.value();
      if (!kind)
        return platform::unexpected(invalid_kind_message(link.kind.raw(), rows[k].input, link_ix));

      // An empty fragment is no fragment. Markdown fragments are
      // URL-encoded in the source, so they are decoded for the lookup;
      // wiki and embed fragments are matched as written.
      const bool is_md = *kind == LinkKind::Md;
      std::optional<std::string> fragment;
      if (link.fragment && !link.fragment->empty()) fragment = std::move(*link.fragment);
      std::string decoded;
      Fragment lookup_fragment;
      if (fragment) {
        if (is_md) {
          decoded = percent_decode(*fragment);
          lookup_fragment = decoded;
        } else {
          lookup_fragment = *fragment;
        }
      }

      Resolution r = resolve_target(index, link.target, lookup_fragment, k, is_md);
      const LinkRef ref{k, link_ix};
      if (std::optional<NoteIx> note = linked_note(r)) {
        backlinks[*note].push_back(ref);
      } else if (std::holds_alternative<Unresolved>(r)) {
        placeholders.push_back(ref);
      }
      resolved.push_back(OutgoingLink{std::move(link.target), std::move(fragment), std::move(r)});
    }
    outgoing.push_back(std::move(resolved));
  }

  index.unique_placeholder_count = distinct_placeholder_targets(placeholders, outgoing);
  index.outgoing = std::move(outgoing);
  index.backlinks = std::move(backlinks);
  index.placeholders = std::move(placeholders);
  return {};
}

}  // namespace quenbrix::workspace
