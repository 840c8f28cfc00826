// The inline pass over one leaf block: code spans, emphasis and
// strikethrough with a delimiter stack, links and images with a bracket
// stack, autolinks, raw HTML, entities, escapes and line breaks. The text of
// the block is the block's line segments joined by line feeds; positions in
// it map back to the input through the segments.
#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "markdown/byte_find.hpp"
#include "markdown/internal.hpp"
#include "markdown/tables.hpp"
#include "unicode/unicode.hpp"

namespace quenbrix::markdown::detail {

namespace {

// Where the text of a node comes from.
enum class TextFrom : std::uint8_t {
  None,    // it has none
  Range,   // the input under its range, which lies within one line
  Escape,  // the byte after the first of its range: an escaped character
  Stored,  // InlineParser::texts_[aux]
  // InlineParser::texts_[aux], a view of the input from the start of its
  // range that may run on into the container markers of a later line; the
  // event ends where the view ends.
  Input,
};

// One inline event to be, in a list linked forward only. A paragraph of
// punctuation holds about one per byte, so it is packed into 20 bytes: its
// range in the block text takes 40 bits a position (as a block's range in
// the input does: see kMaxTextSize), and the link of a Start or End shares
// one index with a stored text.
struct Node {
  std::uint32_t next = kNone;
  std::uint32_t aux = kNone;  // Link and Image: InlineParser::links_; TextFrom::Stored: texts_
  std::uint32_t bs_lo = 0, be_lo = 0;
  std::uint8_t bs_hi = 0, be_hi = 0;
  EventKind kind = EventKind::Text;
  std::uint8_t tag_bits : 5 = 0;
  std::uint8_t from_bits : 3 = 0;

  std::size_t bs() const { return std::size_t(bs_hi) << 32 | bs_lo; }
  std::size_t be() const { return std::size_t(be_hi) << 32 | be_lo; }
  void set_bs(std::size_t p) {
    bs_lo = std::uint32_t(p);
    bs_hi = std::uint8_t(p >> 32);
  }
  void set_be(std::size_t p) {
    be_lo = std::uint32_t(p);
    be_hi = std::uint8_t(p >> 32);
  }
  Tag tag() const { return Tag(tag_bits); }
  void set_tag(Tag t) { tag_bits = std::uint8_t(t) & 31; }
  TextFrom from() const { return TextFrom(from_bits); }
  void set_from(TextFrom f) { from_bits = std::uint8_t(f) & 7; }
};
static_assert(sizeof(Node) == 20);
static_assert(std::uint8_t(Tag::MetadataBlock) < 32);

struct LinkAttr {
  LinkType type;
  std::string_view dest;
  std::string_view title;
};

// A delimiter run that may open or close emphasis or strikethrough: 20
// bytes, one per delimiter byte in a paragraph of punctuation.
struct Delim {
  std::uint32_t node;
  std::uint32_t count;  // delimiters left unmatched
  std::uint32_t prev, next;
  char ch;
  std::uint8_t orig;  // the run's length modulo 3: all the rule of three needs
  bool can_open, can_close;
};
static_assert(sizeof(Delim) == 20);

// An open "[" or "![": 12 bytes, as a paragraph of brackets holds one per
// byte. Its text position after the bracket is its node's start plus its
// length (InlineParser::bracket_after).
struct Bracket {
  std::uint32_t node;
  std::uint32_t delim_top;  // top of the delimiter stack when pushed
  bool image;
};
static_assert(sizeof(Bracket) == 12);

// Bytes that may begin an inline construct or end a line; a table, since
// every byte of every paragraph is tested.
constexpr auto kSpecial = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view("\n\\`*_~[]!<&")) t[c] = true;
  return t;
}();

bool is_special(unsigned char c) { return kSpecial[c]; }

// The position of the first byte of kSpecial in s[p, n), or n. Prose runs for
// dozens of bytes between them: where SSE2 is there (every x86-64), sixteen
// bytes are tested at once.
std::size_t skip_plain(const char* s, std::size_t p, std::size_t n) {
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n'), bs = _mm_set1_epi8('\\'), bt = _mm_set1_epi8('`'),
                st = _mm_set1_epi8('*'), us = _mm_set1_epi8('_'), ti = _mm_set1_epi8('~'),
                lb = _mm_set1_epi8('['), rb = _mm_set1_epi8(']'), ex = _mm_set1_epi8('!'),
                lt = _mm_set1_epi8('<'), am = _mm_set1_epi8('&');
  while (n - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + p));
    __m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, nl), _mm_cmpeq_epi8(v, bs));
    m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, bt), _mm_cmpeq_epi8(v, st)));
    m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, us), _mm_cmpeq_epi8(v, ti)));
    m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, lb), _mm_cmpeq_epi8(v, rb)));
    m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, ex), _mm_cmpeq_epi8(v, lt)));
    m = _mm_or_si128(m, _mm_cmpeq_epi8(v, am));
    if (const int mask = _mm_movemask_epi8(m)) return p + unsigned(__builtin_ctz(unsigned(mask)));
    p += 16;
  }
#endif
  while (p < n && !is_special(static_cast<unsigned char>(s[p]))) ++p;
  return p;
}

// White space for the flanking rules: the Unicode White_Space property,
// which beyond the space separators and tab, line feed, form feed and
// carriage return holds U+000B, U+0085, U+2028 and U+2029.
bool is_flank_space(std::uint32_t c) {
  if (c < 0x80) return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20;
  return c == 0x85 || c == 0x2028 || c == 0x2029 ||
         unicode::general_category(c) == unicode::GeneralCategory::Zs;
}

// Unicode punctuation for the flanking rules: general categories P* and S*.
bool is_unicode_punctuation(std::uint32_t c) {
  if (c < 0x80) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
  }
  const unicode::GeneralCategory cat = unicode::general_category(c);
  return cat >= unicode::GeneralCategory::Pc && cat <= unicode::GeneralCategory::So;
}

// Symbols and punctuation first assigned in Unicode 16. Note facts are
// kept stable with the Unicode 15 repertoire, so the flanking rules treat
// these as other characters.
constexpr std::uint32_t kPunctSince16[][2] = {
    {0x1B4E, 0x1B4F},   {0x1B7F, 0x1B7F},   {0x2427, 0x2429},   {0x31E4, 0x31E5},
    {0x10D6E, 0x10D6E}, {0x10D8E, 0x10D8F}, {0x113D4, 0x113D5}, {0x113D7, 0x113D8},
    {0x11BE1, 0x11BE1}, {0x16D6D, 0x16D6F}, {0x1CC00, 0x1CCEF}, {0x1CD00, 0x1CEB3},
    {0x1E5FF, 0x1E5FF}, {0x1F8B2, 0x1F8BB}, {0x1F8C0, 0x1F8C1}, {0x1FA89, 0x1FA89},
    {0x1FA8F, 0x1FA8F}, {0x1FABE, 0x1FABE}, {0x1FAC6, 0x1FAC6}, {0x1FADC, 0x1FADC},
    {0x1FADF, 0x1FADF}, {0x1FAE9, 0x1FAE9}, {0x1FBCB, 0x1FBEF},
};

bool is_flank_punct(std::uint32_t c) {
  if (c < 0x80) return is_ascii_punct(static_cast<char>(c));
  if (!is_unicode_punctuation(c)) return false;
  if (c < 0x1B4E) return true;
  for (const auto& r : kPunctSince16)
    if (c >= r[0] && c <= r[1]) return false;
  return true;
}

}  // namespace

class InlineParser {
 public:
  explicit InlineParser(Document& doc) : doc_(doc) {}

  void run(SegmentRun segs, std::uint32_t block) {
    block_ = block;
    containers_.clear();
    containers_known_ = false;
    // Vertical tabs and form feeds at the end of an ATX heading are its
    // content; elsewhere they are trailing white space.
    keep_trailing_controls_ =
        block != kNone && doc_.blocks[block].kind == Kind::Heading && !doc_.blocks[block].setext;
    in_table_ = block != kNone && doc_.blocks[block].kind == Kind::Table;
    setext_ =
        block != kNone && doc_.blocks[block].kind == Kind::Heading && doc_.blocks[block].setext;
    segs_ = segs;
    nsegs_ = segs.size();
    seg_hint_ = 0;
    nodes_.clear();
    links_.clear();
    texts_.clear();
    delims_.clear();
    brackets_.clear();
    links_closed_below_ = 0;
    last_run_.clear();
    head_ = tail_ = delim_top_ = kNone;
    scanned_all_ = false;
    html_memo_ = HtmlMemo{};
    quote_marks_.clear();
    quote_marks_known_ = false;
    build_text();
    pos_ = text_start_ = line_start_ = line_text_ = 0;
    done_ = false;
    parse();
    cursor_ = head_;
  }

  bool next(Event& ev) { return next_node(ev) || next_batch(ev); }

 private:
  // The next event once the nodes parsed so far are used up: parses the
  // next batch. Kept out of line so that next() itself stays small.
  [[gnu::noinline]] bool next_batch(Event& ev) {
    for (;;) {
      if (done_) return false;
      // The parse paused where nothing later can change the nodes before
      // it: they have all been read, so their storage starts over.
      nodes_.clear();
      links_.clear();
      texts_.clear();
      delims_.clear();
      head_ = tail_ = kNone;
      parse();
      cursor_ = head_;
      if (next_node(ev)) return true;
    }
  }

  // A long paragraph is parsed in batches: once this many nodes are held
  // and no delimiter or bracket is left open, the parse pauses until they
  // have been read, so that the nodes of a whole paragraph are never held
  // at once.
  static constexpr std::size_t kBatchNodes = 1024;

  // Whether the nodes so far are final and numerous enough to hand out
  // before parsing on: no delimiter run can still open emphasis and no
  // bracket can still open a link, so nothing later reaches back to them.
  bool can_pause() const {
    return nodes_.size() >= kBatchNodes && delim_top_ == kNone && brackets_.empty();
  }

  bool next_node(Event& ev) {
    while (cursor_ != kNone) {
      const Node& nd = nodes_[cursor_];
      cursor_ = nd.next;
      const std::size_t bs = nd.bs(), len = nd.be() - bs;
      const std::size_t start = map(bs);
      // Views into the input, whose ranges lie inside it.
      std::string_view text;
      const TextFrom from = nd.from();
      if (from == TextFrom::Range)
        text = std::string_view(doc_.src.data() + start, len);
      else if (from == TextFrom::Escape)
        text = std::string_view(doc_.src.data() + start + 1, 1);
      else if (from == TextFrom::Stored || from == TextFrom::Input)
        text = texts_[nd.aux];
      if (nd.kind == EventKind::Text && text.empty()) continue;
      // Reset by copying a blank event: assigning Event{} builds a
      // temporary on the stack and then copies it, on every inline event,
      // and GCC makes a copy of a blank constant a slow `rep stos` (see
      // EventBuffer::blank).
      ev = blank_;
      ev.kind = nd.kind;
      ev.tag = nd.tag();
      ev.start = start;
      ev.end = from == TextFrom::Input ? start + text.size() : map(bs + len);
      ev.text = text;
      if (ev.tag == Tag::Link || ev.tag == Tag::Image) {
        const LinkAttr& a = links_[nd.aux];
        ev.link_type = a.type;
        ev.dest = a.dest;
        ev.title = a.title;
      }
      return true;
    }
    return false;
  }

  // The block text is the input itself when its lines follow each other
  // with plain line feeds and nothing stripped between them (the common
  // case); otherwise it is assembled in a scratch buffer.
  void build_text() {
    bstart_ready_ = false;
    const std::string_view src = doc_.src;
    bool contiguous = true;
    std::size_t len = 0;
    const Segment* prev = nullptr;
    segs_.each([&](const Segment& s) {
      len += s.end - s.start + 1;
      if (prev != nullptr && (s.start != prev->end + 1 || src[prev->end] != '\n'))
        contiguous = false;
      prev = &s;
    });
    // Text positions of a contiguous block are input positions less one
    // offset; map() needs no line lookup then.
    offset_ = contiguous ? segs_[0].start : kNoOffset;
    if (contiguous) {
      buf_ = src.substr(segs_[0].start, segs_[nsegs_ - 1].end - segs_[0].start);
    } else {
      scratch_.clear();
      if (scratch_.capacity() < len) scratch_.reserve(std::max(len, 2 * scratch_.capacity()));
      bool first = true;
      segs_.each([&](const Segment& s) {
        if (!first) scratch_.push_back('\n');
        first = false;
        scratch_.append(src.substr(s.start, s.end - s.start));
      });
      buf_ = scratch_;
    }
    n_ = buf_.size();
    while (n_ > 0 && (buf_[n_ - 1] == ' ' || buf_[n_ - 1] == '\t' ||
                      (!keep_trailing_controls_ && is_blank_byte(buf_[n_ - 1]))))
      --n_;
  }

  // Where each line starts in the block text. The text of a block that is
  // the input itself maps positions without them, so they are made only
  // when first asked for: a long paragraph of short lines needs no room
  // for them then.
  const std::vector<std::size_t>& line_starts() const {
    if (!bstart_ready_) {
      bstart_ready_ = true;
      bstart_.clear();
      if (bstart_.capacity() < nsegs_)
        bstart_.reserve(std::max({nsegs_, 2 * bstart_.capacity(), std::size_t(16)}));
      std::size_t len = 0;
      segs_.each([&](const Segment& s) {
        bstart_.push_back(len);
        len += s.end - s.start + 1;
      });
    }
    return bstart_;
  }

  std::size_t seg_of(std::size_t p) const {
    if (nsegs_ == 1) return 0;
    line_starts();
    // Events come out in text order: the line of the last lookup, or the
    // one after it, usually holds the next position.
    const std::size_t h = seg_hint_;
    if (h < nsegs_ && bstart_[h] <= p) {
      if (h + 1 == nsegs_ || p < bstart_[h + 1]) return h;
      if (h + 2 == nsegs_ || p < bstart_[h + 2]) return seg_hint_ = h + 1;
    }
    auto it = std::upper_bound(bstart_.begin(), bstart_.end(), p);
    return seg_hint_ = std::size_t(it - bstart_.begin()) - 1;
  }
  std::size_t map(std::size_t p) const {
    if (offset_ != kNoOffset) return offset_ + p;
    return map_by_line(p);
  }
  [[gnu::noinline]] std::size_t map_by_line(std::size_t p) const {
    std::size_t i = seg_of(p);
    return segs_[i].start + (p - bstart_[i]);
  }
  // A view of the input for text [bs, be) that lies within one line.
  std::string_view src_view(std::size_t bs, std::size_t be) const {
    return doc_.src.substr(map(bs), be - bs);
  }
  // The text [bs, be), as a view of the input when it lies within one line.
  std::string_view text_of(std::size_t bs, std::size_t be) {
    if (std::memchr(buf_.data() + bs, '\n', be - bs) == nullptr) return src_view(bs, be);
    return doc_.arena.store(std::string_view(buf_).substr(bs, be - bs));
  }

  // Appends a node over [bs, be) whose text comes from `from`.
  std::uint32_t append(EventKind kind, std::size_t bs, std::size_t be,
                       TextFrom from = TextFrom::None) {
    auto idx = std::uint32_t(nodes_.size());
    Node nd;
    nd.kind = kind;
    nd.set_bs(bs);
    nd.set_be(be);
    nd.set_from(from);
    if (tail_ != kNone)
      tail_node_->next = idx;
    else
      head_ = idx;
    tail_ = idx;
    tail_node_ = &nodes_.push_back(nd);
    return idx;
  }
  // Appends a node over [bs, be) whose text is `text`.
  std::uint32_t append_stored(EventKind kind, std::size_t bs, std::size_t be,
                              std::string_view text) {
    std::uint32_t idx = append(kind, bs, be, TextFrom::Stored);
    nodes_[idx].aux = store_text(text);
    return idx;
  }
  std::uint32_t store_text(std::string_view text) {
    texts_.push_back(text);
    return std::uint32_t(texts_.size() - 1);
  }
  void insert_after(std::uint32_t at, std::uint32_t idx) {
    Node& a = nodes_[at];
    nodes_[idx].next = a.next;
    if (a.next == kNone) {
      tail_ = idx;
      tail_node_ = &nodes_[idx];
    }
    a.next = idx;
  }
  // Turns node `idx` into a Start or End of `tag` over [bs, be).
  void retag(std::uint32_t idx, EventKind kind, Tag tag, std::size_t bs, std::size_t be) {
    Node& nd = nodes_[idx];
    nd.kind = kind;
    nd.set_tag(tag);
    nd.set_bs(bs);
    nd.set_be(be);
    nd.set_from(TextFrom::None);
  }
  std::uint32_t new_node(EventKind kind, Tag tag, std::size_t bs, std::size_t be) {
    Node nd;
    nd.kind = kind;
    nd.set_tag(tag);
    nd.set_bs(bs);
    nd.set_be(be);
    nodes_.push_back(nd);
    return std::uint32_t(nodes_.size() - 1);
  }

  void add_text(std::size_t bs, std::size_t be) {
    if (be > bs) append(EventKind::Text, bs, be, TextFrom::Range);
  }

  void remove_delim(std::uint32_t d) {
    Delim& x = delims_[d];
    if (x.prev != kNone) delims_[x.prev].next = x.next;
    if (x.next != kNone) delims_[x.next].prev = x.prev;
    if (d == delim_top_) delim_top_ = x.prev;
  }

  std::uint32_t prev_char(std::size_t p) const {
    if (p == 0) return '\n';
    if (static_cast<unsigned char>(buf_[p - 1]) < 0x80)
      return static_cast<unsigned char>(buf_[p - 1]);
    std::size_t q = p - 1;
    while (q > 0 && unicode::is_utf8_continuation(static_cast<unsigned char>(buf_[q])) && p - q < 4)
      --q;
    return unicode::decode_utf8(std::string_view(buf_).substr(0, p), q);
  }
  std::uint32_t next_char(std::size_t p) const {
    if (p >= n_) return '\n';
    return unicode::decode_utf8(std::string_view(buf_).substr(0, n_), p);
  }

  // Parses the block text from where the last call paused, up to its end
  // (then `done_` is set) or to the next point where it can pause.
  void parse() {
    std::string_view s(buf_.data(), n_);
    std::size_t p = pos_;
    std::size_t text_start = text_start_;
    // Where the current line starts, and where its text starts after the
    // leading spaces and tabs.
    std::size_t line_start = line_start_, line_text = line_text_;
    auto pause = [&] {
      pos_ = p;
      text_start_ = text_start;
      line_start_ = line_start;
      line_text_ = line_text;
    };
    while (p < n_) {
      auto c = static_cast<unsigned char>(s[p]);
      if (!is_special(c)) {
        p = skip_plain(s.data(), p + 1, n_);
        continue;
      }
      switch (c) {
        case '\n': {
          // Two or more spaces, tabs, vertical tabs or form feeds before a
          // line ending make a hard break; fewer are dropped.
          std::size_t sp = p;
          while (sp > text_start && is_blank_byte(s[sp - 1])) --sp;
          add_text(text_start, sp);
          // On a line of blanks only, the leading ones count too.
          if (sp == text_start && sp == line_text) sp = line_start;
          if (p - sp >= 2)
            append(EventKind::HardBreak, sp, p + 1);
          else
            append(EventKind::SoftBreak, p, p + 1);
          ++p;
          line_start = p;
          while (p < n_ && is_space_or_tab(s[p])) ++p;
          text_start = line_text = p;
          if (can_pause()) return pause();
          continue;
        }
        case '\\':
          if (p + 1 < n_ && s[p + 1] == '\n') {
            add_text(text_start, p);
            append(EventKind::HardBreak, p, p + 2);
            p += 2;
            while (p < n_ && is_space_or_tab(s[p])) ++p;
            text_start = p;
          } else if (in_table_ && p + 2 < n_ && s[p + 1] == '\\' && s[p + 2] == '|') {
            // In a table cell "\\|" reads as "|": the cell turns its "\|"
            // into "|", which leaves an escaped pipe.
            add_text(text_start, p);
            append(EventKind::Text, p + 2, p + 3, TextFrom::Range);
            p += 3;
            text_start = p;
          } else if (p + 1 < n_ && is_ascii_punct(s[p + 1])) {
            add_text(text_start, p);
            append(EventKind::Text, p, p + 2, TextFrom::Escape);
            p += 2;
            text_start = p;
          } else {
            ++p;
          }
          continue;
        case '`': {
          std::size_t m = 0;
          while (p + m < n_ && s[p + m] == '`') ++m;
          std::size_t close = find_backtick_closer(s, p + m, m);
          if (close == std::string_view::npos) {
            p += m;
            continue;
          }
          add_text(text_start, p);
          p = std::min(code_span(p, m, close), n_);
          text_start = p;
          continue;
        }
        case '*':
        case '_':
        case '~': {
          if (c == '~' && !doc_.options.strikethrough) {
            ++p;
            continue;
          }
          p = delimiter_run(p, char(c), text_start);
          continue;
        }
        case '[':
          add_text(text_start, p);
          push_bracket(p, 1, false);
          ++p;
          text_start = p;
          continue;
        case '!':
          if (p + 1 < n_ && s[p + 1] == '[') {
            add_text(text_start, p);
            push_bracket(p, 2, true);
            p += 2;
            text_start = p;
          } else {
            ++p;
          }
          continue;
        case ']':
          add_text(text_start, p);
          p = close_bracket(p);
          text_start = p;
          if (can_pause()) return pause();
          continue;
        case '<': {
          pending_ = text_start;
          std::size_t end = angle(p);
          if (end) {
            p = end;
            text_start = p;
          } else {
            ++p;
          }
          continue;
        }
        case '&': {
          char tmp[8];
          std::string_view value;
          std::size_t len = scan_entity(s.substr(p), tmp, value);
          if (!len) {
            ++p;
            continue;
          }
          add_text(text_start, p);
          if (value.data() == tmp) value = doc_.arena.store(value);
          append_stored(EventKind::Text, p, p + len, value);
          p += len;
          text_start = p;
          continue;
        }
        default:
          ++p;
          continue;
      }
    }
    add_text(text_start, n_);
    process_emphasis(kNone);
    done_ = true;
  }

  // The position of the next run of exactly m backticks at or after `from`.
  // Remembers the last run of every length seen once the text was scanned
  // to its end, so that unmatched openers cost nothing after the first;
  // later scans start further on and must not replace those positions with
  // earlier runs.
  std::size_t find_backtick_closer(std::string_view s, std::size_t from, std::size_t m) {
    if (scanned_all_ && (m >= last_run_.size() || last_run_[m] == kNoRun || last_run_[m] < from))
      return std::string_view::npos;
    std::size_t i = from;
    while (i < n_) {
      const void* hit = std::memchr(s.data() + i, '`', n_ - i);
      if (!hit) break;
      std::size_t r = std::size_t(static_cast<const char*>(hit) - s.data());
      std::size_t k = 0;
      while (r + k < n_ && s[r + k] == '`') ++k;
      if (!scanned_all_) {
        if (k >= last_run_.size())
          last_run_.resize(std::max({k + 1, 2 * last_run_.size(), std::size_t(8)}), kNoRun);
        last_run_[k] = r;
      }
      if (k == m) return r;
      i = r + k;
    }
    scanned_all_ = true;
    return std::string_view::npos;
  }

  // Adds the code span opened by the m backticks at p and closed at
  // `close`; returns the position after it.
  std::size_t code_span(std::size_t p, std::size_t m, std::size_t close) {
    std::size_t cs = p + m, ce = close;
    std::size_t be = close + m;
    // A span that ends the line of an ATX heading also covers the blanks
    // after it, up to the line's trailing spaces.
    if (keep_trailing_controls_ && be < buf_.size()) {
      const std::string_view rest = doc_.src.substr(map(be), segs_[0].line_end - map(be));
      if (rest.find_first_not_of(" \t\v\f\r\n") == std::string_view::npos) be = buf_.size();
    }
    std::string_view raw = std::string_view(buf_).substr(cs, ce - cs);
    if (in_table_ && raw.find("\\|") != std::string_view::npos) {
      append_stored(EventKind::Code, p, be, table_code(raw));
    } else if (raw.find('\n') == std::string_view::npos) {
      const std::string_view text = strip_code_space(raw);
      cs += std::size_t(text.data() - raw.data());
      append_stored(EventKind::Code, p, be, src_view(cs, cs + text.size()));
    } else {
      append_stored(EventKind::Code, p, be, multiline_code(cs, ce));
    }
    return be;
  }

  // One space comes off both ends of a code span's content when both ends
  // are spaces and the content is not all spaces.
  static std::string_view strip_code_space(std::string_view t) {
    if (t.size() >= 2 && t.front() == ' ' && t.back() == ' ' &&
        t.find_first_not_of(' ') != std::string_view::npos)
      return t.substr(1, t.size() - 2);
    return t;
  }

  // The content of a code span in a table cell, where "\|" stands for "|".
  std::string_view table_code(std::string_view raw) {
    code_buf_.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '|') continue;
      code_buf_.push_back(raw[i]);
    }
    return doc_.arena.store(strip_code_space(code_buf_));
  }

  // The content of a code span over several lines: every byte of a line
  // ending becomes a space (so "\r\n" gives two), and a continuation line
  // keeps the indentation that is left once the markers of the containers
  // it continues are skipped.
  std::string_view multiline_code(std::size_t cs, std::size_t ce) {
    code_buf_.clear();
    std::size_t from = cs;
    for (std::size_t i = cs; i < ce; ++i) {
      if (buf_[i] != '\n') continue;
      code_buf_.append(buf_.substr(from, i - from));
      const std::size_t k = seg_of(i);
      const std::size_t ending =
          segs_[k].line_end > segs_[k].end ? segs_[k].line_end - segs_[k].end : 1;
      code_buf_.append(ending, ' ');
      from = i + 1;
      if (k + 1 < nsegs_) {
        const Segment& next = segs_[k + 1];
        const std::size_t from_src = after_containers(segs_[k].line_end, map(ce));
        if (from_src < next.start) {
          std::string_view indent = doc_.src.substr(from_src, next.start - from_src);
          if (indent.find_first_not_of(" \t\v\f") == std::string_view::npos)
            code_buf_.append(indent);
        } else if (from_src > next.start) {
          // A tab the line's container took part of is gone entirely.
          from += std::min(from_src - next.start, std::min(next.end - next.start, ce - from));
          i = from - 1;
        }
      }
    }
    code_buf_.append(buf_.substr(from, ce - from));
    return doc_.arena.store(strip_code_space(code_buf_));
  }

  // The position in the input after the container markers at the start of
  // the line at `pos`: block quote markers and list item or footnote
  // indentation, container by container from the outermost, up to the first
  // container the line does not continue (as on a lazy line). The text ends
  // at `limit`, and a line that ends there counts as blank.
  std::size_t after_containers(std::size_t pos, std::size_t limit) {
    if (block_ == kNone) return pos;
    if (!containers_known_) {
      containers_known_ = true;
      for (std::uint32_t b = doc_.blocks[block_].parent; b != kNone; b = doc_.blocks[b].parent) {
        const Kind k = doc_.blocks[b].kind;
        if (k == Kind::BlockQuote || k == Kind::Item || k == Kind::FootnoteDefinition)
          containers_.push_back(b);
      }
    }
    const std::string_view src = doc_.src.substr(0, limit);
    std::size_t col = 0;    // the column at pos: a tab reaches the next multiple of four
    std::size_t spare = 0;  // columns left of a partly used tab
    // Skips up to n columns of blanks; true when all n were there.
    auto skip_cols = [&](std::size_t n) {
      std::size_t used = std::min(spare, n);
      spare -= used;
      n -= used;
      while (n > 0 && pos < src.size()) {
        if (src[pos] == ' ') {
          ++pos;
          ++col;
          --n;
        } else if (src[pos] == '\t') {
          std::size_t width = 4 - col % 4;
          ++pos;
          col += width;
          used = std::min(width, n);
          n -= used;
          spare = width - used;
        } else {
          break;
        }
      }
      return n == 0;
    };
    for (auto it = containers_.rbegin(); it != containers_.rend(); ++it) {
      // At a line end no container takes another byte: the walk ends
      // there, so that the many code spans of a paragraph deep in
      // containers that each end at a line's start, or lines there of
      // nothing, do not each walk every container.
      if (pos >= src.size() || src[pos] == '\n' || src[pos] == '\r') break;
      const Block& c = doc_.blocks[*it];
      const std::size_t save = pos, save_col = col, save_spare = spare;
      bool ok;
      if (c.kind == Kind::BlockQuote) {
        skip_cols(3);
        ok = pos < src.size() && src[pos] == '>';
        if (ok) {
          // Columns left of a tab before the marker stay for after it.
          ++pos;
          ++col;
          skip_cols(1);
        }
      } else {
        const std::size_t indent = c.kind == Kind::Item ? c.marker_offset + c.padding : 4;
        ok = skip_cols(indent) || pos >= src.size() || src[pos] == '\n' || src[pos] == '\r';
      }
      if (!ok) {
        pos = save;
        col = save_col;
        spare = save_spare;
        break;
      }
    }
    return pos;
  }

  // The delimiter run of `c` at p. One that may open or close becomes a
  // node and a delimiter record, after a node for the text since
  // `text_start`; any other stays part of the text. Returns the position
  // after the run.
  std::size_t delimiter_run(std::size_t p, char c, std::size_t& text_start) {
    std::size_t len = 0;
    while (p + len < n_ && buf_[p + len] == c) ++len;
    std::uint32_t before = prev_char(p);
    std::uint32_t after = next_char(p + len);
    bool ws_before = is_flank_space(before);
    bool ws_after = is_flank_space(after);
    bool p_before = is_flank_punct(before);
    bool p_after = is_flank_punct(after);
    bool left = !ws_after && (!p_after || ws_before || p_before);
    bool right = !ws_before && (!p_before || ws_after || p_after);
    bool can_open, can_close;
    if (c == '*') {
      can_open = left;
      can_close = right;
    } else if (c == '_' || len == 1) {
      // "_" and a single "~" open only after white space or punctuation
      // and close only before them; a single "~" right after an escaped
      // one may also close before a word.
      can_open = !ws_after && (ws_before || p_before);
      can_close = !ws_before && (ws_after || p_after || (c == '~' && before == '~'));
    } else if (len == 2) {
      // "~~" opens before anything but white space and closes after
      // anything but white space, unless punctuation then precedes it
      // and a word follows.
      can_open = !ws_after;
      can_close = right || (!ws_before && before == '~');
    } else {
      can_open = can_close = false;
    }
    // A run that can neither open nor close stays part of the text around
    // it: a paragraph of words joined by "_" or "~" needs no node per run.
    if (can_open || can_close) {
      add_text(text_start, p);
      text_start = p + len;
      std::uint32_t node = append(EventKind::Text, p, p + len, TextFrom::Range);
      Delim d{node, std::uint32_t(len),    delim_top_, kNone,
              c,    std::uint8_t(len % 3), can_open,   can_close};
      auto idx = std::uint32_t(delims_.size());
      delims_.push_back(d);
      if (delim_top_ != kNone) delims_[delim_top_].next = idx;
      delim_top_ = idx;
    }
    return p + len;
  }

  void push_bracket(std::size_t p, std::size_t len, bool image) {
    std::uint32_t node = append(EventKind::Text, p, p + len, TextFrom::Range);
    brackets_.push_back(Bracket{node, delim_top_, image});
  }

  // The text position after the "[" or "![" of `b`.
  std::size_t bracket_after(const Bracket& b) const {
    return nodes_[b.node].bs() + (b.image ? 2 : 1);
  }

  // Link label at s[q] == '[': the index of its "]" or npos. The scan stops
  // at the next bracket, so scans from different labels never overlap; the
  // length limit is left to normalize_label.
  std::size_t scan_label(std::string_view s, std::size_t q) const {
    std::size_t r = q + 1;
    while (r < n_) {
      char c = s[r];
      if (c == '\\' && r + 1 < n_ && is_ascii_punct(s[r + 1])) {
        r += 2;
        continue;
      }
      if (c == '[') return std::string_view::npos;
      if (c == ']') return r;
      ++r;
    }
    return std::string_view::npos;
  }

  // Whether the label "[" at q, "]" at r, is a footnote label: a caret, then
  // something other than white space, all on one line.
  bool footnote_label(std::size_t q, std::size_t r) const {
    if (!doc_.options.footnotes || r < q + 3 || buf_[q + 1] != '^') return false;
    bool blank = true;
    for (std::size_t i = q + 2; i < r; ++i) {
      const char c = buf_[i];
      if (c == '\n' || c == '\r') return false;
      if (!is_blank_byte(c)) blank = false;
    }
    return !blank;
  }

  std::string_view decoded(std::size_t bs, std::size_t be) {
    std::string_view t = text_of(bs, be);
    if (in_table_ && t.find("\\\\|") != std::string_view::npos) t = table_escapes(t);
    return unescape(t, doc_.arena);
  }

  // The decoded title of an inline link, buf_[bs, be): each line's escapes
  // and entities decoded, but for an escape that opens a line, whose
  // backslash is dropped (see scan_link_title).
  std::string_view inline_title_text(std::size_t bs, std::size_t be) {
    const std::string_view whole(buf_.data(), n_);
    std::string joined;
    std::size_t from = bs;
    for (std::size_t lf = find_byte(buf_.data(), bs, be, '\n'); lf < be;
         lf = find_byte(buf_.data(), lf + 1, be, '\n')) {
      if (lf + 1 >= be || !dropped_line_escape(whole, lf + 1)) continue;
      joined += decoded(from, lf + 1);
      from = lf + 2;  // after the backslash
    }
    if (from == bs) return decoded(bs, be);
    joined += decoded(from, be);
    return doc_.arena.store(joined);
  }

  // A link destination or title in a table cell, where the cell has turned
  // each "\|" into "|" before the escapes are read: "\\|" becomes "\|".
  std::string_view table_escapes(std::string_view t) {
    code_buf_.clear();
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\\' && i + 2 < t.size() && t[i + 1] == '\\' && t[i + 2] == '|') {
        code_buf_ += "\\|";
        i += 2;
      } else if (t[i] == '\\' && i + 1 < t.size() && is_ascii_punct(t[i + 1])) {
        code_buf_.append(t.substr(i, 2));
        ++i;
      } else {
        code_buf_.push_back(t[i]);
      }
    }
    return doc_.arena.store(code_buf_);
  }

  std::size_t close_bracket(std::size_t p) {
    std::string_view s(buf_.data(), n_);
    if (brackets_.empty()) {
      append(EventKind::Text, p, p + 1, TextFrom::Range);
      return p + 1;
    }
    Bracket op = brackets_.back();
    const std::size_t after = bracket_after(op);
    if (!op.image && brackets_.size() <= links_closed_below_) {
      pop_bracket();
      append(EventKind::Text, p, p + 1, TextFrom::Range);
      return p + 1;
    }
    LinkAttr attr{};
    std::size_t end = 0;
    bool matched = false;
    std::size_t q = p + 1;
    if (q < n_ && s[q] == '(') {
      std::size_t r = skip_spnl(s, q + 1, n_);
      std::size_t dest_s = r, dest_e = r;
      const bool pointy = r < n_ && s[r] == '<';
      bool ok = true;
      if (r < n_ && s[r] != ')') {
        std::string_view raw;
        std::size_t rr = r;
        if (scan_link_dest(s, rr, raw)) {
          dest_s = std::size_t(raw.data() - s.data());
          dest_e = dest_s + raw.size();
          r = rr;
        } else {
          ok = false;
        }
      }
      if (ok) {
        std::size_t t = skip_spnl(s, r, n_);
        std::size_t title_s = 0, title_e = 0;
        bool has_title = false;
        // A title needs white space before it, except after a destination
        // in angle brackets.
        if ((t > r || pointy) && t < n_ && s[t] != ')') {
          std::string_view raw;
          std::size_t tt = t;
          if (scan_link_title(s, tt, raw, in_table_, true)) {
            has_title = true;
            title_s = std::size_t(raw.data() - s.data());
            title_e = title_s + raw.size();
            t = skip_spnl(s, tt, n_);
          }
        }
        if (t < n_ && s[t] == ')') {
          matched = true;
          end = t + 1;
          attr.type = LinkType::Inline;
          attr.dest = dest_e > dest_s ? decoded(dest_s, dest_e) : std::string_view();
          if (has_title) attr.title = inline_title_text(title_s, title_e);
        }
      }
    }
    if (!matched) {
      end = p + 1;
      LinkType type = LinkType::Shortcut;
      bool keyed = false;
      // The following label may also open with an escaped "[": "]\[b]"
      // reads as "][b]".
      const std::size_t lq = q + 1 < n_ && s[q] == '\\' && s[q + 1] == '[' ? q + 1 : q;
      const std::size_t r = lq < n_ && s[lq] == '[' ? scan_label(s, lq) : std::string_view::npos;
      // A following "[^...]" on one line is a footnote reference of its
      // own, not the label of this link.
      if (r != std::string_view::npos && !footnote_label(lq, r)) {
        if (r == lq + 1) {
          type = LinkType::Collapsed;
          end = r + 1;
        } else if (normalize_label(std::string_view(buf_).substr(lq + 1, r - lq - 1), key_)) {
          // A blank label is no label: the brackets before it stay a
          // shortcut.
          keyed = true;
          type = LinkType::Reference;
          end = r + 1;
        }
      }
      // A footnote label in the brackets is never looked up as a link label.
      // Most notes define no link labels: nothing to normalise then. The
      // normalisation comes first, as it gives up on a label too long to
      // be one: the brackets of nested links may span most of the text.
      if (!doc_.refs.empty() &&
          (keyed || (normalize_label(std::string_view(buf_).substr(after, p - after), key_) &&
                     !footnote_label(after - 1, p)))) {
        auto it = doc_.refs.find(key_);
        if (it != doc_.refs.end()) {
          matched = true;
          attr.type = type;
          attr.dest = it->second.dest;
          attr.title = it->second.title;
        }
      }
      // "[^label]" of a defined footnote, also before "[]" or after "!",
      // is a footnote reference; its label stays on one line.
      if (!matched && doc_.options.footnotes &&
          (type == LinkType::Shortcut || type == LinkType::Collapsed) && p > after + 1 &&
          buf_[after] == '^' &&
          normalize_label(std::string_view(buf_).substr(after + 1, p - after - 1), key_) &&
          std::memchr(buf_.data() + after, '\n', p - after) == nullptr &&
          doc_.footnotes.count(key_)) {
        footnote_reference(op, p);
        return p + 1;
      }
    }
    if (!matched) {
      pop_bracket();
      append(EventKind::Text, p, p + 1, TextFrom::Range);
      return p + 1;
    }
    // The delimiter runs of a link's text are resolved within that text
    // alone, where a backslash line break that ends the text reads as a
    // backslash, as one that ends a paragraph does. Text without delimiter
    // runs keeps the break.
    if (delim_top_ != op.delim_top && nodes_[tail_].kind == EventKind::HardBreak &&
        buf_[nodes_[tail_].bs()] == '\\') {
      Node& br = nodes_[tail_];
      br.kind = EventKind::Text;
      br.set_be(br.bs() + 1);
      br.set_from(TextFrom::Range);
    }
    // Turn the opener into the Start node and close the element here.
    Tag tag = op.image ? Tag::Image : Tag::Link;
    auto link = std::uint32_t(links_.size());
    links_.push_back(attr);
    // A collapsed reference's range leaves out its "[]".
    const std::size_t range_end = attr.type == LinkType::Collapsed ? p + 1 : end;
    Node& start = nodes_[op.node];
    start.kind = EventKind::Start;
    start.set_tag(tag);
    start.set_be(range_end);
    start.set_from(TextFrom::None);
    start.aux = link;
    std::uint32_t close = append(EventKind::End, nodes_[op.node].bs(), range_end);
    nodes_[close].set_tag(tag);
    nodes_[close].aux = link;
    process_emphasis(op.delim_top);
    pop_bracket();
    // A link holds no link: every "[" before it is plain text now.
    if (!op.image) links_closed_below_ = brackets_.size();
    return end;
  }

  void pop_bracket() {
    brackets_.pop_back();
    links_closed_below_ = std::min(links_closed_below_, brackets_.size());
  }

  // Turns the bracket `op` closed at p into a footnote reference. No
  // bracket before it can open a link any more.
  void footnote_reference(const Bracket& op, std::size_t p) {
    const std::size_t after = bracket_after(op);
    Node& nd = nodes_[op.node];
    nd.next = kNone;
    tail_ = op.node;
    tail_node_ = &nd;
    std::uint32_t at = op.node;
    if (op.image) {
      // The "!" stays text.
      nd.set_be(nd.bs() + 1);
      at = append(EventKind::Text, nd.bs() + 1, p + 1);
    }
    Node& ref = nodes_[at];
    ref.kind = EventKind::FootnoteReference;
    ref.set_be(p + 1);
    ref.set_from(TextFrom::Stored);
    ref.aux = store_text(text_of(after + 1, p));
    while (delim_top_ != op.delim_top && delim_top_ != kNone) remove_delim(delim_top_);
    brackets_.clear();
    links_closed_below_ = 0;
  }

  // Autolink or raw HTML at s[p] == '<': adds its nodes and returns the
  // position after it, or 0.
  std::size_t angle(std::size_t p) {
    std::string_view s(buf_.data(), n_);
    std::size_t i = p + 1;
    // URI autolink: scheme ":" then no white space, "<" or ">".
    if (i < n_ && is_alpha(s[i])) {
      std::size_t j = i + 1;
      while (j < n_ && (is_alnum(s[j]) || s[j] == '+' || s[j] == '.' || s[j] == '-')) ++j;
      if (j - i >= 2 && j - i <= 32 && j < n_ && s[j] == ':') {
        std::size_t k = j + 1;
        while (k<n_&& static_cast<unsigned char>(s[k])> 0x20 && s[k] != '<' && s[k] != '>') ++k;
        if (k < n_ && s[k] == '>') {
          autolink(p, k, LinkType::Autolink);
          return k + 1;
        }
      }
    }
    // E-mail autolink.
    {
      std::size_t j = i;
      while (j < n_ && (is_alnum(s[j]) || std::strchr(".!#$%&'*+/=?^_`{|}~-", s[j]) != nullptr) &&
             s[j] != 0)
        ++j;
      if (j > i && j < n_ && s[j] == '@') {
        std::size_t k = j + 1;
        bool ok = true;
        for (;;) {
          std::size_t label = k;
          while (k < n_ && (is_alnum(s[k]) || s[k] == '-')) ++k;
          std::size_t len = k - label;
          if (len == 0 || len > 63 || s[label] == '-' || s[k - 1] == '-') {
            ok = false;
            break;
          }
          if (k < n_ && s[k] == '.') {
            ++k;
            continue;
          }
          break;
        }
        if (ok && k < n_ && s[k] == '>') {
          autolink(p, k, LinkType::Email);
          return k + 1;
        }
      }
    }
    std::size_t len = scan_inline_html(s, p, html_memo_);
    // Where the HTML ends in the input, when that is not where its text
    // ends in the block text.
    std::size_t input_end = std::string_view::npos;
    if ((nsegs_ > 1 || setext_) && p + 2 < n_ && s[p + 1] == '!' && is_alpha(s[p + 2])) {
      // A declaration ends at the first ">" of the input, and that may be
      // a block quote marker on a later line of the block: in the prefix
      // of one of its lines or of a setext heading's underline.
      const QuoteMark* m = quote_mark_after(p);
      if (m != nullptr && (len == 0 || m->text_pos < p + len)) {
        len = m->text_pos - p;
        input_end = m->marker + 1;
      }
    }
    if (!len) return 0;
    flush_pending(p);
    const bool multiline = std::memchr(buf_.data() + p, '\n', len) != nullptr;
    if (!multiline && input_end == std::string_view::npos) {
      append(EventKind::InlineHtml, p, p + len, TextFrom::Range);
    } else if (s[p + 1] == '!' || s[p + 1] == '?') {
      // Comments, processing instructions, CDATA sections and declarations
      // are read from the input as written: their text keeps the container
      // markers and indentation of the lines they span.
      const std::size_t from = map(p);
      if (input_end == std::string_view::npos) input_end = map(p + len);
      std::uint32_t idx = append(EventKind::InlineHtml, p, p + len, TextFrom::Input);
      nodes_[idx].aux = store_text(doc_.src.substr(from, input_end - from));
    } else {
      append_stored(EventKind::InlineHtml, p, p + len, text_of(p, p + len));
    }
    return p + len;
  }

  // A line whose container markers hold a ">": where its text starts in
  // the block text, and the first ">" in the input.
  struct QuoteMark {
    std::size_t text_pos;
    std::size_t marker;
  };

  // The first line after text position p whose container markers hold a
  // ">", or nullptr. The underline of a setext heading counts as a line
  // that starts at the end of the text.
  const QuoteMark* quote_mark_after(std::size_t p) {
    if (!quote_marks_known_) {
      quote_marks_known_ = true;
      line_starts();
      auto add = [&](std::size_t text_pos, std::size_t from, std::size_t to) {
        std::string_view prefix = doc_.src.substr(from, to - from);
        std::size_t gt = prefix.find('>');
        if (gt != std::string_view::npos) quote_marks_.push_back({text_pos, from + gt});
      };
      for (std::size_t k = 0; k + 1 < nsegs_; ++k)
        add(bstart_[k + 1], segs_[k].line_end, segs_[k + 1].start);
      // The underline holds only "=" or "-" after its markers, so its
      // first ">" is a marker's. A mark found before the end of the text
      // comes first for every position before that end.
      if (setext_ && (quote_marks_.empty() || quote_marks_.back().text_pos < n_))
        add(n_, segs_[nsegs_ - 1].line_end, doc_.blocks[block_].end);
    }
    auto it =
        std::upper_bound(quote_marks_.begin(), quote_marks_.end(), p,
                         [](std::size_t pos, const QuoteMark& m) { return pos < m.text_pos; });
    return it == quote_marks_.end() ? nullptr : &*it;
  }

  void autolink(std::size_t p, std::size_t k, LinkType type) {
    flush_pending(p);
    auto link = std::uint32_t(links_.size());
    links_.push_back(LinkAttr{type, src_view(p + 1, k), {}});
    std::uint32_t a = append(EventKind::Start, p, k + 1);
    nodes_[a].set_tag(Tag::Link);
    nodes_[a].aux = link;
    append(EventKind::Text, p + 1, k, TextFrom::Range);
    std::uint32_t b = append(EventKind::End, p, k + 1);
    nodes_[b].set_tag(Tag::Link);
    nodes_[b].aux = link;
  }

  // The text between the last handled construct and p becomes a node.
  void flush_pending(std::size_t p) { add_text(pending_, p); }

  void process_emphasis(std::uint32_t bottom) {
    // First delimiter above `bottom`.
    std::uint32_t closer = delim_top_;
    if (closer == bottom) return;
    // Delimiters are numbered in text order, so the openers a closer may
    // still match are those numbered from a floor up: at first the
    // delimiter above `bottom`; once a closer finds no opener, the closer
    // itself for every later closer of its class. A floor kept as a number
    // (rather than as the delimiter to stop at) holds when the delimiters
    // around it are dropped inside matched emphasis, so no failed search
    // is ever walked again.
    const std::uint32_t floor = bottom == kNone ? 0 : bottom + 1;
    std::uint32_t openers_floor[3][2][3];
    for (auto& a : openers_floor)
      for (auto& b : a)
        for (auto& c : b) c = floor;
    while (closer != kNone && delims_[closer].prev != bottom) closer = delims_[closer].prev;
    while (closer != kNone) {
      Delim& cl = delims_[closer];
      if (!cl.can_close) {
        closer = cl.next;
        continue;
      }
      int ci = cl.ch == '*' ? 0 : cl.ch == '_' ? 1 : 2;
      // Tildes of both lengths share one floor: once a tilde closer finds
      // no opener, no later tilde closer looks below it.
      std::uint32_t& ob =
          ci == 2 ? openers_floor[2][0][0] : openers_floor[ci][cl.can_open ? 1 : 0][cl.orig % 3];
      std::uint32_t opener = cl.prev;
      bool found = false;
      while (opener != kNone && opener >= ob) {
        Delim& op = delims_[opener];
        if (op.ch == cl.ch && op.can_open) {
          if (cl.ch == '~') {
            found = op.count == cl.count;
          } else {
            bool odd = (op.can_close || cl.can_open) && (op.orig + cl.orig) % 3 == 0 &&
                       !(op.orig % 3 == 0 && cl.orig % 3 == 0);
            found = !odd;
          }
          if (found) break;
        }
        opener = op.prev;
      }
      if (!found) {
        ob = closer;
        std::uint32_t next = cl.next;
        if (!cl.can_open) remove_delim(closer);
        closer = next;
        continue;
      }
      // A floor above the opener (delimiters that now turn into text) falls
      // to the opener itself: later closers still do not look below it.
      for (auto& a : openers_floor)
        for (auto& b : a)
          for (auto& c : b) c = std::min(c, opener);
      Delim& op = delims_[opener];
      std::uint32_t use = cl.ch == '~' ? cl.count : (cl.count >= 2 && op.count >= 2 ? 2 : 1);
      Tag tag = cl.ch == '~' ? Tag::Strikethrough : use == 2 ? Tag::Strong : Tag::Emphasis;
      op.count -= use;
      cl.count -= use;
      Node& on = nodes_[op.node];
      on.set_be(on.be() - use);
      Node& cn = nodes_[cl.node];
      cn.set_bs(cn.bs() + use);
      std::size_t rs = on.be(), re = cn.bs();
      // A run used up becomes the Start or End itself, so that a
      // paragraph of single delimiters needs no more nodes than bytes.
      if (op.count == 0)
        retag(op.node, EventKind::Start, tag, rs, re);
      else
        insert_after(op.node, new_node(EventKind::Start, tag, rs, re));
      if (cl.count == 0) {
        retag(cl.node, EventKind::End, tag, rs, re);
      } else {
        // The End takes the closer's node, and what is left of the run
        // moves to a node after it: the list links forward only.
        std::uint32_t rest = new_node(EventKind::Text, Tag::None, re, cn.be());
        nodes_[rest].set_from(TextFrom::Range);
        retag(cl.node, EventKind::End, tag, rs, re);
        insert_after(cl.node, rest);
        cl.node = rest;
      }
      // Delimiters between opener and closer are plain text now.
      delims_[opener].next = closer;
      delims_[closer].prev = opener;
      if (delims_[opener].count == 0) remove_delim(opener);
      if (delims_[closer].count == 0) {
        std::uint32_t next = delims_[closer].next;
        remove_delim(closer);
        closer = next;
      }
    }
    while (delim_top_ != bottom && delim_top_ != kNone) remove_delim(delim_top_);
  }

  static constexpr std::size_t kNoRun = static_cast<std::size_t>(-1);
  static constexpr std::size_t kNoOffset = static_cast<std::size_t>(-1);

  Document& doc_;
  SegmentRun segs_;
  std::size_t nsegs_ = 0;
  mutable std::size_t seg_hint_ = 0;  // the line seg_of found last
  std::size_t offset_ = kNoOffset;    // input position of text position 0, when contiguous
  std::string scratch_;
  std::string code_buf_;
  std::uint32_t block_ = kNone;
  std::vector<std::uint32_t> containers_;  // innermost first
  bool containers_known_ = false;
  bool keep_trailing_controls_ = false;
  bool in_table_ = false;
  bool setext_ = false;   // the block is a setext heading
  std::string_view buf_;  // the block text
  std::size_t n_ = 0;
  mutable std::vector<std::size_t> bstart_;  // see line_starts()
  mutable bool bstart_ready_ = false;
  // Chunked, so that growing to millions of nodes never holds them twice.
  ChunkedArray<Node, 10> nodes_;
  std::uint32_t head_ = kNone, tail_ = kNone;
  Node* tail_node_ = nullptr;  // nodes_[tail_]: chunks never move
  ChunkedArray<LinkAttr> links_;
  ChunkedArray<std::string_view> texts_;  // texts of TextFrom::Stored nodes
  ChunkedArray<Delim, 10> delims_;
  std::uint32_t delim_top_ = kNone;
  ChunkedArray<Bracket, 10> brackets_;
  // The "[" openers of brackets_ below this index can no longer open a
  // link, as a link closed after them; "![" openers still open images.
  // One index rather than a flag per bracket, so that closing a link costs
  // the same however many unmatched brackets are open.
  std::size_t links_closed_below_ = 0;
  std::vector<std::size_t> last_run_;
  bool scanned_all_ = false;
  std::string key_;
  std::size_t pending_ = 0;
  HtmlMemo html_memo_;
  Event blank_{};
  std::vector<QuoteMark> quote_marks_;  // see quote_mark_after()
  bool quote_marks_known_ = false;
  std::uint32_t cursor_ = kNone;
  // Where a paused parse goes on: its position, the start of the text not
  // yet in a node, and the current line's start and text start.
  std::size_t pos_ = 0, text_start_ = 0, line_start_ = 0, line_text_ = 0;
  bool done_ = true;
};

static_assert(sizeof(InlineParser) <= InlineRun::kRoom &&
                  alignof(InlineParser) <= alignof(std::max_align_t),
              "InlineRun::kRoom must hold an InlineParser");
inline InlineParser& InlineRun::impl() {
  return *std::launder(reinterpret_cast<InlineParser*>(room_));
}
InlineRun::InlineRun(Document& doc) { ::new (static_cast<void*>(room_)) InlineParser(doc); }
InlineRun::~InlineRun() { impl().~InlineParser(); }
void InlineRun::parse(SegmentRun segs, std::uint32_t block) { impl().run(segs, block); }
bool InlineRun::next(Event& ev) { return impl().next(ev); }

}  // namespace quenbrix::markdown::detail
