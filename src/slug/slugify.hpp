// Heading slugs: the fragment under which links address a heading. A library
// of its own over the Unicode tables, so that the workspace index matches
// fragments against slugs without the Markdown engine or RE2.
#pragma once

#include <string>
#include <string_view>

namespace quenbrix::slug {

// The slug of `text` (UTF-8): the text lower-cased with full Unicode
// lower-casing, each U+0020 and U+002D turned into "-", letters, marks,
// decimal and letter numbers, connector punctuation and the circled and
// squared Latin letters kept, everything else dropped. Nothing is trimmed or
// collapsed. Pure; safe to call from any thread.
std::string slugify_text(std::string_view text);

}  // namespace quenbrix::slug
