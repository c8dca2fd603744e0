/*
 * Runs whole web requests against loopback servers and compares what the request, its download
 * handler and the server saw. The fixture installs the session-based calls in the platform hooks
 * and runs main-thread jobs until a condition holds. A typical test scripts a server's answers,
 * begins a request, pumps until it ends, checks it and releases it. The manager, hooks, redirect
 * resolver and certificate anchors are shared by the whole process, so changes to them are undone
 * for the next test. A request count of zero shows that no request is still tracked.
 */
#include "Modules/TrelmWebRequest/Public/DownloadHandlerBuffer.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestAsyncOperation.h"
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"
#include "Modules/TrelmWebRequest/Public/UploadHandlerRaw.h"
#include "Modules/TrelmWebRequest/TrelmWebRequestModule.h"
#include "Platform/Foundation/URLSession/SystemAnchors.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "TestSupport/Core/AllocatorRegionNote.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/TestCertificates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// "/path" against the URL's scheme and authority; an absolute Location as it stands.
bool JoinLocation(const char* url, const char* location, core::string& resolved)
{
    std::string base = url, target = location;
    // A location with a scheme of its own replaces the base entirely, so a file URL comes through
    // unchanged.
    if (target.find("://") != std::string::npos)
    {
        resolved = target.c_str();
        return true;
    }
    size_t authority = base.find("://");
    size_t path = authority == std::string::npos ? std::string::npos : base.find('/', authority + 3);
    resolved = (base.substr(0, path) + target).c_str();
    return true;
}

// The engine's pieces a request needs: the job queue, the manager, the platform's web calls.
class RequestEnvironment : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The queue is created only when absent and TearDown leaves it in place, so later tests
        // share it.
        if (GetBackgroundJobQueue() == nullptr)
            CreateBackgroundJobQueue();
        GetTrelmWebRequestManager().Initialize();
        m_Saved = GetPlatformHooks();
        // Starts from a copy of the saved hooks, so only the web-request entries differ during a
        // test.
        PlatformHooks calls = m_Saved;
        FillWebRequestCalls(calls.webRequests);
        SetPlatformHooks(calls);
        TrelmWebRequest::SetRedirectResolver(&JoinLocation);
    }
    // Undoes the resolver and the hooks. The manager stays initialised, so a test that shuts it
    // down has to bring it back.
    void TearDown() override
    {
        TrelmWebRequest::SetRedirectResolver(nullptr);
        SetPlatformHooks(m_Saved);
    }

    // Serves the main thread's jobs until the condition holds (30 s at most).
    static bool PumpUntil(const std::function<bool()>& condition)
    {
        // The limit counts rounds, each with a sleep of at least 1 ms. Jobs run before the
        // condition is read, so it sees what this round did. Running out gives false, which
        // callers turn into a test failure.
        for (int i = 0; i < 30000; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            if (condition())
                return true;
            // The sleep leaves time for the worker threads and the server to make progress.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    PlatformHooks m_Saved;
};

class TrelmWebRequestEndToEnd : public RequestEnvironment
{
};

// The body is a list of parts: {"abc", "def"} is a six-byte body in two pieces. With no arguments
// but the status, the answer has no headers and no body.
LoopbackResponse Answer(int status, std::vector<std::pair<std::string, std::string>> headers = {}, std::vector<std::string> body = {})
{
    LoopbackResponse response;
    response.status = status;
    response.reason = "Status";
    response.headers = std::move(headers);
    response.bodyParts = std::move(body);
    return response;
}

std::string RequestLine(const std::string& request)
{
    // Without a line break, find gives npos and the whole text is returned.
    return request.substr(0, request.find("\r\n"));
}

std::string RequestBody(const std::string& request)
{
    // The first blank line ends the headers, and the 4 added below skips it. A chunked body comes
    // back undecoded, with its size lines, which is how the chunked row states it.
    size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// One case of the table: the server's script, the changes to the request, the expected outcome and
// what the server must have received.
struct RequestRow
{
    const char* name;
    std::vector<LoopbackResponse> script;
    // Runs after the URL and the download handler are set and just before Begin.
    std::function<void(TrelmWebRequest&)> configure;
    WebRequestState state;
    TrelmWebRequestError result;
    int64_t code;
    // Compared only when the request ends as done or as an HTTP error. After a network error the
    // handler may hold part of a body, so the row's text is not checked.
    std::string downloaded;
    // Per request the server saw: its request line, then its body ("-" not checked).
    std::vector<std::pair<std::string, std::string>> seen;
    std::vector<std::string> headersSeen = {}; // in the first request
    // When false, the request has no download handler and the downloaded text is not checked.
    bool withDownload = true;
};

// Turns the request into a POST with the given bytes. Without a type the upload handler gets none,
// and the table then expects application/octet-stream on the wire.
void Post(TrelmWebRequest& request, const std::string& body, const char* type = nullptr)
{
    request.SetMethod(kWebRequestPost);
    UploadHandlerRaw* upload = UploadHandlerRaw::CreateFromBytes(body.data(), body.size());
    if (type != nullptr)
        upload->SetContentType(type, std::strlen(type));
    request.SetUploadHandler(upload);
    // The request holds the handler from here on, so the local reference is dropped.
    upload->Release();
}

std::vector<LoopbackResponse> Redirects(int count, int status, LoopbackResponse last)
{
    // Redirects(33, 302, ok) makes 34 answers: 33 that all point to /again, then the final one.
    std::vector<LoopbackResponse> script(size_t(count), Answer(status, {{"Location", "/again"}}));
    script.push_back(std::move(last));
    return script;
}
} // namespace

// One table of requests against the loopback server: state, result, response code, what the
// handler holds and what the server saw.
TEST_F(TrelmWebRequestEndToEnd, RequestTable)
{
    // Bounds the whole table, on top of the limit PumpUntil sets for a single row.
    TestWatchdog watchdog("web request table", std::chrono::seconds(240));
    const LoopbackResponse ok = Answer(200, {}, {"done"});
    // These 19 bytes are what the Content-Length expectation counts. The row lambdas capture the
    // string by reference, so it has to outlive the rows.
    const std::string body = "field=value&other=1";
    auto none = [](TrelmWebRequest&) {};
    // Capture starts before the first row, because the check at the end covers the messages of the
    // whole table.
    TestLogCapture log;
    RequestRow rows[] = {
        {"GET 200", {ok}, none, kWebRequestDone, kWebErrorOK, 200, "done", {{"GET / HTTP/1.1", ""}}, {"X-Trelm-Version: 2019.1.12f1\r\n", "Content-Length: 0\r\n"}},
        {"404", {Answer(404, {}, {"none"})}, none, kWebRequestHttpError, kWebErrorGenericHttpError, 404, "none", {{"GET / HTTP/1.1", ""}}},
        {"POST, no content type", {ok}, [&](TrelmWebRequest& r) { Post(r, body); }, kWebRequestDone, kWebErrorOK, 200, "done", {{"POST / HTTP/1.1", body}},
         {"Content-Type: application/octet-stream\r\n", "Content-Length: 19\r\n"}},
        {"POST, the handler's type", {ok}, [&](TrelmWebRequest& r) { Post(r, body, "text/plain"); }, kWebRequestDone, kWebErrorOK, 200, "done",
         {{"POST / HTTP/1.1", body}}, {"Content-Type: text/plain\r\n"}},
        {"POST, a type of its own", {ok}, [&](TrelmWebRequest& r) {
             // The handler's type is set first and the request header second. The server must see
             // the header, so the explicit one wins.
             Post(r, body, "text/plain");
             r.SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
         },
         kWebRequestDone, kWebErrorOK, 200, "done", {{"POST / HTTP/1.1", body}}, {"Content-Type: application/x-www-form-urlencoded\r\n"}},
        {"chunked upload", {ok}, [&](TrelmWebRequest& r) {
             // The expected body is one chunk of size 3 followed by the zero-size chunk that ends
             // it.
             Post(r, "abc");
             r.SetChunkedTransfer(true);
         },
         kWebRequestDone, kWebErrorOK, 200, "done", {{"POST / HTTP/1.1", "3\r\nabc\r\n0\r\n\r\n"}}, {"Transfer-Encoding: chunked\r\n"}},
        {"HEAD", {[] { LoopbackResponse r = Answer(200, {}, {"12345"}); r.headOnly = true; return r; }()}, [](TrelmWebRequest& r) { r.SetMethod(kWebRequestHead); },
         kWebRequestDone, kWebErrorOK, 200, "", {{"HEAD / HTTP/1.1", ""}}},
        {"302: a GET without body", {Answer(302, {{"Location", "/next"}}), ok}, [&](TrelmWebRequest& r) { Post(r, body); }, kWebRequestDone, kWebErrorOK, 200,
         "done", {{"POST / HTTP/1.1", body}, {"GET /next HTTP/1.1", ""}}},
        {"303: a GET without body", {Answer(303, {{"Location", "/next"}}), ok}, [&](TrelmWebRequest& r) { Post(r, body); }, kWebRequestDone, kWebErrorOK, 200,
         "done", {{"POST / HTTP/1.1", body}, {"GET /next HTTP/1.1", ""}}},
        {"307: method and body kept", {Answer(307, {{"Location", "/next"}}), ok}, [&](TrelmWebRequest& r) { Post(r, body); }, kWebRequestDone, kWebErrorOK,
         200, "done", {{"POST / HTTP/1.1", body}, {"POST /next HTTP/1.1", body}}},
        {"301: the method kept, no body", {Answer(301, {{"Location", "/next"}}), ok}, [&](TrelmWebRequest& r) { Post(r, body); }, kWebRequestDone,
         kWebErrorOK, 200, "done", {{"POST / HTTP/1.1", body}, {"POST /next HTTP/1.1", ""}}},
        {"308: the method kept, no body", {Answer(308, {{"Location", "/next"}}), ok}, [&](TrelmWebRequest& r) { Post(r, body); }, kWebRequestDone,
         kWebErrorOK, 200, "done", {{"POST / HTTP/1.1", body}, {"POST /next HTTP/1.1", ""}}},
        {"302 without a download handler", {Answer(302, {{"Location", "/next"}}), ok}, none, kWebRequestDone, kWebErrorOK, 200, "",
         {{"GET / HTTP/1.1", ""}, {"GET /next HTTP/1.1", ""}}, {}, false},
        {"300 with a Location", {Answer(300, {{"Location", "/next"}}), ok}, none, kWebRequestDone, kWebErrorOK, 200, "done",
         {{"GET / HTTP/1.1", ""}, {"GET /next HTTP/1.1", ""}}},
        {"300 without one", {Answer(300, {}, {"choose"})}, none, kWebRequestDone, kWebErrorOK, 300, "choose", {{"GET / HTTP/1.1", ""}}},
        {"302 without a Location", {Answer(302)}, none, kWebRequestNetworkError, kWebErrorInvalidRedirect, 302, "", {{"GET / HTTP/1.1", ""}}},
        {"33 redirects: past the default limit", Redirects(33, 302, ok), none, kWebRequestNetworkError, kWebErrorTooManyRedirects, 302, "", {}},
        {"33 redirects without a limit", Redirects(33, 302, ok), [](TrelmWebRequest& r) { r.SetRedirectLimit(-1); }, kWebRequestDone, kWebErrorOK, 200,
         "done", {}},
        // The first transport serves every hop: another scheme is refused, never read as a file.
        {"a redirect to a local file", {Answer(302, {{"Location", "file:///etc/passwd"}})}, none, kWebRequestNetworkError, kWebErrorMalformattedUrl, 0, "",
         {{"GET / HTTP/1.1", ""}}},
        {"reset mid-body", {[] { LoopbackResponse r = Answer(200, {}, {"abc", "def"}); r.resetMidBody = true; return r; }()}, none, kWebRequestNetworkError,
         kWebErrorCannotConnectToHost, 200, "", {{"GET / HTTP/1.1", ""}}},
    };
    // A new server per row keeps one row's requests out of the next row's checks.
    for (RequestRow& row : rows)
    {
        LoopbackHttpServer server(row.script);
        TrelmWebRequest* request = TrelmWebRequest::Create();
        // The server supplies the port. The path is always "/", which is why the first request
        // line in each checked row names it.
        request->SetUrl(("http://127.0.0.1:" + std::to_string(server.Port()) + "/").c_str());
        DownloadHandlerBuffer* download = row.withDownload ? DownloadHandlerBuffer::Create(nullptr) : nullptr;
        request->SetDownloadHandler(download);
        row.configure(*request);
        // A request that did not begin has nothing to wait for, so the test stops here.
        ASSERT_EQ(request->Begin(), kWebErrorOK) << row.name;
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); })) << row.name;
        EXPECT_EQ(request->GetState(), row.state) << row.name;
        EXPECT_EQ(request->GetResult(), row.result) << row.name;
        EXPECT_EQ(request->GetResponseCode(), row.code) << row.name;
        if (download != nullptr)
        {
            // Built from pointer and size, since the buffer is not taken to end in a zero byte.
            std::string held(reinterpret_cast<const char*>(download->GetData()), size_t(download->GetDataSize()));
            if (row.state == kWebRequestDone || row.state == kWebRequestHttpError)
            {
                EXPECT_EQ(held, row.downloaded) << row.name;
            }
            download->Release();
        }
        std::vector<std::string> requests = server.Requests();
        // The rows with 33 redirects leave this list empty, which skips the comparison.
        if (!row.seen.empty())
        {
            // The sizes must match before the loop, which uses one index for both lists.
            ASSERT_EQ(requests.size(), row.seen.size()) << row.name;
            for (size_t i = 0; i < requests.size(); ++i)
            {
                EXPECT_EQ(RequestLine(requests[i]), row.seen[i].first) << row.name << " #" << i;
                EXPECT_EQ(RequestBody(requests[i]), row.seen[i].second) << row.name << " #" << i;
            }
        }
        // The line ending in each expected text fixes where the value stops: "Content-Length:
        // 19\r\n" does not match a length of 190.
        for (const std::string& header : row.headersSeen)
            EXPECT_NE(requests.at(0).find(header), std::string::npos) << row.name << ": " << header;
        // The last use of the request in this row. The count after the loop relies on each row
        // giving up its request.
        TrelmWebRequest::Release(request);
    }
    EXPECT_EQ(GetTrelmWebRequestManager().GetRequestCount(), 0u);
    // The one record: the 302 without a download handler's warning.
    std::vector<std::string> messages;
    // Allocator region notes are left out, as they have nothing to do with the requests and would
    // upset the exact count.
    for (const std::string& message : log.Messages())
        if (!IsAllocatorRegionNote(message))
            messages.push_back(message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("/next expects a GET, but DownloadHandler is not set"), std::string::npos) << messages[0];
}

namespace
{
// Counts the abort notices; can act inside a data delivery.
class CountingDownload : public DownloadHandlerBuffer
{
public:
    // The caller owns the new handler and ends with Release, even after giving it to a request.
    static CountingDownload* Make() { return TRELM_NEW(CountingDownload, kMemWebRequest)(); }
    // Atomic, so the test can read the count while a notice arrives on another thread.
    std::atomic<int> aborts{0};
    // Runs once, at the first delivery, after the bytes have been stored.
    std::function<void()> onData;
    void OnAbort() override
    {
        ++aborts;
        DownloadHandlerBuffer::OnAbort();
    }
    uint32_t ReceiveData(const void* bytes, uint32_t length) override
    {
        uint32_t taken = DownloadHandlerBuffer::ReceiveData(bytes, length);
        // The action is taken out before it runs, so neither a nested call nor the next delivery
        // can run it again.
        if (auto action = std::exchange(onData, nullptr))
            action();
        return taken;
    }
};

std::string UrlOf(const LoopbackHttpServer& server, const char* host = "127.0.0.1", const char* scheme = "http")
{
    return std::string(scheme) + "://" + host + ":" + std::to_string(server.Port()) + "/";
}
} // namespace

TEST_F(TrelmWebRequestEndToEnd, AbortInEachState)
{
    TestWatchdog watchdog("web request aborts", std::chrono::seconds(120));
    // Before Begin: Begin answers 17 and the request ends at once.
    {
        TrelmWebRequest* request = TrelmWebRequest::Create();
        CountingDownload* download = CountingDownload::Make();
        request->SetDownloadHandler(download);
        // An abort before Begin leaves the state at created. It is Begin that turns it into the
        // network error, and by then the handler has been told once.
        request->Abort();
        EXPECT_EQ(request->GetState(), kWebRequestCreated);
        EXPECT_EQ(request->Begin(), kWebErrorAborted);
        EXPECT_EQ(request->GetState(), kWebRequestNetworkError);
        EXPECT_EQ(download->aborts.load(), 1);
        TrelmWebRequest::Release(request);
        download->Release();
    }
    // During the body, from inside the handler's data call: told once, ended with 17.
    {
        LoopbackResponse slow = Answer(200, {}, {"abc", "def", "ghi"});
        // The delay spreads the three parts out, so the abort from the first delivery falls while
        // the body is still arriving.
        slow.delayMilliseconds = 100;
        LoopbackHttpServer server({slow});
        TrelmWebRequest* request = TrelmWebRequest::Create();
        request->SetUrl(UrlOf(server).c_str());
        CountingDownload* download = CountingDownload::Make();
        // The raw pointer stays valid because this test keeps its reference until the request is
        // done.
        download->onData = [request] { request->Abort(); };
        request->SetDownloadHandler(download);
        ASSERT_EQ(request->Begin(), kWebErrorOK);
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
        EXPECT_EQ(request->GetState(), kWebRequestNetworkError);
        EXPECT_EQ(request->GetResult(), kWebErrorAborted);
        EXPECT_EQ(download->aborts.load(), 1);
        // The full body has nine bytes, so a smaller size shows that the abort cut it short.
        EXPECT_LT(download->GetDataSize(), 9u);
        // After completion only the code changes: nothing else is told.
        TrelmWebRequest::Release(request);
        download->Release();
    }
    {
        LoopbackHttpServer server({Answer(200, {}, {"ok"})});
        TrelmWebRequest* request = TrelmWebRequest::Create();
        request->SetUrl(UrlOf(server).c_str());
        CountingDownload* download = CountingDownload::Make();
        request->SetDownloadHandler(download);
        ASSERT_EQ(request->Begin(), kWebErrorOK);
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
        // The request has already finished: its result becomes aborted, but the state stays done
        // and the handler gets no notice.
        request->Abort();
        EXPECT_EQ(request->GetState(), kWebRequestDone);
        EXPECT_EQ(request->GetResult(), kWebErrorAborted);
        EXPECT_EQ(download->aborts.load(), 0);
        // Having been sent takes precedence over the late abort, so the answer is already sent
        // rather than aborted. The URL is locked as well.
        EXPECT_EQ(request->Begin(), kWebErrorAlreadySent);
        EXPECT_EQ(request->SetUrl("http://127.0.0.1/other"), kWebErrorCannotModifyRequest);
        TrelmWebRequest::Release(request);
        download->Release();
    }
}

// The creator's reference released right after Begin: the request completes and goes.
TEST_F(TrelmWebRequestEndToEnd, ReleasedWhileSending)
{
    LoopbackHttpServer server({Answer(200, {}, {"kept"})});
    TrelmWebRequest* request = TrelmWebRequest::Create();
    request->SetUrl(UrlOf(server).c_str());
    // The test keeps its own reference to the handler, which lets it read the data after the
    // request has gone.
    DownloadHandlerBuffer* download = DownloadHandlerBuffer::Create(nullptr);
    request->SetDownloadHandler(download);
    ASSERT_EQ(request->Begin(), kWebErrorOK);
    TrelmWebRequest::Release(request);
    // The request pointer may be dead by now, so the wait goes by the manager's count instead of
    // IsDone.
    EXPECT_TRUE(PumpUntil([] { return GetTrelmWebRequestManager().GetRequestCount() == 0; }));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(download->GetData()), size_t(download->GetDataSize())), "kept");
    EXPECT_TRUE(download->IsDone());
    download->Release();
}

TEST_F(TrelmWebRequestEndToEnd, HttpsWithTheTestAnchors)
{
    TestWatchdog watchdog("web request HTTPS", std::chrono::seconds(120));
    const TestCertificates& certs = GetTestCertificates();
    // Set before the first request, so both hosts are judged against the test's own anchors.
    URLSessionAnchors::SetAnchorFileForTests(certs.anchorFile.c_str());
    // The server presents the leaf followed by the intermediate, and signs with the leaf's key.
    LoopbackTls tls{{certs.localhostLeaf.der, certs.intermediate.der}, certs.localhostLeaf.keyDer, {}};
    for (const char* host : {"localhost", "127.0.0.1"})
    {
        LoopbackHttpServer server({Answer(200, {}, {"secure"})}, &tls);
        TrelmWebRequest* request = TrelmWebRequest::Create();
        request->SetUrl(UrlOf(server, host, "https").c_str());
        ASSERT_EQ(request->Begin(), kWebErrorOK);
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
        bool valid = std::string(host) == "localhost";
        EXPECT_EQ(request->GetResult(), valid ? kWebErrorOK : kWebErrorSSLCertificateError) << host;
        EXPECT_EQ(request->GetState(), valid ? kWebRequestDone : kWebRequestNetworkError) << host;
        TrelmWebRequest::Release(request);
    }
    // The anchor file applies to the whole process, so the test's file is taken out again.
    URLSessionAnchors::SetAnchorFileForTests(nullptr);
}

// Two requests still sending at engine shutdown are aborted and complete.
TEST_F(TrelmWebRequestEndToEnd, ShutdownAbortsWhatIsSending)
{
    TestWatchdog watchdog("web request shutdown", std::chrono::seconds(120));
    LoopbackResponse stalled = Answer(200, {}, {"late"});
    // The stall holds the answers back, so neither request can finish before the shutdown.
    stalled.stallMilliseconds = 3000;
    LoopbackHttpServer first({stalled}), second({stalled});
    std::vector<TrelmWebRequest*> requests;
    for (LoopbackHttpServer* server : {&first, &second})
    {
        TrelmWebRequest* request = TrelmWebRequest::Create();
        request->SetUrl(UrlOf(*server).c_str());
        ASSERT_EQ(request->Begin(), kWebErrorOK);
        requests.push_back(request);
    }
    // Waits until both servers have a connection. Otherwise the shutdown could come before
    // anything was being sent.
    EXPECT_TRUE(PumpUntil([&] { return first.Connections() == 1 && second.Connections() == 1; }));
    GetTrelmWebRequestManager().Shutdown();
    for (TrelmWebRequest* request : requests)
    {
        // Shutdown need not have finished the requests when it returns, so the test goes on
        // pumping until each one is done.
        EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
        EXPECT_EQ(request->GetResult(), kWebErrorAborted);
        EXPECT_EQ(request->GetState(), kWebRequestNetworkError);
        TrelmWebRequest::Release(request);
    }
    // The fixture does not restore the manager, so the test starts it again for those that follow.
    GetTrelmWebRequestManager().Initialize();
}

// The operation completes on the main thread, once, after the request's last step.
TEST_F(TrelmWebRequestEndToEnd, OperationCompletesOnTheMainThread)
{
    TestWatchdog watchdog("web request operation", std::chrono::seconds(120));
    LoopbackHttpServer server({Answer(200, {}, {"body"})});
    TrelmWebRequest* request = TrelmWebRequest::Create();
    request->SetUrl(UrlOf(server).c_str());
    core::string message;
    TrelmWebRequestAsyncOperation* operation = request->BeginWebRequest(message);
    ASSERT_NE(operation, nullptr);
    EXPECT_TRUE(message.empty());
    // Without handlers the progress is 0 until the request is done; a fast answer may already
    // have finished it on a worker (only the operation's completion waits for the main thread).
    const float progress = operation->GetProgress();
    EXPECT_TRUE(progress == 0.0f || (progress == 1.0f && request->IsDone())) << progress;
    // Filled in by the completion callback. It lives on this stack, so it must stay in scope until
    // the callback has run.
    struct Seen
    {
        int calls = 0;
        std::thread::id thread;
        WebRequestState state = kWebRequestCreated;
        TrelmWebRequest* request = nullptr;
    } seen;
    seen.request = request;
    // Without an owner only the clean-up runs: it marks the completion.
    operation->SetCoroutineCallback(
        [](Object*, void*) {}, nullptr, &seen,
        [](void* data) {
            Seen& s = *static_cast<Seen*>(data);
            ++s.calls;
            s.thread = std::this_thread::get_id();
            // The request can still be read here because the operation holds it until its
            // completion is over.
            s.state = s.request->GetState();
        });
    // The creator lets go: the operation keeps the request.
    TrelmWebRequest::Release(request);
    // From the release above on, the test must not use the request pointer itself. It watches the
    // callback's own record instead.
    EXPECT_TRUE(PumpUntil([&] { return seen.calls > 0; }));
    EXPECT_EQ(seen.calls, 1);
    // PumpUntil runs the main-thread jobs on the test's thread, so the callback must have run on
    // that thread.
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(seen.state, kWebRequestDone);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    // A completed operation has let go of its request and returns null for it.
    EXPECT_EQ(operation->GetRequest(), nullptr);
    // The operation is a separate object with its own reference. The count then shows that the
    // request is gone too.
    SharedObject::Release(operation);
    EXPECT_TRUE(PumpUntil([] { return GetTrelmWebRequestManager().GetRequestCount() == 0; }));
}

TEST_F(TrelmWebRequestEndToEnd, BeginWebRequestRefusals)
{
    // Aborted first: null and no exception text.
    TrelmWebRequest* aborted = TrelmWebRequest::Create();
    // The null result means an abort here and a repeated send further down. Only the message tells
    // the two apart.
    aborted->Abort();
    core::string message;
    EXPECT_EQ(aborted->BeginWebRequest(message), nullptr);
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(aborted->GetState(), kWebRequestNetworkError);
    TrelmWebRequest::Release(aborted);
    // Sent already: the exception text.
    LoopbackHttpServer server({Answer(200, {}, {"x"})});
    TrelmWebRequest* request = TrelmWebRequest::Create();
    request->SetUrl(UrlOf(server).c_str());
    ASSERT_EQ(request->Begin(), kWebErrorOK);
    // The message is still empty from the first half, so the text checked next comes from this
    // call.
    EXPECT_EQ(request->BeginWebRequest(message), nullptr);
    EXPECT_STREQ(message.c_str(), "TrelmWebRequest has already been sent; cannot begin sending the request again");
    // The refused second start leaves the first one running, and it is pumped to its end before
    // the release.
    EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); }));
    TrelmWebRequest::Release(request);
}

// The module's row starts tracking at its load and, at its unload, aborts what still sends.
TEST_F(TrelmWebRequestEndToEnd, ModuleRowDrivesTheManager)
{
    // SetUp has already initialised the manager, so the module's clean-up is run first to get an
    // uninitialised one.
    CleanupTrelmWebRequestModule();
    EXPECT_FALSE(GetTrelmWebRequestManager().IsInitialized());
    {
        TestLogCapture log;
        // Creation still returns an object that has to be released, but the manager does not count
        // it and an error is logged.
        TrelmWebRequest* untracked = TrelmWebRequest::Create();
        EXPECT_EQ(GetTrelmWebRequestManager().GetRequestCount(), 0u);
        TrelmWebRequest::Release(untracked);
        ASSERT_FALSE(log.Messages().empty());
        EXPECT_EQ(log.Messages().back(), "Cannot create web request without initializing the system");
    }
    // Registering initialises the manager again, which also leaves it ready for the next test.
    RegisterTrelmWebRequestModule();
    EXPECT_TRUE(GetTrelmWebRequestManager().IsInitialized());
    TrelmWebRequest* tracked = TrelmWebRequest::Create();
    EXPECT_EQ(GetTrelmWebRequestManager().GetRequestCount(), 1u);
    TrelmWebRequest::Release(tracked);
    EXPECT_EQ(GetTrelmWebRequestManager().GetRequestCount(), 0u);
}

namespace
{
// A buffer handler that runs an action inside the request's call of the chosen kind.
class HookedDownload : public DownloadHandlerBuffer
{
public:
    static HookedDownload* Make() { return TRELM_NEW(HookedDownload, kMemWebRequest)(); }
    // Names the call that triggers the action: "start", "data" or "complete". Any other text never
    // matches.
    std::string at;
    std::function<void()> action;
    TrelmWebRequestError OnStart() override
    {
        // Runs before the base class has started, unlike the data and completion hooks, which run
        // after the base class has done its part.
        Act("start");
        return DownloadHandlerBuffer::OnStart();
    }
    uint32_t ReceiveData(const void* bytes, uint32_t length) override
    {
        uint32_t taken = DownloadHandlerBuffer::ReceiveData(bytes, length);
        Act("data");
        return taken;
    }
    void CompleteContent() override
    {
        DownloadHandlerBuffer::CompleteContent();
        Act("complete");
    }
    void Act(const char* kind)
    {
        // The action is emptied before it runs. It therefore fires once, even though "data" can
        // occur for several deliveries.
        if (at == kind)
            if (auto run = std::exchange(action, nullptr))
                run();
    }
};

// A global, because the redirect resolver is a plain function pointer that carries no state of its
// own.
std::function<void()> s_InsideResolve;

bool HookedResolve(const char* url, const char* location, core::string& resolved)
{
    // Taken out before the call, so the action runs for one redirect only. The location is still
    // resolved afterwards, even if the action aborted or released the request.
    if (auto run = std::exchange(s_InsideResolve, nullptr))
        run();
    return JoinLocation(url, location, resolved);
}
} // namespace

// Each call the request makes (the handler's start, data and completion, the redirect's
// resolution) aborts the request, or drops the creator's last reference, from inside: the
// request still finishes and goes.
TEST_F(TrelmWebRequestEndToEnd, AbortedOrReleasedInsideEachCallback)
{
    TestWatchdog watchdog("web request callbacks", std::chrono::seconds(120));
    // Replaces the resolver set by the fixture, and TearDown clears it.
    TrelmWebRequest::SetRedirectResolver(&HookedResolve);
    // Four places, each tried with an abort and with a release, make eight runs.
    for (const char* at : {"start", "data", "complete", "resolve"})
    {
        for (bool release : {false, true})
        {
            const std::string name = std::string(at) + (release ? ", released" : ", aborted");
            // The redirect makes the resolver run and the second answer has a body, so one script
            // reaches all four places.
            LoopbackHttpServer server({Answer(302, {{"Location", "/next"}}), Answer(200, {}, {"abc", "def"})});
            TrelmWebRequest* request = TrelmWebRequest::Create();
            request->SetUrl(UrlOf(server).c_str());
            HookedDownload* download = HookedDownload::Make();
            request->SetDownloadHandler(download);
            // In the release case the action gives up the test's only reference, so the test must
            // not touch the request once Begin has been called.
            std::function<void()> action = [request, release] {
                if (release)
                    TrelmWebRequest::Release(request);
                else
                    request->Abort();
            };
            // Resolving is not a call on the handler, so this action goes through the global.
            if (std::string(at) == "resolve")
                s_InsideResolve = action;
            else
            {
                download->at = at;
                download->action = action;
            }
            ASSERT_EQ(request->Begin(), kWebErrorOK) << name;
            if (release)
            {
                // With the reference gone, the manager's count is the only sign that the request
                // ended. The handler, which the test still holds, shows whether it completed or
                // was aborted.
                EXPECT_TRUE(PumpUntil([] { return GetTrelmWebRequestManager().GetRequestCount() == 0; })) << name;
                EXPECT_TRUE(download->IsDone() || download->IsAborted()) << name;
            }
            else
            {
                EXPECT_TRUE(PumpUntil([&] { return request->IsDone(); })) << name;
                EXPECT_EQ(request->GetResult(), kWebErrorAborted) << name;
                EXPECT_EQ(request->GetState(), kWebRequestNetworkError) << name;
                // An abort leaves the test's reference alone, so it is released here, once the
                // results have been read.
                TrelmWebRequest::Release(request);
            }
            // Waits for the count to reach zero in both cases, so the next round starts with no
            // request left over.
            EXPECT_TRUE(PumpUntil([] { return GetTrelmWebRequestManager().GetRequestCount() == 0; })) << name;
            download->Release();
        }
    }
    // Drops an action that no redirect consumed, since its request pointer would be stale in a
    // later test.
    s_InsideResolve = nullptr;
}
