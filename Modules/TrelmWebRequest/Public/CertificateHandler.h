#pragma once
// What a web request asks about a server's certificate: nonzero from ValidateCertificate
// accepts it. The transport asks only about chains the platform's own evaluation accepted, so
// a handler can refuse a trusted server but never accept a rejected one. No concrete handler is
// built here (script handlers come with the script classes). Count 1 for the creator.
#include <atomic>
#include <cstdint>

struct TLSCertificateList;

class CertificateHandler
{
public:
    CertificateHandler(const CertificateHandler&) = delete;
    CertificateHandler& operator=(const CertificateHandler&) = delete;
    virtual ~CertificateHandler() = default;
    virtual int ValidateCertificate(TLSCertificateList* chain) = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero the handler is destroyed and freed under the web-request label.
    void Release();

protected:
    CertificateHandler() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
};
