#include "Platform/Foundation/URLSession/NSURLSessionConfiguration.h"

NSURLSessionConfiguration* NSURLSessionConfiguration::defaultSessionConfiguration()
{
    return new NSURLSessionConfiguration();
}

NSURLSessionConfiguration* NSURLSessionConfiguration::copy() const
{
    auto* copy = new NSURLSessionConfiguration();
    copy->m_RequestTimeout = m_RequestTimeout;
    return copy;
}
