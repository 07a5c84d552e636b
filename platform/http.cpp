// The parts of the HTTP client that do not depend on the transport: status
// lines, standard phrases, the decoding of bodies, and the whole form post
// as its two halves.

#include <cstdint>
#include <utility>

#include "platform/http.h"
#include "platform/utf.h"

namespace Platform {
namespace {

// Compares with the ASCII range directly, so the locale has no influence and bytes above 127 are
// simply not digits.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only narrows the view: the result still points into the caller's text, and a text of nothing but
// blanks becomes empty.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Folds A to Z only; other bytes must match exactly, whatever the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::u16string Latin1ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // The step through unsigned char matters where char is signed: byte 0xE9 becomes U+00E9, while a
  // direct cast would give 0xFFE9.
  for (char c : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Both outputs are written only after the last check has passed, which is what keeps them
// unchanged on false. The transport's header callback relies on the refusal, since it offers
// ordinary header lines here too.
bool ParseStatusLine(std::string_view line, int& statusCode, std::u16string& reasonPhrase) {
  if (line.substr(0, 5) != "HTTP/") return false;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // For "HTTP/1.1 404 Not Found" the blank is at 8, giving version "1.1" and rest "404 Not Found".
  // The prefix already matched contains no blank, so space is at least 5 and the subtraction below
  // cannot wrap.
  const size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view version = line.substr(5, space - 5);
  const std::string_view rest = line.substr(space + 1);
  // Exactly three digits are required: "2000" fails the next test because its fourth character is
  // no blank. The value itself is not limited further, so 000 to 999 all pass.
  if (rest.size() < 3 || !IsDigit(rest[0]) || !IsDigit(rest[1]) || !IsDigit(rest[2])) return false;
  if (rest.size() > 3 && rest[3] != ' ') return false;
  const int code = (rest[0] - '0') * 100 + (rest[1] - '0') * 10 + (rest[2] - '0');
  // HTTP/1.x always has room for a phrase, which may be empty; later
  // versions carry none and the standard one stands in.
  const bool hasPhrase = version.size() >= 2 && (version[0] == '0' || version[0] == '1') && version[1] == '.';
  statusCode = code;
  if (hasPhrase) {
    // Position 4 skips the blank after the code; "404" and "404 " both give an empty phrase.
    reasonPhrase = rest.size() > 4 ? Latin1ToUtf16(rest.substr(4)) : std::u16string();
  } else {
    // "HTTP/2 404" arrives here, its version "2" being too short to hold a dot, and gets "Not
    // Found".
    reasonPhrase = std::u16string(StandardReasonPhrase(code));
  }
  return true;
}

// Walks the parameters after the media type, dropping each one as the next is reached. The first
// charset parameter decides, even when its value is empty. For text/html; Charset="utf-8" the
// result is utf-8, in the letter case it was written in.
std::string CharsetOfContentType(std::string_view contentType) {
  size_t pos = contentType.find(';');
  while (pos != std::string_view::npos) {
    contentType.remove_prefix(pos + 1);
    // Found before any continue below, so the loop moves on each time; at the last parameter it is
    // npos, which makes substr take all that remains and then ends the loop.
    pos = contentType.find(';');
    const std::string_view parameter = contentType.substr(0, pos);
    const size_t eq = parameter.find('=');
    if (eq == std::string_view::npos) continue;
    if (!EqualsIgnoringCase(TrimBlanks(parameter.substr(0, eq)), "charset")) continue;
    std::string_view value = TrimBlanks(parameter.substr(eq + 1));
    // The size test keeps a lone quote from counting as both the opening and the closing mark.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return {};
}

std::u16string HttpResponse::BodyText() const {
  const std::string charset = CharsetOfContentType(ContentType);
  if (charset.empty()) return DecodeByByteOrderMark(BodyBytes);
  std::optional<std::u16string> text = DecodeCharset(BodyBytes, charset);
  if (!text)
    throw HttpError("The character set '" + charset + "' named by the answer's content type is not supported.");
  return std::move(*text);
}

namespace {

// The reason phrases of the registered HTTP status codes.
struct Phrase {
  int Code;
  std::u16string_view Text;
};
constexpr Phrase kPhrases[] = {
    {100, u"Continue"},
    {101, u"Switching Protocols"},
    {102, u"Processing"},
    {103, u"Early Hints"},
    {200, u"OK"},
    {201, u"Created"},
    {202, u"Accepted"},
    {203, u"Non-Authoritative Information"},
    {204, u"No Content"},
    {205, u"Reset Content"},
    {206, u"Partial Content"},
    {207, u"Multi-Status"},
    {208, u"Already Reported"},
    {226, u"IM Used"},
    {300, u"Multiple Choices"},
    {301, u"Moved Permanently"},
    {302, u"Found"},
    {303, u"See Other"},
    {304, u"Not Modified"},
    {305, u"Use Proxy"},
    {307, u"Temporary Redirect"},
    {308, u"Permanent Redirect"},
    {400, u"Bad Request"},
    {401, u"Unauthorized"},
    {402, u"Payment Required"},
    {403, u"Forbidden"},
    {404, u"Not Found"},
    {405, u"Method Not Allowed"},
    {406, u"Not Acceptable"},
    {407, u"Proxy Authentication Required"},
    {408, u"Request Timeout"},
    {409, u"Conflict"},
    {410, u"Gone"},
    {411, u"Length Required"},
    {412, u"Precondition Failed"},
    {413, u"Content Too Large"},
    {414, u"URI Too Long"},
    {415, u"Unsupported Media Type"},
    {416, u"Range Not Satisfiable"},
    {417, u"Expectation Failed"},
    {421, u"Misdirected Request"},
    {422, u"Unprocessable Content"},
    {423, u"Locked"},
    {424, u"Failed Dependency"},
    {426, u"Upgrade Required"},
    {428, u"Precondition Required"},
    {429, u"Too Many Requests"},
    {431, u"Request Header Fields Too Large"},
    {451, u"Unavailable For Legal Reasons"},
    {500, u"Internal Server Error"},
    {501, u"Not Implemented"},
    {502, u"Bad Gateway"},
    {503, u"Service Unavailable"},
    {504, u"Gateway Timeout"},
    {505, u"HTTP Version Not Supported"},
    {506, u"Variant Also Negotiates"},
    {507, u"Insufficient Storage"},
    {508, u"Loop Detected"},
    {510, u"Not Extended"},
    {511, u"Network Authentication Required"},
};

}  // namespace

std::u16string_view StandardReasonPhrase(int statusCode) {
  for (const Phrase& p : kPhrases) {
    if (p.Code == statusCode) return p.Text;
  }
  return {};
}

HttpResponse HttpClient::PostForm(std::u16string_view url, std::string_view encodedForm, const HttpBodyPolicy& body) {
  return StartPostForm(url, std::string(encodedForm), body).Finish();
}

}  // namespace Platform
