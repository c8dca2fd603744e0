#include "Platform/Foundation/URLSession/NSURLRequest.h"

#include "Platform/Foundation/FoundationValues.h"

#include <strings.h>

NSURLRequest::~NSURLRequest()
{
    NSReleaseAndClear(m_URL);
}

NSURLRequest* NSURLRequest::copy() const
{
    auto* request = new NSMutableURLRequest();
    request->setHTTPMethod(m_Method);
    request->setURL(m_URL);
    request->setCachePolicy(m_CachePolicy);
    for (const auto& [name, value] : m_Fields)
        request->setValueForHTTPHeaderField(value.c_str(), name);
    return request;
}

NSDictionary* NSURLRequest::allHTTPHeaderFields() const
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

void NSMutableURLRequest::setURL(NSURL* url)
{
    if (url != nullptr)
        url->retain();
    NSReleaseAndClear(m_URL);
    m_URL = url;
}

void NSMutableURLRequest::setAllHTTPHeaderFields(const NSDictionary* fields)
{
    m_Fields.clear();
    if (fields == nullptr)
        return;
    for (const std::string& key : fields->allKeys())
        if (const auto* text = dynamic_cast<const NSString*>(fields->objectForKey(key.c_str())))
            setValueForHTTPHeaderField(text->UTF8String(), key);
}

void NSMutableURLRequest::setValueForHTTPHeaderField(const char* value, const std::string& field)
{
    for (auto it = m_Fields.begin(); it != m_Fields.end(); ++it)
    {
        if (strcasecmp(it->first.c_str(), field.c_str()) == 0)
        {
            if (value == nullptr)
                m_Fields.erase(it);
            else
                it->second = value;
            return;
        }
    }
    if (value != nullptr)
        m_Fields.emplace_back(field, value);
}
