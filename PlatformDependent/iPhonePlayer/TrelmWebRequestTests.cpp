/*
 * Runs web requests against a loopback HTTP server and checks, as lines of text, which operations
 * the transport heard and in what order. A test sets up a server and a GlueRun, whose Run creates
 * a session on the kRecording call table, starts it, waits, and destroys the session if it still
 * exists. The callbacks write into the RecordingTransport while the test thread blocks on its
 * condition variable, so the two share state under its lock. Lines are compared after Run returns,
 * when the session is gone.
 */
#include "PlatformDependent/iPhonePlayer/TrelmWebRequest.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSProcessInfo.h"
#include "Platform/Foundation/URLSession/NSURLSession.h"
#include "Platform/Foundation/URLSession/NSURLSessionTask.h"
#include "Platform/Foundation/URLSession/SystemAnchors.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A transport that records each operation as a line, serves an upload from a string, answers
// certificate checks as told, and can destroy its session inside the first operation whose line
// starts with destroyAt.
struct RecordingTransport
{
    // Guards lines, certificate, uploadOffset, destroyAt and ended. The upload text and
    // acceptCertificate are set before the request starts and stay unchanged while it runs, so
    // callbacks read them without the lock.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::vector<uint8_t> certificate;
    std::string upload;
    // Moves in uploadConsumed, not in uploadData, so a piece that was offered but not taken is
    // offered again from the same place.
    size_t uploadOffset = 0;
    bool acceptCertificate = true;
    // A prefix of a recorded line, such as "header" for "header Connection: close". Empty means
    // the session is left for Run to destroy.
    std::string destroyAt;
    NSURLSession* session = nullptr;
    bool ended = false; // completion, or the session destroyed inside an operation

    static RecordingTransport& Of(void* transport) { return *static_cast<RecordingTransport*>(transport); }

    // Works in three steps: store the line and decide under the lock, destroy with the lock free,
    // then publish the end under the lock. Callers must not hold the lock, since std::mutex cannot
    // be taken twice by one thread.
    void Record(const std::string& line)
    {
        bool destroy = false;
        {
            std::lock_guard hold(lock);
            lines.push_back(line);
            if (!destroyAt.empty() && line.rfind(destroyAt, 0) == 0)
            {
                // Cleared on the first match, so a second line with the same prefix, such as
                // another header, cannot destroy the session again.
                destroyAt.clear();
                destroy = true;
            }
        }
        if (destroy)
        {
            // Done without the lock, so a callback arriving during destruction could still record
            // its line instead of deadlocking, and the test would see it.
            TrelmWebRequestDestroySession(session);
            session = nullptr;
        }
        {
            // Set after session became null: Run wakes on ended and then reads session, and this
            // order keeps it from destroying the same session twice.
            std::lock_guard hold(lock);
            ended = ended || destroy || line == "complete";
        }
        changed.notify_all();
    }

    bool WaitFor(const std::string& prefix)
    {
        // The predicate is tested before sleeping, so a line recorded before the call counts too.
        // Returns false if nothing matches within 30 seconds.
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30), [&] {
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
        });
    }

    bool WaitEnded()
    {
        // Waits on the flag rather than on the last line, because a line that triggers destruction
        // is stored before the session is destroyed.
        std::unique_lock hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30), [&] { return ended; });
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard hold(lock);
        return lines;
    }
};

// The lambdas capture nothing; their first argument is the RecordingTransport that Run hands to
// TrelmWebRequestCreateSession, and Of casts it back.
const TrelmWebRequestTransportCalls kRecording = [] {
    TrelmWebRequestTransportCalls calls;
    calls.statusCode = [](void* t, int32_t status) { RecordingTransport::Of(t).Record("status " + std::to_string(status)); };
    calls.responseHeader = [](void* t, const char* name, const char* value) {
        RecordingTransport::Of(t).Record(std::string("header ") + name + ": " + value);
    };
    calls.contentLength = [](void* t, int32_t length) { RecordingTransport::Of(t).Record("length " + std::to_string(length)); };
    calls.receivedData = [](void* t, const void* bytes, int32_t length, int32_t total) {
        // The bytes carry no terminator, so the string is built from the length. Three bytes "abc"
        // of a 7-byte body become "data abc 7".
        RecordingTransport::Of(t).Record("data " + std::string(static_cast<const char*>(bytes), size_t(length)) + " " + std::to_string(total));
    };
    calls.error = [](void* t, int64_t code) { RecordingTransport::Of(t).Record("error " + std::to_string(code)); };
    calls.complete = [](void* t) { RecordingTransport::Of(t).Record("complete"); };
    calls.verifyCertificate = [](void* t, const uint8_t* der, size_t length) {
        RecordingTransport& self = RecordingTransport::Of(t);
        {
            // The bytes are copied in a scope of their own, because Record below takes the same
            // lock.
            std::lock_guard hold(self.lock);
            self.certificate.assign(der, der + length);
        }
        self.Record("certificate");
        return self.acceptCertificate;
    };
    calls.uploadData = [](void* t, int32_t wanted, int32_t* available) -> const void* {
        RecordingTransport& self = RecordingTransport::Of(t);
        size_t offset;
        {
            // Offers what is left, up to the amount wanted, without advancing. With 3000 bytes,
            // offset 2048 and 1024 wanted, 952 are available; at offset 3000 it is 0, which marks
            // the end of the body. The returned pointer refers into upload, so that string must
            // not change during the run.
            std::lock_guard hold(self.lock);
            offset = self.uploadOffset;
        }
        *available = int32_t(std::min<size_t>(size_t(wanted), self.upload.size() - offset));
        self.Record("upload " + std::to_string(wanted) + " " + std::to_string(*available));
        return self.upload.data() + offset;
    };
    calls.uploadConsumed = [](void* t, int32_t count) {
        RecordingTransport& self = RecordingTransport::Of(t);
        {
            std::lock_guard hold(self.lock);
            self.uploadOffset += size_t(count);
        }
        self.Record("consumed " + std::to_string(count));
    };
    return calls;
}();

// One request from creation to destruction. It holds the transport by value, so the pointer given
// to the session stays valid until the run object goes away.
struct GlueRun
{
    RecordingTransport transport;

    // The task ended and every delegate call of it was delivered.
    void WaitForTaskEnd()
    {
        // Needs a live session, since the delegate and its task are reached through it. Run
        // therefore calls this before destroying the session.
        auto* delegate = static_cast<TrelmWebRequestDelegate*>(transport.session->delegate());
        // Polls for at most 3000 times 10 ms, about 30 seconds. The queue is drained only after
        // the task has completed; draining it earlier could miss calls queued later.
        for (int i = 0; i < 3000 && delegate->task()->state() != NSURLSessionTaskStateCompleted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(delegate->task()->state(), NSURLSessionTaskStateCompleted);
        TrelmWebOperationQueue()->waitUntilAllOperationsAreFinished();
    }

    // Starts the request and waits for its completion (or the destruction inside an operation);
    // a request without completion (a redirect) waits for the line given.
    void Run(const std::string& url, const char* method, NSDictionary* headers, bool stream, bool wantCertificate, const char* until = nullptr)
    {
        transport.session = TrelmWebRequestCreateSession(&kRecording, &transport, method, headers, url.c_str());
        TrelmWebRequestStart(transport.session, stream ? 1 : 0, 60, wantCertificate);
        // Not to be combined with destroyAt: WaitForTaskEnd dereferences the session, which Record
        // would have set to null.
        if (until != nullptr)
        {
            EXPECT_TRUE(transport.WaitFor(until)) << url;
            WaitForTaskEnd();
        }
        else
            EXPECT_TRUE(transport.WaitEnded()) << url;
        // Once destroyed the transport hears nothing more.
        if (transport.session != nullptr)
            TrelmWebRequestDestroySession(transport.session);
        transport.session = nullptr;
    }
};

// The caller owns the returned dictionary and must release it, as both upload tests do after Run.
// Each string's creating reference is given up once the dictionary holds it.
NSDictionary* Headers(std::vector<std::pair<std::string, std::string>> fields)
{
    auto* dictionary = new NSDictionary();
    for (const auto& [name, value] : fields)
    {
        auto* text = new NSString(value);
        dictionary->setObjectForKey(text, name.c_str());
        text->release();
    }
    return dictionary;
}

LoopbackResponse Respond(std::vector<std::string> parts, void (*edit)(LoopbackResponse&) = nullptr)
{
    LoopbackResponse response;
    response.bodyParts = std::move(parts);
    // Runs after the body parts are in place, so an edit can append to them. Being a plain
    // function pointer, it takes lambdas without captures only.
    if (edit != nullptr)
        edit(response);
    return response;
}

std::string Url(const LoopbackHttpServer& server, const char* host = "127.0.0.1", const char* scheme = "http")
{
    return std::string(scheme) + "://" + host + ":" + std::to_string(server.Port()) + "/";
}

// Consecutive "data <bytes> <length>" lines as one: a loaded machine may read two of the
// server's writes at once, which changes no byte or length the transport hears.
std::vector<std::string> MergedData(const std::vector<std::string>& lines)
{
    // Lines "data abc 3" and "data de 5" become "data abcde 5": the bytes are joined and the later
    // length is kept. Other lines pass through and end a run of data lines.
    std::vector<std::string> merged;
    for (const std::string& line : lines)
    {
        if (line.rfind("data ", 0) == 0 && !merged.empty() && merged.back().rfind("data ", 0) == 0)
        {
            const std::string& last = merged.back();
            // The 5 skips "data ", and the last space marks where the length begins, so bytes
            // containing spaces survive. In "data abc 7" that space is at 8, giving 8 - 5 = 3
            // bytes.
            const std::string bytes = last.substr(5, last.rfind(' ') - 5) + line.substr(5, line.rfind(' ') - 5);
            merged.back() = "data " + bytes + line.substr(line.rfind(' '));
        }
        else
            merged.push_back(line);
    }
    return merged;
}

std::string BodyOf(const std::string& request)
{
    size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}
} // namespace

TEST(TrelmWebRequestGlueTests, OperationQueueIsFiveTimesTheProcessorsWide)
{
    NSOperationQueue* queue = TrelmWebOperationQueue();
    // Asking twice must give the same queue, which is why WaitForTaskEnd can drain the requests'
    // queue by asking for it again. On 8 active processors the expected width is 40.
    EXPECT_EQ(queue, TrelmWebOperationQueue());
    EXPECT_EQ(queue->name(), kTrelmWebOperationQueueName);
    EXPECT_EQ(queue->maxConcurrentOperationCount(), long(5 * NSProcessInfo::processInfo()->activeProcessorCount()));
}

// Each response as the transport hears it, operation by operation.
TEST(TrelmWebRequestGlueTests, ResponsesReachTheTransportInOrder)
{
    TestWatchdog watchdog("web glue responses", std::chrono::seconds(120));
    struct Row
    {
        const char* name;
        LoopbackResponse response;
        std::vector<std::string> lines;
        // Null waits for completion. The redirect row never completes, so it names its last
        // expected line instead.
        const char* until;
    } rows[] = {
        {"a body in two writes", Respond({"abc", "defg"}, [](LoopbackResponse& r) { r.delayMilliseconds = 400; }),
         {"status 200", "header Content-Length: 7", "header Connection: close", "length 7", "data abc 7", "data defg 7", "complete"}, nullptr},
        {"a redirect: no completion", Respond({}, [](LoopbackResponse& r) { r.status = 302; r.reason = "Found"; r.headers = {{"Location", "/next"}}; }),
         {"status 302", "header Location: /next", "header Content-Length: 0", "header Connection: close", "length 0"}, "length"},
        {"no length: known as data arrives", Respond({"abc", "de"}, [](LoopbackResponse& r) {
             // Without an announced length the second number counts the bytes so far: 3 after
             // "abc", 5 after "de".
             r.framing = LoopbackResponse::Framing::Close;
             r.delayMilliseconds = 400;
         }),
         {"status 200", "header Connection: close", "length 0", "data abc 3", "data de 5", "complete"}, nullptr},
        // Past 2^31 - 1 the length is unknown (0), never wrapped.
        {"a 3 GiB announced length", Respond({"abc"}, [](LoopbackResponse& r) {
             // 3221225472 cut to 32 bits would be -1073741824. The transport hears length 0 and
             // then 2147483647 with the data. Only three bytes follow the head, so the load ends
             // with -1005, connection lost, before completing.
             r.rawHead = "HTTP/1.1 200 OK\r\nContent-Length: 3221225472\r\nConnection: close\r\n\r\n";
         }),
         {"status 200", "header Content-Length: 3221225472", "header Connection: close", "length 0", "data abc 2147483647", "error -1005", "complete"},
         nullptr},
    };
    for (Row& row : rows)
    {
        LoopbackHttpServer server({row.response});
        GlueRun run;
        // Both sides are merged, so a row holds whether its two writes were read apart or
        // together.
        run.Run(Url(server), "GET", nullptr, false, false, row.until);
        EXPECT_EQ(MergedData(run.transport.Lines()), MergedData(row.lines)) << row.name;
    }
}

// The body pulled from the transport in pieces of at most 1,024 bytes, each reported consumed.
TEST(TrelmWebRequestGlueTests, StreamedUploadsPullFromTheTransport)
{
    TestWatchdog watchdog("web glue uploads", std::chrono::seconds(120));
    // 3000 bytes split into 1024, 1024 and 952. As 1024 is no multiple of 26, the second piece
    // starts with 'k' rather than 'a', so a repeated or misplaced piece would change the received
    // body.
    std::string payload(3000, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = char('a' + i % 26);
    for (const std::string& upload : {payload, std::string()})
    {
        LoopbackHttpServer server({Respond({"ok"})});
        GlueRun run;
        run.transport.upload = upload;
        NSDictionary* headers = Headers({{"Content-Length", std::to_string(upload.size())}});
        run.Run(Url(server), "POST", headers, true, false);
        headers->release();
        std::vector<std::string> lines = run.transport.Lines();
        // A piece the full stream refused is asked for again; each piece is consumed once.
        std::vector<std::string> consumed;
        std::string lastAsk;
        for (const std::string& line : lines)
        {
            if (line.rfind("consumed", 0) == 0)
                consumed.push_back(line);
            if (line.rfind("upload", 0) == 0)
                lastAsk = line;
        }
        // An empty upload is still asked for once, answered with 0, and nothing is reported
        // consumed.
        std::vector<std::string> expected =
            upload.empty() ? std::vector<std::string>{} : std::vector<std::string>{"consumed 1024", "consumed 1024", "consumed 952"};
        EXPECT_EQ(consumed, expected) << upload.size();
        EXPECT_EQ(lastAsk, "upload 1024 0") << upload.size();
        EXPECT_EQ(lines.back(), "complete");
        std::vector<std::string> requests = server.Requests();
        // Stops here on a wrong count, since the checks below index the first request.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(BodyOf(requests[0]), upload);
        EXPECT_NE(requests[0].find("POST / HTTP/1.1\r\n"), std::string::npos);
    }
}

// The transport judges only chains the system's evaluation let through, on the leaf's DER.
TEST(TrelmWebRequestGlueTests, ServerCertificatesAsTheTransportJudges)
{
    TestWatchdog watchdog("web glue certificates", std::chrono::seconds(120));
    const TestCertificates& certs = GetTestCertificates();
    URLSessionAnchors::SetAnchorFileForTests(certs.anchorFile.c_str());
    // The self-signed row accepts in the transport yet ends in -1202, untrusted certificate,
    // without the transport being asked. A refusal by the transport shows as -999, cancelled.
    struct Row
    {
        const char* name;
        const TestCertificate* leaf;
        bool want;
        bool accept;
        std::vector<std::string> tail; // the lines after the certificate check, or from the start without one
        bool checked;
    } rows[] = {
        {"not wanted", &certs.localhostLeaf, false, true, {"status 200"}, false},
        {"wanted, accepted", &certs.localhostLeaf, true, true, {"status 200"}, true},
        {"wanted, refused", &certs.localhostLeaf, true, false, {"error -999", "complete"}, true},
        {"an untrusted chain", &certs.selfSignedLeaf, true, true, {"error -1202", "complete"}, false},
    };
    for (const Row& row : rows)
    {
        LoopbackTls tls;
        tls.chainDer.push_back(row.leaf->der);
        // The leaf goes first and its intermediate follows; the self-signed certificate is sent
        // alone.
        if (row.leaf != &certs.selfSignedLeaf)
            tls.chainDer.push_back(certs.intermediate.der);
        tls.keyDer = row.leaf->keyDer;
        LoopbackHttpServer server({Respond({"ok"})}, &tls);
        GlueRun run;
        run.transport.acceptCertificate = row.accept;
        run.Run(Url(server, "localhost", "https"), "GET", nullptr, false, row.want);
        std::vector<std::string> lines = run.transport.Lines();
        auto check = std::find(lines.begin(), lines.end(), "certificate");
        EXPECT_EQ(check != lines.end(), row.checked) << row.name;
        // Cut to the length of the expected tail, so headers and data after "status 200" are not
        // compared. A tail that is too short stays short and fails the comparison.
        std::vector<std::string> tail(check != lines.end() ? check + 1 : lines.begin(), lines.end());
        tail.resize(std::min(tail.size(), row.tail.size()));
        EXPECT_EQ(tail, row.tail) << row.name;
        EXPECT_EQ(lines.back(), "complete") << row.name;
        if (row.checked)
        {
            EXPECT_EQ(run.transport.certificate, row.leaf->der) << row.name;
        }
    }
    URLSessionAnchors::SetAnchorFileForTests(nullptr);
}

// The transport may destroy its session inside any operation: it hears nothing after it.
TEST(TrelmWebRequestGlueTests, TheSessionDestroyedInsideEachOperation)
{
    TestWatchdog watchdog("web glue destruction", std::chrono::seconds(120));
    const TestCertificates& certs = GetTestCertificates();
    URLSessionAnchors::SetAnchorFileForTests(certs.anchorFile.c_str());
    LoopbackTls tls{{certs.localhostLeaf.der, certs.intermediate.der}, certs.localhostLeaf.keyDer, {}};
    const char* operations[] = {"certificate", "status", "header", "length", "data", "upload", "consumed", "error", "complete"};
    for (const char* operation : operations)
    {
        std::string at = operation;
        // The certificate operation needs both a TLS server and a request that wants the check, so
        // this flag drives both.
        bool secure = at == "certificate";
        bool upload = at == "upload" || at == "consumed";
        // An error is heard only if the load fails, so this case has the server reset the
        // connection within the body.
        LoopbackResponse response = at == "error" ? Respond({"abc"}, [](LoopbackResponse& r) { r.resetMidBody = true; r.bodyParts.push_back("def"); })
                                                  : Respond({"abc"});
        LoopbackHttpServer server({response}, secure ? &tls : nullptr);
        GlueRun run;
        run.transport.destroyAt = at;
        // Must match the Content-Length of 2000 sent with the upload cases; the other cases leave
        // it unread.
        run.transport.upload = std::string(2000, 'u');
        NSDictionary* headers = upload ? Headers({{"Content-Length", "2000"}}) : nullptr;
        run.Run(Url(server, secure ? "localhost" : "127.0.0.1", secure ? "https" : "http"), upload ? "POST" : "GET", headers, upload, secure);
        if (headers != nullptr)
            headers->release();
        // Run returns as soon as the session is destroyed. Draining the queue first gives any late
        // operation the chance to be recorded, so that the check on the last line would catch it.
        TrelmWebOperationQueue()->waitUntilAllOperationsAreFinished();
        std::vector<std::string> lines = run.transport.Lines();
        ASSERT_FALSE(lines.empty()) << at;
        // For "header" the last line must be the first header heard: a second one would also start
        // with the prefix, but a following "length" would not.
        EXPECT_EQ(lines.back().rfind(at, 0), 0u) << at << ": heard after it: " << lines.back();
    }
    URLSessionAnchors::SetAnchorFileForTests(nullptr);
}
