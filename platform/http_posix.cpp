// The HTTP client over libcurl: one easy handle for the life of the client,
// so connections and cookies carry over from one request to the next.

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/http.h"
#include "platform/utf.h"

namespace Platform {
namespace {

constexpr long kMaxRedirects = 50;

// The first of the variables that is set and not empty, or an empty text.
std::string FirstVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

bool IsHttps(const std::string& url) {
  if (url.size() < 6) return false;
  std::string scheme = url.substr(0, 6);
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scheme == "https:";
}

// libcurl reads the plain-HTTP proxy only from the lower-case variable (it
// guards against a header smuggled into a CGI environment); this program
// is no CGI script, and both spellings are honoured for every variable.
std::string ProxyFor(const std::string& url) {
  std::string proxy = IsHttps(url) ? FirstVariable({"https_proxy", "HTTPS_PROXY"})
                                   : FirstVariable({"http_proxy", "HTTP_PROXY"});
  if (proxy.empty()) proxy = FirstVariable({"all_proxy", "ALL_PROXY"});
  return proxy;
}

}  // namespace

struct HttpClient::State {
  CURL* Handle = nullptr;
  std::string CaBundle;
  long TimeoutMs = 100000;
  char ErrorBuffer[CURL_ERROR_SIZE] = {};
  // The answer being received, and how much of its body to keep.
  HttpResponse Response;
  HttpBodyPolicy Policy;
  // Set when the body callback ended the transfer on purpose: libcurl then
  // reports a write error, which is no failure of the request.
  bool StoppedReading = false;

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    State& state = *static_cast<State*>(self);
    const size_t n = size * count;
    if (state.Policy.SkipBodyOf200) {
      long code = 0;
      curl_easy_getinfo(state.Handle, CURLINFO_RESPONSE_CODE, &code);
      if (code == 200) {
        state.StoppedReading = true;
        return 0;
      }
    }
    std::string& body = state.Response.BodyBytes;
    const size_t room = state.Policy.MaxBytes - body.size();
    if (n > room) {
      body.append(data, room);
      state.Response.BodyCut = true;
      state.StoppedReading = true;
      return 0;
    }
    body.append(data, n);
    return n;
  }

  // Every status line (interim answers and redirects bring several) starts
  // the answer afresh, so only the last one's phrase and body remain.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    State& state = *static_cast<State*>(self);
    const std::string_view line(data, size * count);
    int code = 0;
    std::u16string reason;
    if (ParseStatusLine(line, code, reason)) {
      state.Response.ReasonPhrase = std::move(reason);
      state.Response.BodyBytes.clear();
      state.Response.BodyCut = false;
    }
    return size * count;
  }

  HttpResponse Perform(const std::string& url, const std::string_view* form, const HttpBodyPolicy& policy) {
    if (!Handle) throw HttpError("The HTTP client could not be initialised.");
    Response = HttpResponse();
    Policy = policy;
    StoppedReading = false;
    ErrorBuffer[0] = '\0';
    curl_easy_setopt(Handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(Handle, CURLOPT_TIMEOUT_MS, TimeoutMs);
    // Never follow a redirect from https down to plain http.
    curl_easy_setopt(Handle, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(url) ? "https" : "http,https");
    const std::string proxy = ProxyFor(url);
    const std::string noProxy = FirstVariable({"no_proxy", "NO_PROXY"});
    // An empty proxy text turns off libcurl's own reading of the variables.
    curl_easy_setopt(Handle, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(Handle, CURLOPT_NOPROXY, noProxy.empty() ? nullptr : noProxy.c_str());
    // No header of the client's own: libcurl's "Accept: */*" is dropped.
    curl_slist* headers = curl_slist_append(nullptr, "Accept:");
    if (form) {
      headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
      // No "Expect: 100-continue" round trip for large forms.
      headers = curl_slist_append(headers, "Expect:");
      curl_easy_setopt(Handle, CURLOPT_POST, 1L);
      // A form goes out on a connection of its own: libcurl sends a request
      // again, unasked, when a reused connection closes before any answer,
      // and a form must never reach the server twice.
      curl_easy_setopt(Handle, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
      curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, form->data());
    } else {
      curl_easy_setopt(Handle, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(Handle, CURLOPT_FRESH_CONNECT, 0L);
    }
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, headers);
    const CURLcode result = curl_easy_perform(Handle);
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, nullptr);
    curl_slist_free_all(headers);
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && StoppedReading)) {
      const std::string message = ErrorBuffer[0] ? ErrorBuffer : curl_easy_strerror(result);
      throw HttpError(message, result == CURLE_OPERATION_TIMEDOUT);
    }
    long code = 0;
    curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &code);
    Response.StatusCode = static_cast<int>(code);
    char* contentType = nullptr;
    curl_easy_getinfo(Handle, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType) Response.ContentType = contentType;
    return std::move(Response);
  }
};

HttpClient::HttpClient(std::string caBundleFile) : state_(std::make_unique<State>()) {
  static std::once_flag global;
  static CURLcode globalResult = CURLE_OK;
  std::call_once(global, [] { globalResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
  state_->CaBundle = std::move(caBundleFile);
  if (globalResult != CURLE_OK) return;
  CURL* h = curl_easy_init();
  if (!h) return;
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, state_->ErrorBuffer);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!state_->CaBundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, state_->CaBundle.c_str());
  // An empty file name turns on the cookie engine without reading a file:
  // the cookies live in memory as long as the handle.
  curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &State::OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, state_.get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &State::OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, state_.get());
  state_->Handle = h;
}

HttpClient::~HttpClient() {
  if (state_->Handle) curl_easy_cleanup(state_->Handle);
}

void HttpClient::SetTimeout(std::chrono::milliseconds timeout) {
  state_->TimeoutMs = static_cast<long>(timeout.count());
}

HttpResponse HttpClient::Get(std::u16string_view url, const HttpBodyPolicy& body) {
  return state_->Perform(Utf16ToUtf8(url), nullptr, body);
}

HttpResponse HttpClient::PostForm(std::u16string_view url, std::string_view encodedForm, const HttpBodyPolicy& body) {
  return state_->Perform(Utf16ToUtf8(url), &encodedForm, body);
}

}  // namespace Platform
