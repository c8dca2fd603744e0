/*
 * Drives TransportiPhone through transmissions, either against a loopback server over the
 * platform's web calls or against scripted sessions that report only when told. A TransportRun
 * owns the transport; its Send waits on the CompletionSink and closes the transport, so the checks
 * after it read settled results. The sink and both handlers can run an action inside a callback,
 * which is how aborts and destruction are placed at chosen points. The platform hooks and the
 * anchor file are process-wide, and the tests that change them set them back at their end.
 */
#include "Modules/TrelmWebRequest/Public/CertificateHandler.h"
#include "Modules/TrelmWebRequest/Public/DownloadHandlerBuffer.h"
#include "Modules/TrelmWebRequest/Public/HeaderHelper.h"
#include "Modules/TrelmWebRequest/Public/StatusHelper.h"
#include "Modules/TrelmWebRequest/Public/TransportVFS.h"
#include "Modules/TrelmWebRequest/Public/TransportiPhone.h"
#include "Modules/TrelmWebRequest/Public/UploadHandlerRaw.h"
#include "Modules/TLS/TLSCertificates.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/URLSession/SystemAnchors.h"
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The platform's web calls installed for the test's duration.
class TransportWebCalls
{
public:
    // Only the web request group of the copy is replaced, so the other hooks go on as they were.
    // The full set is saved before the change, for the destructor to put back.
    TransportWebCalls() : m_Saved(GetPlatformHooks())
    {
        PlatformHooks calls = m_Saved;
        FillWebRequestCalls(calls.webRequests);
        SetPlatformHooks(calls);
    }
    ~TransportWebCalls() { SetPlatformHooks(m_Saved); }

private:
    PlatformHooks m_Saved;
};

// Counts completions; runs an action inside the first, before the completion is counted (a
// waiter goes on once it is).
struct CompletionSink : WebRequestCompletion
{
    // Guards the count, the error and the action while a completion may come from another thread.
    // The tests read the results unlocked, which holds only once the wait and the close are over.
    std::mutex lock;
    std::condition_variable changed;
    int completions = 0;
    TrelmWebRequestError error = kWebErrorOK;
    std::function<void()> inside;

    void OnTransportComplete(TrelmWebRequestError code) override
    {
        // The action is moved out under the lock but run without it, so it can take as long as it
        // needs, or destroy the transport, with the lock free.
        std::function<void()> action;
        {
            std::lock_guard hold(lock);
            action = std::move(inside);
            // A moved-from std::function has no specified content, so it is emptied by hand; a
            // second completion then finds nothing to run.
            inside = nullptr;
        }
        if (action)
            action();
        {
            // Counted only after the action has returned. A waiter let go earlier could read
            // run.transport while the action is still deleting it.
            std::lock_guard hold(lock);
            ++completions;
            error = code;
        }
        changed.notify_all();
    }

    // False after 30 seconds without a completion. The count is tested before the first sleep, so
    // a completion that came before this call, even inside the transport's Send, is not missed.
    bool Wait()
    {
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30), [&] { return completions > 0; });
    }
};

// A download handler that can run an action inside each of its calls from the transport.
class ActingDownload : public DownloadHandler
{
public:
    std::string body;
    int lengthCalls = 0;
    uint64_t announced = 0;
    // Names the callback the action runs in. A text that matches none of them leaves the action
    // unrun.
    std::string actAt; // "length", "data", "headers"
    std::function<void()> action;

    // The bytes are stored before the action runs, so data that arrives with the aborting call is
    // already in the body. The full length is answered: nothing is left over.
    uint32_t ReceiveData(const void* bytes, uint32_t length) override
    {
        body.append(static_cast<const char*>(bytes), length);
        Act("data");
        return length;
    }
    void ReceiveContentLength(uint64_t length) override
    {
        ++lengthCalls;
        announced = length;
        Act("length");
    }
    // The base class handles the headers before the action, which may abort the transmission.
    void OnHeadersReceived(const HeaderHelper& headers) override
    {
        DownloadHandler::OnHeadersReceived(headers);
        Act("headers");
    }
    void CompleteContent() override {}
    // Points into the body, so it holds only until the next ReceiveData, whose append may move the
    // bytes.
    const uint8_t* GetData() const override { return reinterpret_cast<const uint8_t*>(body.data()); }
    uint64_t GetCapacity() const override { return body.size(); }
    uint64_t GetDataSize() const override { return body.size(); }
    float GetProgress() const override { return 0; }

private:
    // Empties the action before running it, so it runs at most once, even if it leads back into
    // the same callback. With "data" and two data calls, the first runs it and the second finds
    // none.
    void Act(const char* at)
    {
        if (action && actAt == at)
        {
            auto run = std::move(action);
            action = nullptr;
            run();
        }
    }
};

// Gives a fixed answer to the certificate question, after noting how many certificates it was
// handed and running its action. In the tests below 1 lets the transmission go on and 0 ends it
// with kWebErrorAborted.
class AnsweringCertificates : public CertificateHandler
{
public:
    explicit AnsweringCertificates(int answer) : m_Answer(answer) {}
    int ValidateCertificate(TLSCertificateList* chain) override
    {
        TLSErrorState es{kTLSErrorStateMagic, 0, 0};
        certificates = int(TLS::GetCertificateCount(chain, &es));
        // Unlike the download handler's, this action stays set and would run again on a second
        // question. The answer is read after it, so the action must not destroy this handler.
        if (action)
            action();
        return m_Answer;
    }
    // Stays -1 while the handler has not been asked, which a start of 0 could not tell from an
    // empty chain.
    int certificates = -1;
    std::function<void()> action;

private:
    int m_Answer;
};

// The edit runs last, over the defaults and the body parts. It is a plain function pointer, so a
// lambda given here cannot capture anything.
LoopbackResponse Reply(std::vector<std::string> parts, void (*edit)(LoopbackResponse&) = nullptr)
{
    LoopbackResponse response;
    response.bodyParts = std::move(parts);
    if (edit != nullptr)
        edit(response);
    return response;
}

// Takes what follows the first blank line just as the server saw it. A chunked body keeps its
// framing: an upload of "abc" is seen as "3\r\nabc\r\n0\r\n\r\n".
std::string SeenBody(const std::string& request)
{
    size_t end = request.find("\r\n\r\n");
    // The check must come before the addition: npos + 4 wraps round to 3, and the request from its
    // fourth character on would pass for a body.
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

struct Transmission
{
    // Left empty in most rows of the table, which fills in its server's address once the port is
    // known.
    std::string url;
    int32_t method = kWebRequestGet;
    std::string upload; // with an upload handler when not empty, or when withUpload
    bool withUpload = false;
    bool chunked = false;
    bool withDownload = true;
    uint64_t timeoutMs = 0;
    // Borrowed: the test that made the handler releases it, after Send has closed the transport.
    CertificateHandler* certificates = nullptr;
};

// One transmission through a TransportiPhone, from Send to its completion.
struct TransportRun
{
    CompletionSink sink;
    // Made by Send when the transmission wants one, or set beforehand by a test that needs its
    // action in place. The destructor releases it in both cases.
    ActingDownload* download = nullptr;
    StatusHelper response;
    HeaderHelper headers;
    TransportiPhone* transport = TRELM_NEW(TransportiPhone, kMemWebRequest)();
    // The answer of the transport's Send alone; how the transmission ended is in the sink and the
    // transport.
    TrelmWebRequestError sent = kWebErrorOK;

    // The transport goes first, while the sink, response and headers it was given pointers to
    // still exist: members are destroyed only after this body. The pointer is null when a
    // completion has already destroyed the transport.
    ~TransportRun()
    {
        TRELM_DELETE(transport, kMemWebRequest);
        if (download != nullptr)
            download->Release();
    }

    // Blocks until the transmission is over and the transport closed. A download handler already
    // set is kept, and is passed on even if the transmission asks for none.
    void Send(const Transmission& t)
    {
        WebRequestSendParams params;
        params.url = core::string(t.url.c_str());
        params.method = t.method;
        params.chunked = t.chunked ? 1 : 0;
        params.timeoutMs = t.timeoutMs;
        params.headers = &headers;
        params.response = &response;
        params.completion = &sink;
        params.certificateHandler = t.certificates;
        UploadHandlerRaw* upload = nullptr;
        if (!t.upload.empty() || t.withUpload)
            upload = UploadHandlerRaw::CreateFromBytes(t.upload.data(), t.upload.size());
        params.uploadHandler = upload;
        if (t.withDownload && download == nullptr)
            download = new ActingDownload();
        params.downloadHandler = download;
        sent = transport->Send(params);
        // Only an accepted send is waited for. After a refusal no completion need come, and the
        // wait could run its full 30 seconds before failing.
        if (sent == kWebErrorOK)
        {
            EXPECT_TRUE(sink.Wait()) << t.url;
        }
        // The platform's last call may still be running: closing waits for it.
        if (transport != nullptr)
            transport->Close();
        // Kept until the transport is closed, since the transmission may read from it up to then.
        if (upload != nullptr)
            upload->Release();
    }
};
} // namespace

// Each row one transmission against the loopback server: the result, the response and what the
// server saw.
TEST(TransportiPhoneTests, EndToEndTable)
{
    TestWatchdog watchdog("TransportiPhone table", std::chrono::seconds(180));
    TransportWebCalls calls;
    // 3000 + 3 = 3003 bytes, the Content-Length its row expects. The different tail shows whether
    // the end of the body arrived in its place.
    const std::string upload = std::string(3000, 'x') + "end";
    struct Row
    {
        const char* name;
        LoopbackResponse response;
        Transmission transmission;
        TrelmWebRequestError error;  // GetError
        TrelmWebRequestError result; // GetResult
        int64_t code;
        std::string handlerBody;
        std::vector<std::string> requestHas; // texts of the request the server saw
        std::string requestBody;
        // Text the request must not contain; empty checks nothing.
        std::string requestLacks;
    } rows[] = {
        {"GET 200", Reply({"hello"}), {}, kWebErrorOK, kWebErrorOK, 200, "hello", {"GET / HTTP/1.1\r\n", "Content-Length: 0\r\n"}, "", "Transfer-Encoding"},
        {"404", Reply({"missing"}, [](LoopbackResponse& r) { r.status = 404; r.reason = "Not Found"; }), {}, kWebErrorGenericHttpError,
         kWebErrorGenericHttpError, 404, "missing", {}, "", ""},
        {"POST with a body", Reply({"ok"}), [&] { Transmission t; t.method = kWebRequestPost; t.upload = upload; return t; }(), kWebErrorOK, kWebErrorOK, 200, "ok",
         {"POST / HTTP/1.1\r\n", "Content-Length: 3003\r\n"}, upload, ""},
        {"PUT chunked", Reply({"ok"}), [&] { Transmission t; t.method = kWebRequestPut; t.upload = "abc"; t.chunked = true; return t; }(), kWebErrorOK, kWebErrorOK, 200, "ok",
         {"PUT / HTTP/1.1\r\n", "Transfer-Encoding: chunked\r\n"}, "3\r\nabc\r\n0\r\n\r\n", "Content-Length"},
        {"an empty upload", Reply({"ok"}), [&] { Transmission t; t.method = kWebRequestPost; t.withUpload = true; return t; }(), kWebErrorOK, kWebErrorOK, 200, "ok",
         {"Content-Length: 0\r\n"}, "", ""},
        {"HEAD", Reply({"12345"}, [](LoopbackResponse& r) { r.headOnly = true; }), [&] { Transmission t; t.method = kWebRequestHead; return t; }(), kWebErrorOK, kWebErrorOK, 200, "",
         {"HEAD / HTTP/1.1\r\n"}, "", ""},
        // Completed at its headers; its body never reaches the handler.
        {"a 302", Reply({"moved"}, [](LoopbackResponse& r) { r.status = 302; r.reason = "Found"; r.headers = {{"Location", "/next"}}; }), {},
         kWebErrorOK, kWebErrorOK, 302, "", {}, "", ""},
        {"no download handler", Reply({"hello"}), [&] { Transmission t; t.withDownload = false; return t; }(), kWebErrorOK, kWebErrorOK, 200, "", {}, "", ""},
        // A reset may overtake the bytes before it: the body is not checked.
        {"reset mid-body", Reply({"abc", "def"}, [](LoopbackResponse& r) { r.resetMidBody = true; }), {}, kWebErrorCannotConnectToHost,
         kWebErrorCannotConnectToHost, 200, "?", {}, "", ""},
        // Noticed at the next callback after the time is up.
        {"past the timeout", Reply({"a", "b"}, [](LoopbackResponse& r) { r.delayMilliseconds = 400; }), [&] { Transmission t; t.timeoutMs = 200; return t; }(), kWebErrorTimeout,
         kWebErrorTimeout, 200, "", {}, "", ""},
        {"another scheme: refused by the platform", Reply({"x"}), [&] { Transmission t; t.url = "ftp://127.0.0.1/x"; return t; }(), kWebErrorMalformattedUrl, kWebErrorMalformattedUrl, 0, "", {}, "", ""},
    };
    for (Row& row : rows)
    {
        // A new server for each row, so that its list of requests holds this row's alone and can
        // be checked to have exactly one.
        LoopbackHttpServer server({row.response});
        TransportRun run;
        Transmission t = row.transmission;
        // The port is known only now that the server exists. The row for another scheme brings its
        // own address and keeps it.
        if (t.url.empty())
            t.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
        run.Send(t);
        // Holds for the failing rows too: even the refused scheme is accepted by Send and reported
        // through the completion.
        EXPECT_EQ(run.sent, kWebErrorOK) << row.name;
        EXPECT_EQ(run.sink.completions, 1) << row.name;
        // The code handed to the completion and the one the transport keeps must agree.
        EXPECT_EQ(run.sink.error, row.error) << row.name;
        EXPECT_EQ(run.transport->GetError(), row.error) << row.name;
        EXPECT_EQ(run.transport->GetResult(), row.result) << row.name;
        EXPECT_EQ(run.transport->GetResponseCode(), row.code) << row.name;
        // "?" marks a body that is not compared, and the row without a handler has none to
        // compare.
        if (run.download != nullptr && row.handlerBody != "?")
        {
            EXPECT_EQ(run.download->body, row.handlerBody) << row.name;
        }
        // Rows that expect nothing of the request stop here, as the server may not have seen one:
        // the refused scheme would fail the count of 1 below. A row that sets only requestLacks
        // would be skipped as well.
        if (row.requestHas.empty() && row.requestBody.empty())
            continue;
        std::vector<std::string> requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << row.name;
        for (const std::string& text : row.requestHas)
            EXPECT_NE(requests[0].find(text), std::string::npos) << row.name << ": " << text;
        if (!row.requestLacks.empty())
        {
            EXPECT_EQ(requests[0].find(row.requestLacks), std::string::npos) << row.name;
        }
        // Compared in each row that gets this far, so an empty requestBody demands that no body
        // was sent, as in the GET row.
        EXPECT_EQ(SeenBody(requests[0]), row.requestBody) << row.name;
    }
}

// Response headers whose names differ in case become one, values joined with ",".
TEST(TransportiPhoneTests, RepeatedHeadersAreMerged)
{
    TransportWebCalls calls;
    LoopbackHttpServer server({Reply({"ok"}, [](LoopbackResponse& r) { r.headers = {{"X-Tag", "a"}, {"x-tag", "b"}}; })});
    TransportRun run;
    run.Send([&] { Transmission t; t.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/"; return t; }());
    // Looked up in a spelling the server did not send, so the lookup itself has to ignore case.
    const core::string* tag = run.response.GetHeaders().Find("X-TAG");
    ASSERT_NE(tag, nullptr);
    // The stand-in joins a repeated field with ", " before the transport sees it.
    EXPECT_EQ(std::string(tag->c_str()), "a, b");
    // The two bytes of "ok", as announced through ReceiveContentLength.
    EXPECT_EQ(run.download->announced, 2u);
}

// The certificate handler judges the leaf after the system's evaluation; a chain for another
// host never reaches it.
TEST(TransportiPhoneTests, ServerCertificates)
{
    TestWatchdog watchdog("TransportiPhone HTTPS", std::chrono::seconds(120));
    TransportWebCalls calls;
    const TestCertificates& certs = GetTestCertificates();
    // The test chain ends at a root of its own, so the anchor file has to be in place before the
    // first connection is evaluated. Null at the end takes it away again.
    URLSessionAnchors::SetAnchorFileForTests(certs.anchorFile.c_str());
    // The server sends two certificates, the leaf and the intermediate, yet the rows expect the
    // handler to count 1: it is given the leaf alone.
    LoopbackTls tls{{certs.localhostLeaf.der, certs.intermediate.der}, certs.localhostLeaf.keyDer, {}};
    struct Row
    {
        const char* name;
        const char* host;
        int answer;
        bool withHandler;
        TrelmWebRequestError error;
        int certificates; // what the handler was given, -1 not asked
    } rows[] = {
        {"no handler", "localhost", 0, false, kWebErrorOK, -1},
        {"accepted", "localhost", 1, true, kWebErrorOK, 1},
        {"refused", "localhost", 0, true, kWebErrorAborted, 1},
        {"the wrong host", "127.0.0.1", 1, true, kWebErrorSSLCertificateError, -1},
    };
    for (const Row& row : rows)
    {
        LoopbackHttpServer server({Reply({"secure"})}, &tls);
        // Made even for the row that does not pass it on, so that row can check that its count
        // stayed -1.
        auto* handler = new AnsweringCertificates(row.answer);
        TransportRun run;
        // Both host names lead to the same loopback server, but the leaf is not valid for
        // 127.0.0.1. That row would be accepted by its handler, so its error shows that the
        // system's evaluation comes first.
        run.Send([&] { Transmission t; t.url = std::string("https://") + row.host + ":" + std::to_string(server.Port()) + "/"; t.certificates = row.withHandler ? handler : nullptr; return t; }());
        EXPECT_EQ(run.transport->GetError(), row.error) << row.name;
        EXPECT_EQ(handler->certificates, row.certificates) << row.name;
        // Nothing of the body may reach the download handler when the connection was refused.
        EXPECT_EQ(run.download->body, row.error == kWebErrorOK ? "secure" : "") << row.name;
        handler->Release();
    }
    URLSessionAnchors::SetAnchorFileForTests(nullptr);
}

// An abort with nothing pending reports no completion but is remembered: the later Send itself
// answers kWebErrorAborted. No server is needed at the address, and TransportRun does not wait.
TEST(TransportiPhoneTests, AbortedTransportsRefuseToSend)
{
    TransportWebCalls calls;
    TransportRun run;
    run.transport->Abort();
    EXPECT_EQ(run.sink.completions, 0); // nothing was pending
    run.Send([&] { Transmission t; t.url = "http://127.0.0.1:1/"; return t; }());
    EXPECT_EQ(run.sent, kWebErrorAborted);
    EXPECT_EQ(run.transport->GetError(), kWebErrorAborted);
}

// Aborting from inside each call the transport makes, with the completion destroying the
// transport: completion comes once, with 17, and nothing touches the transport after.
TEST(TransportiPhoneTests, AbortedAndDestroyedInsideEachCallback)
{
    TestWatchdog watchdog("TransportiPhone callbacks", std::chrono::seconds(120));
    TransportWebCalls calls;
    const TestCertificates& certs = GetTestCertificates();
    URLSessionAnchors::SetAnchorFileForTests(certs.anchorFile.c_str());
    LoopbackTls tls{{certs.localhostLeaf.der, certs.intermediate.der}, certs.localhostLeaf.keyDer, {}};
    for (const char* at : {"headers", "length", "data", "certificate"})
    {
        // Only a TLS connection asks the certificate question, so that round alone runs over
        // https.
        bool secure = std::string(at) == "certificate";
        LoopbackHttpServer server({Reply({"abc", "def"}, [](LoopbackResponse& r) { r.delayMilliseconds = 50; })}, secure ? &tls : nullptr);
        TransportRun run;
        // Set before Send, which keeps a handler it finds, so the action is ready for the first
        // callback.
        run.download = new ActingDownload();
        // "certificate" matches no callback of the download handler, so in that round its action
        // stays unrun and the abort comes from the certificate handler.
        run.download->actAt = at;
        run.download->action = [&run] { run.transport->Abort(); };
        auto* handler = new AnsweringCertificates(1);
        handler->action = [&run] { run.transport->Abort(); };
        // Deletes the transport from inside its own completion call. Clearing the pointer keeps
        // Send from closing it and the run's destructor from deleting it twice.
        run.sink.inside = [&run] {
            TRELM_DELETE(run.transport, kMemWebRequest);
            run.transport = nullptr;
        };
        run.Send([&] { Transmission t; t.url = std::string(secure ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(server.Port()) + "/"; t.certificates = secure ? handler : nullptr; return t; }());
        // With the transport gone, Close can no longer wait for the platform. Draining the queue
        // lets a late callback run before the count is checked and before the run it might touch
        // goes out of scope.
        TrelmWebOperationQueue()->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(run.sink.completions, 1) << at;
        EXPECT_EQ(run.sink.error, kWebErrorAborted) << at;
        // Null only if the action inside the completion ran.
        EXPECT_EQ(run.transport, nullptr) << at;
        handler->Release();
    }
    URLSessionAnchors::SetAnchorFileForTests(nullptr);
}

// Completion is reported once when the platform's completion and a redirect's headers each
// race an abort from another thread.
TEST(TransportiPhoneTests, CompletionOnceUnderARacingAbort)
{
    TestWatchdog watchdog("TransportiPhone race", std::chrono::seconds(240));
    TransportWebCalls calls;
    // The first connection is answered 200, every later one 302.
    LoopbackHttpServer server({Reply({"x"}), Reply({}, [](LoopbackResponse& r) { r.status = 302; r.headers = {{"Location", "/"}}; })});
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    for (int i = 0; i < 200; ++i)
    {
        TransportRun run;
        // Filled by hand because TransportRun's Send would wait for the completion, leaving
        // nothing for the abort to race.
        WebRequestSendParams params;
        params.url = core::string(url.c_str());
        params.headers = &run.headers;
        params.response = &run.response;
        params.completion = &run.sink;
        // Asserted before the thread is made: a return with the thread still joinable would end
        // the process.
        ASSERT_EQ(run.transport->Send(params), kWebErrorOK);
        std::thread aborter([&] {
            // Sweeps the abort across the life of a transmission: 0 microseconds at i = 0, 25 at i
            // = 1, up to 1975 at i = 79, then from 0 again at 80 and 160.
            std::this_thread::sleep_for(std::chrono::microseconds(25 * (i % 80)));
            run.transport->Abort();
        });
        EXPECT_TRUE(run.sink.Wait());
        // The abort has to be over before the count is read, and before the run it uses is
        // destroyed.
        aborter.join();
        run.transport->Close();
        // The error is not checked, since either side may win; only a second completion would be
        // wrong.
        EXPECT_EQ(run.sink.completions, 1) << i;
    }
}

namespace
{
// Platform sessions of the test's own, reporting only when the test says. Destroying the first
// one finishes its task's completion first, as the platform's destroy waits for a call of the
// task still running.
struct ScriptedSession
{
    const TrelmWebRequestTransportCalls* operations;
    void* transport;
};
// Owns the sessions in the order they were made. Destroying one through the hooks leaves its
// record here, so front() stays the first hop's session.
std::vector<std::unique_ptr<ScriptedSession>> s_Sessions;

// The method, headers and address are ignored: nothing is connected, and the test plays the
// platform's part through the operations kept here.
void* CreateScriptedSession(const TrelmWebRequestTransportCalls* operations, void* transport, const char*, const PlatformWebHeader*, size_t, const char*)
{
    s_Sessions.push_back(std::make_unique<ScriptedSession>(ScriptedSession{operations, transport}));
    return s_Sessions.back().get();
}

void DestroyScriptedSession(void* session)
{
    auto* scripted = static_cast<ScriptedSession*>(session);
    // Only the first session reports from its destroy, which comes during the second hop's Send.
    // The second session's destroy stays silent and cannot add to the count.
    if (scripted == s_Sessions.front().get())
        scripted->operations->complete(scripted->transport);
}
} // namespace

// A 300 completes at its headers while its task goes on; the next hop's Send replaces that
// session, whose late completion is neither the next hop's nor clears its download handler.
TEST(TransportiPhoneTests, APreviousHopsLateCompletionIsNotTheNextHops)
{
    PlatformHooks saved = GetPlatformHooks();
    PlatformHooks calls = saved;
    calls.webRequests.createSession = &CreateScriptedSession;
    // Starting and cancelling do nothing, so the reports come only from the test's own calls and
    // from the destroy.
    calls.webRequests.start = [](void*, int32_t, int32_t, bool) {};
    calls.webRequests.cancel = [](void*) {};
    calls.webRequests.destroySession = &DestroyScriptedSession;
    SetPlatformHooks(calls);
    {
        // Lives in a block of its own: the transport must be destroyed while the scripted calls
        // are installed and s_Sessions still owns the session it holds.
        TransportRun run;
        run.download = new ActingDownload();
        // The second hop writes to its own response, apart from the first hop's 300 and Location.
        StatusHelper next;
        WebRequestSendParams params;
        params.url = "http://127.0.0.1:1/";
        params.headers = &run.headers;
        params.response = &run.response;
        params.completion = &run.sink;
        params.downloadHandler = run.download;
        ASSERT_EQ(run.transport->Send(params), kWebErrorOK);
        // The table given to the first session is used for the second hop's reports as well.
        const TrelmWebRequestTransportCalls& report = *s_Sessions.front()->operations;
        report.statusCode(run.transport, 300);
        report.responseHeader(run.transport, "Location", "/next");
        // The content length comes after the headers and closes them, so the 300 completes here,
        // with no complete call made for the task.
        report.contentLength(run.transport, 0);
        EXPECT_EQ(run.sink.completions, 1) << "a redirect completes at its headers";
        params.response = &next;
        ASSERT_EQ(run.transport->Send(params), kWebErrorOK);
        // By now the first session's destroy has called complete on this same transport; a count
        // of 2 would mean it was taken for the new hop's.
        EXPECT_EQ(run.sink.completions, 1) << "the first task's late completion";
        report.statusCode(run.transport, 200);
        report.contentLength(run.transport, 4);
        report.receivedData(run.transport, "done", 4, 4);
        report.complete(run.transport);
        EXPECT_EQ(run.sink.completions, 2);
        // The bytes arrive only if the late completion left the download handler in place.
        EXPECT_EQ(run.download->body, "done");
    }
    SetPlatformHooks(saved);
    // Emptied so that a repeated run finds its own first session at front().
    s_Sessions.clear();
}

namespace
{
// The platform's own sessions, counted; an abort can be made to arrive while one is being made,
// before the transport has it.
struct CountedSessions
{
    // The platform's unwrapped calls, which the counting ones pass on to.
    PlatformWebRequestCalls real;
    bool abortWhileMaking = false;
    int made = 0;
    int started = 0;
    int destroyed = 0;
};
// At file scope because the counting calls capture nothing and have no other place for their
// state.
CountedSessions s_Counted;

void* MakeCountedSession(const TrelmWebRequestTransportCalls* operations, void* transport, const char* method, const PlatformWebHeader* headers,
                         size_t headerCount, const char* url)
{
    // The real session is made before the abort, so there is one that has to be destroyed.
    void* session = s_Counted.real.createSession(operations, transport, method, headers, headerCount, url);
    ++s_Counted.made;
    // The abort comes from another thread, and the join ends it before the transport is handed the
    // session. If the transport held a lock here that Abort needs, the join would not return.
    if (s_Counted.abortWhileMaking)
        std::thread([transport] { static_cast<TransportiPhone*>(transport)->Abort(); }).join();
    return session;
}
} // namespace

// The session is made outside the transport's session lock (making it takes the delegate's
// lock, which the platform holds around a data call that may abort). An abort arriving while it
// is made ends the transmission once, with 17, and the session is destroyed unstarted; without
// one the session starts and the body arrives.
TEST(TransportiPhoneTests, AnAbortWhileTheSessionIsMadeEndsItUnstarted)
{
    TestWatchdog watchdog("TransportiPhone abort while making", std::chrono::seconds(120));
    PlatformHooks saved = GetPlatformHooks();
    PlatformHooks calls = saved;
    FillWebRequestCalls(calls.webRequests);
    // The real calls are copied before the counting ones replace them below. Copied afterwards,
    // each counting call would call itself without end.
    s_Counted = CountedSessions{calls.webRequests};
    calls.webRequests.createSession = &MakeCountedSession;
    calls.webRequests.start = [](void* session, int32_t streamBody, int32_t timeoutSeconds, bool certificates) {
        ++s_Counted.started;
        s_Counted.real.start(session, streamBody, timeoutSeconds, certificates);
    };
    calls.webRequests.destroySession = [](void* session) {
        ++s_Counted.destroyed;
        s_Counted.real.destroySession(session);
    };
    SetPlatformHooks(calls);
    for (bool abort : {true, false})
    {
        // Counted afresh for each round; the real calls stay as they are.
        s_Counted.made = s_Counted.started = s_Counted.destroyed = 0;
        s_Counted.abortWhileMaking = abort;
        LoopbackHttpServer server({Reply({"body"})});
        TransportRun run;
        run.Send([&] { Transmission t; t.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/"; return t; }());
        // Send accepts the transmission even when the abort came while it was making the session;
        // the abort is told through the completion.
        EXPECT_EQ(run.sent, kWebErrorOK) << abort;
        EXPECT_EQ(run.sink.completions, 1) << abort;
        EXPECT_EQ(run.sink.error, abort ? kWebErrorAborted : kWebErrorOK) << abort;
        EXPECT_EQ(run.download->body, abort ? "" : "body") << abort;
        EXPECT_EQ(s_Counted.made, 1) << abort;
        EXPECT_EQ(s_Counted.started, abort ? 0 : 1) << abort;
        // Already 1 here, before the run is destroyed, because its Send has closed the transport.
        EXPECT_EQ(s_Counted.destroyed, 1) << abort;
        // No connection at all shows that the aborted session did not reach the network.
        EXPECT_EQ(server.Connections(), abort ? 0 : 1) << abort;
    }
    SetPlatformHooks(saved);
}
