#pragma once
// A request's redirect state: the limit (32 at first, -1 unlimited, at most 128) and the
// redirects followed, with the rules that decide which responses are redirects to follow.
#include "Modules/TrelmWebRequest/Public/TrelmWebRequestError.h"

#include <cstdint>

class StatusHelper;

class RedirectHelper
{
public:
    static constexpr int32_t kDefaultRedirectLimit = 32;
    static constexpr int32_t kMaxRedirectLimit = 128;

    // kWebErrorRedirectLimitInvalid above 128 or below the redirects already followed (as
    // unsigned values, so a negative limit never is); a negative limit is stored as -1.
    TrelmWebRequestError SetRedirectLimit(int32_t limit);
    // Counts a redirect status; kWebErrorTooManyRedirects once the count passes the limit.
    TrelmWebRequestError CountRedirect(int64_t status);
    int32_t GetRedirectLimit() const { return m_RedirectLimit; }
    int32_t GetRedirectCount() const { return m_RedirectCount; }

    // A redirect status; 300 only with a "Location" header.
    static bool IsFollowableRedirect(const StatusHelper& response);

private:
    int32_t m_RedirectLimit = kDefaultRedirectLimit;
    int32_t m_RedirectCount = 0;
};

// 302 and 303: the request goes on as a GET.
bool IsRedirectToGet(int64_t status);
