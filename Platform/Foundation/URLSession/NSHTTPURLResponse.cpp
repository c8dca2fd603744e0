#include "Platform/Foundation/URLSession/NSHTTPURLResponse.h"

#include "Platform/Foundation/FoundationValues.h"

#include <strings.h>

NSURLResponse::NSURLResponse(NSURL* url, int64_t expectedLength)
    : m_URL(url), m_ExpectedLength(expectedLength)
{
    if (m_URL != nullptr)
        m_URL->retain();
}

NSURLResponse::~NSURLResponse()
{
    NSReleaseAndClear(m_URL);
}

NSHTTPURLResponse::NSHTTPURLResponse(NSURL* url, long statusCode, const NSHTTPHeaderFields& fields, int64_t expectedLength)
    : NSURLResponse(url, expectedLength), m_Status(statusCode)
{
    for (const auto& [name, value] : fields)
    {
        bool joined = false;
        for (auto& field : m_Fields)
        {
            if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
            {
                field.second += ", " + value;
                joined = true;
                break;
            }
        }
        if (!joined)
            m_Fields.emplace_back(name, value);
    }
}

NSDictionary* NSHTTPURLResponse::allHeaderFields() const
{
    auto* fields = new NSDictionary(m_Fields.size());
    for (const auto& [name, value] : m_Fields)
    {
        auto* text = new NSString(value);
        fields->setObjectForKey(text, name.c_str());
        text->release();
    }
    return fields;
}

std::string NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& field) const
{
    for (const auto& [name, value] : m_Fields)
        if (strcasecmp(name.c_str(), field.c_str()) == 0)
            return value;
    return {};
}
