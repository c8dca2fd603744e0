/*
 * Writes each session callback down as a text entry and answers it as the test's options say.
 * Callbacks arrive on the delegate queue while the test's thread waits in WaitFor, so the entries,
 * body and counters are kept under m_Lock, and Record signals m_Changed after each call.
 * Completion handlers and the option's action run with the lock released, so they may lead back
 * into the delegate. The upload's stream and offset are used without the lock and rely on the
 * session making its calls one at a time.
 */
#include "Platform/Foundation/URLSession/URLSessionDelegateTestSupport.h"

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/URLSession/CFStream.h"
#include "Platform/Foundation/URLSession/NSHTTPURLResponse.h"
#include "Platform/Foundation/URLSession/NSURLRequest.h"
#include "Platform/Foundation/URLSession/NSURLSessionTask.h"
#include "Platform/Foundation/URLSession/SecTrust.h"

#include <algorithm>
#include <chrono>
#include <cstring>

URLSessionTestDelegate::~URLSessionTestDelegate()
{
    // An upload that ended before its whole body was written still holds its stream here.
    NSReleaseAndClear(m_Output);
}

std::vector<std::string> URLSessionTestDelegate::Calls() const
{
    std::lock_guard hold(m_Lock);
    // Returned as a copy made under the lock, so the test can look through it while callbacks go
    // on adding entries.
    return m_Calls;
}

std::string URLSessionTestDelegate::Body() const
{
    std::lock_guard hold(m_Lock);
    return m_Body;
}

int64_t URLSessionTestDelegate::SentTotal() const
{
    std::lock_guard hold(m_Lock);
    return m_SentTotal;
}

int URLSessionTestDelegate::CertificateChecks() const
{
    std::lock_guard hold(m_Lock);
    return m_Checks;
}

std::vector<uint8_t> URLSessionTestDelegate::CheckedCertificate() const
{
    std::lock_guard hold(m_Lock);
    return m_Checked;
}

bool URLSessionTestDelegate::WaitFor(const std::string& prefix) const
{
    std::unique_lock hold(m_Lock);
    // The whole list is searched each time, so an entry recorded before the wait began counts at
    // once. The prefix "complete" matches both "complete 0" and "complete -999".
    return m_Changed.wait_for(hold, std::chrono::seconds(30), [&] {
        return std::any_of(m_Calls.begin(), m_Calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    });
}

// Works in three steps: decide under the lock whether the action is due, run it unlocked, then add
// the entry under the lock again.
void URLSessionTestDelegate::Record(const std::string& entry, NSURLSession* session, NSURLSessionTask* task)
{
    bool act = false;
    {
        std::lock_guard hold(m_Lock);
        // The flag is set before the action runs, so a callback that the action itself sets off
        // cannot run it a second time.
        if (!m_ActionDone && m_Options.action && !m_Options.actionAt.empty() && entry.rfind(m_Options.actionAt, 0) == 0)
            act = m_ActionDone = true;
    }
    // Before the entry is recorded, so whoever waits for it sees what the action did.
    if (act)
        m_Options.action(session, task);
    {
        std::lock_guard hold(m_Lock);
        // How many pieces the data comes in depends on timing, so a run is one entry: data, data,
        // sent, data is kept as data, sent, data.
        bool repeated = (entry == "data" || entry == "sent") && !m_Calls.empty() && m_Calls.back() == entry;
        if (!repeated)
            m_Calls.push_back(entry);
    }
    m_Changed.notify_all();
}

void URLSessionTestDelegate::URLSessionDidBecomeInvalidWithError(NSURLSession* session, NSError*)
{
    // There is no task at this point, so an action tied to "invalid" is handed null.
    Record("invalid", session, nullptr);
}

// The options are tried in order: cancelChallenge wins over blindlyTrust, and both win over the
// evaluation. Each path calls the handler exactly once.
void URLSessionTestDelegate::URLSessionTaskDidReceiveChallenge(NSURLSession* session, NSURLSessionTask* task, NSURLAuthenticationChallenge* challenge,
                                                               NSURLSessionChallengeHandler completionHandler)
{
    NSURLProtectionSpace* space = challenge->protectionSpace();
    SecTrust* trust = space->serverTrust();
    // The entry carries the number of certificates, as in "challenge 2" for a leaf and one issuer.
    Record("challenge " + std::to_string(SecTrustGetCertificateCount(trust)), session, task);
    if (m_Options.cancelChallenge)
        return completionHandler(NSURLSessionAuthChallengeCancelAuthenticationChallenge, nullptr);
    if (m_Options.blindlyTrust)
    {
        // This code owns a reference to the credential and gives it up only after the handler has
        // returned.
        NSURLCredential* credential = NSURLCredential::credentialForTrust(trust);
        completionHandler(NSURLSessionAuthChallengeUseCredential, credential);
        credential->release();
        return;
    }
    // The platform glue's rule: the engine judges only what the system's evaluation lets through.
    if (std::strcmp(space->authenticationMethod(), NSURLAuthenticationMethodServerTrust) != 0 || !m_Options.wantCertificateCallback)
        return completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nullptr);
    // A missing trust or a failed evaluation becomes kSecTrustResultOtherError, which the next
    // test sends to default handling.
    SecTrustResultType result = kSecTrustResultInvalid;
    if (trust == nullptr || SecTrustEvaluate(trust, &result) != errSecSuccess)
        result = kSecTrustResultOtherError;
    // A recoverable failure goes on to the certificate check just as the two good results do; the
    // others get default handling.
    if (result != kSecTrustResultProceed && result != kSecTrustResultUnspecified && result != kSecTrustResultRecoverableTrustFailure)
        return completionHandler(NSURLSessionAuthChallengePerformDefaultHandling, nullptr);
    // Index 0 is the server's own certificate; the rest of the chain is not shown to the check.
    NSData* der = SecCertificateCopyData(SecTrustGetCertificateAtIndex(trust, 0));
    // Stays false when the certificate gives no data: the challenge is then cancelled and m_Checks
    // does not count it.
    bool accepted = false;
    if (der != nullptr)
    {
        std::lock_guard hold(m_Lock);
        ++m_Checks;
        const auto* bytes = static_cast<const uint8_t*>(der->bytes());
        m_Checked.assign(bytes, bytes + der->length());
        accepted = m_Options.acceptCertificate;
        der->release();
    }
    if (!accepted)
        return completionHandler(NSURLSessionAuthChallengeCancelAuthenticationChallenge, nullptr);
    NSURLCredential* credential = NSURLCredential::credentialForTrust(trust);
    completionHandler(NSURLSessionAuthChallengeUseCredential, credential);
    credential->release();
}

void URLSessionTestDelegate::URLSessionTaskWillPerformHTTPRedirection(NSURLSession* session, NSURLSessionTask* task, NSHTTPURLResponse* response,
                                                                      NSURLRequest* newRequest, NSURLSessionRedirectHandler completionHandler)
{
    // Holds the status, the new address and the new method, so a test can see whether a POST was
    // turned into a GET.
    Record("redirect " + std::to_string(response->statusCode()) + " " + newRequest->URL()->absoluteString() + " " + newRequest->HTTPMethod(), session,
           task);
    // A null request tells the session not to follow the redirect.
    completionHandler(m_Options.refuseRedirects ? nullptr : newRequest);
}

// Can be called again when the body has to be sent anew: the old stream is dropped and the offset
// returns to 0, so the new stream starts with the first byte.
void URLSessionTestDelegate::URLSessionTaskNeedNewBodyStream(NSURLSession* session, NSURLSessionTask* task, NSURLSessionBodyStreamHandler completionHandler)
{
    Record("stream", session, task);
    NSInputStream* input = nullptr;
    NSOutputStream* output = nullptr;
    CFStreamCreateBoundPair(kCFAllocatorDefault, &input, &output, 1024);
    output->open();
    NSReleaseAndClear(m_Output);
    m_Output = output;
    m_UploadOffset = 0;
    completionHandler(input);
    // The handler has been given the reading end, so only the writing end is kept, in m_Output.
    input->release();
    // Primes the pair; later pieces are written as URLSessionTaskDidSendBodyData reports progress.
    WriteMoreBody();
}

// Writes until the body ends or the stream takes no more. With 2,500 bytes and a reader that keeps
// up, the pieces are 1,024, 1,024 and 452; the next count is 0 and the stream is closed.
void URLSessionTestDelegate::WriteMoreBody()
{
    while (m_Output != nullptr)
    {
        size_t count = std::min<size_t>(1024, m_Options.upload.size() - m_UploadOffset);
        // An empty upload gets here on the first round, so its stream is closed without a write.
        if (count == 0)
        {
            m_Output->close();
            NSReleaseAndClear(m_Output);
            return;
        }
        long written = m_Output->write(reinterpret_cast<const uint8_t*>(m_Options.upload.data() + m_UploadOffset), count);
        // After a failed write m_Output is null, which turns later calls into no-ops.
        if (written < 0)
        {
            NSReleaseAndClear(m_Output);
            return;
        }
        // Nothing was taken: stream and offset stay as they are, and the next progress call
        // carries on from there.
        if (written == 0)
            return;
        m_UploadOffset += size_t(written);
    }
}

void URLSessionTestDelegate::URLSessionTaskDidSendBodyData(NSURLSession* session, NSURLSessionTask* task, int64_t, int64_t totalBytesSent, int64_t)
{
    {
        // Stored before Record, so a test woken by "sent" already finds the total.
        std::lock_guard hold(m_Lock);
        m_SentTotal = totalBytesSent;
    }
    Record("sent", session, task);
    WriteMoreBody();
}

void URLSessionTestDelegate::URLSessionTaskDidCompleteWithError(NSURLSession* session, NSURLSessionTask* task, NSError* error)
{
    // No error is written as 0, so success reads "complete 0".
    Record("complete " + std::to_string(error != nullptr ? error->code() : 0), session, task);
}

void URLSessionTestDelegate::URLSessionDataTaskDidReceiveResponse(NSURLSession* session, NSURLSessionDataTask* task, NSURLResponse* response,
                                                                  NSURLSessionResponseHandler completionHandler)
{
    // The cast is unchecked: the session must answer with an HTTP response.
    auto* http = static_cast<NSHTTPURLResponse*>(response);
    // Status, expected length, then the headers, as in "response 200 5 [Name: value]".
    std::string entry = "response " + std::to_string(http->statusCode()) + " " + std::to_string(http->expectedContentLength());
    for (const auto& [name, value] : http->headerFields())
        entry += " [" + name + ": " + value + "]";
    Record(entry, session, task);
    completionHandler(m_Options.refuseResponse ? NSURLSessionResponseCancel : NSURLSessionResponseAllow);
}

void URLSessionTestDelegate::URLSessionDataTaskDidReceiveData(NSURLSession* session, NSURLSessionDataTask* task, NSData* data)
{
    {
        std::lock_guard hold(m_Lock);
        // The data may lie in several separate ranges; each is appended in turn, before Record
        // wakes anyone waiting for "data".
        data->enumerateByteRangesUsingBlock([this](const void* bytes, NSRange range, bool*) { m_Body.append(static_cast<const char*>(bytes), range.length); });
    }
    Record("data", session, task);
}
