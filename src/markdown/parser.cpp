// The pull interface: the block tree is built up front (link reference
// definitions must be known before any inline content is read); events are
// then produced one block at a time by an iterative walk over the tree, so
// nesting depth costs no stack.

#include <cstring>

#include "markdown/byte_find.hpp"
#include "markdown/event_buffer.hpp"
#include "markdown/internal.hpp"
#include "markdown/markdown.hpp"
#include "platform/check.hpp"

namespace quenbrix::markdown {

using detail::Block;
using detail::is_container;
using detail::Kind;
using detail::kNone;
using detail::Segment;

namespace {

Tag tag_of(Kind k) {
  switch (k) {
    case Kind::BlockQuote:
      return Tag::BlockQuote;
    case Kind::List:
      return Tag::List;
    case Kind::Item:
      return Tag::Item;
    case Kind::FootnoteDefinition:
      return Tag::FootnoteDefinition;
    case Kind::Paragraph:
      return Tag::Paragraph;
    case Kind::Heading:
      return Tag::Heading;
    case Kind::CodeBlock:
      return Tag::CodeBlock;
    case Kind::HtmlBlock:
      return Tag::HtmlBlock;
    case Kind::Table:
      return Tag::Table;
    case Kind::MetadataBlock:
      return Tag::MetadataBlock;
    default:
      return Tag::None;
  }
}

const std::string_view kSpaces = "                ";

}  // namespace

struct Parser::Impl {
  // User-provided, so that make_unique does not zero the room for the
  // first blocks, lines and events before they are written.
  Impl() {}

  detail::Document doc;
  detail::InlineRun inl{doc};
  // Events of one step: block events in `buf`, then, when `inline_active`,
  // the inline events of a paragraph or heading straight from `inl`, then
  // `tail` (the block's End) when `has_tail`.
  bool inline_active = false;
  bool has_tail = false;
  Event tail;
  // Room for the events of most steps from the start, so that the buffer
  // seldom grows.
  detail::EventBuffer<32> buf;
  std::size_t buf_pos = 0;
  std::uint32_t cur = 0;
  bool entering = true;
  bool done = false;
  // A table yields its events a cell at a time, so that a row of millions
  // of cells holds no more than one cell's events: the table whose rows are
  // still to come, the segment of its next row, and within the row being
  // read its remaining cells, the next column and the text of the cell
  // whose inline events are being read.
  std::uint32_t table = kNone;
  std::uint32_t table_next_row = 0;
  bool row_open = false;
  bool row_header = false;
  const Segment* row = nullptr;
  detail::TableRowCells cells;
  std::uint32_t column = 0;
  Segment cell_text{};
  Segment heading_text{};  // the line of an ATX heading kept in its block
  // A code, HTML or metadata block yields its events a step at a time (a
  // line, or a run of code lines), so that a block of millions of lines
  // holds no more than one step's events:
  // the block, its segment of the next line and the end of its segments,
  // where that line starts within the segment (kNoPos: at the segment's
  // start, before its padding) and an event of the kind its lines yield.
  static constexpr std::size_t kNoPos = SIZE_MAX;
  std::uint32_t literal = kNone;
  std::uint32_t literal_seg = 0, literal_seg_end = 0;
  std::size_t literal_pos = kNoPos;
  Event literal_event;

  // Appends the Start or End event of `b` to `buf`, built in place.
  Event& push_block(EventKind kind, const Block& b) {
    Event& ev = buf.emplace_back();
    ev.kind = kind;
    ev.tag = tag_of(b.kind);
    ev.start = b.start;
    ev.end = b.end < b.start ? b.start : b.end;
    ev.level = b.level;
    ev.setext = b.setext;
    ev.fenced = b.fenced;
    if (b.kind == Kind::CodeBlock && b.extra != kNone) ev.info = doc.extras[b.extra].text;
    ev.ordered = b.ordered;
    if (b.kind == Kind::List) ev.start_number = b.start_number;
    ev.tight = b.tight;
    if (b.kind == Kind::FootnoteDefinition) ev.text = doc.extras[b.extra].text;
    return ev;
  }

  void push(EventKind kind, Tag tag, std::size_t s, std::size_t e, std::string_view text = {}) {
    Event& ev = buf.emplace_back();
    ev.kind = kind;
    ev.tag = tag;
    ev.start = s;
    ev.end = e;
    ev.text = text;
  }

  // The events of one line of a code, HTML or metadata block: its tab
  // padding, then its text with its line feed. A segment may span several
  // lines that follow each other in the input (see extend_literal_segment
  // in the block pass); `literal_pos` is where the next of them starts, and the line
  // ends at the first line feed after it.
  void literal_line() {
    std::string_view src = doc.src;
    const Segment& s = doc.segs[literal_seg];
    std::size_t start = s.start, end = s.end, line_end = s.line_end;
    if (literal_pos == kNoPos) {
      if (s.pad)
        push(literal_event.kind, Tag::None, s.start - 1, s.start, kSpaces.substr(0, s.pad));
    } else {
      start = literal_pos;
    }
    literal_pos = kNoPos;
    if (const std::size_t nl = detail::find_byte(src.data(), start, end, '\n'); nl < end) {
      // A line within the segment: it ends at this line feed, after a
      // "\r" that precedes it.
      end = nl > start && src[nl - 1] == '\r' ? nl - 1 : nl;
      line_end = nl + 1;
      literal_pos = line_end;
    } else {
      ++literal_seg;
    }
    if (end < src.size() && src[end] == '\n') {
      push(literal_event.kind, Tag::None, start, end + 1, src.substr(start, end + 1 - start));
    } else {
      if (end > start)
        push(literal_event.kind, Tag::None, start, end, src.substr(start, end - start));
      push(literal_event.kind, Tag::None, end, line_end, "\n");
    }
  }

  // The next line of the open code, HTML or metadata block, or its End
  // after the last.
  void literal_step() {
    if (literal_seg < literal_seg_end) {
      literal_line();
      return;
    }
    push_block(EventKind::End, doc.blocks[literal]);
    literal = kNone;
  }

  // The next event of the open literal block straight into `event`, when
  // no padding or carriage return is in the way; false, with nothing
  // changed, otherwise, and literal_line then yields the next line through
  // the buffer. An HTML block yields one event a line. The text of a code
  // or metadata block comes as one event for every line of the segment up
  // to its last line feed before any "\r": the lines follow each other in
  // the input, so their text is one view of it, and a block of thousands
  // of lines costs a few events rather than one a line.
  bool literal_fast(Event& event) {
    if (literal == kNone || literal_seg == literal_seg_end) return false;
    std::string_view src = doc.src;
    const Segment& s = doc.segs[literal_seg];
    const std::size_t start = literal_pos == kNoPos ? s.start : literal_pos;
    if (literal_pos == kNoPos && s.pad) return false;
    const char* p = src.data();
    const bool ends_in_lf = s.end < src.size() && src[s.end] == '\n';
    std::size_t stop;  // one past the event's last byte, a line feed
    if (literal_event.kind == EventKind::Text) {
      const void* cr = doc.has_cr ? std::memchr(p + start, '\r', s.end - start) : nullptr;
      if (cr == nullptr && ends_in_lf) {
        stop = s.end + 1;
      } else {
        const std::size_t clean = cr ? std::size_t(static_cast<const char*>(cr) - p) : s.end;
        const void* lf = memrchr(p + start, '\n', clean - start);
        if (lf == nullptr) return false;
        stop = std::size_t(static_cast<const char*>(lf) - p) + 1;
      }
    } else if (const std::size_t nl = detail::find_byte(p, start, s.end, '\n'); nl < s.end) {
      if (nl > start && src[nl - 1] == '\r') return false;
      stop = nl + 1;
    } else {
      if (!ends_in_lf) return false;
      stop = s.end + 1;
    }
    if (stop == s.end + 1) {
      literal_pos = kNoPos;
      ++literal_seg;
    } else {
      literal_pos = stop;
    }
    event = literal_event;
    event.start = start;
    event.end = stop;
    event.text = src.substr(start, stop - start);
    return true;
  }

  bool in_tight_item(const Block& b) const {
    if (b.parent == kNone) return false;
    const Block& p = doc.blocks[b.parent];
    return p.kind == Kind::Item && doc.blocks[p.parent].tight;
  }

  // The task marker the block parser took from the start of an item's first
  // line; it comes first inside the paragraph or heading that follows it.
  void task_marker(const Block& b) {
    if (!b.task) return;
    Event& m = buf.emplace_back();
    m.kind = EventKind::TaskListMarker;
    m.start = b.kind == Kind::Item ? b.start + b.task_gap : b.start - b.task_gap;
    m.end = m.start + 3;
    m.checked = b.task == 2;
  }

  void paragraph(std::uint32_t idx) {
    const Block& b = doc.blocks[idx];
    if (!in_tight_item(b)) {
      tail = push_block(EventKind::Start, b);
      tail.kind = EventKind::End;
      has_tail = true;
    }
    task_marker(b);
    inl.parse(detail::SegmentRun(doc.segs, b.seg_begin, b.seg_end - b.seg_begin), idx);
    inline_active = true;
  }

  // Opens a row of the table: its cells come one step at a time.
  void open_row(const Segment& r, bool header) {
    row = &r;
    row_header = header;
    row_open = true;
    column = 0;
    cells = detail::TableRowCells(doc.src, r.start, r.end);
  }

  // The next cell of the open row (an empty one past the row's last cell),
  // its content straight from the inline pass; then the row's End.
  void table_cell() {
    const Block& b = doc.blocks[table];
    const detail::BlockExtra& x = doc.extras[b.extra];
    if (column == x.align_count) {
      // Cells past the table's columns are dropped.
      push(EventKind::End, row_header ? Tag::TableHead : Tag::TableRow, row->start, row->end);
      row_open = false;
      return;
    }
    std::size_t cs = row->end, ce = row->end;
    if (!cells.next(cs, ce)) cs = ce = row->end;
    Event& ev = buf.emplace_back();
    ev.kind = EventKind::Start;
    ev.tag = Tag::TableCell;
    ev.start = cs;
    ev.end = ce;
    ev.alignment = doc.aligns[x.align_begin + column];
    ev.header = row_header;
    ++column;
    if (ce > cs) {
      tail = ev;
      tail.kind = EventKind::End;
      has_tail = true;
      cell_text = Segment{cs, ce, ce, 0};
      inl.parse(detail::SegmentRun(cell_text), table);
      inline_active = true;
    } else {
      Event end = ev;
      end.kind = EventKind::End;
      buf.push_back(end);
    }
  }

  void leaf(std::uint32_t idx) {
    const Block& b = doc.blocks[idx];
    switch (b.kind) {
      case Kind::Paragraph:
        paragraph(idx);
        return;
      case Kind::Heading: {
        tail = push_block(EventKind::Start, b);
        tail.kind = EventKind::End;
        has_tail = true;
        task_marker(b);
        if (b.line_in_block) {
          heading_text = detail::heading_line(b);
          inl.parse(detail::SegmentRun(heading_text), idx);
        } else {
          inl.parse(detail::SegmentRun(doc.segs, b.seg_begin, b.seg_end - b.seg_begin), idx);
        }
        inline_active = true;
        return;
      }
      case Kind::ThematicBreak:
        push(EventKind::Rule, Tag::None, b.start, b.end);
        return;
      case Kind::CodeBlock:
      case Kind::HtmlBlock:
      case Kind::MetadataBlock: {
        push_block(EventKind::Start, b);
        literal = idx;
        literal_seg = b.seg_begin;
        literal_seg_end = b.seg_end;
        literal_pos = kNoPos;
        literal_event = buf.blank();
        literal_event.kind = b.kind == Kind::HtmlBlock ? EventKind::Html : EventKind::Text;
        return;
      }
      case Kind::Table: {
        push_block(EventKind::Start, b);
        const Segment& head = doc.segs[b.seg_begin];
        push(EventKind::Start, Tag::TableHead, head.start, head.end);
        open_row(head, true);
        table = idx;
        table_next_row = b.seg_begin + 1;
        return;
      }
      default:
        return;
    }
  }

  // The next cell of the open table, the start of its next row, or its End
  // after the last row.
  void table_step() {
    if (row_open) {
      table_cell();
      return;
    }
    const Block& b = doc.blocks[table];
    if (table_next_row < b.seg_end) {
      const Segment& r = doc.segs[table_next_row++];
      push(EventKind::Start, Tag::TableRow, r.start, r.end);
      open_row(r, false);
      return;
    }
    push_block(EventKind::End, b);
    table = kNone;
  }

  // Produces the events of the next step of the walk into `buf`.
  void step() {
    if (table != kNone) {
      table_step();
      return;
    }
    if (literal != kNone) {
      literal_step();
      return;
    }
    const Block& b = doc.blocks[cur];
    if (entering) {
      if (is_container(b.kind)) {
        if (cur != 0) push_block(EventKind::Start, b);
        task_marker(b);
        if (b.first_child != kNone) {
          cur = b.first_child;
        } else {
          entering = false;
        }
        return;
      }
      leaf(cur);
      const Block& l = doc.blocks[cur];
      if (l.next != kNone) {
        cur = l.next;
      } else {
        cur = l.parent;
        entering = false;
      }
      return;
    }
    if (cur == 0) {
      done = true;
      return;
    }
    push_block(EventKind::End, b);
    if (b.next != kNone) {
      cur = b.next;
      entering = true;
    } else {
      cur = b.parent;
    }
  }

  // Parser::next once the buffered and inline events are used up: the
  // next step of the walk. Kept out of line so that next() itself stays
  // small.
  [[gnu::noinline]] bool next_after_run(Event& event) {
    for (;;) {
      if (buf_pos < buf.size()) {
        event = buf[buf_pos++];
        break;
      }
      if (inline_active) {
        if (inl.next(event)) break;
        inline_active = false;
        if (has_tail) {
          has_tail = false;
          event = tail;
          break;
        }
        continue;
      }
      if (done) return false;
      buf.clear();
      buf_pos = 0;
      step();
    }
    return true;
  }
};

Parser::Parser(std::string_view text, Options options) : impl_(std::make_unique<Impl>()) {
  // Blocks and inline nodes keep positions in 40 bits.
  QB_INVARIANT(text.size() <= detail::kMaxTextSize, "Markdown: a text of a terabyte or more");
  impl_->doc.src = text;
  impl_->doc.options = options;
  detail::parse_blocks(impl_->doc);
}

Parser::~Parser() = default;

bool Parser::next(Event& event) {
  // Most events come from the buffer or straight from the inline pass:
  // those return before the walk's own code, which needs far more
  // registers saved on every call.
  Impl& im = *impl_;
  if (im.buf_pos < im.buf.size()) {
    event = im.buf[im.buf_pos++];
    return true;
  }
  if (im.inline_active && im.inl.next(event)) return true;
  if (im.literal_fast(event)) return true;
  return im.next_after_run(event);
}

}  // namespace quenbrix::markdown
