#include "parser/note_assembly.hpp"

#include <algorithm>

#include "parser/line_facts.hpp"
#include "parser/links.hpp"
#include "slug/slugify.hpp"

namespace quenbrix::parser {

std::vector<std::uint64_t> section_end_lines(const std::vector<HeadingCandidate>& headings,
                                             std::uint64_t line_count) {
  std::vector<std::uint64_t> ends(headings.size(), line_count);
  // A lone heading's section runs to the end: no stack to make.
  if (headings.size() < 2) return ends;
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < headings.size(); ++i) {
    while (!stack.empty() && headings[stack.back()].level >= headings[i].level) {
      // Headings can share a line (a lone "\r" separates them for the
      // Markdown engine but ends no line); a section still holds its own
      // heading's line.
      const HeadingCandidate& top = headings[stack.back()];
      ends[stack.back()] = std::max(headings[i].line, top.line + 1);
      stack.pop_back();
    }
    stack.push_back(i);
  }
  return ends;
}

std::string unique_heading_slug(std::string_view text, TakenSlugs& taken) {
  std::string base = slug::slugify_text(text);
  if (taken.slugs.insert(base).second) return base;
  auto next = taken.next_suffix.emplace(base, 1).first;
  std::string candidate;
  for (std::uint64_t& n = next->second;; ++n) {
    candidate = base + "-" + std::to_string(n);
    if (taken.slugs.insert(candidate).second) {
      ++n;
      return candidate;
    }
  }
}

NoteFacts assemble_note(std::string_view source, const LineIndex& index,
                        std::optional<FrontMatter> front, const MaskedSource& masked,
                        MarkdownScan facts) {
  NoteFacts out;

  // A lone heading's slug is free: the taken slugs are kept only when the
  // note has several headings.
  std::optional<TakenSlugs> taken;
  if (facts.headings.size() > 1) {
    taken.emplace();
    taken->slugs.reserve(facts.headings.size());
  }
  out.headings.reserve(facts.headings.size());
  for (std::size_t i = 0; i < facts.headings.size(); ++i) {
    HeadingCandidate& h = facts.headings[i];
    if (!out.title && h.level == 1) out.title = h.text;
    std::string slug = taken ? unique_heading_slug(h.text, *taken) : slug::slugify_text(h.text);
    out.headings.push_back(
        Heading{h.level, std::move(h.text), std::move(slug), h.line, index.line_count()});
  }
  // A lone heading's section runs to the end of the note.
  if (facts.headings.size() > 1) {
    const std::vector<std::uint64_t> ends = section_end_lines(facts.headings, index.line_count());
    for (std::size_t i = 0; i < ends.size(); ++i) out.headings[i].end_line = ends[i];
  }

  out.tags = tag_labels(masked.masked());

  std::vector<KeyedLink> links = scan_wiki_links(source, masked.excluded, index);
  PositionCursor positions(index, source);
  for (const LinkCandidate& c : facts.links) {
    if (auto link = md_link_from_candidate(c, source, masked.excluded, positions)) {
      links.push_back(std::move(*link));
    }
  }
  out.links = sort_links_by_offset(std::move(links));

  scan_block_ids_and_footnotes(masked.masked(), source, index, out.block_ids, out.footnotes);

  if (front) out.front_matter = std::string(front->body);
  return out;
}

}  // namespace quenbrix::parser
