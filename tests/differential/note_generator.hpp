// Random notes for differential testing: note constructs combined at random
// (footnote definitions, tables, metadata blocks, lists and quotes with tabs,
// HTML blocks, backtick runs, emphasis with unusual white space, links,
// headings of both kinds, "$$"), and random mutations of existing texts.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace quenbrix::differential {

using Rng = std::mt19937_64;

// A note of up to about a dozen lines.
std::string random_note(Rng& rng);

// A few paragraph lines (one may be a heading) made only of inline pieces:
// links, images, code spans, emphasis, entities, escapes and HTML mixed
// densely, so that differences of the inline pass show up often.
std::string random_inline_note(Rng& rng);

// Link reference definitions that open a list item, quote or footnote
// definition, followed by lines of blanks as deep as the container's content
// or deeper, blank lines, and lines indented around the container's content
// column.
std::string random_definition_blanks_note(Rng& rng);

// Lists, quotes and footnote definitions whose continuation lines mix tabs,
// spaces and quote markers, so that tabs end inside a container's
// indentation right before a ">".
std::string random_quote_tabs_note(Rng& rng);

// Link and image texts that end in emphasis or strikethrough runs and line
// breaks (backslash, blanks), inside emphasis, headings and containers.
std::string random_link_break_note(Rng& rng);

// Raw HTML left open at the end of a line (declarations, comments,
// processing instructions, CDATA sections, tags) in paragraphs and setext
// headings inside quotes, list items and footnote definitions, continued
// on lines whose prefixes may hold ">" markers, often up to an underline.
std::string random_open_html_note(Rng& rng);

// `text` with a few random edits: spans deleted or duplicated, lines swapped
// or re-indented, constructs inserted. Always valid UTF-8 when `text` is.
std::string mutate(const std::string& text, Rng& rng);

}  // namespace quenbrix::differential
