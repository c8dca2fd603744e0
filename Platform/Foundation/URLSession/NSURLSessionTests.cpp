/*
 * Runs sessions and tasks end to end against a scripted loopback server, plain or TLS, and
 * compares the calls recorded by the delegate, the body and the counters with what is expected.
 * The tables give each row a server script or certificate chain, a request and its expected calls.
 * A TaskRun ties session, task and delegate together, and its Finish carries the task through to
 * the session's invalidation, so expected lists end in "invalid". The TLS tests replace the anchor
 * file, which is shared state, and reset it when done.
 */
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/URLSession/NSURLRequest.h"
#include "Platform/Foundation/URLSession/NSURLSession.h"
#include "Platform/Foundation/URLSession/NSURLSessionConfiguration.h"
#include "Platform/Foundation/URLSession/NSURLSessionTask.h"
#include "Platform/Foundation/URLSession/SystemAnchors.h"
#include "Platform/Foundation/URLSession/URLSessionDelegateTestSupport.h"
#include "Platform/Foundation/URLSession/URLSessionTaskRunTestSupport.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/Web/LoopbackHttpServer.h"
#include "TestSupport/Web/TestCertificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A port nothing listens on.
uint16_t RefusedPort()
{
    // The port in the zeroed address stays 0, so bind takes a free one picked by the kernel and
    // getsockname reads it back. The socket never listens, and closing it leaves the port without
    // an owner, so a connection there is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on after the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty, since an empty one matches at every
    // position and the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The body of a recorded request, chunks joined.
std::string RequestBody(const std::string& request)
{
    // Without the blank line that ends the head there is no body to speak of, and the result is
    // empty.
    size_t headEnd = request.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return {};
    std::string body = request.substr(headEnd + 4);
    // Only the head is searched, so upload bytes that happen to spell the field cannot switch on
    // the chunk decoding.
    if (request.substr(0, headEnd).find("Transfer-Encoding: chunked") == std::string::npos)
        return body;
    std::string joined;
    // Each pass reads a hexadecimal size line, takes that many bytes and skips the line break
    // after them. For "5\r\nhello\r\n0\r\n\r\n" the first size line ends at 1, the data starts at
    // 3, and the next pass starts at 1 + 2 + 5 + 2 = 10, where the size 0 ends the loop.
    for (size_t at = 0; at < body.size();)
    {
        size_t lineEnd = body.find("\r\n", at);
        size_t size = std::stoul(body.substr(at, lineEnd - at), nullptr, 16);
        if (size == 0)
            break;
        joined += body.substr(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
    return joined;
}

// One end-to-end case: what the server replies, what is requested, how the delegate behaves, and
// then the outcome to compare. Trailing fields left out of a row keep their defaults, which skip
// the connection count and demand an exact body.
struct SessionRow
{
    const char* name;
    std::vector<LoopbackResponse> script;
    TaskSpec task;
    URLSessionTestDelegate::Options options;
    std::vector<std::string> calls; // "{port}" stands for the server's port
    std::string body;
    int connections = -1; // -1: not checked
    // For rows where data may or may not be delivered before the failure: "data" calls are ignored
    // and the body is not compared.
    bool dataOptional = false;
};

// Runs one row on a server made for it. The port is known only once that server is up, so it is
// filled in here, both in the URL and in the expected calls, because redirect entries contain the
// full address.
void CheckRow(const SessionRow& row, LoopbackHttpServer& server, const std::string& port)
{
    TaskSpec task = row.task;
    task.url = Replace(task.url, "{port}", port);
    TaskRun run(task, row.options);
    run.Finish();
    std::vector<std::string> calls = run.delegate->Calls();
    std::vector<std::string> expected;
    for (const std::string& call : row.calls)
        expected.push_back(Replace(call, "{port}", port));
    // Removing the entries from the recorded calls lets both outcomes match the same expected
    // list.
    if (row.dataOptional)
        calls.erase(std::remove(calls.begin(), calls.end(), "data"), calls.end());
    // Added here for every row, so the table lists only the calls that belong to the task.
    expected.push_back("invalid");
    EXPECT_EQ(calls, expected) << row.name;
    if (!row.dataOptional)
    {
        EXPECT_EQ(run.delegate->Body(), row.body) << row.name;
    }
    if (row.connections >= 0)
    {
        EXPECT_EQ(server.Connections(), row.connections) << row.name;
    }
}

// A byte pattern that shows lost or reordered pieces: it begins 7, 138, 13 (269 cut to eight
// bits). As 131 is odd, all 256 values appear before it repeats, so only a shift by a multiple of
// 256 would look the same. At 10,000 bytes it needs about ten fills of a 1,024-byte buffer.
const std::string kUpload = [] {
    std::string bytes(10000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + 7) & 0xFF);
    return bytes;
}();
} // namespace

// Each row one task against the loopback server, the delegate's calls in order.
TEST(NSURLSessionTests, EndToEndTable)
{
    TestWatchdog watchdog("URL session table", std::chrono::seconds(120));
    const std::string base = "http://127.0.0.1:{port}";
    // The delegate turns the redirect down, so the 302 itself becomes the task's response and the
    // task completes without an error.
    auto refuse = [] {
        URLSessionTestDelegate::Options options;
        options.refuseRedirects = true;
        return options;
    };
    // A response entry shows status, expected length and header fields; the length is -1 where
    // chunked or close-delimited framing gives none. Field names are joined without regard to
    // case, so "Set-Cookie: a" and "set-cookie: b" come out as "a, b" under the first spelling.
    // Bodies sent in two pieces still expect a single "data" entry, and the body field checks the
    // bytes. A count of 0 connections proves a request was rejected before reaching the server;
    // the followed 303 needs 2, one for each request.
    const SessionRow rows[] = {
        {"GET 200 with Content-Length, repeated fields joined",
         {Respond({"hello"}, [](LoopbackResponse& r) { r.headers = {{"X-First", "1"}, {"Set-Cookie", "a"}, {"set-cookie", "b"}}; })},
         {base + "/a?b=c"}, {},
         {"response 200 5 [X-First: 1] [Set-Cookie: a, b] [Content-Length: 5] [Connection: close]", "data", "complete 0"}, "hello", 1},
        {"chunked body", {Respond({"ab", "cd"}, [](LoopbackResponse& r) { r.framing = LoopbackResponse::Framing::Chunked; r.delayMilliseconds = 20; })},
         {base + "/"}, {}, {"response 200 -1 [Transfer-Encoding: chunked] [Connection: close]", "data", "complete 0"}, "abcd"},
        {"close-delimited body", {Respond({"ab", "cd"}, [](LoopbackResponse& r) { r.framing = LoopbackResponse::Framing::Close; })},
         {base + "/"}, {}, {"response 200 -1 [Connection: close]", "data", "complete 0"}, "abcd"},
        {"HEAD", {Respond({"hello"}, [](LoopbackResponse& r) { r.headOnly = true; })}, {base + "/", "HEAD"}, {},
         {"response 200 5 [Content-Length: 5] [Connection: close]", "complete 0"}, ""},
        {"100-continue before 200", {Respond({"ok"}, [](LoopbackResponse& r) { r.interimContinue = true; })}, {base + "/"}, {},
         {"response 200 2 [Content-Length: 2] [Connection: close]", "data", "complete 0"}, "ok"},
        {"404", {Respond({"nope"}, [](LoopbackResponse& r) { r.status = 404; r.reason = "Not Found"; })}, {base + "/"}, {},
         {"response 404 4 [Content-Length: 4] [Connection: close]", "data", "complete 0"}, "nope"},
        {"302 refused by the delegate", {Respond({}, [](LoopbackResponse& r) { r.status = 302; r.reason = "Found"; r.headers = {{"Location", "/elsewhere"}}; })},
         {base + "/start"}, refuse(),
         {"redirect 302 http://127.0.0.1:{port}/elsewhere GET", "response 302 0 [Location: /elsewhere] [Content-Length: 0] [Connection: close]", "complete 0"},
         "", 1},
        {"303 after a POST followed as a GET",
         {Respond({}, [](LoopbackResponse& r) { r.status = 303; r.reason = "See Other"; r.headers = {{"Location", "next"}}; }), Respond({"final"})},
         {base + "/dir/form", "POST", {{"Content-Length", "0"}}}, {},
         {"redirect 303 http://127.0.0.1:{port}/dir/next GET", "response 200 5 [Content-Length: 5] [Connection: close]", "data", "complete 0"}, "final", 2},
        {"a redirect to a file URL is not followed",
         {Respond({}, [](LoopbackResponse& r) { r.status = 302; r.headers = {{"Location", "file:///etc/passwd"}}; })}, {base + "/"}, {},
         {"redirect 302 file:///etc/passwd GET", "complete -1002"}, "", 1},
        {"a stall longer than the timeout", {Respond({"late"}, [](LoopbackResponse& r) { r.stallMilliseconds = 1500; })},
         {base + "/", "GET", {}, false, 0.3}, {}, {"response 200 4 [Content-Length: 4] [Connection: close]", "complete -1001"}, ""},
        {"a reset mid-body", {Respond({"ab", "cd"}, [](LoopbackResponse& r) { r.resetMidBody = true; r.delayMilliseconds = 100; })}, {base + "/"}, {},
         {"response 200 4 [Content-Length: 4] [Connection: close]", "complete -1005"}, "", -1, true},
        {"a refused port", {Respond({})}, {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/"}, {}, {"complete -1004"}, "", 0},
        {"a name under .invalid", {Respond({})}, {"http://nohost.invalid/"}, {}, {"complete -1003"}, "", 0},
        {"a malformed status line", {Respond({}, [](LoopbackResponse& r) { r.rawHead = "HTTP/1.1 2OO OK\r\n\r\n"; })}, {base + "/"}, {},
         {"complete -1011"}, "", 1},
        {"a method that is no token", {Respond({})}, {base + "/", "GE T"}, {}, {"complete -1000"}, "", 0},
        {"a header value with a bare LF", {Respond({})}, {base + "/", "GET", {{"X-Bad", "a\nb"}}}, {}, {"complete -1000"}, "", 0},
        {"Content-Length and transfer-encoding", {Respond({})}, {base + "/", "POST", {{"Content-Length", "5"}, {"transfer-encoding", "chunked"}}, true},
         {}, {"complete -1000"}, "", 0},
        {"an ftp URL", {Respond({})}, {"ftp://127.0.0.1/"}, {}, {"complete -1002"}, "", 0},
        {"the delegate cancels the response", {Respond({"x"})}, {base + "/"}, [] {
             // Refusing the response ends the task the way a cancel does: -999, and no "data" call
             // although the server has a body to send.
             URLSessionTestDelegate::Options options;
             options.refuseResponse = true;
             return options;
         }(),
         {"response 200 1 [Content-Length: 1] [Connection: close]", "complete -999"}, ""},
    };
    for (const SessionRow& row : rows)
    {
        // A server for each row starts the script from its first response and counts only that
        // row's connections.
        LoopbackHttpServer server(row.script);
        CheckRow(row, server, std::to_string(server.Port()));
    }
}

// The body pulled through the 1,024-byte pair as didSendBodyData asks for more: by Content-Length
// (the platform glue's way), chunked, and empty both ways.
TEST(NSURLSessionTests, StreamedUploadsReachTheServerWhole)
{
    TestWatchdog watchdog("URL session uploads");
    // The headers choose the framing: with a Content-Length the body goes out as it is, without
    // one it goes out in chunks. The empty bodies check that both forms also end properly when
    // there is nothing to pull.
    struct Case
    {
        const char* name;
        std::string body;
        NSHTTPHeaderFields headers;
    } cases[] = {
        {"10,000 bytes by length", kUpload, {{"Content-Length", "10000"}, {"Content-Type", "application/octet-stream"}}},
        {"10,000 bytes chunked", kUpload, {}},
        {"empty by length", "", {{"Content-Length", "0"}}},
        {"empty chunked", "", {}},
    };
    for (const Case& c : cases)
    {
        LoopbackHttpServer server({Respond({"done"})});
        URLSessionTestDelegate::Options options;
        options.upload = c.body;
        TaskRun run({"http://127.0.0.1:" + std::to_string(server.Port()) + "/upload", "PUT", c.headers, true}, options);
        run.Finish();
        // The stream is asked for before anything else is reported. "sent" is expected only when
        // there are bytes to send, so the empty cases go straight from "stream" to the response.
        std::vector<std::string> expected = {"stream"};
        if (!c.body.empty())
            expected.push_back("sent");
        for (const char* call : {"response 200 4 [Content-Length: 4] [Connection: close]", "data", "complete 0", "invalid"})
            expected.push_back(call);
        EXPECT_EQ(run.delegate->Calls(), expected) << c.name;
        EXPECT_EQ(run.delegate->SentTotal(), int64_t(c.body.size())) << c.name;
        // Stops the test on a mismatch, because the next line indexes the first request.
        ASSERT_EQ(server.Requests().size(), 1u) << c.name;
        const std::string request = server.Requests()[0];
        // Searching backwards from position 0 can only match at the start, so this requires the
        // request line first and Host directly after it.
        EXPECT_EQ(request.rfind("PUT /upload HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n", 0), 0u) << c.name;
        // RequestBody undoes the chunking, so both framings are held to the same bytes.
        EXPECT_EQ(RequestBody(request), c.body) << c.name;
        // Counts body bytes only: the chunked case also gives 10,000, without its size lines.
        EXPECT_EQ(run.task->countOfBytesSent(), int64_t(c.body.size())) << c.name;
    }
}

// Cancels from within the first data call, while the server still has two pieces to send. The
// pause of 150 ms between pieces lets "first" arrive alone, and the announced length of 16 (5 + 6
// + 5) shows that the body was cut short. No "data" may follow the cancel, only the completion
// with -999.
TEST(NSURLSessionTests, CancellingDuringTheBodyStopsItsDataCalls)
{
    TestWatchdog watchdog("URL session cancel");
    LoopbackHttpServer server({Respond({"first", "second", "third"}, [](LoopbackResponse& r) { r.delayMilliseconds = 150; })});
    URLSessionTestDelegate::Options options;
    options.actionAt = "data";
    options.action = [](NSURLSession*, NSURLSessionTask* task) { task->cancel(); };
    TaskRun run({"http://127.0.0.1:" + std::to_string(server.Port()) + "/"}, options);
    run.Finish();
    EXPECT_EQ(run.delegate->Calls(),
              (std::vector<std::string>{"response 200 16 [Content-Length: 16] [Connection: close]", "data", "complete -999", "invalid"}));
    EXPECT_EQ(run.delegate->Body(), "first");
    // Canceling is a passing state: once the completion has been delivered the task must read as
    // completed.
    EXPECT_EQ(run.task->state(), NSURLSessionTaskStateCompleted);
}

// A task never resumed, cancelled or invalidated, completes once with -999 and never connects.
TEST(NSURLSessionTests, ATaskCancelledBeforeItStartsNeverConnects)
{
    TestWatchdog watchdog("URL session early cancel");
    LoopbackHttpServer server({Respond({"x"})});
    TaskRun run({"http://127.0.0.1:" + std::to_string(server.Port()) + "/"}, {});
    // The task is still suspended, so cancel posts the completion itself. The resume after it
    // finds the task cancelled and returns before a connection thread is used.
    run.task->cancel();
    run.task->resume();
    // Waiting here, before the session is invalidated, proves that the completion comes from the
    // task's own cancel and not from invalidateAndCancel.
    EXPECT_TRUE(run.delegate->WaitFor("complete"));
    run.session->invalidateAndCancel();
    // The test's reference goes before the last call is awaited, so the invalidation has to arrive
    // without the caller keeping the session alive.
    run.session->release();
    EXPECT_TRUE(run.delegate->WaitFor("invalid"));
    EXPECT_EQ(run.delegate->Calls(), (std::vector<std::string>{"complete -999", "invalid"}));
    EXPECT_EQ(server.Connections(), 0);
}

// From inside each delegate call: the task cancelled, or the session invalidated and its last
// reference released. The task then completes once (-999 unless it had completed), the session's
// last call is its invalidation, and nothing is called in between but those two.
TEST(NSURLSessionTests, DelegateCallsMayCancelTheirTaskOrDestroyTheirSession)
{
    TestWatchdog watchdog("URL session callbacks", std::chrono::seconds(120));
    const TestCertificates& certs = GetTestCertificates();
    URLSessionAnchors::SetAnchorFileForTests(certs.anchorFile.c_str());
    LoopbackTls tls{{certs.localhostLeaf.der, certs.intermediate.der}, certs.localhostLeaf.keyDer, {}};
    // The call names the delegate call in which the action runs, and the flags set up a request
    // that leads to it: TLS for "challenge", a 302 for "redirect", a streamed body for "stream"
    // and "sent". The remaining calls occur in a plain GET.
    struct Scenario
    {
        const char* call;
        bool secure;
        bool redirect;
        bool upload;
    } scenarios[] = {
        {"challenge", true, false, false}, {"redirect", false, true, false}, {"stream", false, false, true}, {"sent", false, false, true},
        {"response", false, false, false}, {"data", false, false, false},   {"complete", false, false, false},
    };
    for (const Scenario& scenario : scenarios)
    {
        for (bool destroy : {false, true})
        {
            std::vector<LoopbackResponse> script;
            if (scenario.redirect)
                script.push_back(Respond({}, [](LoopbackResponse& r) { r.status = 302; r.headers = {{"Location", "/next"}}; }));
            // Also needed after the redirect, as the reply to /next in case it is followed.
            script.push_back(Respond({"body"}));
            LoopbackHttpServer server(script, scenario.secure ? &tls : nullptr);
            std::string name = std::string(scenario.call) + (destroy ? ", session destroyed" : ", task cancelled");
            URLSessionTestDelegate::Options options;
            // Must stay at 3,000 bytes to agree with the Content-Length given in the request
            // below.
            options.upload = std::string(3000, 'u');
            options.actionAt = scenario.call;
            // Declared before the action, which captures it by reference, and filled in only after
            // the options are complete. The action cannot run earlier, because the task starts in
            // Finish and by then the pointer is set.
            std::unique_ptr<TaskRun> run;
            options.action = [&run, destroy](NSURLSession* session, NSURLSessionTask* task) {
                if (destroy)
                {
                    // Set before the release, to tell the run that its session reference is given
                    // up inside the callback.
                    run->sessionReleasedInside = true;
                    session->invalidateAndCancel();
                    session->release();
                }
                else
                    task->cancel();
            };
            // The secure case connects by name, because the server presents the localhost leaf and
            // the host is verified against it; the others use the address.
            TaskSpec task{(scenario.secure ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(server.Port()) + "/", scenario.upload ? "POST" : "GET",
                      scenario.upload ? NSHTTPHeaderFields{{"Content-Length", "3000"}} : NSHTTPHeaderFields{}, scenario.upload};
            run = std::make_unique<TaskRun>(task, options);
            run->Finish();
            std::vector<std::string> calls = run->delegate->Calls();
            // Entries carry details after the call's name, such as "response 200 4 ...", so the
            // match is by prefix.
            auto at = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(scenario.call, 0) == 0; });
            // Has to stop the test here: stepping past the end to build the next list would be
            // invalid.
            ASSERT_NE(at, calls.end()) << name;
            bool completed = std::string(scenario.call) == "complete";
            std::vector<std::string> after(at + 1, calls.end());
            // After an earlier call the task still owes its completion, which must be -999. When
            // the action runs inside "complete" the outcome is already settled, so only "invalid"
            // may follow and the completion keeps its code 0.
            std::vector<std::string> expected = completed ? std::vector<std::string>{"invalid"} : std::vector<std::string>{"complete -999", "invalid"};
            EXPECT_EQ(after, expected) << name;
            if (completed)
            {
                EXPECT_EQ(*at, "complete 0") << name;
            }
            run = nullptr;
        }
    }
    URLSessionAnchors::SetAnchorFileForTests(nullptr);
}

namespace
{
// One TLS case: the chain the server presents, the host name used to reach it, and how often the
// delegate's certificate check must run. The number in a "challenge" entry equals the chain's
// length: 1 for the self-signed leaf, 2 with the intermediate, 3 when the root is sent too.
struct SessionTlsRow
{
    const char* name;
    std::vector<const TestCertificate*> chain; // leaf first; the key is the leaf's
    std::string host;
    URLSessionTestDelegate::Options options;
    std::vector<std::string> calls;
    int checks;
};

// Builds the options in one expression for use inside the table. The edit runs last, so it can
// override what was set before it; it is a plain function pointer, so a lambda passed here cannot
// capture anything.
URLSessionTestDelegate::Options Want(bool want, void (*edit)(URLSessionTestDelegate::Options&) = nullptr)
{
    URLSessionTestDelegate::Options options;
    options.wantCertificateCallback = want;
    if (edit != nullptr)
        edit(options);
    return options;
}
} // namespace

// HTTPS against the loopback server with the test root as the only anchor. A chain the anchors
// do not vouch for is refused whatever the delegate answers, and never reaches the certificate
// check.
TEST(NSURLSessionTests, HttpsTable)
{
    TestWatchdog watchdog("URL session HTTPS", std::chrono::seconds(120));
    const TestCertificates& certs = GetTestCertificates();
    const std::string ok = "response 200 2 [Content-Length: 2] [Connection: close]";
    // Two kinds of refusal are kept apart. A chain or host that fails verification gives -1202
    // with 0 checks, even when the delegate vouches for it. A verified chain that the delegate
    // turns down gives -999, with 1 check if the certificate check refused it and 0 if the
    // challenge was cancelled first. The challenge itself is delivered in every row, valid chain
    // or not.
    const SessionTlsRow rows[] = {
        {"a valid chain, the certificate check wanted", {&certs.localhostLeaf, &certs.intermediate}, "localhost", Want(true),
         {"challenge 2", ok, "data", "complete 0"}, 1},
        {"a valid chain, no check wanted", {&certs.localhostLeaf, &certs.intermediate}, "localhost", Want(false), {"challenge 2", ok, "data", "complete 0"}, 0},
        {"a valid chain for an address", {&certs.ipLeaf, &certs.intermediate}, "127.0.0.1", Want(true), {"challenge 2", ok, "data", "complete 0"}, 1},
        {"the check refuses a valid chain", {&certs.localhostLeaf, &certs.intermediate}, "localhost",
         Want(true, [](URLSessionTestDelegate::Options& o) { o.acceptCertificate = false; }), {"challenge 2", "complete -999"}, 1},
        {"another host", {&certs.localhostLeaf, &certs.intermediate}, "127.0.0.1", Want(true), {"challenge 2", "complete -1202"}, 0},
        {"an expired leaf", {&certs.expiredLeaf, &certs.intermediate}, "localhost", Want(true), {"challenge 2", "complete -1202"}, 0},
        {"a leaf signed with SHA-1", {&certs.sha1Leaf, &certs.intermediate}, "localhost", Want(true), {"challenge 2", "complete -1202"}, 0},
        {"a self-signed leaf", {&certs.selfSignedLeaf}, "localhost", Want(true), {"challenge 1", "complete -1202"}, 0},
        {"the server presents its own root", {&certs.localhostLeaf, &certs.intermediate, &certs.root}, "localhost", Want(true),
         {"challenge 3", "complete -1202"}, 0},
        {"a delegate vouching for an expired leaf", {&certs.expiredLeaf, &certs.intermediate}, "localhost",
         Want(true, [](URLSessionTestDelegate::Options& o) { o.blindlyTrust = true; }), {"challenge 2", "complete -1202"}, 0},
        {"a delegate cancelling the challenge", {&certs.localhostLeaf, &certs.intermediate}, "localhost",
         Want(true, [](URLSessionTestDelegate::Options& o) { o.cancelChallenge = true; }), {"challenge 2", "complete -999"}, 0},
    };
    // The row whose server presents the test root trusts only the second root, so the root the
    // server sent is one the anchors do not hold.
    const std::string otherAnchors = certs.anchorFolder + "/other-root.pem";
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // session reads it.
    std::ofstream(otherAnchors) << certs.otherRoot.pem;
    for (const SessionTlsRow& row : rows)
    {
        // Picks out the row that presents its root by its three certificates; another row with a
        // chain of three would get the other anchors too.
        bool ownRoot = row.chain.size() == 3;
        URLSessionAnchors::SetAnchorFileForTests(ownRoot ? otherAnchors.c_str() : certs.anchorFile.c_str());
        LoopbackTls tls;
        for (const TestCertificate* certificate : row.chain)
            tls.chainDer.push_back(certificate->der);
        // The handshake needs the private key that belongs to the leaf, whichever leaf the row
        // uses.
        tls.keyDer = row.chain[0]->keyDer;
        LoopbackHttpServer server({Respond({"ok"})}, &tls);
        TaskRun run({"https://" + row.host + ":" + std::to_string(server.Port()) + "/"}, row.options);
        run.Finish();
        std::vector<std::string> expected = row.calls;
        expected.push_back("invalid");
        EXPECT_EQ(run.delegate->Calls(), expected) << row.name;
        EXPECT_EQ(run.delegate->CertificateChecks(), row.checks) << row.name;
        // Where the check ran, it must have been given the leaf and not another certificate of the
        // chain.
        if (row.checks != 0)
        {
            EXPECT_EQ(run.delegate->CheckedCertificate(), row.chain[0]->der) << row.name;
        }
        // Nothing of the request is sent to a server that was not accepted.
        std::vector<std::string> requests = server.Requests();
        // Derived from the expected calls, so it also covers rows where a verified chain is
        // refused by the delegate: the request must not have gone out before that decision. A
        // recorded request that is empty counts as nothing sent.
        bool accepted = row.calls.back() == "complete 0";
        EXPECT_EQ(!requests.empty() && !requests.back().empty(), accepted) << row.name;
    }
    URLSessionAnchors::SetAnchorFileForTests(nullptr);
}

// Without a delegate the session does what the system's defaults say (the redirect followed, the
// response allowed) on a serial queue of its own.
TEST(NSURLSessionTests, ASessionWithoutDelegateOrQueueFollowsTheDefaults)
{
    TestWatchdog watchdog("URL session defaults");
    LoopbackHttpServer server({Respond({}, [](LoopbackResponse& r) { r.status = 302; r.headers = {{"Location", "/next"}}; }), Respond({"hello"})});
    // Null for configuration, delegate and queue: the session has to supply the queue and the
    // timeout itself, which the next two checks confirm.
    NSURLSession* session = NSURLSession::sessionWithConfiguration(nullptr, nullptr, nullptr);
    ASSERT_NE(session->delegateQueue(), nullptr);
    EXPECT_EQ(session->timeoutIntervalForRequest(), NSURLSessionConfiguration::kDefaultRequestTimeout);
    auto* request = new NSMutableURLRequest();
    NSURL* url = NSURL::URLWithString("http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    request->setURL(url);
    url->release();
    NSURLSessionDataTask* task = session->dataTaskWithRequest(request);
    request->release();
    // Released before the task starts; the reference the task took in its constructor keeps the
    // session alive.
    session->release();
    task->resume();
    // There is no delegate to report the end, so the state is polled; the watchdog limits the wait
    // if it never comes.
    while (task->state() != NSURLSessionTaskStateCompleted)
        std::this_thread::yield();
    // Both counters describe the final response: the 5 bytes of "hello", with nothing from the
    // redirect.
    EXPECT_EQ(task->countOfBytesReceived(), 5);
    EXPECT_EQ(task->countOfBytesExpectedToReceive(), 5);
    // One connection for the 302 and one for /next show that the redirect was followed without a
    // delegate's consent.
    EXPECT_EQ(server.Connections(), 2);
    task->release();
}

// Request after request, each on a session of its own (as the platform glue makes them), runs on
// the connection and delegate threads the first ones started: the count of threads started does
// not grow with the requests.
TEST(NSURLSessionTests, SequentialRequestsReuseTheirThreads)
{
    TestWatchdog watchdog("URL session threads", std::chrono::seconds(120));
    LoopbackHttpServer server({Respond({std::string(1024, 'x')})});
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    // A first request starts the threads that later ones should reuse, and the count is read after
    // it, so its own threads are left out.
    TaskRun({url}, {}).Finish();
    const uint64_t before = NSOperationQueue::threadsStarted();
    constexpr int kRequests = 40;
    // Every pass builds and finishes a complete run, and the body check makes sure that the
    // requests being counted really succeeded.
    for (int i = 0; i < kRequests; ++i)
    {
        TaskRun run({url}, {});
        run.Finish();
        ASSERT_EQ(run.delegate->Body().size(), 1024u) << i;
    }
    // A thread still finishing a task's last call as the next task starts makes the next one start
    // a fresh thread now and then (more often under load), but the count must not grow with the
    // requests; before, each request started about four.
    EXPECT_LE(NSOperationQueue::threadsStarted() - before, uint64_t(kRequests / 4)) << "threads started for " << kRequests << " requests";
}
