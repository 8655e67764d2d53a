/*
 * Runs HttpClient against a small HTTP server on the loopback interface and against file URLs, and
 * checks how each ending maps to an HttpResult. Get and Post return a request handle at once;
 * transfers advance and callbacks run when the test calls Poll, so the tests loop through
 * PollUntil or Finish before they read a result. Handle supplies the server's answers by path,
 * including malformed ones and one that stalls. The last tests cover URL escaping, which needs no
 * client object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "LoopbackHttpServer.h"
#include "support/TempFolder.h"
#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/HttpClient.h"

using namespace Velm;
using VelmTest::LoopbackHttpServer;

namespace {

using namespace std::chrono_literals;

// Polls like the engine's frame loop until `done` holds; the limit only keeps a broken build
// from hanging the suite.
bool PollUntil(HttpClient& client, const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    // The steady clock keeps the limit correct even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline and before any Poll, so one that already holds
    // returns true at once.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Done covers failures as well as success, so the caller still has to check Result.
bool Finish(HttpClient& client, const std::shared_ptr<HttpRequest>& request) {
    return PollUntil(client, [&] { return request->IsDone(); });
}

// Builds the raw bytes of the answer from the exact target. An unknown path gets a 500, so a
// mistyped URL shows up as HttpError with the path in the body.
std::string Handle(const LoopbackHttpServer::Request& request, LoopbackHttpServer& server) {
    if (request.target == "/lb/board/pipe") return LoopbackHttpServer::Response(200, "OK", "Ann|12|0\nBob|30|0\n");
    if (request.target == "/big") return LoopbackHttpServer::Response(200, "OK", std::string(1 << 20, 'q'));
    if (request.target == "/missing") return LoopbackHttpServer::Response(404, "Not Found", "no such board");
    if (request.target == "/broken") return LoopbackHttpServer::Response(503, "Unavailable", "");
    // Returns method, content type and body joined by bars, so a test can see what arrived. The
    // header name is looked up in lower case, and at() throws if it is absent.
    if (request.target == "/echo")
        return LoopbackHttpServer::Response(200, "OK", request.method + "|" + request.headers.at("content-type") + "|" +
                                                           request.body);
    // This and the next answer are written by hand because they must be malformed: one has no
    // status line, the other has words where the status number belongs.
    if (request.target == "/garbage") return "this is not HTTP at all\r\n\r\n";
    if (request.target == "/bad-status") return "HTTP/1.1 OK maybe\r\nContent-Length: 0\r\n\r\n";
    if (request.target == "/to-file")
        return LoopbackHttpServer::Response(302, "Found", "", "Location: file:///etc/hostname\r\n");
    // Holds the answer back with a limit of 20 s, twice PollUntil's default, so a test using this
    // path has to end the request itself.
    if (request.target == "/slow") {
        server.WaitForClientClose(request.socket, 20s);
        return LoopbackHttpServer::Response(200, "OK", "late");
    }
    return LoopbackHttpServer::Response(500, "Internal Server Error", "unexpected " + request.target);
}

class HttpClientTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the client goes before the server its requests
    // talk to.
    LoopbackHttpServer server{&Handle};
    HttpClient client;
};

}  // namespace

TEST_F(HttpClientTest, AnswersMapToResults) {
    struct Case {
        const char* target;
        HttpResult result;
        long status;
        std::string body;
    };
    // An error status still delivers its body, as "/missing" shows; HttpError means a valid answer
    // arrived, unlike ConnectionError.
    const Case cases[] = {
        {"/lb/board/pipe", HttpResult::Success, 200, "Ann|12|0\nBob|30|0\n"},
        {"/big", HttpResult::Success, 200, std::string(1 << 20, 'q')},
        {"/missing", HttpResult::HttpError, 404, "no such board"},
        {"/broken", HttpResult::HttpError, 503, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const auto request = client.Get(server.Url(c.target));
        // Get returns before any result is available; nothing can complete until Poll runs.
        EXPECT_EQ(request->Result(), HttpResult::InProgress);
        ASSERT_TRUE(Finish(client, request));
        EXPECT_EQ(request->Result(), c.result) << request->Error();
        EXPECT_EQ(request->StatusCode(), c.status);
        EXPECT_EQ(request->Text(), c.body);
        // The error text is empty exactly when the request succeeded, so a 404 or 503 carries a
        // message too.
        EXPECT_EQ(request->Error().empty(), c.result == HttpResult::Success);
    }
    EXPECT_EQ(client.InFlightCount(), 0u);
}

TEST_F(HttpClientTest, ResponseOverTheLimitIsAConnectionErrorWithoutText) {
    // The body is 1048576 bytes. A limit one byte lower fails and a limit of exactly that size
    // passes, so the limit is inclusive.
    const auto over = client.Get(server.Url("/big"), {.maxResponseBytes = (1 << 20) - 1});
    const auto exact = client.Get(server.Url("/big"), {.maxResponseBytes = 1 << 20});
    ASSERT_TRUE(Finish(client, over));
    // Both transfers belong to one client, so polling for the first also moved this one along.
    ASSERT_TRUE(Finish(client, exact));
    EXPECT_EQ(over->Result(), HttpResult::ConnectionError);
    // What had arrived before the limit was hit is not handed out, so a cut body cannot pass for a
    // whole one.
    EXPECT_EQ(over->Text(), "");
    EXPECT_NE(over->Error().find("larger than"), std::string::npos) << over->Error();
    EXPECT_EQ(exact->Result(), HttpResult::Success) << exact->Error();
    EXPECT_EQ(exact->Text().size(), std::size_t{1} << 20);
}

TEST_F(HttpClientTest, SeveralRequestsRunAtOnceAndCallBackFromPoll) {
    // A plain int is enough, as the callbacks run inside Poll on this thread.
    int calls = 0;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 5; ++i)
        requests.push_back(client.Get(server.Url(i % 2 ? "/missing" : "/lb/board/pipe"),
                                      {.onComplete = [&](HttpRequest&) { ++calls; }}));
    // All five count as in flight as soon as they are created, before the first Poll.
    EXPECT_EQ(client.InFlightCount(), 5u);
    // Waits for the callbacks rather than for IsDone, so a request that finished without its
    // callback would run into the time limit.
    ASSERT_TRUE(PollUntil(client, [&] { return calls == 5; }));
    // Odd indexes asked for "/missing", so requests 1 and 3 fail while 0, 2 and 4 succeed; one
    // failure does not disturb the others.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(requests[i]->Result(), i % 2 ? HttpResult::HttpError : HttpResult::Success);
}

TEST_F(HttpClientTest, DroppedHandleStillCompletes) {
    std::string seen;
    // The returned handle is dropped at once, so the client must keep the request alive until its
    // callback has run.
    client.Get(server.Url("/lb/board/pipe"), {.onComplete = [&](HttpRequest& r) { seen = r.Text(); }});
    ASSERT_TRUE(PollUntil(client, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen, "Ann|12|0\nBob|30|0\n");
    // One arrival shows that the request was neither lost nor repeated.
    EXPECT_EQ(server.RequestsReceived(), 1);
}

TEST_F(HttpClientTest, PostSendsBodyAndContentType) {
    const auto request = client.Post(server.Url("/echo"), "name=Mary+Jane&level=7", "application/x-www-form-urlencoded");
    ASSERT_TRUE(Finish(client, request));
    ASSERT_EQ(request->Result(), HttpResult::Success) << request->Error();
    // The body is sent as given: the plus and the ampersand arrive without a second round of
    // escaping.
    EXPECT_EQ(request->Text(), "POST|application/x-www-form-urlencoded|name=Mary+Jane&level=7");
}

TEST_F(HttpClientTest, RefusedConnectionIsConnectionErrorAndLogged) {
    LogCapture log;
    // Nothing listens on this port, so the connection is refused instead of timing out.
    const int port = LoopbackHttpServer::UnusedPort();
    const auto request = client.Get("http://127.0.0.1:" + std::to_string(port) + "/lb/secret-code/add-pipe/x/1");
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    // No answer arrived, so there is no status to report and it stays 0.
    EXPECT_EQ(request->StatusCode(), 0);
    EXPECT_FALSE(request->Error().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "127.0.0.1:" + std::to_string(port)));
    // The path may carry a private code; it stays out of the log.
    EXPECT_FALSE(log.Contains("secret-code"));
}

TEST_F(HttpClientTest, MalformedAnswersAreProtocolErrors) {
    // The connection works in both cases and the bytes arrive; what fails is reading them as HTTP,
    // hence a result apart from ConnectionError.
    for (const char* target : {"/garbage", "/bad-status"}) {
        SCOPED_TRACE(target);
        const auto request = client.Get(server.Url(target));
        ASSERT_TRUE(Finish(client, request));
        EXPECT_EQ(request->Result(), HttpResult::ProtocolError) << request->Error();
    }
}

TEST_F(HttpClientTest, AbortStopsASlowRequestAndClosesTheConnection) {
    bool called = false;
    const auto request = client.Get(server.Url("/slow"), {.onComplete = [&](HttpRequest&) { called = true; }});
    // Waits until the server has the request, so the abort hits a transfer under way and not one
    // still to be started.
    ASSERT_TRUE(PollUntil(client, [&] { return server.RequestsReceived() == 1; }));
    EXPECT_EQ(request->Result(), HttpResult::InProgress);
    request->Abort();
    // Abort takes effect immediately: the result and the in-flight count change without another
    // Poll.
    EXPECT_EQ(request->Result(), HttpResult::Aborted);
    EXPECT_EQ(client.InFlightCount(), 0u);
    // Gives a late callback or a late change of result several chances to appear.
    for (int i = 0; i < 20; ++i) client.Poll();
    EXPECT_FALSE(called);
    EXPECT_EQ(request->Result(), HttpResult::Aborted);
    request->Abort();  // a second abort changes nothing
    EXPECT_EQ(request->Result(), HttpResult::Aborted);
}

TEST_F(HttpClientTest, TimeoutEndsASlowRequestAsConnectionError) {
    // 0.3 s is far below the handler's 20 s and PollUntil's 10 s, so the timeout is what ends the
    // request.
    const auto request = client.Get(server.Url("/slow"), {.timeoutSeconds = 0.3});
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();

    // Applies to requests that bring no timeout of their own, like the next one.
    client.SetDefaultTimeout(0.2);
    const auto byDefault = client.Get(server.Url("/slow"));
    ASSERT_TRUE(Finish(client, byDefault));
    EXPECT_EQ(byDefault->Result(), HttpResult::ConnectionError);
}

TEST_F(HttpClientTest, RedirectIntoFileIsRefused) {
    const auto request = client.Get(server.Url("/to-file"));
    ASSERT_TRUE(Finish(client, request));
    // Which failure is reported is left open; what matters is that the redirect is not a success
    // and no file content comes back.
    EXPECT_NE(request->Result(), HttpResult::Success);
    EXPECT_TRUE(request->Text().empty());
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsRequestsInFlight) {
    // Declared outside the block so that the handle outlives its client.
    std::shared_ptr<HttpRequest> request;
    {
        HttpClient shortLived;
        request = shortLived.Get(server.Url("/slow"));
        ASSERT_TRUE(PollUntil(shortLived, [&] { return server.RequestsReceived() == 1; }));
    }
    EXPECT_EQ(request->Result(), HttpResult::Aborted);
    // The client no longer exists here, so Abort on a finished request must not reach back to it.
    request->Abort();
}

TEST(HttpClientFileTest, ReadsPackagedFilesThroughFileUrls) {
    VelmTest::TempFolder folder;
    // The non-ASCII key checks that the bytes come through unchanged.
    const std::string config = "{\"app\":\"quillmoor\",\"π\":1}";
    ASSERT_TRUE(FileSystem::WriteFile(folder / "config.json", config));
    HttpClient client;
    const auto request = client.Get("file://" + (folder / "config.json").string(), {.timeoutSeconds = 30});
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->Result(), HttpResult::Success) << request->Error();
    EXPECT_EQ(request->Text(), config);

    const auto missing = client.Get("file://" + (folder / "absent.json").string());
    ASSERT_TRUE(Finish(client, missing));
    // An absent file counts as ConnectionError, not HttpError, since there is no HTTP status
    // behind it.
    EXPECT_EQ(missing->Result(), HttpResult::ConnectionError);
}

// file:// requests are read without the network library, and end like any request: in the next
// Poll, with their callback, not before.
TEST(HttpClientFileTest, FileUrlsAreReadWithoutOpeningTheNetworkLibrary) {
    VelmTest::TempFolder folder;
    ASSERT_TRUE(FileSystem::WriteFile(folder / "shop catalogue.json", "[1,2,3]"));
    const std::string path = (folder / "shop catalogue.json").string();
    // Names the same file as path, with the space escaped, so the URL has to be decoded before the
    // file is opened.
    const std::string escaped = "file://" + (folder / "shop%20catalogue.json").string();
    struct Case {
        std::string url;
        HttpResult result;
        std::size_t maxBytes = 0;
        bool post = false;
    };
    // The scheme is matched in any letter case and "localhost" is accepted as host; another host,
    // a folder and a POST are refused. The file has 7 bytes, so a limit of 6 fails, while 0 sets
    // no limit, as the first two rows show.
    const Case cases[] = {
        {escaped, HttpResult::Success},
        {"FILE://localhost" + (folder / "shop%20catalogue.json").string(), HttpResult::Success},
        {"file://elsewhere" + path, HttpResult::ConnectionError},
        {"file://" + folder.Path().string(), HttpResult::ConnectionError},
        {escaped, HttpResult::ConnectionError, 6},
        {escaped, HttpResult::ConnectionError, 0, true},
    };
    HttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        int calls = 0;
        HttpRequestOptions options{.maxResponseBytes = c.maxBytes, .onComplete = [&calls](HttpRequest&) { ++calls; }};
        const auto request = c.post ? client.Post(c.url, "x", "text/plain", options) : client.Get(c.url, options);
        EXPECT_FALSE(request->IsDone()) << "ends in the next Poll";
        // A single Poll must be enough, so PollUntil is not used; it would hide a request that
        // needs more.
        client.Poll();
        EXPECT_EQ(request->Result(), c.result) << request->Error();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(request->Text(), c.result == HttpResult::Success ? "[1,2,3]" : "");
    }
    // The file request has not ended before Poll, so aborting it now must suppress the callback.
    const auto aborted = client.Get(escaped, {.onComplete = [](HttpRequest&) { ADD_FAILURE() << "called after Abort"; }});
    aborted->Abort();
    client.Poll();
    EXPECT_EQ(aborted->Result(), HttpResult::Aborted);

    // On Linux this lists what is mapped into the process, including shared libraries. It covers
    // the whole process, so a libcurl loaded earlier and still mapped would be found as well.
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(mapped.find("libcurl"), std::string::npos) << "no http(s) request was made";
}

TEST(HttpClientFileTest, UnsupportedSchemeFailsWithoutThrowing) {
    HttpClient client;
    // A bad URL is reported through the request like any other failure, so callers need no
    // separate path for it, even for an empty string.
    for (const char* url : {"ftp://127.0.0.1/x", "not a url", ""}) {
        SCOPED_TRACE(url);
        const auto request = client.Get(url);
        ASSERT_TRUE(Finish(client, request));
        EXPECT_EQ(request->Result(), HttpResult::ConnectionError);
    }
}

TEST(UrlEscapeTest, EscapingTables) {
    struct Case {
        std::string input;
        std::string rfc3986;
        std::string form;
    };
    // The two styles differ in three ways: a space becomes %20 or a plus, hex digits are upper or
    // lower case, and the form style leaves * ( ) as they are. A literal plus is escaped in both,
    // so decoding cannot confuse it with a space. The row with a zero byte gives its length of 4,
    // since the literal would otherwise stop after "a".
    const Case cases[] = {
        {"Mary Jane", "Mary%20Jane", "Mary+Jane"},
        {"a|b", "a%7Cb", "a%7cb"},
        {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
        {"*()", "%2A%28%29", "*()"},
        {"@&;:<>=?'/\\!#%+$,{}|^[]\"`", "%40%26%3B%3A%3C%3E%3D%3F%27%2F%5C%21%23%25%2B%24%2C%7B%7D%7C%5E%5B%5D%22%60",
         "%40%26%3b%3a%3c%3e%3d%3f%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%22%60"},
        {"Zoë", "Zo%C3%AB", "Zo%c3%ab"},
        {std::string("a\0b\n", 4), "a%00b%0A", "a%00b%0a"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(HttpClient::UrlEscape(c.input), c.rfc3986);
        EXPECT_EQ(HttpClient::UrlEscapeForm(c.input), c.form);
        EXPECT_EQ(HttpClient::UrlUnescape(c.rfc3986), c.input);
        // The flag turns a plus back into a space; without it "Mary+Jane" would keep its plus.
        EXPECT_EQ(HttpClient::UrlUnescape(c.form, true), c.input);
    }
}

TEST(UrlEscapeTest, UnescapeKeepsMalformedSequences) {
    EXPECT_EQ(HttpClient::UrlUnescape("100%"), "100%");
    // A percent sign without two hex digits after it is copied as text, and decoding goes on
    // behind it.
    EXPECT_EQ(HttpClient::UrlUnescape("%zz%4"), "%zz%4");
    EXPECT_EQ(HttpClient::UrlUnescape("%4a%4A"), "JJ");
    EXPECT_EQ(HttpClient::UrlUnescape("a+b"), "a+b");
    EXPECT_EQ(HttpClient::UrlUnescape("a+b", true), "a b");
}
