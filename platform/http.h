#pragma once
// The HTTP client: one per process, HTTP/1.1, TLS with certificate
// verification always on, redirects followed (at most 50 in a row, never from
// https down to http), one in-memory cookie store for the life of the client,
// and the proxy given by the environment ("http_proxy"/"HTTP_PROXY",
// "https_proxy"/"HTTPS_PROXY", "all_proxy"/"ALL_PROXY", "no_proxy"/"NO_PROXY";
// the lower-case name wins where both are set).

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Platform {

// A request that could not be completed: no connection, a refused
// certificate, the time-out, a broken answer, a body in an unknown charset.
// The message says what went wrong, in the transport library's words.
class HttpError : public std::runtime_error {
 public:
  HttpError(const std::string& message, bool timedOut = false) : std::runtime_error(message), timedOut_(timedOut) {}
  // True when the request ran out of its time.
  bool TimedOut() const { return timedOut_; }

 private:
  bool timedOut_;
};

// How much of an answer's body a request keeps. Reading the answer ends as
// soon as nothing more of it would be kept, so that no server can fill the
// memory or hold the request to its time-out with an endless body.
struct HttpBodyPolicy {
  // The most bytes of a body kept; a longer body is cut there, the rest is
  // not read, and the answer's BodyCut tells so.
  size_t MaxBytes = 64 * 1024;
  // Whether the body of an answer with status 200 is left unread (its
  // BodyBytes stay empty): for requests that judge such an answer by its
  // status alone.
  bool SkipBodyOf200 = false;
};

// The answer to one request, whatever its status.
struct HttpResponse {
  int StatusCode = 0;
  // The text after the code in the last status line the server sent (after
  // redirects and interim answers), decoded as Latin-1, without its line
  // end; empty when the server sent nothing after the code. A status line
  // with no place for a phrase at all (HTTP/2 and later) takes the standard
  // phrase of the code, or nothing for an unknown code.
  std::u16string ReasonPhrase;
  // The value of the Content-Type header, empty when there was none.
  std::string ContentType;
  // The body as received, at most the request's HttpBodyPolicy::MaxBytes.
  std::string BodyBytes;
  // True when the body went on past HttpBodyPolicy::MaxBytes: BodyBytes
  // holds its first MaxBytes bytes.
  bool BodyCut = false;

  // The body decoded by the charset that ContentType names, else by its
  // byte-order mark, else as UTF-8. Raises HttpError when ContentType names
  // a charset the system does not know.
  std::u16string BodyText() const;
};

class HttpClient {
 public:
  // caBundleFile: a file of PEM certificates to trust in place of the
  // system's store; empty means the system's store. Never fails: a client
  // that could not be set up reports it at its first request.
  explicit HttpClient(std::string caBundleFile = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The longest a whole request may take, connecting, sending and reading
  // the answer included. 100 seconds until set.
  void SetTimeout(std::chrono::milliseconds timeout);

  // GET of the address. Returns the answer, any status, with as much of its
  // body as the policy keeps. Raises HttpError.
  HttpResponse Get(std::u16string_view url, const HttpBodyPolicy& body = {});

  // POST of an already encoded form (ASCII) with the content type
  // "application/x-www-form-urlencoded" and no charset, sent once: never
  // repeated by the client when the connection fails. Returns the answer,
  // any status, with as much of its body as the policy keeps. Raises
  // HttpError.
  HttpResponse PostForm(std::u16string_view url, std::string_view encodedForm, const HttpBodyPolicy& body = {});

 private:
  struct State;

 public:
  // A request that has been sent and whose answer is still to be read. The
  // time-out runs from its start. Dropping it unfinished abandons the
  // request: its connection is closed, nothing of it is sent again.
  class PendingRequest {
   public:
    PendingRequest(PendingRequest&& other) noexcept : state_(other.state_) { other.state_ = nullptr; }
    // Swaps: what this one held goes with the other, which abandons it when
    // it is dropped.
    PendingRequest& operator=(PendingRequest&& other) noexcept {
      std::swap(state_, other.state_);
      return *this;
    }
    ~PendingRequest();

    // Waits for the answer and returns it, any status, with as much of its
    // body as the request's policy keeps. Raises HttpError; std::logic_error
    // when called a second time.
    HttpResponse Finish();

   private:
    friend class HttpClient;
    explicit PendingRequest(State* state) : state_(state) {}
    State* state_;
  };

  // The first half of PostForm: sends the form as PostForm does and returns
  // as soon as the whole request has been handed to the connection, without
  // waiting for the answer, so that the caller can work meanwhile. The form
  // is kept by the request. One request at a time: raises std::logic_error
  // while another is pending, HttpError when the request fails before it is
  // sent whole (it is not sent again).
  PendingRequest StartPostForm(std::u16string_view url, std::string encodedForm, const HttpBodyPolicy& body = {});

 private:
  std::unique_ptr<State> state_;
};

// Reads an answer's status line ("HTTP/1.1 404 Not Found" with or without
// its line end) into code and reason phrase as HttpResponse describes them.
// Returns false, changing nothing, for a line that is not a status line.
bool ParseStatusLine(std::string_view line, int& statusCode, std::u16string& reasonPhrase);

// The charset parameter of a Content-Type value, unquoted; empty when there
// is none.
std::string CharsetOfContentType(std::string_view contentType);

// The standard reason phrase of an HTTP status code ("Not Found" for 404),
// empty for a code that has none.
std::u16string_view StandardReasonPhrase(int statusCode);

}  // namespace Platform
