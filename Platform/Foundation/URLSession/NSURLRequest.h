#pragma once
// A URL request (NSURLRequest) and its mutable form: method, URL, cache policy and header fields
// in the order they were set. The session copies a request when it makes a task. Any thread, one
// at a time per object.
#include "Platform/Foundation/NSObject.h"

#include <string>
#include <utility>
#include <vector>

class NSDictionary;
class NSURL;

enum NSURLRequestCachePolicy : unsigned long
{
    NSURLRequestUseProtocolCachePolicy = 0,
    NSURLRequestReloadIgnoringLocalCacheData = 1,
};

using NSHTTPHeaderFields = std::vector<std::pair<std::string, std::string>>;

class NSURLRequest : public NSObject
{
public:
    NSURLRequest() = default;
    // A copy with its own references.
    NSURLRequest* copy() const;

    const std::string& HTTPMethod() const { return m_Method; }
    NSURL* URL() const { return m_URL; }
    NSURLRequestCachePolicy cachePolicy() const { return m_CachePolicy; }
    // The fields as name and text, in the order they were set.
    const NSHTTPHeaderFields& headerFields() const { return m_Fields; }
    // A new dictionary (the caller releases it) of the fields.
    NSDictionary* allHTTPHeaderFields() const;

protected:
    ~NSURLRequest() override;

    std::string m_Method = "GET";
    NSURL* m_URL = nullptr;
    NSURLRequestCachePolicy m_CachePolicy = NSURLRequestUseProtocolCachePolicy;
    NSHTTPHeaderFields m_Fields;
};

class NSMutableURLRequest : public NSURLRequest
{
public:
    void setHTTPMethod(std::string method) { m_Method = std::move(method); }
    void setURL(NSURL* url);
    void setCachePolicy(NSURLRequestCachePolicy policy) { m_CachePolicy = policy; }
    // Replaces every field with the dictionary's texts (values that are no text are left out).
    void setAllHTTPHeaderFields(const NSDictionary* fields);
    // Sets one field, replacing one of the same name in any case; null removes it.
    void setValueForHTTPHeaderField(const char* value, const std::string& field);
};
