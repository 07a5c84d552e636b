// The HTTP client over libcurl: one easy handle for the life of the client,
// so connections and cookies carry over from one request to the next, moved
// by a multi handle from the calling thread, so that a request can be sent
// and its answer read later.

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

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
  std::string proxy =
      IsHttps(url) ? FirstVariable({"https_proxy", "HTTPS_PROXY"}) : FirstVariable({"http_proxy", "HTTP_PROXY"});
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

  // Sets the easy handle up for the request and hands it to the multi
  // handle; the transfer moves only while Pump runs.
  void Begin(const std::string& url, std::string* form, const HttpBodyPolicy& policy) {
    if (!Handle || !Multi) throw HttpError("The HTTP client could not be initialised.");
    if (Busy) throw std::logic_error("The HTTP client is still waiting for the answer to an earlier request.");
    Response = HttpResponse();
    Policy = policy;
    StoppedReading = false;
    Done = false;
    Result = CURLE_OK;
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
    Headers = curl_slist_append(nullptr, "Accept:");
    if (form) {
      Form = std::move(*form);
      Headers = curl_slist_append(Headers, "Content-Type: application/x-www-form-urlencoded");
      // No "Expect: 100-continue" round trip for large forms.
      Headers = curl_slist_append(Headers, "Expect:");
      curl_easy_setopt(Handle, CURLOPT_POST, 1L);
      // A form goes out on a connection of its own: libcurl sends a request
      // again, unasked, when a reused connection closes before any answer,
      // and a form must never reach the server twice.
      curl_easy_setopt(Handle, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Form.size()));
      curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, Form.data());
    } else {
      Form.clear();
      curl_easy_setopt(Handle, CURLOPT_HTTPGET, 1L);
      curl_easy_setopt(Handle, CURLOPT_FRESH_CONNECT, 0L);
    }
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, Headers);
    const CURLMcode added = curl_multi_add_handle(Multi, Handle);
    if (added != CURLM_OK) {
      Release();
      throw HttpError(curl_multi_strerror(added));
    }
    Busy = true;
  }

  // Whether the request line, its headers and the whole form have gone to
  // the connection.
  bool Sent() const {
    curl_off_t requestBytes = 0;
    curl_off_t bodyBytes = 0;
    curl_easy_getinfo(Handle, CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_easy_getinfo(Handle, CURLINFO_SIZE_UPLOAD_T, &bodyBytes);
    return requestBytes > 0 && bodyBytes >= static_cast<curl_off_t>(Form.size());
  }

  // Moves the transfer on from the calling thread until it has ended, or,
  // with untilSent, until the request has been sent whole. libcurl keeps
  // the time-out: a poll never waits past it.
  void Pump(bool untilSent) {
    while (!Done) {
      int running = 0;
      const CURLMcode performed = curl_multi_perform(Multi, &running);
      if (performed != CURLM_OK) {
        Done = true;
        Result = CURLE_FAILED_INIT;
        if (!ErrorBuffer[0]) snprintf(ErrorBuffer, sizeof ErrorBuffer, "%s", curl_multi_strerror(performed));
        break;
      }
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(Multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == Handle) {
          Done = true;
          Result = message->data.result;
        }
      }
      if (Done || (untilSent && Sent())) break;
      curl_multi_poll(Multi, nullptr, 0, 1000, nullptr);
    }
  }

  // Takes the handle back from the multi handle (closing its connection
  // when the transfer did not end) and drops what the request held.
  void Release() {
    if (Busy) curl_multi_remove_handle(Multi, Handle);
    Busy = false;
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, nullptr);
    curl_slist_free_all(Headers);
    Headers = nullptr;
    Form.clear();
    Form.shrink_to_fit();
  }

  // The failure of an ended transfer, or nothing when it succeeded.
  void ThrowIfFailed() const {
    if (Result != CURLE_OK && !(Result == CURLE_WRITE_ERROR && StoppedReading)) {
      const std::string message = ErrorBuffer[0] ? ErrorBuffer : curl_easy_strerror(Result);
      throw HttpError(message, Result == CURLE_OPERATION_TIMEDOUT);
    }
  }

  // Sends the request and returns once it is sent whole (or has ended).
  void Start(const std::string& url, std::string* form, const HttpBodyPolicy& policy) {
    Begin(url, form, policy);
    Pump(true);
    if (Done && Result != CURLE_OK) {
      Release();
      ThrowIfFailed();
    }
  }

  HttpResponse Finish() {
    Pump(false);
    Release();
    ThrowIfFailed();
    long code = 0;
    curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &code);
    Response.StatusCode = static_cast<int>(code);
    char* contentType = nullptr;
    curl_easy_getinfo(Handle, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType) Response.ContentType = contentType;
    return std::move(Response);
  }

  // The multi handle that drives the transfers from the calling thread, so
  // that a caller can work between sending a request and reading its answer.
  CURLM* Multi = nullptr;
  curl_slist* Headers = nullptr;
  // The form being sent: libcurl reads it in place until the request ends.
  std::string Form;
  // Whether the easy handle is with the multi handle, and whether its
  // transfer has ended, with what.
  bool Busy = false;
  bool Done = false;
  CURLcode Result = CURLE_OK;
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
  state_->Multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  if (state_->Busy) state_->Release();
  if (state_->Multi) curl_multi_cleanup(state_->Multi);
  if (state_->Handle) curl_easy_cleanup(state_->Handle);
}

void HttpClient::SetTimeout(std::chrono::milliseconds timeout) {
  state_->TimeoutMs = static_cast<long>(timeout.count());
}

HttpResponse HttpClient::Get(std::u16string_view url, const HttpBodyPolicy& body) {
  state_->Begin(Utf16ToUtf8(url), nullptr, body);
  return state_->Finish();
}

HttpClient::PendingRequest HttpClient::StartPostForm(std::u16string_view url, std::string encodedForm,
                                                     const HttpBodyPolicy& body) {
  state_->Start(Utf16ToUtf8(url), &encodedForm, body);
  return PendingRequest(state_.get());
}

HttpClient::PendingRequest::~PendingRequest() {
  if (state_ && state_->Busy) state_->Release();
}

HttpResponse HttpClient::PendingRequest::Finish() {
  if (!state_) throw std::logic_error("The request has been finished already.");
  State* state = std::exchange(state_, nullptr);
  return state->Finish();
}

}  // namespace Platform
