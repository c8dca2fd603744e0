#pragma once
// A server-trust challenge (NSURLAuthenticationChallenge) with its protection space and the
// credential a delegate answers it with. The session offers only server-trust challenges. Any
// thread.
#include "Platform/Foundation/NSObject.h"

#include <string>

class SecTrust;

inline constexpr const char* NSURLAuthenticationMethodServerTrust = "NSURLAuthenticationMethodServerTrust";

enum NSURLSessionAuthChallengeDisposition : long
{
    NSURLSessionAuthChallengeUseCredential = 0,
    NSURLSessionAuthChallengePerformDefaultHandling = 1,
    NSURLSessionAuthChallengeCancelAuthenticationChallenge = 2,
    NSURLSessionAuthChallengeRejectProtectionSpace = 3,
};

class NSURLProtectionSpace : public NSObject
{
public:
    NSURLProtectionSpace(std::string host, int port, SecTrust* trust);
    const std::string& host() const { return m_Host; }
    int port() const { return m_Port; }
    const char* authenticationMethod() const { return NSURLAuthenticationMethodServerTrust; }
    // Not retained for the caller; lives as long as the protection space.
    SecTrust* serverTrust() const { return m_Trust; }

protected:
    ~NSURLProtectionSpace() override;

private:
    std::string m_Host;
    int m_Port;
    SecTrust* m_Trust;
};

class NSURLCredential : public NSObject
{
public:
    // A new credential (the caller releases it) that vouches for the trust.
    static NSURLCredential* credentialForTrust(SecTrust* trust);
    SecTrust* trust() const { return m_Trust; }

protected:
    ~NSURLCredential() override;

private:
    explicit NSURLCredential(SecTrust* trust);
    SecTrust* m_Trust;
};

class NSURLAuthenticationChallenge : public NSObject
{
public:
    explicit NSURLAuthenticationChallenge(NSURLProtectionSpace* space);
    NSURLProtectionSpace* protectionSpace() const { return m_Space; }
    long previousFailureCount() const { return 0; }

protected:
    ~NSURLAuthenticationChallenge() override;

private:
    NSURLProtectionSpace* m_Space;
};
