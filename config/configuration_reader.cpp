#include "config/configuration_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "config/errors.h"
#include "config/load_block.h"
#include "platform/hot_path.h"
#include "platform/utf.h"
#include "platform/utf_short.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Ini {
namespace {

// The name of the default section, a view into which its name stays.
constexpr std::u16string_view kDefaultSectionName = u"$IniDefaultSection";

// The two kinds of text the reader cuts lines from: UTF-16, and the UTF-8
// bytes of a file. Every character that the rules below look for (line
// breaks, comment characters, quote marks, backslash, brackets, '=') is
// ASCII, and a byte below 0x80 never stands inside a longer UTF-8 form, so
// the rules find the same places in the bytes as in the decoded text.
template <class Char>
struct TextOf;

template <>
struct TextOf<char16_t> {
  using View = std::u16string_view;
  static View Trim(View text) { return Platform::Trim(text); }
  // Writes the text's code units at out (room for text.size()); returns
  // how many.
  static size_t Decode(View text, char16_t* out) {
    std::copy(text.begin(), text.end(), out);
    return text.size();
  }
  static std::u16string String(View text) { return std::u16string(text); }
};

template <>
struct TextOf<char> {
  using View = std::string_view;
  static View Trim(View text) { return Platform::TrimUtf8(text); }
  // A short all-ASCII text (most names and values) is widened here; any
  // other goes to the full decoder.
  static size_t Decode(View text, char16_t* out) {
    if (Platform::WidenShortAscii(text.data(), text.size(), out)) return text.size();
    return Platform::Utf8ToUtf16(text, out);
  }
  static std::u16string String(View text) { return Platform::Utf8ToUtf16(text); }
};

template <class Char>
using ViewOf = std::basic_string_view<Char>;

// A character as a UTF-16 code unit, to be compared with the comment
// characters. Bytes are read only while every comment character is ASCII,
// so a byte of a longer form matches none.
inline char16_t Unit(char c) { return static_cast<unsigned char>(c); }
inline char16_t Unit(char16_t c) { return c; }

// Returns the position of the first a, b, c or d in p[start, n), or n.
// Every character of the text passes through here (line ends, comment
// characters), so several are tested at once where the processor can.
// p[0, readable) may be read (readable >= n): a search that ends inside a
// line then still reads whole blocks of the text after it, which never
// match, instead of a character at a time with a branch on each.
template <class Char>
QUORVIK_ALWAYS_INLINE size_t FindAnyOf(const Char* p, size_t start, size_t n, size_t readable, Char a, Char b, Char c,
                                       Char d) {
  static_assert(sizeof(Char) == 1 || sizeof(Char) == 2);
  size_t i = start;
#if defined(__SSE2__)
  constexpr size_t kLanes = 16 / sizeof(Char);
  const auto splat = [](Char x) {
    if constexpr (sizeof(Char) == 1) return _mm_set1_epi8(static_cast<char>(x));
    else return _mm_set1_epi16(static_cast<short>(x));
  };
  const auto equal = [](__m128i x, __m128i y) {
    if constexpr (sizeof(Char) == 1) return _mm_cmpeq_epi8(x, y);
    else return _mm_cmpeq_epi16(x, y);
  };
  const __m128i va = splat(a), vb = splat(b), vc = splat(c), vd = splat(d);
  for (; i < n && i + kLanes <= readable; i += kLanes) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(equal(chunk, va), equal(chunk, vb)),
                                     _mm_or_si128(equal(chunk, vc), equal(chunk, vd)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return std::min(i + static_cast<size_t>(__builtin_ctz(mask)) / sizeof(Char), n);
  }
#else
  (void)readable;
#endif
  for (; i < n; ++i)
    if (p[i] == a || p[i] == b || p[i] == c || p[i] == d) return i;
  return n;
}

// Returns the position of the first a or b in p[start, n), or n; reads as
// FindAnyOf.
template <class Char>
QUORVIK_HOT_PATH size_t FindEither(const Char* p, size_t start, size_t n, size_t readable, Char a, Char b) {
  return FindAnyOf(p, start, n, readable, a, b, a, b);
}
template <class Char>
QUORVIK_HOT_PATH size_t FindEither(const Char* p, size_t start, size_t n, Char a, Char b) {
  return FindAnyOf(p, start, n, n, a, b, a, b);
}

// Where a line's searches may read up to: the end of the text it was cut
// from where that is known (the whole text is in memory), else its own end.
template <class Char>
size_t ReadableFrom(ViewOf<Char> line, const Char* textEnd) {
  const Char* end = line.data() + line.size();
  return textEnd != nullptr && textEnd > end ? static_cast<size_t>(textEnd - line.data()) : line.size();
}

// Returns the position of c in text from start on, or npos. A loop of our
// own rather than the library's search, which calls into the C library.
// textEnd: as ReadableFrom.
template <class Char>
QUORVIK_HOT_PATH size_t FindChar(ViewOf<Char> text, Char c, size_t start = 0, const Char* textEnd = nullptr) {
  const size_t i = FindEither(text.data(), start, text.size(), ReadableFrom(text, textEnd), c, c);
  return i < text.size() ? i : ViewOf<Char>::npos;
}

// Returns the position of the first CR, LF, a or b in p[start, n), or n:
// the line's end and its comment characters, seen in one scan.
template <class Char>
QUORVIK_HOT_PATH size_t FindLineEndOrEither(const Char* p, size_t start, size_t n, Char a, Char b) {
  return FindAnyOf(p, start, n, n, Char('\r'), Char('\n'), a, b);
}

// Hands out the next line of text from next on (see LineReader).
template <class Char>
QUORVIK_HOT_PATH bool NextLine(ViewOf<Char> text, size_t& next, ViewOf<Char>& line) {
  if (next >= text.size()) return false;
  const size_t start = next;
  const size_t end = FindEither(text.data(), start, text.size(), Char('\r'), Char('\n'));
  line = text.substr(start, end - start);
  if (end < text.size()) {
    next = end + 1;
    if (text[end] == Char('\r') && next < text.size() && text[next] == Char('\n')) ++next;
  } else {
    next = end;
  }
  return true;
}

// The same, and sets mark to the position in the line of its first a or
// b, or npos.
template <class Char>
QUORVIK_HOT_PATH bool NextLine(ViewOf<Char> text, size_t& next, ViewOf<Char>& line, size_t& mark, Char a, Char b) {
  const size_t n = text.size();
  if (next >= n) return false;
  const size_t start = next;
  const Char* p = text.data();
  size_t end = FindLineEndOrEither(p, start, n, a, b);
  mark = ViewOf<Char>::npos;
  if (end < n && p[end] != Char('\r') && p[end] != Char('\n')) {
    mark = end - start;
    end = FindEither(p, end + 1, n, Char('\r'), Char('\n'));
  }
  line = ViewOf<Char>(p + start, end - start);
  if (end < n) {
    next = end + 1;
    if (p[end] == Char('\r') && next < n && p[next] == Char('\n')) ++next;
  } else {
    next = end;
  }
  return true;
}

// The lines of a text of Char, as LineReader hands them out.
template <class Char>
class Lines {
 public:
  explicit Lines(ViewOf<Char> text) : text_(text) {}
  bool ReadLine(ViewOf<Char>& line) { return NextLine<Char>(text_, next_, line); }
  bool ReadLine(ViewOf<Char>& line, size_t& mark, Char a, Char b) {
    return NextLine<Char>(text_, next_, line, mark, a, b);
  }
  // The end of the text, up to which every line's searches may read.
  const Char* End() const { return text_.data() + text_.size(); }

 private:
  ViewOf<Char> text_;
  size_t next_ = 0;
};

// Reads a line, and where its comment search may start (npos: the line
// holds no comment character): the usual two comment characters are looked
// for while the line's end is, so a line without any needs no comment
// search, and one with them needs none before the first.
template <class Char, class Reader>
QUORVIK_HOT_PATH bool ReadMarkedLine(Reader& reader, ViewOf<Char>& line, size_t& mark,
                                     const std::vector<char16_t>& commentChars) {
  if (commentChars.size() == 2) {
    const Char a = static_cast<Char>(commentChars[0]), b = static_cast<Char>(commentChars[1]);
    if constexpr (std::is_same_v<Reader, Lines<Char>>) {
      return reader.ReadLine(line, mark, a, b);
    } else {
      bool marked = false;
      const bool read = reader.ReadLine(line, marked, a, b);
      mark = marked ? 0 : ViewOf<Char>::npos;
      return read;
    }
  }
  mark = commentChars.empty() ? ViewOf<Char>::npos : 0;
  return reader.ReadLine(line);
}

template <class Char>
bool IsCommentChar(Char c, const std::vector<char16_t>& commentChars) {
  return std::find(commentChars.begin(), commentChars.end(), Unit(c)) != commentChars.end();
}

// Returns the position of the first comment character at or after start, or
// npos. The usual list of two characters gets a loop of its own: this scan
// touches every character of every line. textEnd: as ReadableFrom.
template <class Char>
QUORVIK_HOT_PATH size_t FindCommentChar(ViewOf<Char> line, size_t start, const std::vector<char16_t>& commentChars,
                                        const Char* textEnd) {
  const Char* p = line.data();
  const size_t n = line.size();
  if (commentChars.size() == 2) {
    const size_t i = FindEither(p, start, n, ReadableFrom(line, textEnd), static_cast<Char>(commentChars[0]),
                                static_cast<Char>(commentChars[1]));
    return i < n ? i : ViewOf<Char>::npos;
  }
  for (size_t i = start; i < n; ++i)
    if (IsCommentChar(p[i], commentChars)) return i;
  return ViewOf<Char>::npos;
}

// The first and last quote marks of a line (see QuoteMarks).
template <class Char>
class QuoteMarksOf {
 public:
  QuoteMarksOf(ViewOf<Char> line, const Char* textEnd)
      : first_(FindChar(line, Char('"'), 0, textEnd)), last_(ViewOf<Char>::npos) {
    if (first_ != ViewOf<Char>::npos) last_ = line.rfind(Char('"'));
  }
  bool Enclose(size_t index) const { return first_ < index && index < last_; }

 private:
  size_t first_;
  size_t last_;
};

// ParseComment for a line of Char (textEnd: as ReadableFrom).
template <class Char>
QUORVIK_HOT_PATH std::optional<ViewOf<Char>> CommentOf(ViewOf<Char> line, std::ptrdiff_t& commentIndex,
                                                       const std::vector<char16_t>& commentChars, size_t from = 0,
                                                       const Char* textEnd = nullptr) {
  commentIndex = -1;
  if (commentChars.empty()) return std::nullopt;
  // The quote marks are looked for only when a comment character turns up,
  // so that an ordinary line is scanned once.
  std::optional<QuoteMarksOf<Char>> quotes;
  for (size_t i = FindCommentChar(line, from, commentChars, textEnd); i != ViewOf<Char>::npos;
       i = FindCommentChar(line, i + 1, commentChars, textEnd)) {
    if (i > 0 && line[i - 1] == Char('\\')) return std::nullopt;
    if (!quotes) quotes.emplace(line, textEnd);
    if (!quotes->Enclose(i)) {
      commentIndex = static_cast<std::ptrdiff_t>(i);
      return TextOf<Char>::Trim(line.substr(i + 1));
    }
  }
  return std::nullopt;
}

// The name of a section head (comment removed). Raises as ParseSection.
template <class Char>
QUORVIK_HOT_PATH ViewOf<Char> SectionNameOf(ViewOf<Char> line, int32_t lineNumber,
                                            const std::vector<char16_t>& commentChars) {
  const size_t close = line.rfind(Char(']'));
  if (close == ViewOf<Char>::npos) throw ParserException(u"closing bracket missing.", lineNumber);
  if (close + 1 < line.size()) {
    const ViewOf<Char> after = line.substr(close + 1);
    const ViewOf<Char> trimmed = TextOf<Char>::Trim(after);
    if (trimmed.empty() || !IsCommentChar(trimmed.front(), commentChars))
      throw ParserException(u"unexpected token '" + TextOf<Char>::String(after) + u"'", lineNumber);
  }
  // The head starts with '[', so the last ']' stands at position 1 or later.
  return close == 0 ? ViewOf<Char>() : TextOf<Char>::Trim(line.substr(1, close - 1));
}

// The name and value text of a setting line. Raises as ParseSetting.
template <class Char>
QUORVIK_HOT_PATH void SettingPartsOf(ViewOf<Char> line, int32_t lineNumber, ViewOf<Char>& name, ViewOf<Char>& value,
                                     const Char* textEnd = nullptr) {
  size_t assign;
  if (!line.empty() && line.front() == Char('"')) {
    size_t close = FindChar(line, Char('"'), 1, textEnd);
    while (close != ViewOf<Char>::npos && line[close - 1] == Char('\\'))
      close = FindChar(line, Char('"'), close + 1, textEnd);
    if (close == ViewOf<Char>::npos) throw ParserException(u"closing quote mark expected.", lineNumber);
    name = line.substr(1, close - 1);
    assign = FindChar(line, Char('='), close + 1, textEnd);
  } else {
    assign = FindEither(line.data(), 0, line.size(), ReadableFrom(line, textEnd), Char('='), Char('='));
    if (assign == line.size()) assign = ViewOf<Char>::npos;
    else name = TextOf<Char>::Trim(line.substr(0, assign));
  }
  if (assign == ViewOf<Char>::npos) throw ParserException(u"setting assignment expected.", lineNumber);
  value = TextOf<Char>::Trim(line.substr(assign + 1));
  if (name.empty()) throw ParserException(u"setting name expected.", lineNumber);
}

// The value text as the text converter stores it: every quote mark at its
// start and at its end removed.
template <class Char>
ViewOf<Char> WithoutQuoteMarks(ViewOf<Char> text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == Char('"')) ++b;
  while (e > b && text[e - 1] == Char('"')) --e;
  return text.substr(b, e - b);
}

// The comment lines collected for the next element. The usual single line
// stays a view into the text; from the second line on they are joined in
// the buffer, which serves the whole read and is emptied, not replaced.
template <class Char>
class PreCommentBuffer {
 public:
  QUORVIK_HOT_PATH void AddLine(ViewOf<Char> line) {
    if (lines_ == 0) {
      first_ = line;
    } else {
      if (lines_ == 1) {
        buffer_.assign(first_);
        AppendBreak();
      }
      buffer_ += line;
      AppendBreak();
    }
    ++lines_;
  }
  size_t Lines() const { return lines_; }
  // The lines joined with CR LF (none after the last).
  ViewOf<Char> Joined() const { return lines_ == 1 ? first_ : ViewOf<Char>(buffer_).substr(0, buffer_.size() - 2); }
  void Clear() {
    buffer_.clear();
    lines_ = 0;
  }
  // The start of the text that the buffer still points into, or null.
  const Char* Pinned() const { return lines_ == 1 ? first_.data() : nullptr; }

 private:
  void AppendBreak() {
    buffer_ += Char('\r');
    buffer_ += Char('\n');
  }

  ViewOf<Char> first_;
  std::basic_string<Char> buffer_;
  size_t lines_ = 0;
};

}  // namespace

bool ConfigurationReader::LineReader::ReadLine(std::u16string_view& line) {
  return NextLine<char16_t>(text_, next_, line);
}

bool ConfigurationReader::LineReader::ReadLine(std::u16string_view& line, bool& marked, char16_t a, char16_t b) {
  size_t mark = std::u16string_view::npos;
  const bool read = NextLine<char16_t>(text_, next_, line, mark, a, b);
  marked = mark != std::u16string_view::npos;
  return read;
}

Configuration ConfigurationReader::ReadFromString(std::u16string_view text) {
  const auto block = std::make_shared<Detail::LoadBlock>(text.size());
  Configuration configuration;
  Lines<char16_t> lines(text);
  ParseLines<char16_t>(lines, configuration, block);
  return configuration;
}

Configuration ConfigurationReader::ReadFromText(std::u16string text) { return ReadFromString(text); }

QUORVIK_HOT_PATH Configuration ConfigurationReader::ReadFromUtf8(std::string bytes, size_t start) {
  // Bytes can stand for characters only while every comment character is
  // ASCII; otherwise the text is decoded first.
  const std::vector<char16_t>& commentChars = Configuration::CommentChars();
  if (std::any_of(commentChars.begin(), commentChars.end(), [](char16_t c) { return c >= 0x80; }))
    return ReadFromText(Platform::Utf8ToUtf16(std::string_view(bytes).substr(start)));
  const auto block = std::make_shared<Detail::LoadBlock>(std::move(bytes));
  Configuration configuration;
  Lines<char> lines(block->Bytes().substr(start));
  ParseLines<char>(lines, configuration, block);
  return configuration;
}

void ConfigurationReader::Parse(LineReader& reader, Configuration& configuration) {
  ParseLines<char16_t>(reader, configuration, std::make_shared<Detail::LoadBlock>(0));
}

// What the line loop builds: the default section, the section being read
// and its settings, all placed in the load's block with their texts.
template <class Char>
class ConfigurationReader::SectionsBuilder {
 public:
  using View = ViewOf<Char>;

  // textEnd: the end of the text the lines are cut from, or null (see
  // ReadableFrom).
  SectionsBuilder(Configuration& configuration, const std::shared_ptr<Detail::LoadBlock>& block, const Char* textEnd)
      : configuration_(configuration),
        block_(block),
        textEnd_(textEnd),
        defaultSection_(NewSection(kDefaultSectionName.data(), kDefaultSectionName.size())),
        current_(defaultSection_) {}

  void AddPreCommentLine(View text) { preComments_.AddLine(text); }
  // The start of the text that the builder still needs, or null.
  const Char* Pinned() const { return preComments_.Pinned(); }

  // A section head (content: the line without its comment). Raises as
  // ParseSection.
  QUORVIK_HOT_PATH void AddSection(View content, int32_t lineNumber, const std::optional<View>& comment,
                                   bool skipInline, bool skipPre, const std::vector<char16_t>& commentChars) {
    if (!defaultAppended_) {
      configuration_.Add(defaultSection_);
      defaultAppended_ = true;
    }
    const View name = SectionNameOf<Char>(content, lineNumber, commentChars);
    char16_t* text = block_->AllocateText(name.size());
    const size_t units = TextOf<Char>::Decode(name, text);
    text = block_->GiveBack(text, name.size(), units);
    current_ = NewSection(text, units);
    SetComments(*current_, skipInline ? std::nullopt : comment, !skipPre);
    configuration_.Add(current_);
  }

  // A setting line (text: the line, or without its comment). Raises as
  // ParseSetting.
  QUORVIK_HOT_PATH void AddSetting(View text, int32_t lineNumber, const std::optional<View>& comment, bool skipInline,
                                   bool skipPre, char16_t separator) {
    View name, value;
    SettingPartsOf<Char>(text, lineNumber, name, value, textEnd_);
    value = WithoutQuoteMarks<Char>(value);
    // The name and right after it the value, in one piece of the block.
    const size_t room = name.size() + value.size();
    char16_t* texts = block_->AllocateText(room);
    const size_t nameUnits = TextOf<Char>::Decode(name, texts);
    const size_t valueUnits = TextOf<Char>::Decode(value, texts + nameUnits);
    texts = block_->GiveBack(texts, room, nameUnits + valueUnits);
    Setting* setting =
        new (block_->NextSetting()) Setting(Detail::InLoadBlock{}, texts, nameUnits, valueUnits, separator);
    block_->SettingMade();
    SetComments(*setting, skipInline ? std::nullopt : comment, !skipPre);
    current_->settings_.AppendHome(setting);
    if (current_ == defaultSection_) defaultHasSettings_ = true;
  }

  // A setting line without comment characters whose name does not start
  // with a quote mark and whose name and value end in ASCII (the common
  // line), in one pass: the line is trimmed already, so the name needs
  // trimming at its end only and the value at its start only. Returns false,
  // having done nothing, for any other line (and for a malformed one), which
  // AddSetting then reads by the full rules.
  QUORVIK_HOT_PATH bool AddPlainSetting(View line, bool skipPre, char16_t separator) {
    static_assert(std::is_same_v<Char, char>);
    const char* p = line.data();
    const size_t n = line.size();
    if (p[0] == '"') return false;
    const size_t assign = FindEither(p, 0, n, ReadableFrom(line, textEnd_), '=', '=');
    if (assign == n) return false;
    size_t nameEnd = assign;
    while (nameEnd > 0 && Platform::IsAsciiBlank(p[nameEnd - 1])) --nameEnd;
    if (nameEnd == 0 || static_cast<unsigned char>(p[nameEnd - 1]) >= 0x80) return false;
    size_t valueStart = assign + 1;
    while (valueStart < n && Platform::IsAsciiBlank(p[valueStart])) ++valueStart;
    if (valueStart < n && static_cast<unsigned char>(p[valueStart]) >= 0x80) return false;
    // The text converter's rule: every quote mark at either end goes.
    size_t valueEnd = n;
    while (valueStart < valueEnd && p[valueStart] == '"') ++valueStart;
    while (valueEnd > valueStart && p[valueEnd - 1] == '"') --valueEnd;
    const size_t room = nameEnd + (valueEnd - valueStart);
    char16_t* texts = block_->AllocateText(room);
    const size_t nameUnits = TextOf<char>::Decode(View(p, nameEnd), texts);
    const size_t valueUnits = TextOf<char>::Decode(View(p + valueStart, valueEnd - valueStart), texts + nameUnits);
    texts = block_->GiveBack(texts, room, nameUnits + valueUnits);
    Setting* setting =
        new (block_->NextSetting()) Setting(Detail::InLoadBlock{}, texts, nameUnits, valueUnits, separator);
    block_->SettingMade();
    if (!skipPre && preComments_.Lines() > 0) SetComments(*setting, std::nullopt, true);
    current_->settings_.AppendHome(setting);
    if (current_ == defaultSection_) defaultHasSettings_ = true;
    return true;
  }

  void Finish() {
    // A text without any section head still keeps its settings: they stay
    // in the default section rather than vanishing.
    if (!defaultAppended_ && defaultHasSettings_) configuration_.Add(defaultSection_);
  }

 private:
  std::shared_ptr<Section> NewSection(const char16_t* name, size_t units) {
    auto section =
        std::allocate_shared<Section>(Detail::BlockAllocator<Section>(block_), Detail::InLoadBlock{}, name, units);
    section->settings_.SetHome(block_);
    return section;
  }

  // Gives the element the comment of its line and, when takePre, the
  // comment lines collected (emptying the buffer); both in one piece of
  // the block.
  QUORVIK_HOT_PATH void SetComments(ConfigurationElement& element, const std::optional<View>& comment, bool takePre) {
    const bool pre = takePre && preComments_.Lines() > 0;
    if (!comment && !pre) return;
    const View preText = pre ? preComments_.Joined() : View();
    const size_t room = (comment ? comment->size() : 0) + preText.size();
    char16_t* texts = block_->AllocateText(room);
    const size_t commentUnits = comment ? TextOf<Char>::Decode(*comment, texts) : 0;
    const size_t preUnits = pre ? TextOf<Char>::Decode(preText, texts + commentUnits) : 0;
    texts = block_->GiveBack(texts, room, commentUnits + preUnits);
    auto* comments = new (block_->Allocate(sizeof(Detail::TextPair), alignof(Detail::TextPair))) Detail::TextPair;
    comments->SetViews(texts, comment ? std::optional<size_t>(commentUnits) : std::nullopt,
                       pre ? std::optional<size_t>(preUnits) : std::nullopt);
    element.AttachLoadComments(comments);
    if (pre) preComments_.Clear();
  }

  Configuration& configuration_;
  const std::shared_ptr<Detail::LoadBlock>& block_;
  const Char* const textEnd_;
  const std::shared_ptr<Section> defaultSection_;
  std::shared_ptr<Section> current_;
  bool defaultAppended_ = false;
  bool defaultHasSettings_ = false;
  PreCommentBuffer<Char> preComments_;
};

template <class Char, class LineSource>
QUORVIK_HOT_PATH void ConfigurationReader::ParseLines(LineSource& lines, Configuration& configuration,
                                                      const std::shared_ptr<Detail::LoadBlock>& block) {
  const Char* textEnd = nullptr;
  if constexpr (std::is_same_v<LineSource, Lines<Char>>) textEnd = lines.End();
  SectionsBuilder<Char> builder(configuration, block, textEnd);
  int32_t lineNumber = 0;
  ViewOf<Char> rawLine;
  size_t mark = ViewOf<Char>::npos;
  // The library-wide settings cannot change while a text is read: they are
  // read once for the whole text.
  const std::vector<char16_t>& commentChars = Configuration::CommentChars();
  const bool skipInline = Configuration::SkipInlineComments();
  const bool skipPre = Configuration::SkipPreComments();
  const char16_t separator = Configuration::ArraySeparator();
  while (ReadMarkedLine<Char>(lines, rawLine, mark, commentChars)) {
    ++lineNumber;
    if constexpr (std::is_same_v<Char, char>) {
      // The lines are cut from the block's bytes: what lies before this
      // line (and before a comment line still waiting for its element) is
      // done with and serves as memory from now on.
      const char* pinned = builder.Pinned();
      block->ReleaseBytesBefore(pinned ? pinned : rawLine.data());
    }
    const ViewOf<Char> line = TextOf<Char>::Trim(rawLine);
    if (line.empty()) continue;

    if constexpr (std::is_same_v<Char, char>) {
      // The two usual kinds of line, read without the general search: a
      // comment line (its first character is a comment character, which
      // no quote mark can enclose) and a setting line without any.
      if (mark == ViewOf<Char>::npos) {
        if (line.front() != '[' && builder.AddPlainSetting(line, skipPre, separator)) continue;
      } else if (IsCommentChar(line.front(), commentChars)) {
        if (!skipPre) builder.AddPreCommentLine(TextOf<Char>::Trim(line.substr(1)));
        continue;
      }
    }
    std::ptrdiff_t commentIndex = -1;
    std::optional<ViewOf<Char>> comment;
    if (mark != ViewOf<Char>::npos) {
      // No comment character stands before the mark in the raw line, so
      // none does before this position of the trimmed one.
      const size_t cut = static_cast<size_t>(line.data() - rawLine.data());
      comment = CommentOf<Char>(line, commentIndex, commentChars, mark > cut ? mark - cut : 0, textEnd);
    }
    if (commentIndex == 0) {
      if (!skipPre) builder.AddPreCommentLine(*comment);
      continue;
    }
    const ViewOf<Char> content =
        commentIndex < 0 ? line : TextOf<Char>::Trim(line.substr(0, static_cast<size_t>(commentIndex)));
    if (content.front() == Char('[')) {
      builder.AddSection(content, lineNumber, comment, skipInline, skipPre, commentChars);
    } else {
      builder.AddSetting(skipInline ? line : content, lineNumber, comment, skipInline, skipPre, separator);
    }
  }
  builder.Finish();
}

std::optional<std::u16string_view> ConfigurationReader::ParseComment(std::u16string_view line,
                                                                     std::ptrdiff_t& commentIndex) {
  return CommentOf<char16_t>(line, commentIndex, Configuration::CommentChars());
}

ConfigurationReader::QuoteMarks::QuoteMarks(std::u16string_view line)
    : first_(line.find(u'"')), last_(std::u16string_view::npos) {
  if (first_ != std::u16string_view::npos) last_ = line.rfind(u'"');
}

bool ConfigurationReader::IsInQuoteMarks(std::u16string_view line, size_t index) {
  return QuoteMarks(line).Enclose(index);
}

std::shared_ptr<Section> ConfigurationReader::ParseSection(std::u16string_view line, int32_t lineNumber) {
  return std::make_shared<Section>(
      std::u16string(SectionNameOf<char16_t>(line, lineNumber, Configuration::CommentChars())));
}

std::shared_ptr<Setting> ConfigurationReader::ParseSetting(std::u16string_view line, int32_t lineNumber) {
  std::u16string_view name, value;
  SettingPartsOf<char16_t>(line, lineNumber, name, value);
  return std::make_shared<Setting>(std::u16string(name), value);
}

}  // namespace Ini
