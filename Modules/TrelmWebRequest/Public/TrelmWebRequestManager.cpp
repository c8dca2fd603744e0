#include "Modules/TrelmWebRequest/Public/TrelmWebRequestManager.h"

#include "Modules/TrelmWebRequest/Public/TrelmWebRequest.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Modules/TrelmWebRequest/Public/TrelmWebRequestManager"

TrelmWebRequestManager& GetTrelmWebRequestManager()
{
    static TrelmWebRequestManager s_Manager;
    return s_Manager;
}

void TrelmWebRequestManager::CreateRequest(TrelmWebRequest* request)
{
    if (!m_Initialized)
    {
        TRELM_ERROR_AT_LINE(87, 0, "Cannot create web request without initializing the system");
        return;
    }
    std::lock_guard hold(m_Lock);
    m_Requests.push_back(request);
}

void TrelmWebRequestManager::RemoveRequest(TrelmWebRequest* request)
{
    std::lock_guard hold(m_Lock);
    auto found = std::find(m_Requests.begin(), m_Requests.end(), request);
    if (found == m_Requests.end())
        return;
    *found = m_Requests.back();
    m_Requests.pop_back();
}

void TrelmWebRequestManager::Shutdown()
{
    if (!m_Initialized)
        return;
    {
        // A request being destroyed waits in RemoveRequest, so each one here is still whole.
        std::lock_guard hold(m_Lock);
        for (TrelmWebRequest* request : m_Requests)
            if (request->GetState() == kWebRequestSending)
                request->Abort();
    }
    m_Initialized = false;
}

size_t TrelmWebRequestManager::GetRequestCount() const
{
    std::lock_guard hold(m_Lock);
    return m_Requests.size();
}
