/*
 * Turns a note's source into link records. scan_wiki_links finds "[[...]]" and "![[...]]" by a
 * byte search, md_link_from_candidate turns the Markdown walk's inline-link candidates into "md"
 * links, and sort_links_by_offset merges both lists by start offset. Both producers key each link
 * by its start byte and take its position from a PositionCursor, so that positions on one line are
 * counted forward from the last one. A link whose start lies in an excluded range is dropped.
 */
#include "parser/links.hpp"

#include <algorithm>

#include "parser/text_scan.hpp"
#include "unicode/ascii.hpp"

namespace quenbrix::parser {

namespace {

// Number of backslash bytes immediately before `pos`.
std::size_t backslashes_before(std::string_view text, std::size_t pos) {
  std::size_t n = 0;
  while (pos > n && text[pos - n - 1] == '\\') ++n;
  return n;
}

std::optional<std::string> non_empty(std::string_view s) {
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

using unicode::is_ascii_alpha;
using unicode::is_ascii_digit;

}  // namespace

std::vector<KeyedLink> scan_wiki_links(std::string_view source, const ExcludedRanges& excluded,
                                       const LineIndex& index) {
  std::vector<KeyedLink> out;
  PositionCursor positions(index, source);
  // The last "\n" and "]]" found, each with the offset its search began at:
  // a later search from a point between the two gives the same answer, which
  // keeps a long line full of "[[" linear.
  std::size_t nl_from = 1, nl_at = 0;
  std::size_t close_from = 1, close_found = 0;
  std::size_t p = 0;
  for (;;) {
    const std::size_t o = find_in(source, "[[", p);
    if (o == kNotFound) break;
    const std::size_t from = o + 2;
    if (!(nl_from <= from && from <= nl_at)) {
      nl_from = from;
      nl_at = find_byte(source, '\n', from);
      if (nl_at == kNotFound) nl_at = source.size();
    }
    const std::size_t line_end = nl_at;
    if (!(close_from <= from && from <= close_found)) {
      close_from = from;
      close_found = find_in(source, "]]", from);
      if (close_found == kNotFound) close_found = source.size();
    }
    // "]]" must lie wholly before the line's end.
    const std::size_t close_at =
        close_found != source.size() && close_found + 2 <= line_end ? close_found : kNotFound;
    // A "]]" on a later line fails the test above: in "[[a\nb]]", line_end is 3 and close_found is
    // 5, so this "[[" is skipped and only its two bytes are stepped over.
    if (close_at == kNotFound) {
      p = o + 2;
      continue;
    }
    const std::string_view inner = source.substr(o + 2, close_at - (o + 2));
    const std::size_t close = close_at + 2;
    // p moves past "]]" before the checks below, so the inner text of a dropped link is never
    // searched again for "[[".
    p = close;

    bool embed = false;
    std::size_t start = o;
    // The "!" marks an embed only when it is not itself escaped. In "\![[a]]" the "[[" becomes a
    // plain wiki link instead, because the byte before it is "!" and not a backslash.
    if (o > 0 && source[o - 1] == '!' && backslashes_before(source, o - 1) % 2 == 0) {
      embed = true;
      start = o - 1;
    }
    if (backslashes_before(source, start) % 2 == 1) continue;
    if (excluded.contains(start)) continue;
    // Only the first "]]" closes the link: in "[[a]b]]" the inner text is "a]b", and the link is
    // dropped.
    if (inner.find(']') != std::string_view::npos) continue;

    // The first "|" starts the alias, and a "#" before it starts the fragment: "[[a#b|c]]" gives
    // target "a", fragment "b" and alias "c". A "#" after the "|" stays in the alias.
    const std::size_t bar = inner.find('|');
    const std::string_view left = bar == std::string_view::npos ? inner : inner.substr(0, bar);
    const std::string_view alias =
        bar == std::string_view::npos ? std::string_view() : inner.substr(bar + 1);
    const std::size_t hash = left.find('#');
    const std::string_view target_part =
        hash == std::string_view::npos ? left : left.substr(0, hash);
    const std::string_view fragment =
        hash == std::string_view::npos ? std::string_view() : left.substr(hash + 1);

    NoteLink link;
    link.raw.assign(source.substr(start, close - start));
    link.kind = embed ? "embed" : "wiki";
    link.target.reserve(target_part.size());
    // Every backslash of the target is removed, whether or not it escapes anything.
    for (char c : target_part) {
      if (c != '\\') link.target.push_back(c);
    }
    link.fragment = non_empty(fragment);
    link.alias = non_empty(alias);
    link.position = positions.at(start);
    out.emplace_back(start, std::move(link));
  }
  return out;
}

bool has_url_scheme(std::string_view url) {
  // The scheme's characters are read up to the first other character, which
  // must then be the ":".
  if (url.empty() || !is_ascii_alpha(url[0])) return false;
  std::size_t i = 1;
  while (i < url.size() && (is_ascii_alpha(url[i]) || is_ascii_digit(url[i]) || url[i] == '+' ||
                            url[i] == '-' || url[i] == '.')) {
    ++i;
  }
  // "mailto:x" has a scheme; "a b:x" has none, because the space stops the scan at i = 1.
  return i < url.size() && url[i] == ':';
}

bool may_name_note(std::string_view url) { return !url.starts_with("//") && !has_url_scheme(url); }

std::optional<KeyedLink> md_link_from_candidate(const LinkCandidate& candidate,
                                                std::string_view source,
                                                const ExcludedRanges& excluded,
                                                const LineIndex& index) {
  PositionCursor positions(index, source);
  return md_link_from_candidate(candidate, source, excluded, positions);
}

std::optional<KeyedLink> md_link_from_candidate(const LinkCandidate& candidate,
                                                std::string_view source,
                                                const ExcludedRanges& excluded,
                                                PositionCursor& positions) {
  // An empty or out-of-range span yields no link, so the raw text below is never cut past the
  // source.
  if (!(candidate.start < candidate.end && candidate.end <= source.size())) return std::nullopt;
  if (excluded.contains(candidate.start)) return std::nullopt;
  const std::string_view url = candidate.url;
  if (!may_name_note(url)) return std::nullopt;

  NoteLink link;
  const std::size_t hash = url.find('#');
  if (hash == std::string_view::npos) {
    link.target.assign(url);
  } else {
    link.target.assign(url.substr(0, hash));
    link.fragment = non_empty(url.substr(hash + 1));
  }
  link.alias = non_empty(candidate.text);
  link.raw.assign(source.substr(candidate.start, candidate.end - candidate.start));
  link.kind = "md";
  link.position = positions.at(candidate.start);
  return KeyedLink{candidate.start, std::move(link)};
}

std::vector<NoteLink> sort_links_by_offset(std::vector<KeyedLink> links) {
  // Sorted as (offset, place) pairs, which is stable by offset, so that each
  // link, a record of several strings, is moved once.
  std::vector<std::pair<std::uint64_t, std::size_t>> order(links.size());
  for (std::size_t i = 0; i < links.size(); ++i) order[i] = {links[i].first, i};
  // The sort is skipped when the keys are already ordered, which is the case when only one kind of
  // link was found.
  if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
  std::vector<NoteLink> out;
  out.reserve(links.size());
  for (const auto& [offset, i] : order) out.push_back(std::move(links[i].second));
  return out;
}

}  // namespace quenbrix::parser
