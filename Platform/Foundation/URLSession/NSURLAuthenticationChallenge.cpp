#include "Platform/Foundation/URLSession/NSURLAuthenticationChallenge.h"

#include "Platform/Foundation/URLSession/SecTrust.h"

NSURLProtectionSpace::NSURLProtectionSpace(std::string host, int port, SecTrust* trust)
    : m_Host(std::move(host)), m_Port(port), m_Trust(trust)
{
    if (m_Trust != nullptr)
        m_Trust->retain();
}

NSURLProtectionSpace::~NSURLProtectionSpace()
{
    NSReleaseAndClear(m_Trust);
}

NSURLCredential::NSURLCredential(SecTrust* trust)
    : m_Trust(trust)
{
    if (m_Trust != nullptr)
        m_Trust->retain();
}

NSURLCredential::~NSURLCredential()
{
    NSReleaseAndClear(m_Trust);
}

NSURLCredential* NSURLCredential::credentialForTrust(SecTrust* trust)
{
    return new NSURLCredential(trust);
}

NSURLAuthenticationChallenge::NSURLAuthenticationChallenge(NSURLProtectionSpace* space)
    : m_Space(space)
{
    m_Space->retain();
}

NSURLAuthenticationChallenge::~NSURLAuthenticationChallenge()
{
    NSReleaseAndClear(m_Space);
}
