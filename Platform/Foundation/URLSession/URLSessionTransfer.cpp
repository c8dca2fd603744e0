/*
 * Carries one task from its original request to a final code, 0 for success, following redirects
 * on the way. Run loops over Transmit, which opens a connection for one request, has the server's
 * chain judged, sends head and body, and leaves the answer to ReadResponse. Decisions that belong
 * to the delegate go through AskDelegate, which posts a call and blocks until it is answered; body
 * data and upload progress are posted without waiting. The steps share the open body stream and
 * the next request through m_Body and m_Next, which own their objects until Run releases them or
 * moves them on.
 */
#include "Platform/Foundation/URLSession/URLSessionTransfer.h"

#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/URLSession/CFStream.h"
#include "Platform/Foundation/URLSession/ContentDecoder.h"
#include "Platform/Foundation/URLSession/HttpRequestWriter.h"
#include "Platform/Foundation/URLSession/HttpResponseReader.h"
#include "Platform/Foundation/URLSession/NSHTTPURLResponse.h"
#include "Platform/Foundation/URLSession/NSURLAuthenticationChallenge.h"
#include "Platform/Foundation/URLSession/NSURLError.h"
#include "Platform/Foundation/URLSession/NSURLRequest.h"
#include "Platform/Foundation/URLSession/NSURLSession.h"
#include "Platform/Foundation/URLSession/NSURLSessionDelegate.h"
#include "Platform/Foundation/URLSession/NSURLSessionTask.h"
#include "Platform/Foundation/URLSession/SecTrust.h"
#include "Platform/Foundation/URLSession/URLSessionConnection.h"
#include "Platform/Foundation/URLSession/URLSessionWake.h"

#include <algorithm>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace
{
constexpr int kMaxRedirects = 16;
// The most that is read from the body stream at once, and so also the largest chunk sent and the
// largest step in upload progress.
constexpr size_t kBodyChunk = 1024;

using Answerer = std::function<void(long value, NSObject* object)>;

// Other 3xx answers, such as 300 and 304, are handed to the delegate as ordinary responses even
// with a Location.
bool IsRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A Location against the URL it answered (RFC 3986 section 5.2, without removing dot segments,
// which the server resolves).
std::string ResolveReference(const std::string& base, const std::string& reference)
{
    size_t schemeEnd = reference.find(':');
    if (schemeEnd != std::string::npos && schemeEnd > 0 && reference.find_first_of("/?#") > schemeEnd)
        return reference;
    // The base must be absolute. Here it is the URL of the request just sent, which ParseHttpUrl
    // accepted in Transmit.
    size_t baseScheme = base.find("://");
    size_t pathStart = base.find_first_of("/?#", baseScheme + 3);
    std::string origin = base.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart, base.find_first_of("?#", pathStart) - pathStart);
    if (path.empty() || path[0] != '/')
        path = "/" + path;
    if (reference.compare(0, 2, "//") == 0)
        return base.substr(0, baseScheme + 1) + reference;
    if (!reference.empty() && reference[0] == '/')
        return origin + reference;
    // A query alone keeps the whole path: "?p=2" against "/a/b" gives "/a/b?p=2".
    if (!reference.empty() && reference[0] == '?')
        return origin + path + reference;
    if (reference.empty() || reference[0] == '#')
        return origin + path;
    // The reference replaces what follows the last slash: "c" against "/a/b" gives "/a/c". The
    // path starts with a slash by now, so rfind finds one.
    return origin + path.substr(0, path.rfind('/') + 1) + reference;
}

// The request the session would send for a redirect: 303 (but for HEAD) and a POST answered
// with 301 or 302 become a GET without a body.
NSMutableURLRequest* RedirectRequest(const NSURLRequest* request, long status, NSURL* target)
{
    // The copy leaves the answered request unchanged and comes with a reference that the caller
    // releases.
    auto* next = static_cast<NSMutableURLRequest*>(request->copy());
    next->setURL(target);
    const std::string& method = request->HTTPMethod();
    // Everything else keeps its method: a POST answered with 307 or 308 stays a POST, and so does
    // a PUT answered with 302 stay a PUT.
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST"))
    {
        next->setHTTPMethod("GET");
        // These fields describe a body that the new GET does not have; a null value removes the
        // field.
        for (const char* field : {"Content-Length", "Transfer-Encoding", "Content-Type"})
            next->setValueForHTTPHeaderField(nullptr, field);
    }
    return next;
}

// Gathers what the reader reports while it is fed. ReadResponse empties data after each round, so
// it holds just the body bytes not yet delivered.
struct CollectedResponse : HttpResponseEvents
{
    bool arrived = false;
    int status = 0;
    HttpHeaderFields headers;
    int64_t expectedLength = -1;
    std::string data;

    void OnResponse(int code, const HttpHeaderFields& fields, int64_t expected) override
    {
        arrived = true;
        status = code;
        headers = fields;
        expectedLength = expected;
    }
    void OnData(const char* bytes, size_t length) override { data.append(bytes, length); }
};

NSURLSessionDataTask* AsDataTask(NSURLSessionTask* task)
{
    // Every task of this session is a data task (an upload task is one too).
    return static_cast<NSURLSessionDataTask*>(task);
}
} // namespace

// Opens a numbered question on the task, posts the delegate call with an answerer bound to that
// number, and blocks until the answer is in. False means that none came, which callers report as
// cancelled. An object handed back carries a reference the caller must release or store.
template<typename Ask> bool URLSessionTransfer::AskDelegate(Ask ask, long& value, NSObject*& object)
{
    uint64_t question = m_Task->BeginQuestion();
    m_Session->PostTaskCall(m_Task, [ask, question](NSURLSessionDelegate* delegate, NSURLSession* session, NSURLSessionTask* task) {
        // The delegate may keep the answerer and call it long after its method returned, so it
        // holds the task strongly; the number ties a late answer to the question it belongs to.
        Answerer answer = [held = NSStrong<NSURLSessionTask>(task), question](long given, NSObject* with) { held->Answer(question, given, with); };
        ask(delegate, session, task, std::move(answer));
    });
    return m_Task->AwaitAnswer(question, value, object);
}

long URLSessionTransfer::Run()
{
    NSURLRequest* current = m_Task->originalRequest();
    // Retained so that the loop can release its current request the same way, be it the original
    // or a redirect's.
    current->retain();
    long code = 0;
    for (int redirects = 0;; ++redirects)
    {
        // The count starts at 0 for the original request, so up to 17 requests go out: the
        // original and 16 redirects. A redirect in the 17th answer ends here.
        if (redirects > kMaxRedirects)
        {
            code = NSURLErrorHTTPTooManyRedirects;
            break;
        }
        Outcome outcome = Outcome::Done;
        code = Transmit(current, outcome);
        // A body stream serves one request. It is closed however Transmit ended, and a redirect
        // that still has a body asks the delegate for a new one.
        if (m_Body != nullptr)
        {
            m_Body->close();
            NSReleaseAndClear(m_Body);
        }
        if (code != 0 || outcome == Outcome::Done)
            break;
        current->release();
        // The reference moves from m_Next to current; clearing m_Next keeps the release after the
        // loop from dropping it twice.
        current = m_Next;
        m_Next = nullptr;
    }
    current->release();
    NSReleaseAndClear(m_Next);
    // Cancellation outranks the code of the step it interrupted, even a success.
    return m_Task->IsCancelled() ? NSURLErrorCancelled : code;
}

// The order matters. The URL and the head are checked before connecting, so a malformed request
// fails without network traffic; the chain is judged before any byte of the request leaves, as the
// head may carry credentials; the body stream is asked for once the server has passed.
long URLSessionTransfer::Transmit(const NSURLRequest* request, Outcome& outcome)
{
    HttpUrl url;
    if (request->URL() == nullptr || ParseHttpUrl(request->URL()->absoluteString(), url) != 0)
        return NSURLErrorUnsupportedURL;
    const std::string& method = request->HTTPMethod();
    // GET and HEAD go out without the body even when the task has one, which also covers a POST
    // that a redirect turned into a GET.
    bool streamed = m_Task->m_StreamedBody && method != "GET" && method != "HEAD";
    std::string head;
    bool chunked = false;
    // Compressed bodies are asked for and decoded (below) unless the caller chose the codings.
    NSHTTPHeaderFields fields = request->headerFields();
    // Field names compare without case, so a caller's "accept-encoding" counts. The addition goes
    // to a local copy and does not show in the request the delegate sees.
    if (std::none_of(fields.begin(), fields.end(), [](const auto& field) { return strcasecmp(field.first.c_str(), "Accept-Encoding") == 0; }))
        fields.emplace_back("Accept-Encoding", "gzip, deflate");
    if (WriteHttpRequestHead(method, url, fields, streamed ? HttpBody::Streamed : HttpBody::None, head, chunked) != 0)
        return NSURLErrorBadURL;
    // -1 stands for no declared length; otherwise SendBody holds the stream to exactly this many
    // bytes.
    int64_t length = -1;
    if (streamed && !chunked)
        for (const auto& [name, value] : request->headerFields())
            if (strcasecmp(name.c_str(), "Content-Length") == 0)
                length = std::strtoll(value.c_str(), nullptr, 10);

    // Copied under the lock that guards it. The connection gets the wake by reference, so this
    // pointer, declared before it and destroyed after it, keeps the wake alive throughout.
    std::shared_ptr<URLSessionWake> wake;
    {
        std::lock_guard hold(m_Task->m_Lock);
        wake = m_Task->m_Wake;
    }
    URLSessionConnection connection(*wake, [task = m_Task] { return task->IsCancelled(); }, m_Session->timeoutIntervalForRequest());
    if (int opened = connection.Open(url); opened != 0)
        return opened;
    if (url.secure)
        if (long trusted = CheckServerTrust(connection, url); trusted != 0)
            return trusted;
    if (streamed)
    {
        long unused = 0;
        NSObject* stream = nullptr;
        bool answered = AskDelegate(
            [](NSURLSessionDelegate* delegate, NSURLSession* session, NSURLSessionTask* task, Answerer answer) {
                delegate->URLSessionTaskNeedNewBodyStream(session, task, [answer](NSInputStream* given) { answer(0, given); });
            },
            unused, stream);
        // No answer at all is a cancellation, while an answer of null is a delegate without a
        // stream to give, which has an error of its own.
        if (!answered)
            return NSURLErrorCancelled;
        m_Body = static_cast<NSInputStream*>(stream);
        if (m_Body == nullptr)
            return NSURLErrorRequestBodyStreamExhausted;
        m_Body->open();
        // Wakes SendBody when it waits on a stream with nothing to read yet. The handler holds the
        // shared pointer, so it stays valid should the stream outlive this call.
        m_Body->setReadableHandler([wake] { wake->Signal(); });
    }
    if (int sent = connection.Send(head.data(), head.size()); sent != 0)
        return sent;
    if (streamed)
        if (long sent = SendBody(connection, chunked, length); sent != 0)
            return sent;
    return ReadResponse(connection, request, outcome);
}

// Asks the delegate about good chains as well as bad ones. Its answer can turn a good chain down
// but cannot let a bad one through, and a credential it supplies is released without affecting the
// result.
long URLSessionTransfer::CheckServerTrust(URLSessionConnection& connection, const HttpUrl& url)
{
    auto* trust = new SecTrust(connection.PeerChain(), url.host, connection.VerifyFlags());
    auto* space = new NSURLProtectionSpace(url.host, url.port, trust);
    auto* challenge = new NSURLAuthenticationChallenge(space);
    space->release();
    long disposition = NSURLSessionAuthChallengePerformDefaultHandling;
    NSObject* credential = nullptr;
    bool answered = AskDelegate(
        [challenge = NSStrong<NSURLAuthenticationChallenge>(challenge)](NSURLSessionDelegate* delegate, NSURLSession* session, NSURLSessionTask* task,
                                                                        Answerer answer) {
            delegate->URLSessionTaskDidReceiveChallenge(session, task, challenge.get(),
                                                        [answer](NSURLSessionAuthChallengeDisposition given, NSURLCredential* with) { answer(given, with); });
        },
        disposition, credential);
    challenge->release();
    if (credential != nullptr)
        credential->release();
    // Whatever the delegate answers, a chain that did not verify is never accepted.
    bool trusted = trust->trusted();
    // The verdict is read before this release, which may free the object.
    trust->release();
    if (!answered)
        return NSURLErrorCancelled;
    // Tested before the verdict, so a delegate that cancels over a bad chain gets a cancellation
    // and not an untrusted certificate. Cancelling the task as well makes Run report the same.
    if (disposition == NSURLSessionAuthChallengeCancelAuthenticationChallenge)
    {
        m_Task->cancel();
        return NSURLErrorCancelled;
    }
    return trusted ? 0 : NSURLErrorServerCertificateUntrusted;
}

// Sends m_Body, already open, in pieces of up to kBodyChunk bytes. With a length of 0 or more it
// stops at exactly that many bytes; with -1 it runs until the stream ends.
long URLSessionTransfer::SendBody(URLSessionConnection& connection, bool chunked, int64_t length)
{
    uint8_t buffer[kBodyChunk];
    int64_t total = 0;
    for (;;)
    {
        if (length >= 0 && total >= length)
            break;
        // For a length of 2500, full reads ask for 1024, 1024 and then 452 bytes, so what the
        // stream holds beyond the declared length is not sent.
        size_t want = length >= 0 ? size_t(std::min<int64_t>(int64_t(kBodyChunk), length - total)) : kBodyChunk;
        long got = m_Body->read(buffer, want);
        if (got < 0)
            return NSURLErrorRequestBodyStreamExhausted;
        // Zero means either the end or nothing available yet; the stream's status tells them
        // apart.
        if (got == 0)
        {
            if (m_Body->streamStatus() == NSStreamStatusAtEnd)
            {
                // The loop's first test has not stopped it, so the stream ended short of its
                // declared length and the server would go on waiting for the rest.
                if (length >= 0)
                    return NSURLErrorRequestBodyStreamExhausted;
                break;
            }
            if (int waited = connection.WaitForWake(); waited != 0)
                return waited;
            continue;
        }
        std::string piece;
        // A chunk is its size in hex, a line end, the data and another line end: 1024 bytes go out
        // as "400\r\n", the data and "\r\n".
        if (chunked)
        {
            char size[24];
            std::snprintf(size, sizeof(size), "%lx\r\n", static_cast<unsigned long>(got));
            piece = size;
        }
        piece.append(reinterpret_cast<const char*>(buffer), size_t(got));
        if (chunked)
            piece += "\r\n";
        if (int sent = connection.Send(piece.data(), piece.size()); sent != 0)
            return sent;
        total += got;
        // Counts body bytes without the chunk framing: that chunk of 1024 adds 1024 here, although
        // 1031 bytes were sent.
        m_Task->m_Sent = total;
        int64_t expected = length >= 0 ? length : NSURLSessionTransferSizeUnknown;
        m_Session->PostTaskCall(m_Task, [got, total, expected](NSURLSessionDelegate* delegate, NSURLSession* session, NSURLSessionTask* task) {
            delegate->URLSessionTaskDidSendBodyData(session, task, got, total, expected);
        });
    }
    // The chunk of size zero ends the body; without it the server would wait for more.
    if (chunked)
        if (int sent = connection.Send("0\r\n\r\n", 5); sent != 0)
            return sent;
    return 0;
}

// Each round receives bytes, feeds the reader, settles the head when it has arrived, then decodes
// and delivers the body bytes. One receive can bring the head and part of the body together, so
// the delegate's decision on the response has to come before the data step.
long URLSessionTransfer::ReadResponse(URLSessionConnection& connection, const NSURLRequest* request, Outcome& outcome)
{
    // An answer to HEAD may declare a length but carries no body, so the reader must know not to
    // wait for one.
    HttpResponseReader reader(request->HTTPMethod() == "HEAD");
    CollectedResponse collected;
    bool handled = false;
    std::unique_ptr<ContentDecoder> decoder;
    std::string decoded;
    char buffer[16384];
    for (;;)
    {
        size_t got = 0;
        if (int received = connection.Receive(buffer, sizeof(buffer), got); received != 0)
            return received;
        // Receiving nothing without an error is the end of the stream, and the reader decides
        // whether the response was whole by then.
        int state = got == 0 ? reader.FeedEnd(collected) : reader.Feed(buffer, got, collected);
        // Entered once per response; body bytes from the same round stay in collected.data until
        // the delegate has decided.
        if (collected.arrived && !handled)
        {
            handled = true;
            auto* response = new NSHTTPURLResponse(request->URL(), collected.status, collected.headers, collected.expectedLength);
            NSStrong<NSHTTPURLResponse> held(response);
            response->release();
            std::string location = response->valueForHTTPHeaderField("Location");
            // A redirect status with no Location, or with one that makes no URL, is treated as an
            // ordinary response.
            NSURL* target = IsRedirectStatus(collected.status) && !location.empty()
                                ? NSURL::URLWithString(ResolveReference(request->URL()->absoluteString(), location))
                                : nullptr;
            if (target != nullptr)
            {
                NSMutableURLRequest* proposed = RedirectRequest(request, collected.status, target);
                target->release();
                long unused = 0;
                NSObject* chosen = nullptr;
                bool answered = AskDelegate(
                    [held, proposed = NSStrong<NSURLRequest>(proposed)](NSURLSessionDelegate* delegate, NSURLSession* session, NSURLSessionTask* task,
                                                                        Answerer answer) {
                        delegate->URLSessionTaskWillPerformHTTPRedirection(session, task, held.get(), proposed.get(),
                                                                           [answer](NSURLRequest* next) {
                                                                               // A copy of its own: the delegate may change its request after.
                                                                               NSURLRequest* copied = next != nullptr ? next->copy() : nullptr;
                                                                               answer(0, copied);
                                                                               if (copied != nullptr)
                                                                                   copied->release();
                                                                           });
                    },
                    unused, chosen);
                proposed->release();
                if (!answered)
                    return NSURLErrorCancelled;
                // A null answer declines the redirect: the code falls through, and the 3xx
                // response with its own body becomes the result.
                if (chosen != nullptr)
                {
                    m_Next = static_cast<NSURLRequest*>(chosen);
                    outcome = Outcome::Redirect;
                    return 0;
                }
            }
            // This length comes from the head, while m_Received below counts decoded bytes, so for
            // a compressed body the two need not agree.
            m_Task->m_ExpectedToReceive = collected.expectedLength;
            long disposition = NSURLSessionResponseAllow;
            NSObject* unusedObject = nullptr;
            bool answered = AskDelegate(
                [held](NSURLSessionDelegate* delegate, NSURLSession* session, NSURLSessionTask* task, Answerer answer) {
                    delegate->URLSessionDataTaskDidReceiveResponse(session, AsDataTask(task), held.get(),
                                                                   [answer](NSURLSessionResponseDisposition given) { answer(given, nullptr); });
                },
                disposition, unusedObject);
            if (!answered)
                return NSURLErrorCancelled;
            // Any other disposition lets the body through.
            if (disposition == NSURLSessionResponseCancel)
            {
                m_Task->cancel();
                return NSURLErrorCancelled;
            }
            decoder = ContentDecoder::ForEncoding(response->valueForHTTPHeaderField("Content-Encoding"));
        }
        if (decoder != nullptr)
        {
            decoded.clear();
            // Finish runs when the HTTP body is complete, so compressed data that stops short
            // inside a whole body is an error and not a short result.
            if (decoder->Feed(collected.data.data(), collected.data.size(), decoded) != 0 || (state == HttpResponseReader::kComplete && decoder->Finish() != 0))
                return NSURLErrorCannotDecodeContentData;
            collected.data.swap(decoded);
        }
        // A round that brought just the head or framing makes no data call.
        if (!collected.data.empty())
        {
            m_Task->m_Received += int64_t(collected.data.size());
            auto* data = new NSData(collected.data.data(), collected.data.size());
            collected.data.clear();
            m_Session->PostTaskCall(m_Task, [data = NSStrong<NSData>(data)](NSURLSessionDelegate* delegate, NSURLSession* session, NSURLSessionTask* task) {
                delegate->URLSessionDataTaskDidReceiveData(session, AsDataTask(task), data.get());
            });
            data->release();
        }
        // Returned after the last bytes were posted, so they are not lost; once no longer in
        // progress, the reader's state is itself the result code.
        if (state != HttpResponseReader::kInProgress)
            return state;
    }
}
