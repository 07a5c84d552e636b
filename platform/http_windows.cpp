// The HTTP client over WinHTTP: one session for the life of the client, so
// cookies carry over from one request to the next. WinHTTP
// checks server certificates against the system's store and keeps a cookie
// store per session; it follows redirects itself, never from https down to
// http. The proxy comes from the environment as in the POSIX build; where no
// variable names one, the machine's own proxy configuration applies.
#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/utf.h"

// Names from newer SDKs than the oldest Windows this build runs on.
#ifndef WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY
#define WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY 4
#endif
#ifndef WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3
#define WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3 0x00002000
#endif

namespace Platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr DWORD kMaxRedirects = 50;

std::string Narrow(const std::wstring& text) {
  // Header texts as WinHTTP hands them over: one character per byte of the
  // answer; anything beyond Latin-1 cannot have come from the wire as such.
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  return out;
}

// The texts of the WinHTTP errors a request meets most, for systems whose
// winhttp.dll carries no message table.
std::string KnownErrorText(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return "The operation timed out";
    case ERROR_WINHTTP_INVALID_URL: return "The URL is invalid";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "The URL does not use a recognized protocol";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "The server name or address could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "A connection with the server could not be established";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "The connection with the server was reset or terminated";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "The server returned an invalid or unrecognized response";
    case ERROR_WINHTTP_REDIRECT_FAILED: return "The redirection failed";
    case ERROR_WINHTTP_SECURE_FAILURE: return "A security error occurred";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "An error occurred in the secure channel support";
    case ERROR_WINHTTP_SECURE_INVALID_CA: return "The certificate was issued by an authority that is not trusted";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: return "The certificate's name does not match the server";
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return "The certificate has expired or is not yet valid";
    case ERROR_WINHTTP_SECURE_CERT_REVOKED: return "The certificate has been revoked";
    default: return "WinHTTP error " + std::to_string(code);
  }
}

std::string ErrorText(DWORD code) {
  wchar_t* text = nullptr;
  // WinHTTP's own codes (12001..12192) have their texts in winhttp.dll.
  const HMODULE winhttp = GetModuleHandleW(L"winhttp.dll");
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  if (winhttp != nullptr && code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
    flags |= FORMAT_MESSAGE_FROM_HMODULE;
  }
  const DWORD n = FormatMessageW(flags, winhttp, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string message;
  if (n > 0 && text != nullptr) message.assign(reinterpret_cast<const char16_t*>(text), n);
  if (text != nullptr) LocalFree(text);
  std::string utf8 = Utf16ToUtf8(Trim(message));
  if (utf8.empty()) utf8 = KnownErrorText(code);
  return utf8;
}

[[noreturn]] void Fail(const char* what, DWORD code = GetLastError()) {
  // Some WinHTTP builds (Wine's) pass the socket's own time-out through.
  const bool timedOut = code == ERROR_WINHTTP_TIMEOUT || code == WSAETIMEDOUT;
  throw HttpError(std::string(what) + ": " + ErrorText(timedOut ? ERROR_WINHTTP_TIMEOUT : code), timedOut);
}

// A WinHTTP handle closed by its destructor.
class Internet {
 public:
  Internet() = default;
  explicit Internet(HINTERNET h) : h_(h) {}
  ~Internet() {
    if (h_ != nullptr) WinHttpCloseHandle(h_);
  }
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  Internet& operator=(Internet&& other) noexcept {
    if (this != &other) {
      if (h_ != nullptr) WinHttpCloseHandle(h_);
      h_ = other.Release();
    }
    return *this;
  }
  HINTERNET Get() const { return h_; }
  // Gives the handle up without closing it.
  HINTERNET Release() {
    HINTERNET h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  HINTERNET h_ = nullptr;
};

// The first of the variables that is set and not empty, or an empty text.
std::wstring FirstVariable(std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* name : names) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n <= 1) continue;
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), n));
    if (!value.empty()) return value;
  }
  return {};
}

std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

// Whether NO_PROXY exempts the host: "*" exempts all, a name exempts itself
// and every name below it (a leading dot is ignored), entries are separated
// by commas, letter case is ignored.
bool Exempt(const std::wstring& host, const std::wstring& noProxy) {
  const std::wstring h = LowerAscii(host);
  size_t start = 0;
  while (start <= noProxy.size()) {
    size_t end = noProxy.find(L',', start);
    if (end == std::wstring::npos) end = noProxy.size();
    std::wstring entry = LowerAscii(noProxy.substr(start, end - start));
    while (!entry.empty() && (entry.front() == L' ' || entry.front() == L'\t')) entry.erase(0, 1);
    while (!entry.empty() && (entry.back() == L' ' || entry.back() == L'\t')) entry.pop_back();
    if (!entry.empty() && entry.front() == L'.') entry.erase(0, 1);
    if (entry == L"*") return true;
    if (!entry.empty() &&
        (h == entry || (h.size() > entry.size() && h.compare(h.size() - entry.size(), entry.size(), entry) == 0 &&
                        h[h.size() - entry.size() - 1] == L'.'))) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// The proxy that the environment names for the address, as WinHTTP takes it
// ("host:port", or with its scheme); empty when the environment names none
// or exempts the host.
std::wstring EnvironmentProxy(bool https, const std::wstring& host) {
  std::wstring proxy =
      https ? FirstVariable({L"https_proxy", L"HTTPS_PROXY"}) : FirstVariable({L"http_proxy", L"HTTP_PROXY"});
  if (proxy.empty()) proxy = FirstVariable({L"all_proxy", L"ALL_PROXY"});
  if (proxy.empty()) return {};
  if (Exempt(host, FirstVariable({L"no_proxy", L"NO_PROXY"}))) return {};
  // WinHTTP wants "[scheme=][scheme://]server[:port]" and nothing after it.
  const size_t scheme = proxy.find(L"://");
  const size_t from = scheme == std::wstring::npos ? 0 : scheme + 3;
  const size_t slash = proxy.find(L'/', from);
  if (slash != std::wstring::npos) proxy.resize(slash);
  const size_t at = proxy.find(L'@', from);  // credentials are not passed on
  if (at != std::wstring::npos) proxy.erase(from, at + 1 - from);
  return proxy;
}

}  // namespace

struct HttpClient::State {
  HINTERNET Session = nullptr;
  // Windows 7 knows no automatic proxy: the proxy settings of the user's
  // Internet options are applied to each request instead.
  bool ManualSystemProxy = false;
  std::string SetupError;
  std::chrono::milliseconds Timeout{100000};

  ~State() {
    if (Session != nullptr) WinHttpCloseHandle(Session);
  }

  void Setup(const std::string& caBundle) {
    if (!caBundle.empty()) {
      // WinHTTP trusts the certificate store; roots are added there.
      SetupError = "The Windows HTTP client trusts the system's certificate store only; the CA bundle '" + caBundle +
                   "' cannot be used.";
      return;
    }
    // No user agent: the requests carry no header that the run did not ask
    // for beyond what HTTP itself needs.
    Session =
        WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (Session == nullptr) {
      Session =
          WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
      ManualSystemProxy = true;
    }
    if (Session == nullptr) {
      SetupError = "The HTTP client could not be initialised: " + ErrorText(GetLastError());
      return;
    }
    DWORD redirects = kMaxRedirects;
    WinHttpSetOption(Session, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
    // TLS 1.2 (and 1.3 where the system has it) also on systems whose
    // default is older.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!WinHttpSetOption(Session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
      protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1;
      WinHttpSetOption(Session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    }
  }

  // The user's Internet options proxy for the address (Windows 7 only).
  void ApplySystemProxy(HINTERNET request, const std::wstring& url) {
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&ie)) return;
    WINHTTP_PROXY_INFO info{};
    bool found = false;
    if (ie.fAutoDetect || ie.lpszAutoConfigUrl != nullptr) {
      WINHTTP_AUTOPROXY_OPTIONS auto_{};
      auto_.dwFlags = ie.lpszAutoConfigUrl != nullptr ? WINHTTP_AUTOPROXY_CONFIG_URL : WINHTTP_AUTOPROXY_AUTO_DETECT;
      auto_.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
      auto_.lpszAutoConfigUrl = ie.lpszAutoConfigUrl;
      auto_.fAutoLogonIfChallenged = TRUE;
      found = WinHttpGetProxyForUrl(Session, url.c_str(), &auto_, &info) != FALSE;
    }
    if (!found && ie.lpszProxy != nullptr) {
      info.dwAccessType = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
      info.lpszProxy = ie.lpszProxy;
      info.lpszProxyBypass = ie.lpszProxyBypass;
      WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info);
      info.lpszProxy = nullptr;
      info.lpszProxyBypass = nullptr;
    } else if (found) {
      WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info);
    }
    if (info.lpszProxy != nullptr) GlobalFree(info.lpszProxy);
    if (info.lpszProxyBypass != nullptr) GlobalFree(info.lpszProxyBypass);
    if (ie.lpszAutoConfigUrl != nullptr) GlobalFree(ie.lpszAutoConfigUrl);
    if (ie.lpszProxy != nullptr) GlobalFree(ie.lpszProxy);
    if (ie.lpszProxyBypass != nullptr) GlobalFree(ie.lpszProxyBypass);
  }

  // What is left of a request's time, for its next blocking step.
  class Deadline {
   public:
    explicit Deadline(std::chrono::milliseconds timeout) : end_(SteadyClock::now() + timeout) {}
    // The milliseconds left; raises the time-out when none are.
    int Left() const {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - SteadyClock::now()).count();
      if (ms <= 0) throw HttpError("The request timed out.", true);
      return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
    }

   private:
    SteadyClock::time_point end_;
  };

  // An address taken apart as WinHTTP connects and requests.
  struct Target {
    std::wstring Url;
    std::wstring Host;
    std::wstring Path;  // with the query
    INTERNET_PORT Port = 0;
    bool Https = false;
  };

  static Target CrackAddress(std::u16string_view address) {
    Target target;
    target.Url.assign(address.begin(), address.end());
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(target.Url.c_str(), static_cast<DWORD>(target.Url.size()), 0, &parts)) {
      Fail("Invalid address");
    }
    target.Https = parts.nScheme == INTERNET_SCHEME_HTTPS;
    target.Port = parts.nPort;
    target.Host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.Path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.Path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.Path.empty()) target.Path = L"/";
    return target;
  }

  // Opens the request on the connection with its options: no connection
  // kept for reuse, the redirect limit, the proxy.
  HINTERNET OpenRequest(HINTERNET connection, const Target& target, bool post) {
    // No accept types: the request carries no Accept header.
    HINTERNET request =
        WinHttpOpenRequest(connection, post ? L"POST" : L"GET", target.Path.c_str(), nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES, target.Https ? WINHTTP_FLAG_SECURE : 0);
    if (request == nullptr) Fail("Cannot open the request");
    Internet owned(request);
    // Every request goes out on a connection of its own, which is closed
    // after the answer: WinHTTP sends a request again, unasked, when a
    // reused connection closes before any answer, and a form must never
    // reach the server twice. No connection is ever kept for reuse, so none
    // can be stale. A run makes a handful of requests; nothing is lost.
    DWORD feature = WINHTTP_DISABLE_KEEP_ALIVE;
    if (!WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature)) {
      Fail("Cannot prepare the request");
    }
    // Set on each request too: not every WinHTTP takes it from the session.
    DWORD redirects = kMaxRedirects;
    WinHttpSetOption(request, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
    const std::wstring proxy = EnvironmentProxy(target.Https, target.Host);
    if (!proxy.empty()) {
      WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, const_cast<wchar_t*>(proxy.c_str()), nullptr};
      if (!WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info)) Fail("Cannot use the proxy");
    } else if (ManualSystemProxy) {
      ApplySystemProxy(request, target.Url);
    }
    return owned.Release();
  }

  // Sends the request, with the form as its body if any; WinHTTP returns
  // once the whole request has gone to the connection.
  static void Send(HINTERNET request, const std::string_view* form, const Deadline& deadline) {
    const int ms = deadline.Left();
    if (!WinHttpSetTimeouts(request, ms, ms, ms, ms)) Fail("Cannot set the time-out");
    DWORD responseTimeout = static_cast<DWORD>(ms);
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout);
    const wchar_t* headers =
        form ? L"Content-Type: application/x-www-form-urlencoded\r\n" : WINHTTP_NO_ADDITIONAL_HEADERS;
    void* body = form ? const_cast<char*>(form->data()) : WINHTTP_NO_REQUEST_DATA;
    const DWORD bodySize = form ? static_cast<DWORD>(form->size()) : 0;
    if (!WinHttpSendRequest(request, headers, form ? static_cast<DWORD>(-1L) : 0, body, bodySize, bodySize, 0)) {
      Fail("Cannot send the request");
    }
  }

  // Waits for the answer's head, within what is left of the request's time.
  static void Receive(HINTERNET request, const Deadline& deadline) {
    const int ms = deadline.Left();
    WinHttpSetTimeouts(request, ms, ms, ms, ms);
    DWORD responseTimeout = static_cast<DWORD>(ms);
    WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout);
    if (!WinHttpReceiveResponse(request, nullptr)) Fail("Cannot receive the answer");
  }

  // The status, reason phrase and content type of the answer received.
  static HttpResponse ReadHead(HINTERNET request) {
    HttpResponse response;
    DWORD code = 0;
    DWORD size = sizeof code;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX)) {
      Fail("Cannot read the status of the answer");
    }
    response.StatusCode = static_cast<int>(code);
    // The status line as the server sent it, read by the same rules as on
    // every platform (an empty phrase stays empty).
    const std::string statusLine = Narrow(QueryText(request, WINHTTP_QUERY_RAW_HEADERS_CRLF));
    int parsedCode = 0;
    std::u16string reason;
    if (ParseStatusLine(statusLine.substr(0, statusLine.find("\r\n")), parsedCode, reason)) {
      response.ReasonPhrase = std::move(reason);
    } else {
      const std::wstring text = QueryText(request, WINHTTP_QUERY_STATUS_TEXT);
      response.ReasonPhrase.assign(text.begin(), text.end());
    }
    response.ContentType = Narrow(QueryText(request, WINHTTP_QUERY_CONTENT_TYPE));
    return response;
  }

  // Reads as much of the body as the policy keeps, and one byte more to
  // tell a body cut at the limit from one that ends there. What is not read
  // goes with the request handle, whose connection is never reused.
  static void ReadBody(HINTERNET request, const HttpBodyPolicy& policy, const Deadline& deadline,
                       HttpResponse& response) {
    if (policy.SkipBodyOf200 && response.StatusCode == 200) return;
    std::vector<char> buffer(65536);
    for (;;) {
      const int ms = deadline.Left();
      WinHttpSetTimeouts(request, ms, ms, ms, ms);
      const size_t room = policy.MaxBytes - response.BodyBytes.size();
      const DWORD want = static_cast<DWORD>(room < buffer.size() ? room + 1 : buffer.size());
      DWORD read = 0;
      if (!WinHttpReadData(request, buffer.data(), want, &read)) Fail("Cannot read the answer");
      if (read == 0) return;
      if (read > room) {
        response.BodyBytes.append(buffer.data(), room);
        response.BodyCut = true;
        return;
      }
      response.BodyBytes.append(buffer.data(), read);
    }
  }

  // The request sent and not yet answered: at most one at a time.
  struct Pending {
    Internet Connection;
    Internet Request;
    std::optional<Deadline> Until;
    HttpBodyPolicy Policy;
    // The form, kept as long as the request lives.
    std::string Form;
  };
  std::unique_ptr<Pending> Current;

  void Start(std::u16string_view address, std::string* form, const HttpBodyPolicy& policy) {
    if (Current) throw std::logic_error("The HTTP client is still waiting for the answer to an earlier request.");
    if (!SetupError.empty()) throw HttpError(SetupError);
    auto pending = std::make_unique<Pending>();
    pending->Until.emplace(Timeout);
    pending->Policy = policy;
    if (form) pending->Form = std::move(*form);
    const Target target = CrackAddress(address);
    pending->Connection = Internet(WinHttpConnect(Session, target.Host.c_str(), target.Port, 0));
    if (pending->Connection.Get() == nullptr) Fail("Cannot connect");
    pending->Request = Internet(OpenRequest(pending->Connection.Get(), target, form != nullptr));
    const std::string_view body(pending->Form);
    Send(pending->Request.Get(), form ? &body : nullptr, *pending->Until);
    Current = std::move(pending);
  }

  HttpResponse Finish() {
    // The handles close when this ends, whatever happens.
    const std::unique_ptr<Pending> pending = std::move(Current);
    Receive(pending->Request.Get(), *pending->Until);
    HttpResponse response = ReadHead(pending->Request.Get());
    ReadBody(pending->Request.Get(), pending->Policy, *pending->Until, response);
    return response;
  }

  // A header as text, empty when the answer has none.
  static std::wstring QueryText(HINTERNET request, DWORD what) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      return {};
    }
    text.resize(size / sizeof(wchar_t));
    return text;
  }
};

HttpClient::HttpClient(std::string caBundleFile) : state_(std::make_unique<State>()) { state_->Setup(caBundleFile); }

HttpClient::~HttpClient() = default;

void HttpClient::SetTimeout(std::chrono::milliseconds timeout) { state_->Timeout = timeout; }

HttpResponse HttpClient::Get(std::u16string_view url, const HttpBodyPolicy& body) {
  state_->Start(url, nullptr, body);
  return state_->Finish();
}

HttpClient::PendingRequest HttpClient::StartPostForm(std::u16string_view url, std::string encodedForm,
                                                     const HttpBodyPolicy& body) {
  state_->Start(url, &encodedForm, body);
  return PendingRequest(state_.get());
}

HttpClient::PendingRequest::~PendingRequest() {
  if (state_) state_->Current.reset();
}

HttpResponse HttpClient::PendingRequest::Finish() {
  if (!state_) throw std::logic_error("The request has been finished already.");
  State* state = std::exchange(state_, nullptr);
  return state->Finish();
}

}  // namespace Platform
