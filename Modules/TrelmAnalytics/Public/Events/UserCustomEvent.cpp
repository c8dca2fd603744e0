#include "Modules/TrelmAnalytics/Public/Events/UserCustomEvent.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

namespace TrelmEngine::Analytics
{
    UserCustomEvent::UserCustomEvent(const char* customName)
        : BaseAnalyticsEventWithParam("custom", kEventFlagsPlain, "custom_params")
        , m_CustomName(customName != nullptr ? customName : "")
    {
    }

    UserCustomEvent* UserCustomEvent::Create(const char* customName)
    {
        return TRELM_NEW(UserCustomEvent, kMemDefault)(customName);
    }

    void UserCustomEvent::Destroy(UserCustomEvent* event)
    {
        if (event != nullptr)
            TRELM_DELETE(event, kMemDefault);
    }

    bool UserCustomEvent::AddString(const char* key, const char* value)
    {
        if (HasParam(key))
            return false;
        AddParam(key, value);
        m_TotalSize += strlen(key) + strlen(value);
        return true;
    }

    void UserCustomEvent::WriteFields(JSONWrite& writer)
    {
        WriteParams(writer);
        WriteTimes(writer);
        writer.Transfer(m_CustomName, "name");
    }
}
