// The REST client against a loopback server: what reaches the wire (bodies, headers in any
// spelling, headers kept across requests), response codes and headers, aborts.
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsTestSupport.h"
#include "Modules/TrelmAnalytics/Dispatcher/RestDownloader.h"
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/WebRequestRestClient.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>

namespace
{
// The reason phrase is the same for every status. An empty body adds no body part at all, rather
// than one empty part.
LoopbackResponse Answer(int status, std::vector<std::pair<std::string, std::string>> headers = {}, std::string body = {})
{
    LoopbackResponse response;
    response.status = status;
    response.reason = "Status";
    response.headers = std::move(headers);
    if (!body.empty())
        response.bodyParts.push_back(std::move(body));
    return response;
}

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The value of a header line of the recorded request, any spelling of its name; "-" when absent.
std::string WireHeader(const std::string& request, const std::string& name)
{
    // Lowering goes character by character and keeps the length, so a position found in the
    // lowered copy is also valid in the original request.
    const std::string lower = Lower(request);
    // The leading line break ties the match to the start of a line, so a name that is only the
    // tail of a longer header name is not found.
    const size_t at = lower.find("\r\n" + Lower(name) + ":");
    if (at == std::string::npos)
        return "-";
    // Skips the two line break characters, the name and the colon: for "event_count", 11
    // characters long, the value is looked for from at + 14.
    size_t start = at + 3 + name.size();
    while (start < request.size() && request[start] == ' ')
        ++start;
    // Cut from the original text, not the lowered one, so the value keeps its case.
    return request.substr(start, request.find("\r\n", start) - start);
}

std::string WireBody(const std::string& request)
{
    const size_t end = request.find("\r\n\r\n");
    // The 4 is the length of the blank line's "\r\n\r\n"; a request without one reads as an empty
    // body.
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

bool JoinLocation(const char* url, const char* location, core::string& resolved)
{
    std::string base = url;
    const size_t path = base.find('/', base.find("://") + 3);
    resolved = (base.substr(0, path) + location).c_str();
    return true;
}

// Listens on 127.0.0.1 and never accepts: a request to it gets no response.
class SilentListener
{
public:
    SilentListener()
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname
        // below reads back which.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        EXPECT_EQ(0, bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
        // Listening is enough for the system to complete a client's connection, so the request
        // gets as far as waiting for an answer.
        EXPECT_EQ(0, listen(m_Socket, 4));
        getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }
    ~SilentListener() { close(m_Socket); }
    uint16_t Port() const { return m_Port; }

private:
    int m_Socket = -1;
    uint16_t m_Port = 0;
};

// Gives each test one listener and one downloader, shared by all clients the test creates. The
// listener's count therefore adds up over the requests of a test, and Run has to be told how many
// ended before. The redirect resolver is static, so TearDown takes it away again.
class WebRequestRestClientTests : public AnalyticsWebTest
{
protected:
    void SetUp() override
    {
        AnalyticsWebTest::SetUp();
        TrelmWebRequest::SetRedirectResolver(&JoinLocation);
    }
    void TearDown() override
    {
        TrelmWebRequest::SetRedirectResolver(nullptr);
        AnalyticsWebTest::TearDown();
    }

    // The client sends to the server with downloader as its sink; waits for the end, serving
    // the main thread's jobs meanwhile (a redirect's target is resolved there).
    void Run(WebRequestRestClient& client, bool post, int endsBefore = 0)
    {
        client.SetDownloader(&m_Downloader);
        // The same downloader serves several runs of a test, so the state of the previous one is
        // cleared before the next request starts.
        m_Downloader.Reset();
        // Post and Get answer true on failure, hence the ASSERT_FALSE.
        ASSERT_FALSE(post ? client.Post() : client.Get());
        // Gives up after 30000 rounds of at least 1 ms each, about 30 seconds or more, and leaves
        // the failure to the check below.
        for (int i = 0; i < 30000 && m_Listener.Count() < endsBefore + 1; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Equality also catches a request that reports its end more than once by this point.
        ASSERT_EQ(endsBefore + 1, m_Listener.Count());
    }

    RecordingDownloadListener m_Listener;
    // Declared after the listener it points to, so it is destroyed first.
    RestDownloader m_Downloader{&m_Listener};
};
} // namespace

TEST_F(WebRequestRestClientTests, APostWithoutABodyMakesNoUploadHandler)
{
    TestWatchdog watchdog("a bodiless POST");
    LoopbackHttpServer server({Answer(200)});
    const char* const kEmpty = "";
    struct Case
    {
        const void* data;
        uint64_t size;
    };
    // Both halves of CreateRequest's condition are covered: no pointer at all, and a valid pointer
    // with size 0.
    const Case cases[] = {{nullptr, 0}, {kEmpty, 0}};
    int ended = 0;
    for (const Case& c : cases)
    {
        WebRequestRestClient client;
        client.SetUrl(LoopbackUrl(server.Port(), "/upload").c_str());
        client.SetUploadData(c.data, c.size);
        // Passes 0 for the first client and 1 for the second, since both report to the same
        // listener.
        Run(client, true, ended++);
        EXPECT_FALSE(m_Downloader.IsAborted());
        EXPECT_EQ(200u, client.GetResponseCode());
    }
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    for (const std::string& request : requests)
    {
        // rfind with position 0 can match only at the very start, so this checks the request line
        // as a prefix.
        EXPECT_EQ(0u, request.rfind("POST /upload HTTP/1.1\r\n", 0)) << request;
        EXPECT_EQ("0", WireHeader(request, "Content-Length")) << request;
        EXPECT_EQ("", WireBody(request));
    }
}

TEST_F(WebRequestRestClientTests, TheContentTypeIsStoredOnlyInItsExactSpellingButSentInAny)
{
    TestWatchdog watchdog("content types");
    LoopbackHttpServer server({Answer(200)});
    WebRequestRestClient client;
    client.SetUrl(LoopbackUrl(server.Port()).c_str());
    client.SetRequestHeader("Content-Type", "application/json");
    client.SetRequestHeader("content-type", "text/plain");
    // The second call fails the exact comparison and leaves the stored type alone, while the
    // header map, which ignores case, now holds "text/plain".
    EXPECT_EQ("application/json", std::string(client.GetContentType().c_str()));
    ASSERT_NE(nullptr, client.GetRequestHeader("CONTENT-TYPE"));
    EXPECT_EQ("text/plain", std::string(client.GetRequestHeader("CONTENT-TYPE")->c_str()));
    const std::string body = "{\"a\":1}";
    client.SetUploadData(body.data(), body.size());
    Run(client, true);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    // The upload handler was given "application/json", yet the header set on the request decides
    // what is sent.
    EXPECT_EQ("text/plain", WireHeader(requests[0], "Content-Type"));
    EXPECT_EQ(body, WireBody(requests[0]));
}

TEST_F(WebRequestRestClientTests, HeadersTravelWithEveryLaterRequestAndRefusedOnesAreLeftOut)
{
    TestWatchdog watchdog("kept headers");
    LoopbackHttpServer server({Answer(200)});
    WebRequestRestClient client;
    client.SetUrl(LoopbackUrl(server.Port()).c_str());
    client.SetRequestHeader("event_count", "3");
    client.SetRequestHeader("Content-Length", "999"); // the request's own: refused
    Run(client, false);
    // Added between the two runs, so it may appear only in the second request, while event_count
    // has to be in both without being set again.
    client.SetRequestHeader("data_retry_count", "1");
    Run(client, false, 1);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    for (const std::string& request : requests)
    {
        EXPECT_EQ("3", WireHeader(request, "event_count")) << request;
        EXPECT_NE("999", WireHeader(request, "Content-Length")) << request;
    }
    EXPECT_EQ("-", WireHeader(requests[0], "data_retry_count"));
    EXPECT_EQ("1", WireHeader(requests[1], "data_retry_count"));
}

TEST_F(WebRequestRestClientTests, ResponseHeadersAreTheFirstResponsesAndCodesTheLast)
{
    TestWatchdog watchdog("response headers");
    // The 302 carries X-First and the 200 carries X-Second, which shows which response each getter
    // reads.
    LoopbackHttpServer redirecting({Answer(302, {{"Location", "/next"}, {"X-First", "one"}}), Answer(200, {{"X-Second", "two"}}, "ok")});
    WebRequestRestClient client;
    client.SetUrl(LoopbackUrl(redirecting.Port()).c_str());
    EXPECT_EQ(0u, client.GetResponseHeaders().size()) << "no request yet";
    Run(client, false);
    EXPECT_EQ(200u, client.GetResponseCode());
    ASSERT_NE(nullptr, client.GetResponseHeader("X-First"));
    EXPECT_EQ("one", std::string(client.GetResponseHeader("X-First")->c_str()));
    EXPECT_EQ(nullptr, client.GetResponseHeader("X-Second"));

    LoopbackHttpServer upper({Answer(200, {{"X-TOKEN", "abc"}})});
    WebRequestRestClient other;
    other.SetUrl(LoopbackUrl(upper.Port()).c_str());
    // A different client, but the listener has already counted the end of the redirected request.
    Run(other, false, 1);
    ASSERT_NE(nullptr, other.GetResponseHeader("x-token"));
    EXPECT_EQ("abc", std::string(other.GetResponseHeader("x-token")->c_str()));
}

TEST_F(WebRequestRestClientTests, NoResponseReadsZeroUntilOneArrivesAndAnAbortReachesTheDownloader)
{
    TestWatchdog watchdog("a silent server");
    SilentListener silent;
    WebRequestRestClient client;
    client.SetUrl(LoopbackUrl(silent.Port()).c_str());
    client.SetDownloader(&m_Downloader);
    EXPECT_EQ(0u, client.GetResponseCode()) << "no request";
    ASSERT_FALSE(client.Post());
    // The request exists but has no status, so 0 is answered without being cached.
    EXPECT_EQ(0u, client.GetResponseCode());
    EXPECT_FALSE(client.IsDone());
    client.Abort();
    // Waits for the notice, so the test does not depend on it having arrived by the time Abort
    // returns.
    ASSERT_TRUE(m_Listener.WaitFor(1));
    EXPECT_TRUE(m_Downloader.IsAborted());
    EXPECT_FALSE(client.IsDone()) << "released";
    EXPECT_EQ(0u, client.GetResponseCode());

    LoopbackHttpServer server({Answer(201)});
    client.SetUrl(LoopbackUrl(server.Port()).c_str());
    // The same client works again after an abort. The aborted request counted as one end, hence
    // the 1.
    Run(client, false, 1);
    EXPECT_TRUE(client.IsDone());
    EXPECT_EQ(201u, client.GetResponseCode());
    // The second read is answered from m_ResponseCode, the first one from the request.
    EXPECT_EQ(201u, client.GetResponseCode());
}

TEST_F(WebRequestRestClientTests, AbortingAFinishedRequestOnlyReleasesIt)
{
    TestWatchdog watchdog("a finished abort");
    LoopbackHttpServer server({Answer(200, {}, "body")});
    WebRequestRestClient client;
    client.SetUrl(LoopbackUrl(server.Port()).c_str());
    Run(client, false);
    ASSERT_TRUE(client.IsDone());
    EXPECT_EQ(200u, client.GetResponseCode());
    // A finished request is no longer in the sending state, so Abort skips the request's own abort
    // and the downloader hears nothing more.
    client.Abort();
    EXPECT_FALSE(client.IsDone());
    EXPECT_EQ(1, m_Listener.Count());
    EXPECT_TRUE(m_Downloader.IsDone());
    EXPECT_FALSE(m_Downloader.IsAborted());
    // Release leaves m_ResponseCode alone; only the next CreateRequest clears it.
    EXPECT_EQ(200u, client.GetResponseCode()) << "the cached code stays";
}
