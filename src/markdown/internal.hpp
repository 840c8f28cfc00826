// Internal data of the Markdown engine: the block tree built by the block
// pass, the line segments that leaf blocks own, link reference definitions and
// an arena for the few strings that must be decoded.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "markdown/markdown.hpp"
#include "platform/text_map.hpp"
#include "unicode/ascii.hpp"

namespace quenbrix::markdown::detail {

inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// One line's share of a leaf block: the bytes [start, end) of the input
// (without the line ending), `line_end` just after the line ending, and
// `pad` spaces that stand for the unused columns of a partly consumed tab.
// In a code, HTML or metadata block one segment may hold a run of lines
// that follow each other in the input, with "\n" or "\r\n" between them;
// `pad` then belongs to its first line and `end` to its last. Packed into
// 24 bytes (a long paragraph holds one per line): no input comes near 2^56
// bytes, and `pad` is at most 4.
struct Segment {
  std::size_t start;
  std::size_t end;
  std::size_t line_end : 56;
  std::size_t pad : 8;
};
static_assert(sizeof(Segment) == 24);

enum class Kind : std::uint8_t {
  Document,
  BlockQuote,
  List,
  Item,
  FootnoteDefinition,
  Paragraph,
  Heading,
  ThematicBreak,
  CodeBlock,
  HtmlBlock,
  Table,
  MetadataBlock,
};

// Blocks that hold other blocks rather than lines.
inline bool is_container(Kind k) {
  return k == Kind::Document || k == Kind::BlockQuote || k == Kind::List || k == Kind::Item ||
         k == Kind::FootnoteDefinition;
}

// Packed into 40 bytes: a large note holds hundreds of thousands of
// blocks, and a line of ">" one block quote per byte. The byte range takes
// 40 bits a position (Parser turns down a text of a terabyte or more), and
// the small fields share its two words. Fields that only one or two kinds
// use share storage, and what the rare kinds (code blocks, footnote
// definitions, tables) need beyond that lives in Document::extras. A
// container's child links and a leaf's lines share storage too, since no
// block has both: code that walks blocks of any kind reads children through
// last_child_or_none().
struct Block {
  std::size_t start : 40 = 0;
  Kind kind : 8 = Kind::Document;  // a byte of its own: read at every step
  std::size_t level : 3 = 0;       // Heading: 1..6
  std::size_t html_type : 3 = 0;   // HtmlBlock: 1..7
  // Task marker (1 open, 2 checked) of an item whose first line holds only
  // it, or of the paragraph that follows it on an item's first line.
  std::size_t task : 2 = 0;
  std::size_t fence_offset : 2 = 0;   // at most 3
  std::size_t marker_offset : 2 = 0;  // at most 3
  std::size_t padding : 4 = 0;        // marker width and spaces: at most 15
  std::size_t end : 40 = 0;
  std::size_t marker : 8 = 0;  // list bullet or ordered delimiter; fence character
  bool open : 1 = true;
  bool last_line_blank : 1 = false;
  bool last_line_checked : 1 = false;
  bool fenced : 1 = false;
  bool setext : 1 = false;
  bool tight : 1 = true;
  bool ordered : 1 = false;
  bool removed : 1 = false;
  bool info_seen : 1 = false;
  bool empty_start : 1 = false;  // Item whose first line holds nothing after the marker
  // ATX Heading whose one line is kept in text_offset and text_size rather
  // than in a Segment (see heading_line()).
  bool line_in_block : 1 = false;
  std::uint32_t parent = kNone, next = kNone;
  union {
    std::uint32_t first_child = kNone;  // containers
    std::uint32_t seg_begin;            // leaves: their lines are segs[seg_begin, seg_end)
    std::uint32_t text_offset;          // line_in_block: where the text starts, from `start`
  };
  union {
    std::uint32_t last_child = kNone;
    std::uint32_t seg_end;
    std::uint32_t text_size;  // line_in_block: the bytes of the text
  };
  union {
    std::uint32_t start_number = 1;  // List: at most nine digits
    std::uint32_t fence_len;         // CodeBlock
    // Item or Paragraph with `task`: the bytes between the start and the
    // task marker (the marker follows an item's start and precedes a
    // paragraph's).
    std::uint32_t task_gap;
  };
  union {
    std::uint32_t extra = kNone;  // CodeBlock, FootnoteDefinition, Table: in Document::extras
    // Paragraph: the sibling before it. Only an open paragraph, always its
    // parent's last child, is ever taken out of the tree (when it held
    // only link reference definitions), so no other block needs the link.
    std::uint32_t prev_sibling;
  };

  // The last child, or kNone for a leaf (whose storage holds lines).
  std::uint32_t last_child_or_none() const { return is_container(kind) ? last_child : kNone; }
};
static_assert(sizeof(Block) == 40);
inline constexpr std::size_t kMaxTextSize = (std::size_t(1) << 40) - 1;

// What a code block (its info string), a footnote definition (its label)
// or a table (its column alignments in Document::aligns) holds besides its
// Block.
struct BlockExtra {
  std::string_view text;
  std::uint32_t align_begin = 0, align_count = 0;
};

// Storage for decoded strings; views into it stay valid for its lifetime.
class Arena {
 public:
  std::string_view store(std::string_view s);
  char* alloc(std::size_t n);

 private:
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* cur_ = nullptr;
  std::size_t left_ = 0;
};

struct LinkDef {
  std::string_view dest;
  std::string_view title;
};

// A growing array of trivially destructible elements, stored in chunks of
// 2^kShift: growing never moves the elements already there, so a large
// tree never needs room for itself twice (as a vector's regrowth does).
// The first chunk lies within the array itself: a parser is made for each
// note, and most notes then fill their arrays without a single allocation.
// Pointers into the array make it neither copyable nor movable.
template <class T, unsigned kShift = 8>
class ChunkedArray {
  static_assert(std::is_trivially_destructible_v<T>);
  static constexpr std::size_t kChunk = std::size_t(1) << kShift;

 public:
  ChunkedArray() = default;
  ChunkedArray(const ChunkedArray&) = delete;
  ChunkedArray& operator=(const ChunkedArray&) = delete;
  ~ChunkedArray() {
    for (std::size_t c = 1; c < more_.size(); ++c) ::operator delete(more_[c]);
  }

  T& operator[](std::size_t i) { return table_[i >> kShift][i & (kChunk - 1)]; }
  const T& operator[](std::size_t i) const { return table_[i >> kShift][i & (kChunk - 1)]; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& back() { return (*this)[size_ - 1]; }
  // The elements [i, i + n) as one array when they lie in one chunk, else
  // null.
  const T* contiguous(std::size_t i, std::size_t n) const {
    return n > 0 && (i >> kShift) == ((i + n - 1) >> kShift) ? &(*this)[i] : nullptr;
  }
  // The elements from i to the end of its chunk.
  std::size_t left_in_chunk(std::size_t i) const { return kChunk - (i & (kChunk - 1)); }
  void pop_back() { --size_; }
  // Drops the elements from n on (n <= size()); their chunks are kept.
  void shrink_to(std::size_t n) { size_ = n; }
  // Empties the array but keeps its chunks for what is added next.
  void clear() { size_ = 0; }
  // Adds `value` at the end; returns the element added.
  T& push_back(const T& value) {
    if (size_ == room_) [[unlikely]]
      add_chunk();
    T* at = ::new (table_[size_ >> kShift] + (size_ & (kChunk - 1))) T(value);
    ++size_;
    return *at;
  }

 private:
  // Out of line, so that adding to a chunk with room stays a few
  // instructions.
  [[gnu::noinline]] void add_chunk() {
    if (more_.empty()) more_.push_back(first_table_[0]);
    // Held until the table owns it; the table grows as a vector does.
    std::unique_ptr<T, Free> chunk(static_cast<T*>(::operator new(kChunk * sizeof(T))));
    more_.push_back(chunk.get());
    chunk.release();
    table_ = more_.data();
    room_ += kChunk;
  }
  struct Free {
    void operator()(T* p) const { ::operator delete(p); }
  };

  alignas(T) unsigned char first_[kChunk * sizeof(T)];
  T* first_table_[1] = {reinterpret_cast<T*>(first_)};
  T* const* table_ = first_table_;  // the chunks in order
  std::vector<T*> more_;            // all chunks, once there are two or more
  std::size_t size_ = 0;
  std::size_t room_ = kChunk;
};

// The line segments of a document. Chunked, so that they grow without
// ever being held twice and take room only for the lines that keep one: a
// fence of millions of lines keeps a single segment, a paragraph one a line.
using Segments = ChunkedArray<Segment, 10>;

// The lines of one leaf block: a run of the document's segments, or one
// segment kept elsewhere (a table cell, the line of an ATX heading).
// Most runs lie within one chunk of the segments, and are read as an array.
class SegmentRun {
 public:
  SegmentRun() = default;
  explicit SegmentRun(const Segment& one) : direct_(&one), n_(1) {}
  SegmentRun(const Segments& all, std::size_t begin, std::size_t n)
      : direct_(all.contiguous(begin, n)), all_(&all), begin_(begin), n_(n) {}
  const Segment& operator[](std::size_t i) const {
    return direct_ != nullptr ? direct_[i] : (*all_)[begin_ + i];
  }
  std::size_t size() const { return n_; }
  // Calls f on each segment in order, reading a chunk at a time as an array.
  template <class F>
  void each(F&& f) const {
    for (std::size_t i = 0; i < n_;) {
      const Segment* p = direct_ != nullptr ? direct_ + i : &(*all_)[begin_ + i];
      const std::size_t m =
          direct_ != nullptr ? n_ - i : std::min(n_ - i, all_->left_in_chunk(begin_ + i));
      for (std::size_t k = 0; k < m; ++k) f(p[k]);
      i += m;
    }
  }

 private:
  const Segment* direct_ = nullptr;
  const Segments* all_ = nullptr;
  std::size_t begin_ = 0, n_ = 0;
};

struct Document {
  std::string_view src;
  Options options;
  bool has_cr = true;  // src holds a "\r" (false only once the block pass has looked)
  ChunkedArray<Block> blocks;
  Segments segs;
  std::vector<Alignment> aligns;
  std::vector<BlockExtra> extras;
  // Labels come from the note: the maps are seeded per document so that
  // crafted labels cannot pile into one bucket, and flat so that a note of
  // hundreds of thousands of labels stays cache-friendly.
  platform::TextMap<LinkDef> refs;
  platform::TextSet footnotes;
  Arena arena;
  std::string label_keys[2];  // normalised labels of the last two definitions read
};

// The cells of the table row src[s, e), one at a time, each as its trimmed
// [start, end): a row of millions of cells needs no room for them all.
class TableRowCells {
 public:
  TableRowCells() = default;
  TableRowCells(std::string_view src, std::size_t s, std::size_t e);
  // The next cell, or false after the last.
  bool next(std::size_t& start, std::size_t& end);

 private:
  std::string_view src_;
  std::size_t s_ = 0, e_ = 0;  // the row without its outer blanks and pipes
  std::size_t cell_ = 0;       // where the next cell starts
  bool first_ = true;          // no cell given yet
  bool done_ = true;
};

// The one line of an ATX heading `b` with line_in_block: its text, and its
// end with the line ending at b.end. Such a heading needs no Segment, so a
// note of millions of short headings takes a Block for each and no more; one
// whose offsets do not fit 32 bits, and a setext heading, hold Segments.
inline Segment heading_line(const Block& b) {
  const std::size_t s = b.start + b.text_offset;
  return Segment{s, s + b.text_size, b.end, 0};
}

// Builds the block tree of `doc.src` (blocks[0] is the document).
void parse_blocks(Document& doc);

// The inline events of one leaf block's text: its line segments joined by
// line feeds. One object serves every block of a document, so its buffers
// are allocated once: within the object itself, so that a parser made for
// each note allocates once for all its parts.
class InlineParser;
class InlineRun {
 public:
  explicit InlineRun(Document& doc);
  ~InlineRun();
  InlineRun(const InlineRun&) = delete;
  InlineRun& operator=(const InlineRun&) = delete;
  // Parses the text of `segs`, which must stay as they are until its events
  // have been read. `block` is the paragraph, heading or table the lines
  // belong to: its kind and its containers shape the text.
  void parse(SegmentRun segs, std::uint32_t block = kNone);
  // The next event of the last parse, or false when there is none.
  bool next(Event& ev);

  // Room for the InlineParser (checked where it is defined).
  static constexpr std::size_t kRoom = 72 * 1024;

 private:
  // The parser in room_; defined inline in inlines.cpp, the one file that
  // calls it, where InlineParser is complete (std::launder needs that).
  inline InlineParser& impl();
  alignas(std::max_align_t) unsigned char room_[kRoom];
};

// Link label normalisation (case folding, whitespace collapsed); false when
// the label is blank, too long, or has a run of white space over two line
// endings (as over a line of vertical tabs or form feeds).
bool normalize_label(std::string_view label, std::string& out);

// Decodes backslash escapes and entity references of `s`; returns `s`
// itself when there is nothing to decode.
std::string_view unescape(std::string_view s, Arena& arena);

// Entity or numeric reference at s[0] == '&': its length (0 if none) and
// its decoded value in `value` (static storage or `buf`).
std::size_t scan_entity(std::string_view s, char buf[8], std::string_view& value);

// HTML scanners over s starting at s[0] == '<': the length of the construct
// or 0.
std::size_t scan_html_tag(std::string_view s);  // open or closing tag
// Remembers which closing sequences a text no longer holds, so that runs of
// unclosed comments or instructions are not searched again and again.
struct HtmlMemo {
  std::size_t no_comment_end = SIZE_MAX;  // no "-->" at or after this offset
  std::size_t no_pi_end = SIZE_MAX;       // no "?>"
  std::size_t no_cdata_end = SIZE_MAX;    // no "]"
  std::size_t cdata_bracket = SIZE_MAX;   // the first "]" after the last CDATA opener
  std::size_t no_decl_end = SIZE_MAX;     // no ">"
};
// Any inline HTML form at whole[p] == '<': its length or 0.
std::size_t scan_inline_html(std::string_view whole, std::size_t p, HtmlMemo& memo);
// The HTML block kind (1..7) that a line starting with '<' opens, or 0.
int html_block_start(std::string_view line, bool can_be_type7);
// The text whose presence on a line ends an HTML block of kind 1..5 (empty
// for the other kinds); `opener` is the block's first line from its "<" (a
// kind 1 block ends only at its own closing tag). The marker is static text.
std::string_view html_block_end_marker(int type, std::string_view opener);

// Reads and records the link reference definitions at the start of s, one
// after another: returns the bytes they take (ending at a line end) or 0.
// With `more_may_follow` (s is the start of an open paragraph whose next
// lines may extend its last definition, as a title on the next line does)
// the last definition read is neither recorded nor counted: the bytes
// returned end where it starts.
std::size_t parse_link_defs(std::string_view s, Document& doc, bool more_may_follow = false);

// Link destination and title scanners shared by definitions and inline
// links. They return false when nothing valid is there. In a table cell
// (`in_table`) "\\|" in a title escapes the punctuation after it as well.
// In the title of an inline link (`inline_link`, lines joined by "\n"), a
// backslash escape that opens a line escapes nothing: the backslash is
// dropped and the byte after it read as itself, so that "\\\"" there
// closes a title in quotes (see inline_title_text). The parser the engine
// follows resumes a title after a line break at the next piece of its
// text, which an escape starts after its backslash.
bool scan_link_dest(std::string_view s, std::size_t& pos, std::string_view& raw);
bool scan_link_title(std::string_view s, std::size_t& pos, std::string_view& raw,
                     bool in_table = false, bool inline_link = false);
// Whether s[i] opens a line of an inline link's title with an escape that
// escapes nothing there (see scan_link_title).
inline bool dropped_line_escape(std::string_view s, std::size_t i) {
  return i > 0 && s[i - 1] == '\n' && i + 1 < s.size() && s[i] == '\\' &&
         unicode::is_ascii_punct(s[i + 1]);
}

inline bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }
// Blanks within a line: space, tab, vertical tab and form feed. They separate
// the parts of links and, trailing a line, are dropped or make a hard break.
inline bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
using unicode::is_ascii_punct;
inline bool is_alpha(char c) { return unicode::is_ascii_alpha(c); }
inline bool is_digit(char c) { return unicode::is_ascii_digit(c); }
inline bool is_alnum(char c) { return unicode::is_ascii_alnum(c); }
inline char lower(char c) { return unicode::ascii_lower(c); }

// The position after the spaces, tabs, vertical tabs and form feeds at
// s[i], at most one line feed among them; s[n] and beyond are not read.
// Used between the parts of link reference definitions and inline links.
inline std::size_t skip_spnl(std::string_view s, std::size_t i, std::size_t n) {
  while (i < n && is_blank_byte(s[i])) ++i;
  if (i < n && s[i] == '\n') {
    ++i;
    while (i < n && is_blank_byte(s[i])) ++i;
  }
  return i;
}

}  // namespace quenbrix::markdown::detail
