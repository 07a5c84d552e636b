#include "config/configuration_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/errors.h"
#include "config/load_block.h"
#include "platform/hot_path.h"
#include "platform/utf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Ini {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kBackslash = u'\\';
constexpr std::u16string_view kCrLf = u"\r\n";
constexpr std::u16string_view kDefaultSectionName = u"$IniDefaultSection";

// Returns the position of the first a or b in p[start, n), or n. Every
// character of the text passes through here (line ends, comment
// characters), so eight are tested at once where the processor can.
QUORVIK_HOT_PATH size_t FindEither(const char16_t* p, size_t start, size_t n, char16_t a, char16_t b) {
  size_t i = start;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
  for (; i + 8 <= n; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(chunk, va), _mm_cmpeq_epi16(chunk, vb));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; i < n; ++i)
    if (p[i] == a || p[i] == b) return i;
  return n;
}

// Returns the position of the first CR, LF, a or b in p[start, n), or n:
// the line's end and its comment characters, seen in one scan.
QUORVIK_HOT_PATH size_t FindLineEndOrEither(const char16_t* p, size_t start, size_t n, char16_t a, char16_t b) {
  size_t i = start;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
  const __m128i vcr = _mm_set1_epi16(u'\r');
  const __m128i vlf = _mm_set1_epi16(u'\n');
  for (; i + 8 <= n; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, va), _mm_cmpeq_epi16(chunk, vb)),
                                     _mm_or_si128(_mm_cmpeq_epi16(chunk, vcr), _mm_cmpeq_epi16(chunk, vlf)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; i < n; ++i)
    if (p[i] == u'\r' || p[i] == u'\n' || p[i] == a || p[i] == b) return i;
  return n;
}

bool IsCommentChar(char16_t c, const std::vector<char16_t>& commentChars) {
  return std::find(commentChars.begin(), commentChars.end(), c) != commentChars.end();
}

// Returns the position of the first comment character at or after start, or
// npos. The usual list of two characters gets a loop of its own: this scan
// touches every character of every line.
QUORVIK_HOT_PATH size_t FindCommentChar(std::u16string_view line, size_t start,
                                        const std::vector<char16_t>& commentChars) {
  const char16_t* p = line.data();
  const size_t n = line.size();
  if (commentChars.size() == 2) {
    const size_t i = FindEither(p, start, n, commentChars[0], commentChars[1]);
    return i < n ? i : std::u16string_view::npos;
  }
  for (size_t i = start; i < n; ++i)
    if (IsCommentChar(p[i], commentChars)) return i;
  return std::u16string_view::npos;
}

using Platform::Trim;

// Makes an element: in the load's block, its texts views into the load's
// text, or (without a block) on the heap, owning copies of its texts.
template <class T, class... Texts>
std::shared_ptr<T> MakeElement(Detail::LoadBlock* block, std::u16string_view name, Texts... texts) {
  if (block) return std::allocate_shared<T>(Detail::BlockAllocator<T>(block), Detail::InLoadBlock{}, name, texts...);
  return std::make_shared<T>(std::u16string(name), texts...);
}

// The name of a section head (comment removed). Raises as ParseSection.
std::u16string_view SectionNameOf(std::u16string_view line, int32_t lineNumber);
// The name and value text of a setting line. Raises as ParseSetting.
void SettingPartsOf(std::u16string_view line, int32_t lineNumber, std::u16string_view& name,
                    std::u16string_view& value);

// The comment lines collected for the next element. The usual single line
// stays a view into the text; from the second line on they are joined in
// the buffer, which serves the whole read and is emptied, not replaced.
class PreCommentBuffer {
 public:
  void AddLine(std::u16string_view line) {
    if (lines_ == 0) {
      first_ = line;
    } else {
      if (lines_ == 1) {
        buffer_.assign(first_);
        buffer_ += kCrLf;
      }
      buffer_ += line;
      buffer_ += kCrLf;
    }
    ++lines_;
  }

  // Gives the element the lines collected so far, joined with CR LF, and
  // empties the buffer; an empty buffer leaves the element's pre-comment
  // none.
  template <class SetView, class SetOwned>
  void HandOver(Detail::LoadBlock* block, SetView setView, SetOwned setOwned) {
    if (lines_ == 0) return;
    const std::u16string_view joined =
        lines_ == 1 ? first_ : std::u16string_view(buffer_).substr(0, buffer_.size() - kCrLf.size());
    if (!block) setOwned(std::u16string(joined));
    else setView(lines_ == 1 ? joined : block->Keep(joined));
    buffer_.clear();
    lines_ = 0;
  }

 private:
  std::u16string_view first_;
  std::u16string buffer_;
  size_t lines_ = 0;
};

}  // namespace

QUORVIK_HOT_PATH bool ConfigurationReader::LineReader::ReadLine(std::u16string_view& line) {
  if (next_ >= text_.size()) return false;
  const size_t start = next_;
  const size_t end = FindEither(text_.data(), start, text_.size(), u'\r', u'\n');
  line = text_.substr(start, end - start);
  if (end < text_.size()) {
    next_ = end + 1;
    if (text_[end] == u'\r' && next_ < text_.size() && text_[next_] == u'\n') ++next_;
  } else {
    next_ = end;
  }
  return true;
}

QUORVIK_HOT_PATH bool ConfigurationReader::LineReader::ReadLine(std::u16string_view& line, bool& marked, char16_t a,
                                                                char16_t b) {
  if (next_ >= text_.size()) return false;
  const size_t start = next_;
  const char16_t* p = text_.data();
  const size_t n = text_.size();
  size_t end = FindLineEndOrEither(p, start, n, a, b);
  marked = end < n && p[end] != u'\r' && p[end] != u'\n';
  if (marked) end = FindEither(p, end + 1, n, u'\r', u'\n');
  line = text_.substr(start, end - start);
  if (end < n) {
    next_ = end + 1;
    if (p[end] == u'\r' && next_ < n && p[next_] == u'\n') ++next_;
  } else {
    next_ = end;
  }
  return true;
}

Configuration ConfigurationReader::ReadFromString(std::u16string_view text) {
  return ReadInBlock(new Detail::LoadBlock(std::u16string(text)));
}

Configuration ConfigurationReader::ReadFromText(std::u16string text) {
  return ReadInBlock(new Detail::LoadBlock(std::move(text)));
}

QUORVIK_HOT_PATH Configuration ConfigurationReader::ReadFromText(std::u16string text, std::string spare) {
  return ReadInBlock(new Detail::LoadBlock(std::move(text), std::move(spare)));
}

QUORVIK_HOT_PATH Configuration ConfigurationReader::ReadInBlock(Detail::LoadBlock* block) {
  // The reader holds the block while it reads; afterwards only the elements
  // made in it do.
  const Detail::BlockHolder holder(block);
  Configuration configuration;
  LineReader reader(block->Text());
  ParseLines(reader, configuration, block);
  return configuration;
}

void ConfigurationReader::Parse(LineReader& reader, Configuration& configuration) {
  ParseLines(reader, configuration, nullptr);
}

// What the line loop builds: the default section, the section being read,
// and that section's settings, which are appended to it in one step when
// the next head or the end of the text comes, so its list grows once.
class ConfigurationReader::SectionsBuilder {
 public:
  SectionsBuilder(Configuration& configuration, Detail::LoadBlock* block)
      : configuration_(configuration),
        block_(block),
        defaultSection_(MakeElement<Section>(block, kDefaultSectionName)),
        current_(defaultSection_) {}

  void AddPreCommentLine(std::u16string_view text) { preComments_.AddLine(text); }

  // A section head (content: the line without its comment). Raises as
  // ParseSection.
  QUORVIK_HOT_PATH void AddSection(std::u16string_view content, int32_t lineNumber,
                                   const std::optional<std::u16string_view>& comment, bool skipInline, bool skipPre) {
    current_->settings_.AppendNew(pending_);
    if (!defaultAppended_) {
      configuration_.Add(defaultSection_);
      defaultAppended_ = true;
    }
    current_ = MakeElement<Section>(block_, SectionNameOf(content, lineNumber));
    if (!skipInline) SetComment(*current_, comment);
    if (!skipPre) HandOver(*current_);
    configuration_.Add(current_);
  }

  // A setting line (text: the line, or without its comment). Raises as
  // ParseSetting.
  QUORVIK_HOT_PATH void AddSetting(std::u16string_view text, int32_t lineNumber,
                                   const std::optional<std::u16string_view>& comment, bool skipInline, bool skipPre) {
    std::u16string_view name, value;
    SettingPartsOf(text, lineNumber, name, value);
    std::shared_ptr<Setting> setting = MakeElement<Setting>(block_, name, value);
    if (!skipInline) SetComment(*setting, comment);
    if (!skipPre) HandOver(*setting);
    pending_.push_back(std::move(setting));
    if (current_ == defaultSection_) defaultHasSettings_ = true;
  }

  void Finish() {
    current_->settings_.AppendNew(pending_);
    // A text without any section head still keeps its settings: they stay
    // in the default section rather than vanishing.
    if (!defaultAppended_ && defaultHasSettings_) configuration_.Add(defaultSection_);
  }

 private:
  void HandOver(ConfigurationElement& element) {
    preComments_.HandOver(
        block_, [&](std::u16string_view text) { element.SetPreCommentView(text); },
        [&](std::u16string text) { element.SetPreComment(std::move(text)); });
  }
  void SetComment(ConfigurationElement& element, const std::optional<std::u16string_view>& comment) {
    if (!comment) return;
    if (block_) element.SetCommentView(*comment);
    else element.SetComment(std::u16string(*comment));
  }

  Configuration& configuration_;
  Detail::LoadBlock* block_;
  const std::shared_ptr<Section> defaultSection_;
  std::shared_ptr<Section> current_;
  bool defaultAppended_ = false;
  bool defaultHasSettings_ = false;
  PreCommentBuffer preComments_;
  std::vector<std::shared_ptr<Setting>> pending_;
};

QUORVIK_HOT_PATH void ConfigurationReader::ParseLines(LineReader& reader, Configuration& configuration,
                                                      Detail::LoadBlock* block) {
  SectionsBuilder builder(configuration, block);
  // The usual two comment characters are looked for while the line's end
  // is: a line without any needs no comment search.
  auto readLine = [&reader](std::u16string_view& line, bool& marked) {
    const std::vector<char16_t>& commentChars = Configuration::CommentChars();
    if (commentChars.size() == 2) return reader.ReadLine(line, marked, commentChars[0], commentChars[1]);
    marked = !commentChars.empty();
    return reader.ReadLine(line);
  };

  int32_t lineNumber = 0;
  std::u16string_view rawLine;
  bool marked = false;
  while (readLine(rawLine, marked)) {
    ++lineNumber;
    const std::u16string_view line = Trim(rawLine);
    if (line.empty()) continue;

    // The library-wide settings are read afresh for every line.
    const bool skipInline = Configuration::SkipInlineComments();
    const bool skipPre = Configuration::SkipPreComments();

    std::ptrdiff_t commentIndex = -1;
    const std::optional<std::u16string_view> comment =
        marked ? ParseComment(line, commentIndex) : std::optional<std::u16string_view>();
    if (commentIndex == 0) {
      if (!skipPre) builder.AddPreCommentLine(*comment);
      continue;
    }
    const std::u16string_view content =
        commentIndex < 0 ? line : Trim(line.substr(0, static_cast<size_t>(commentIndex)));
    if (content.front() == u'[') {
      builder.AddSection(content, lineNumber, comment, skipInline, skipPre);
    } else {
      builder.AddSetting(skipInline ? line : content, lineNumber, comment, skipInline, skipPre);
    }
  }
  builder.Finish();
}

QUORVIK_HOT_PATH std::optional<std::u16string_view> ConfigurationReader::ParseComment(std::u16string_view line,
                                                                                      std::ptrdiff_t& commentIndex) {
  commentIndex = -1;
  const std::vector<char16_t>& commentChars = Configuration::CommentChars();
  if (commentChars.empty()) return std::nullopt;
  // The quote marks are looked for only when a comment character turns up,
  // so that an ordinary line is scanned once.
  std::optional<QuoteMarks> quotes;
  for (size_t i = FindCommentChar(line, 0, commentChars); i != std::u16string_view::npos;
       i = FindCommentChar(line, i + 1, commentChars)) {
    if (i > 0 && line[i - 1] == kBackslash) return std::nullopt;
    if (!quotes) quotes.emplace(line);
    if (!quotes->Enclose(i)) {
      commentIndex = static_cast<std::ptrdiff_t>(i);
      return Trim(line.substr(i + 1));
    }
  }
  return std::nullopt;
}

QUORVIK_HOT_PATH ConfigurationReader::QuoteMarks::QuoteMarks(std::u16string_view line)
    : first_(line.find(kQuote)), last_(std::u16string_view::npos) {
  if (first_ != std::u16string_view::npos) last_ = line.rfind(kQuote);
}

bool ConfigurationReader::IsInQuoteMarks(std::u16string_view line, size_t index) {
  return QuoteMarks(line).Enclose(index);
}

std::shared_ptr<Section> ConfigurationReader::ParseSection(std::u16string_view line, int32_t lineNumber) {
  return std::make_shared<Section>(std::u16string(SectionNameOf(line, lineNumber)));
}

std::shared_ptr<Setting> ConfigurationReader::ParseSetting(std::u16string_view line, int32_t lineNumber) {
  std::u16string_view name, value;
  SettingPartsOf(line, lineNumber, name, value);
  return std::make_shared<Setting>(std::u16string(name), value);
}

namespace {

QUORVIK_HOT_PATH std::u16string_view SectionNameOf(std::u16string_view line, int32_t lineNumber) {
  const size_t close = line.rfind(u']');
  if (close == std::u16string_view::npos) throw ParserException(u"closing bracket missing.", lineNumber);
  if (close + 1 < line.size()) {
    const std::u16string_view after = line.substr(close + 1);
    const std::u16string_view trimmed = Trim(after);
    if (trimmed.empty() || !IsCommentChar(trimmed.front(), Configuration::CommentChars()))
      throw ParserException(u"unexpected token '" + std::u16string(after) + u"'", lineNumber);
  }
  // The head starts with '[', so the last ']' stands at position 1 or later.
  return close == 0 ? std::u16string_view() : Trim(line.substr(1, close - 1));
}

QUORVIK_HOT_PATH void SettingPartsOf(std::u16string_view line, int32_t lineNumber, std::u16string_view& name,
                                     std::u16string_view& value) {
  size_t assign;
  if (!line.empty() && line.front() == kQuote) {
    size_t close = line.find(kQuote, 1);
    while (close != std::u16string_view::npos && line[close - 1] == kBackslash) close = line.find(kQuote, close + 1);
    if (close == std::u16string_view::npos) throw ParserException(u"closing quote mark expected.", lineNumber);
    name = line.substr(1, close - 1);
    assign = line.find(u'=', close + 1);
  } else {
    assign = FindEither(line.data(), 0, line.size(), u'=', u'=');
    if (assign == line.size()) assign = std::u16string_view::npos;
    else name = Trim(line.substr(0, assign));
  }
  if (assign == std::u16string_view::npos) throw ParserException(u"setting assignment expected.", lineNumber);
  value = Trim(line.substr(assign + 1));
  if (name.empty()) throw ParserException(u"setting name expected.", lineNumber);
}

}  // namespace

}  // namespace Ini
