/*
 * Keeps the redirect count and limit consistent with each other, and leaves what counts as a
 * redirect status to StatusHelper.
 */
#include "Modules/TrelmWebRequest/Public/RedirectHelper.h"

#include "Modules/TrelmWebRequest/Public/StatusHelper.h"

TrelmWebRequestError RedirectHelper::SetRedirectLimit(int32_t limit)
{
    if (limit > kMaxRedirectLimit)
        return kWebErrorRedirectLimitInvalid;
    // After 3 redirects a limit of 2 is refused and 3 accepted; -1 converts to 4294967295 and
    // passes.
    if (uint32_t(m_RedirectCount) > uint32_t(limit))
        return kWebErrorRedirectLimitInvalid;
    m_RedirectLimit = limit < 0 ? -1 : limit;
    return kWebErrorOK;
}

TrelmWebRequestError RedirectHelper::CountRedirect(int64_t status)
{
    StatusHelper response;
    response.SetStatus(status);
    if (!response.IsRedirect())
        return kWebErrorOK;
    // Counted even when unlimited, since a limit set later is compared with it.
    ++m_RedirectCount;
    if (m_RedirectLimit == -1)
        return kWebErrorOK;
    // With a limit of 32 the 32nd redirect passes and the 33rd fails.
    return uint32_t(m_RedirectCount) > uint32_t(m_RedirectLimit) ? kWebErrorTooManyRedirects : kWebErrorOK;
}

bool RedirectHelper::IsFollowableRedirect(const StatusHelper& response)
{
    if (!response.IsRedirect())
        return false;
    return response.GetStatus() != 300 || response.GetHeaders().Find("Location") != nullptr;
}

bool IsRedirectToGet(int64_t status)
{
    return status == 302 || status == 303;
}
