/*
 * Keeps a presented chain with the outcome of its verification and answers the trust calls from
 * that stored outcome, without verifying again.
 */
#include "Platform/Foundation/URLSession/SecTrust.h"

#include "Platform/Foundation/NSData.h"

SecTrust::SecTrust(std::vector<std::vector<uint8_t>> chainDer, std::string host, uint32_t verifyFlags)
    : m_Host(std::move(host)), m_Flags(verifyFlags)
{
    // The trust owns one reference to each certificate, released in the destructor; certificateAt
    // only lends them.
    for (auto& der : chainDer)
        m_Chain.push_back(new SecCertificate(std::move(der)));
}

SecTrust::~SecTrust()
{
    for (SecCertificate* certificate : m_Chain)
        certificate->release();
}

OSStatus SecTrustEvaluate(SecTrustRef trust, SecTrustResultType* result)
{
    if (trust == nullptr || result == nullptr)
        return errSecParam;
    *result = trust->trusted() ? kSecTrustResultProceed : kSecTrustResultFatalTrustFailure;
    return errSecSuccess;
}

SecCertificateRef SecTrustGetCertificateAtIndex(SecTrustRef trust, long index)
{
    // A negative index is stopped before the cast, where -1 would turn into the largest size_t.
    return trust != nullptr && index >= 0 ? trust->certificateAt(size_t(index)) : nullptr;
}

long SecTrustGetCertificateCount(SecTrustRef trust)
{
    return trust != nullptr ? long(trust->certificateCount()) : 0;
}

NSData* SecCertificateCopyData(SecCertificateRef certificate)
{
    return certificate != nullptr ? new NSData(certificate->der().data(), certificate->der().size()) : nullptr;
}
