// The HTTP client against the stand-in ranking server over loopback.

#include "platform/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/utf.h"
#include "support/ranking_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;
using Platform::HttpClient;
using Platform::HttpError;
using Platform::U16;
using TestSupport::RankingServer;
using TestSupport::ScopedEnv;

std::u16string Url(const RankingServer& server, const std::string& path) { return U16(server.BaseUrl() + path); }

// No proxy variable of the test's own environment may reach these tests.
class NoProxyEnvironment {
 public:
  // Each variable is covered in lower and upper case because the client reads both spellings, as
  // the proxy cases further down show.
  NoProxyEnvironment()
      : a_("http_proxy", nullptr),
        b_("HTTP_PROXY", nullptr),
        c_("https_proxy", nullptr),
        d_("HTTPS_PROXY", nullptr),
        e_("all_proxy", nullptr),
        f_("ALL_PROXY", nullptr),
        g_("no_proxy", nullptr),
        h_("NO_PROXY", nullptr) {}

 private:
  ScopedEnv a_, b_, c_, d_, e_, f_, g_, h_;
};

// A loopback port that nobody listens on.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still zero here, so the system picks a free port and getsockname reads back which
  // one. The socket never listens, so a connection to that port is refused.
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class HttpClientExchange : public ::testing::Test {
 protected:
  // Declared first, so the proxy variables are dealt with before the server and the client are
  // built, and put back only after both are gone.
  NoProxyEnvironment noProxy_;
  RankingServer server_;
  HttpClient client_;
};

// Answer is what the server is told to send; the other fields are what the client must report for
// it.
struct AnswerCase {
  const char* Name;
  json Answer;
  int Status;
  std::u16string Reason;
  std::u16string Body;
};

// GoogleTest finds this by its name and prints a failing case by it, instead of dumping the bytes
// of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.Name; }

// The parameter is added through WithParamInterface because the fixture is already a
// testing::Test; TestWithParam would bring in a second copy of that base.
class HttpAnswer : public HttpClientExchange, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HttpAnswer, StatusReasonAndBodyAsSent) {
  // A route holds a list of answers. json::array spells the list out, since braces around a single
  // json value can be taken for a copy of that value.
  server_.SetControl({{"routes", {{"/a", json::array({GetParam().Answer})}}}});
  const Platform::HttpResponse r = client_.Get(Url(server_, "/a"));
  EXPECT_EQ(r.StatusCode, GetParam().Status);
  EXPECT_EQ(r.ReasonPhrase, GetParam().Reason);
  EXPECT_EQ(r.BodyText(), GetParam().Body);
}

// The phrase must come through exactly as sent: a missing or empty one stays empty and is not
// filled in from the code, and blanks at its ends survive. The body_base64 rows set the exact
// bytes of the body, so a case can hold a byte order mark or bytes that are not valid UTF-8.
// Without a charset the body is read as UTF-8 unless a mark says otherwise, and the mark itself is
// not part of the text.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpAnswer,
    ::testing::Values(
        AnswerCase{"Ok", {{"status", 200}, {"body", "1.0"}}, 200, u"OK", u"1.0"},
        AnswerCase{
            "CreatedWithOwnPhrase", {{"status", 201}, {"reason", "Stored it"}, {"body", "b"}}, 201, u"Stored it", u"b"},
        AnswerCase{"NothingAfterCode", {{"status", 201}, {"reason", nullptr}}, 201, u"", u""},
        AnswerCase{"EmptyPhrase", {{"status", 500}, {"reason", ""}}, 500, u"", u""},
        AnswerCase{"PhraseKeptAsSent", {{"status", 404}, {"reason", " two  blanks "}}, 404, u" two  blanks ", u""},
        AnswerCase{"Latin1Phrase", {{"status", 400}, {"reason", "caf\u00e9"}}, 400, u"caf\u00e9", u""},
        AnswerCase{
            "NoContentType", {{"status", 200}, {"content_type", nullptr}, {"body", "x\u00e9"}}, 200, u"OK", u"x\u00e9"},
        AnswerCase{"Utf8MarkDropped",
                   {{"status", 200}, {"content_type", nullptr}, {"body_base64", "77u/YWI="}},
                   200,
                   u"OK",
                   u"ab"},
        AnswerCase{"Utf16LeByMark",
                   {{"status", 200}, {"content_type", "text/plain"}, {"body_base64", "//5hAGIA"}},
                   200,
                   u"OK",
                   u"ab"},
        AnswerCase{"Latin1Charset",
                   {{"status", 200}, {"content_type", "text/plain; charset=ISO-8859-1"}, {"body_base64", "6Q=="}},
                   200,
                   u"OK",
                   u"\u00e9"},
        AnswerCase{"QuotedCharset",
                   {{"status", 200}, {"content_type", "text/plain; charset=\"utf-16\""}, {"body_base64", "YQBiAA=="}},
                   200,
                   u"OK",
                   u"ab"},
        AnswerCase{"Windows1252Charset",
                   {{"status", 200}, {"content_type", "text/plain;charset=windows-1252"}, {"body_base64", "gA=="}},
                   200,
                   u"OK",
                   u"\u20ac"},
        AnswerCase{"InvalidUtf8Replaced",
                   {{"status", 200}, {"content_type", "text/plain; charset=utf-8"}, {"body_base64", "Yf9i"}},
                   200,
                   u"OK",
                   u"a\ufffdb"}),
    [](const auto& test) { return std::string(test.param.Name); });

TEST_F(HttpClientExchange, UnknownCharsetFailsOnlyWhenTheBodyIsRead) {
  server_.SetControl({{"routes", {{"/a", {{{"status", 200}, {"content_type", "text/plain; charset=no-such"}}}}}}});
  // Get succeeds although nobody can decode this body. Decoding waits for BodyText, so a caller
  // that needs only the status is not stopped by a bad charset.
  const Platform::HttpResponse r = client_.Get(Url(server_, "/a"));
  EXPECT_EQ(r.StatusCode, 200);
  EXPECT_THROW(r.BodyText(), HttpError);
}

// What a request keeps of the body; the connection is left after the
// limit, so an endless body ends the request at once.
TEST_F(HttpClientExchange, BodyIsKeptAsThePolicySays) {
  // Kept is the number of body bytes that must remain, and Cut tells whether the client must
  // report that there were more.
  struct Case {
    const char* Name;
    json Answer;
    Platform::HttpBodyPolicy Policy;
    size_t Kept;
    bool Cut;
  };
  // The limit itself still counts as a whole body: with MaxBytes 10, a body of 10 is complete,
  // while one of 11 keeps 10 and is marked cut. SkipBodyOf200 keeps nothing of a 200 and does not
  // call that cut; for a 201 the same policy falls back to the limit, so 20 bytes become 10 and
  // are marked.
  const Case cases[] = {
      {"Shorter", {{"status", 200}, {"fill", 9}}, {.MaxBytes = 10}, 9, false},
      {"AtTheLimit", {{"status", 200}, {"fill", 10}}, {.MaxBytes = 10}, 10, false},
      {"OneByteMore", {{"status", 200}, {"fill", 11}}, {.MaxBytes = 10}, 10, true},
      {"Endless", {{"status", 200}, {"endless", true}}, {.MaxBytes = 100000}, 100000, true},
      {"OkSkipped", {{"status", 200}, {"endless", true}}, {.MaxBytes = 10, .SkipBodyOf200 = true}, 0, false},
      {"OtherStatusNotSkipped", {{"status", 201}, {"fill", 20}}, {.MaxBytes = 10, .SkipBodyOf200 = true}, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    server_.SetVersionAnswer(c.Answer);
    const Platform::HttpResponse r = client_.Get(Url(server_, "/ZoREzuzov/GetUploadVersion"), c.Policy);
    EXPECT_EQ(r.StatusCode, c.Answer["status"].get<int>());
    // The server fills both the sized and the endless bodies with the letter x, so the count alone
    // gives the expected bytes.
    EXPECT_EQ(r.BodyBytes, std::string(c.Kept, 'x'));
    EXPECT_EQ(r.BodyCut, c.Cut);
  }
  // The client goes on with a fresh connection after a body left unread.
  server_.SetVersionAnswer({{"status", 200}, {"body", "next"}});
  EXPECT_EQ(client_.Get(Url(server_, "/ZoREzuzov/GetUploadVersion")).BodyBytes, "next");
}

TEST_F(HttpClientExchange, FormPostCarriesExactlyItsBodyAndContentType) {
  const std::string form = "name=A+B&id=abc123&json=%5B%5D";
  client_.PostForm(Url(server_, "/ZoREzuzov/Upload"), form);
  // A large form goes out in one request, without an Expect round trip.
  const std::string large = "json=" + std::string(3 * 1024 * 1024, 'x');
  client_.PostForm(Url(server_, "/ZoREzuzov/Upload"), large);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0]["method"], "POST");
  EXPECT_EQ(requests[0]["body"], form);
  EXPECT_EQ(TestSupport::HeaderOf(requests[0], "Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(TestSupport::HeaderOf(requests[0], "Content-Length"), std::to_string(form.size()));
  // Only the sizes are compared, 3145733 bytes on each side, so a failure prints two numbers and
  // not three megabytes of text.
  EXPECT_EQ(requests[1]["body"].get<std::string>().size(), large.size());
  EXPECT_EQ(TestSupport::HeaderOf(requests[1], "Expect"), "");
}

TEST_F(HttpClientExchange, FormIsNeverSentTwice) {
  // The first request leaves a connection to reuse; the server then drops
  // the form's connection without answering.
  server_.SetControl({{"routes", {{"/drop", {{{"drop", true}}}}}}});
  client_.Get(Url(server_, "/ZoREzuzov/GetUploadVersion"));
  // A reused connection that closes without an answer is where HTTP clients commonly try again by
  // themselves. The server may already have acted on the form, so the client has to raise an error
  // and leave the decision to its caller.
  EXPECT_THROW(client_.PostForm(Url(server_, "/drop"), "a=b"), HttpError);
  EXPECT_EQ(server_.RequestsTo("/drop").size(), 1u);
}

// A form sent in two steps: the answer comes with Finish, one request may be
// pending at a time, and a request dropped unfinished is never sent again.
TEST_F(HttpClientExchange, StartedFormIsAnsweredByFinishAndSentOnce) {
  server_.SetControl({{"routes", {{"/late", {{{"status", 201}, {"reason", "Made"}, {"body", "late"}}}}}}});
  const std::string form = "json=" + std::string(300000, 'x');
  Platform::HttpClient::PendingRequest pending = client_.StartPostForm(Url(server_, "/late"), form);
  // Starting or getting while a request is pending is a mistake of the caller, hence logic_error
  // and not HttpError. Neither refused call may disturb the pending form, which Finish then
  // completes as usual.
  EXPECT_THROW(client_.StartPostForm(Url(server_, "/late"), "a=b"), std::logic_error);
  EXPECT_THROW(client_.Get(Url(server_, "/late")), std::logic_error);
  const Platform::HttpResponse r = pending.Finish();
  EXPECT_EQ(r.StatusCode, 201);
  EXPECT_EQ(r.ReasonPhrase, u"Made");
  EXPECT_EQ(r.BodyBytes, "late");
  // The answer is handed over once; a second Finish has nothing left to wait for.
  EXPECT_THROW(pending.Finish(), std::logic_error);
  { Platform::HttpClient::PendingRequest dropped = client_.StartPostForm(Url(server_, "/late"), "a=b"); }
  // This call also proves that destroying an unfinished request frees the client: were it still
  // counted as pending, PostForm would throw as the calls above did.
  EXPECT_EQ(client_.PostForm(Url(server_, "/late"), "c=d").StatusCode, 201);
  // The dropped form may or may not have reached the server, and the
  // server may record it after the next: counted, not placed.
  std::map<std::string, int> sent;
  for (const auto& request : server_.RequestsTo("/late")) ++sent[request["body"].get<std::string>()];
  // The three bodies differ, so the body serves as the key. A body that never arrived is created
  // here with a count of 0, which fails the checks for 1 but is allowed for the dropped form.
  EXPECT_EQ(sent[form], 1);
  EXPECT_LE(sent["a=b"], 1);
  EXPECT_EQ(sent["c=d"], 1);
}

TEST_F(HttpClientExchange, CookiesCarryOverToLaterRequests) {
  server_.SetControl({{"routes",
                       {{"/set", {{{"status", 200}, {"headers", {{"Set-Cookie", "session=s1; Path=/"}}}}}},
                        {"/next", {{{"status", 200}}}}}}});
  client_.Get(Url(server_, "/set"));
  client_.PostForm(Url(server_, "/next"), "a=b");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Only the name and value go back to the server; the Path attribute stays with the client, where
  // it decides which requests get the cookie.
  EXPECT_EQ(TestSupport::HeaderOf(requests[1], "Cookie"), "session=s1");
}

TEST_F(HttpClientExchange, RedirectsAreFollowedAndTheLastAnswerCounts) {
  server_.SetControl(
      {{"routes",
        {{"/old", {{{"status", 302}, {"reason", "Moved"}, {"body", "old"}, {"headers", {{"Location", "/new"}}}}}},
         {"/new", {{{"status", 202}, {"reason", "Fine"}, {"body", "new"}}}}}}});
  // The two answers differ in code, phrase and body, so anything left over from the first one
  // would show up in the checks.
  const auto r = client_.Get(Url(server_, "/old"));
  EXPECT_EQ(r.StatusCode, 202);
  EXPECT_EQ(r.ReasonPhrase, u"Fine");
  EXPECT_EQ(r.BodyText(), u"new");
}

TEST_F(HttpClientExchange, FiftyRedirectsAreFollowedButNotFiftyOne) {
  json routes;
  // /r0 to /r50 each redirect to the next number and /r51 answers. Starting at /r1 takes 50
  // redirects and arrives; starting at /r0 takes 51 and must fail.
  for (int i = 0; i < 51; ++i)
    routes["/r" + std::to_string(i)] = {{{"status", 302}, {"headers", {{"Location", "/r" + std::to_string(i + 1)}}}}};
  routes["/r51"] = {{{"status", 200}, {"body", "end"}}};
  server_.SetControl({{"routes", routes}});
  EXPECT_EQ(client_.Get(Url(server_, "/r1")).BodyText(), u"end");
  EXPECT_THROW(client_.Get(Url(server_, "/r0")), HttpError);
}

TEST_F(HttpClientExchange, AnswerThatNeverComesRunsIntoTheTimeOut) {
  // A listening socket that nobody accepts from: the connection is made,
  // the request is sent, no answer ever arrives.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // The system completes connections into the listen queue without any accept, so the client gets
  // past connecting and is left waiting for the answer.
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  client_.SetTimeout(std::chrono::seconds(1));
  try {
    client_.Get(U16("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x"));
    ADD_FAILURE() << "no time-out";
  } catch (const HttpError& e) {
    EXPECT_TRUE(e.TimedOut()) << e.what();
  }
  close(fd);
}

TEST_F(HttpClientExchange, UnreachableServerIsAnError) {
  try {
    client_.Get(U16("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x"));
    ADD_FAILURE() << "no error";
  } catch (const HttpError& e) {
    // A refused connection is reported at once and must be distinguishable from a time-out. The
    // wording of the message is left open; it just may not be empty.
    EXPECT_FALSE(e.TimedOut());
    EXPECT_NE(std::string(e.what()), "");
  }
}

// Variables are set for the one test only; ThroughProxy says which of the two servers must receive
// the request.
struct ProxyCase {
  const char* Name;
  std::vector<std::pair<const char*, std::string>> Variables;  // "$SERVER" and "$CLOSED" are replaced
  bool ThroughProxy;
};

void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.Name; }

class HttpProxy : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(HttpProxy, ProxyVariablesInEitherCase) {
  // The order matters: first the outside proxy variables are dealt with, then the case sets its
  // own, and the client is built last, when the environment is complete. Destruction runs the
  // other way round, so the case's variables go before the outer ones return.
  NoProxyEnvironment clean;
  RankingServer proxy;
  RankingServer target;
  std::vector<std::unique_ptr<ScopedEnv>> env;
  // The pair is copied, so the placeholders can be replaced without changing the shared test
  // parameter.
  for (auto [name, value] : GetParam().Variables) {
    if (value == "$SERVER") value = proxy.BaseUrl();
    // A request sent to this address fails, so a case that uses $CLOSED passes only if the client
    // ignores that variable.
    if (value == "$CLOSED") value = "http://127.0.0.1:" + std::to_string(ClosedPort());
    env.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
  }
  HttpClient client;
  const std::string url = target.BaseUrl() + "/ZoREzuzov/GetUploadVersion";
  // Both servers give this same answer, so the body cannot tell which one was reached; the
  // recorded requests below do.
  EXPECT_EQ(client.Get(U16(url)).BodyText(), u"1.0.1.1-20240731");
  if (GetParam().ThroughProxy) {
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // A proxy is sent the whole URL in the request line, where a server contacted directly gets
    // just the path.
    EXPECT_EQ(proxy.Requests()[0]["target"], url);
    EXPECT_TRUE(target.Requests().empty());
  } else {
    EXPECT_TRUE(proxy.Requests().empty());
    EXPECT_EQ(target.Requests().size(), 1u);
  }
}

// The lower case name wins when both are set, and HTTPS_PROXY has no say for a plain http URL. The
// no_proxy rows name the target's own address, which overrides a proxy that would otherwise be
// used.
INSTANTIATE_TEST_SUITE_P(
    Proxies, HttpProxy,
    ::testing::Values(ProxyCase{"None", {}, false}, ProxyCase{"UpperHttpProxy", {{"HTTP_PROXY", "$SERVER"}}, true},
                      ProxyCase{"LowerHttpProxy", {{"http_proxy", "$SERVER"}}, true},
                      ProxyCase{"LowerWinsOverUpper", {{"http_proxy", "$SERVER"}, {"HTTP_PROXY", "$CLOSED"}}, true},
                      ProxyCase{"AllProxy", {{"ALL_PROXY", "$SERVER"}}, true},
                      ProxyCase{"HttpsProxyNotForHttp", {{"HTTPS_PROXY", "$CLOSED"}}, false},
                      ProxyCase{"UpperNoProxy", {{"HTTP_PROXY", "$CLOSED"}, {"NO_PROXY", "127.0.0.1"}}, false},
                      ProxyCase{"LowerNoProxy", {{"ALL_PROXY", "$CLOSED"}, {"no_proxy", "127.0.0.1"}}, false}),
    [](const auto& test) { return std::string(test.param.Name); });

// TLS: the server's certificate must be trusted; verification is never off.
class HttpTls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two separate certificates are made, so a client can be given a well-formed one that is
    // simply not the server's.
    TestSupport::MakeTestCertificate(certs_.Path(), "trusted");
    TestSupport::MakeTestCertificate(certs_.Path(), "other");
  }
  std::string Cert(const char* stem) const { return (certs_.Path() / (std::string(stem) + ".crt")).string(); }
  NoProxyEnvironment noProxy_;
  TestSupport::TempDir certs_;
};

TEST_F(HttpTls, TrustedServerWorksUntrustedOneIsRefused) {
  RankingServer server(
      {.ExtraArgs = {}, .TlsCert = certs_.Path() / "trusted.crt", .TlsKey = certs_.Path() / "trusted.key"});
  const std::u16string url = U16(server.BaseUrl() + "/ZoREzuzov/GetUploadVersion");
  HttpClient trusting(Cert("trusted"));
  EXPECT_EQ(trusting.Get(url).BodyText(), u"1.0.1.1-20240731");
  HttpClient trustingOther(Cert("other"));
  EXPECT_THROW(trustingOther.Get(url), HttpError);
  HttpClient systemStore;
  EXPECT_THROW(systemStore.Get(url), HttpError);
  // Only the first client's request is recorded. The other two give up during the handshake,
  // before any request data is sent.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpTls, NoRedirectFromHttpsDownToHttp) {
  RankingServer plain;
  RankingServer secure(
      {.ExtraArgs = {}, .TlsCert = certs_.Path() / "trusted.crt", .TlsKey = certs_.Path() / "trusted.key"});
  // The routes are set after both servers have started, because the Location values need their
  // addresses.
  secure.SetControl({{"routes",
                      {{"/down", {{{"status", 302}, {"headers", {{"Location", plain.BaseUrl() + "/x"}}}}}},
                       {"/side", {{{"status", 302}, {"headers", {{"Location", secure.BaseUrl() + "/x"}}}}}},
                       {"/x", {{{"status", 200}, {"body", "secure"}}}}}}});
  HttpClient client(Cert("trusted"));
  EXPECT_THROW(client.Get(U16(secure.BaseUrl() + "/down")), HttpError);
  // It is not enough that Get throws: the plain server must not have been contacted at all, or the
  // request would already have gone out unencrypted.
  EXPECT_TRUE(plain.Requests().empty());
  // A redirect that stays on https works, so the failure above comes from the change of scheme and
  // not from redirects under TLS.
  EXPECT_EQ(client.Get(U16(secure.BaseUrl() + "/side")).BodyText(), u"secure");
}

struct StatusLineCase {
  const char* Line;
  bool Valid;
  int Code;
  std::u16string Reason;
};

TEST(HttpStatusLine, ReadsCodeAndPhrase) {
  // An HTTP/1.x line gives its phrase as sent, even when that is empty, with each byte becoming
  // one character, so the two bytes C3 A9 give two. HTTP/2 and HTTP/3 carry no phrase, so the
  // usual one for the code is filled in, and 299, which has none, stays empty. The code must have
  // exactly three digits, and the line end may be missing.
  const StatusLineCase cases[] = {
      {"HTTP/1.1 200 OK\r\n", true, 200, u"OK"},
      {"HTTP/1.1 100 Continue\r\n", true, 100, u"Continue"},
      {"HTTP/1.0 201 Created", true, 201, u"Created"},
      {"HTTP/1.1 201\r\n", true, 201, u""},
      {"HTTP/1.1 201 \r\n", true, 201, u""},
      {"HTTP/1.1 404 Not \xC3\xA9\r\n", true, 404, u"Not \u00C3\u00A9"},
      {"HTTP/2 404 \r\n", true, 404, u"Not Found"},
      {"HTTP/2 299\r\n", true, 299, u""},
      {"HTTP/3 503\r\n", true, 503, u"Service Unavailable"},
      {"Content-Type: text/plain\r\n", false, 0, u""},
      {"HTTP/1.1 20 OK\r\n", false, 0, u""},
      {"HTTP/1.1 2000 OK\r\n", false, 0, u""},
      {"\r\n", false, 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    // For a refused line the table expects 0 and an empty phrase, so a parser that stores part of
    // a bad line is caught.
    int code = 0;
    std::u16string reason;
    EXPECT_EQ(Platform::ParseStatusLine(c.Line, code, reason), c.Valid);
    EXPECT_EQ(code, c.Code);
    EXPECT_EQ(reason, c.Reason);
  }
}

}  // namespace
