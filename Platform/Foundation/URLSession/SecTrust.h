#pragma once
// Server trust (SecTrust) as the session hands it to a delegate: the chain the server presented
// (leaf first) and the verdict of checking it against the system's anchors for the host name
// during the handshake. SecTrustEvaluate reports proceed only for a chain that verified, and a
// fatal failure for any other, so no delegate can turn a rejected chain into an accepted one (the
// session holds to the verdict whatever credential it is given). Any thread.
#include "Platform/Foundation/NSObject.h"

#include <cstdint>
#include <string>
#include <vector>

class NSData;

using OSStatus = int32_t;
inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecParam = -50;

enum SecTrustResultType : uint32_t
{
    kSecTrustResultInvalid = 0,
    kSecTrustResultProceed = 1,
    kSecTrustResultDeny = 3,
    kSecTrustResultUnspecified = 4,
    kSecTrustResultRecoverableTrustFailure = 5,
    kSecTrustResultFatalTrustFailure = 6,
    kSecTrustResultOtherError = 7,
};

class SecCertificate : public NSObject
{
public:
    explicit SecCertificate(std::vector<uint8_t> der) : m_Der(std::move(der)) {}
    const std::vector<uint8_t>& der() const { return m_Der; }

private:
    std::vector<uint8_t> m_Der;
};

class SecTrust : public NSObject
{
public:
    // verifyFlags: the library's verification flags for chain and host (0: trusted).
    SecTrust(std::vector<std::vector<uint8_t>> chainDer, std::string host, uint32_t verifyFlags);

    size_t certificateCount() const { return m_Chain.size(); }
    SecCertificate* certificateAt(size_t index) const { return index < m_Chain.size() ? m_Chain[index] : nullptr; }
    const std::string& host() const { return m_Host; }
    uint32_t verifyFlags() const { return m_Flags; }
    bool trusted() const { return m_Flags == 0 && !m_Chain.empty(); }

protected:
    ~SecTrust() override;

private:
    std::vector<SecCertificate*> m_Chain;
    std::string m_Host;
    uint32_t m_Flags;
};

using SecTrustRef = SecTrust*;
using SecCertificateRef = SecCertificate*;

// Proceed for a chain that verified against the system's anchors with the host name, fatal
// failure for any other; errSecParam for a null trust or result.
OSStatus SecTrustEvaluate(SecTrustRef trust, SecTrustResultType* result);
// Not retained; null past the end.
SecCertificateRef SecTrustGetCertificateAtIndex(SecTrustRef trust, long index);
long SecTrustGetCertificateCount(SecTrustRef trust);
// A new NSData (the caller releases it) of the certificate's DER bytes; null for null.
NSData* SecCertificateCopyData(SecCertificateRef certificate);
