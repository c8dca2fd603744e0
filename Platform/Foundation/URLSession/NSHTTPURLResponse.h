#pragma once
// An HTTP response's status and header fields (NSHTTPURLResponse), as read off the connection:
// fields in arrival order, a repeated name (in any case) joined to the first with ", ". Made by
// the session; read-only, any thread.
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/URLSession/NSURLRequest.h"

#include <cstdint>
#include <string>

class NSURLResponse : public NSObject
{
public:
    NSURL* URL() const { return m_URL; }
    // The announced Content-Length, -1 when none.
    int64_t expectedContentLength() const { return m_ExpectedLength; }

protected:
    NSURLResponse(NSURL* url, int64_t expectedLength);
    ~NSURLResponse() override;

private:
    NSURL* m_URL;
    int64_t m_ExpectedLength;
};

class NSHTTPURLResponse : public NSURLResponse
{
public:
    NSHTTPURLResponse(NSURL* url, long statusCode, const NSHTTPHeaderFields& fields, int64_t expectedLength);

    long statusCode() const { return m_Status; }
    const NSHTTPHeaderFields& headerFields() const { return m_Fields; }
    // A new dictionary (the caller releases it) of the fields, keys in arrival order.
    NSDictionary* allHeaderFields() const;
    // The field of that name in any case; empty when absent.
    std::string valueForHTTPHeaderField(const std::string& field) const;

private:
    long m_Status;
    NSHTTPHeaderFields m_Fields;
};
