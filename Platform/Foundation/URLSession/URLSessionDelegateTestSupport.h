#pragma once
// A session delegate for tests: it records each call in order (runs of data and sent-body calls
// as one entry), plays the platform glue's part (refusing redirects on request, judging server
// trust with SecTrustEvaluate and a certificate check, feeding an upload through a 1,024-byte
// bound pair as didSendBodyData asks) and can run an action inside a chosen call.
#include "Platform/Foundation/URLSession/NSURLSessionDelegate.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class NSOutputStream;

class URLSessionTestDelegate : public NSURLSessionDelegate
{
public:
    struct Options
    {
        bool refuseRedirects = false;
        std::string upload;                  // the body the bound pair is fed
        bool wantCertificateCallback = false; // the glue's flag
        bool acceptCertificate = true;       // the certificate check's answer
        bool blindlyTrust = false;           // use a credential without evaluating
        bool cancelChallenge = false;
        bool refuseResponse = false;
        // Run inside the first call whose entry starts with this ("response", "data", ...).
        std::string actionAt;
        std::function<void(NSURLSession*, NSURLSessionTask*)> action;
    };

    explicit URLSessionTestDelegate(Options options) : m_Options(std::move(options)) {}

    std::vector<std::string> Calls() const;
    std::string Body() const;
    int64_t SentTotal() const;
    int CertificateChecks() const;
    std::vector<uint8_t> CheckedCertificate() const;
    // Waits (up to 30 s) for a call entry starting with prefix; false when none came.
    bool WaitFor(const std::string& prefix) const;

    void URLSessionDidBecomeInvalidWithError(NSURLSession* session, NSError* error) override;
    void URLSessionTaskDidReceiveChallenge(NSURLSession* session, NSURLSessionTask* task, NSURLAuthenticationChallenge* challenge,
                                           NSURLSessionChallengeHandler completionHandler) override;
    void URLSessionTaskWillPerformHTTPRedirection(NSURLSession* session, NSURLSessionTask* task, NSHTTPURLResponse* response, NSURLRequest* newRequest,
                                                  NSURLSessionRedirectHandler completionHandler) override;
    void URLSessionTaskNeedNewBodyStream(NSURLSession* session, NSURLSessionTask* task, NSURLSessionBodyStreamHandler completionHandler) override;
    void URLSessionTaskDidSendBodyData(NSURLSession* session, NSURLSessionTask* task, int64_t bytesSent, int64_t totalBytesSent,
                                       int64_t totalBytesExpectedToSend) override;
    void URLSessionTaskDidCompleteWithError(NSURLSession* session, NSURLSessionTask* task, NSError* error) override;
    void URLSessionDataTaskDidReceiveResponse(NSURLSession* session, NSURLSessionDataTask* task, NSURLResponse* response,
                                              NSURLSessionResponseHandler completionHandler) override;
    void URLSessionDataTaskDidReceiveData(NSURLSession* session, NSURLSessionDataTask* task, NSData* data) override;

protected:
    ~URLSessionTestDelegate() override;

private:
    // Runs the action if this is its call, then records the entry.
    void Record(const std::string& entry, NSURLSession* session, NSURLSessionTask* task);
    void WriteMoreBody();

    Options m_Options;
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    std::vector<std::string> m_Calls;
    std::string m_Body;
    int64_t m_SentTotal = 0;
    int m_Checks = 0;
    std::vector<uint8_t> m_Checked;
    bool m_ActionDone = false;
    NSOutputStream* m_Output = nullptr; // delegate queue only
    size_t m_UploadOffset = 0;
};
