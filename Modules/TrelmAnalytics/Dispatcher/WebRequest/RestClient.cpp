/*
 * Looks up a response header by the given name, then by its upper-case form.
 */
#include "Modules/TrelmAnalytics/Dispatcher/WebRequest/RestClient.h"

RestClient::RestClient()
    : m_Url(kMemCloudService)
{
}

const core::string* RestClient::GetResponseHeader(const char* name)
{
    WebRequestRestHeaderMap& headers = GetResponseHeaders();
    if (const core::string* value = headers.Find(name))
        return value;
    // Only ASCII letters change: "x-id2" is retried as "X-ID2".
    core::string upper(name, kMemTempAlloc);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return headers.Find(std::string_view(upper.c_str(), upper.size()));
}
