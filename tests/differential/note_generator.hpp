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

// `text` with a few random edits: spans deleted or duplicated, lines swapped
// or re-indented, constructs inserted. Always valid UTF-8 when `text` is.
std::string mutate(const std::string& text, Rng& rng);

}  // namespace quenbrix::differential
