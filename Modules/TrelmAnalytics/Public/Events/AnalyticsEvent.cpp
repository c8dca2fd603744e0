/*
 * Writes events as JSON text. SerializeEvent opens the envelope and calls the event's virtual
 * WriteFields, which adds the parameters, if the event has them, and then the times. The times
 * have to be set with SetTimes beforehand, or "ts" is written as 0 and "t_since_start" is left
 * out.
 */
#include "Modules/TrelmAnalytics/Public/Events/AnalyticsEvent.h"

#include <cstdio>

namespace TrelmEngine::Analytics
{
    void BaseAnalyticsEvent::WriteFields(JSONWrite& writer)
    {
        WriteTimes(writer);
    }

    void BaseAnalyticsEvent::WriteTimes(JSONWrite& writer)
    {
        writer.Transfer(m_Ts, "ts");
        if (m_SinceStartUs != 0)
            writer.Transfer(m_SinceStartUs, "t_since_start");
    }

    BaseAnalyticsEventWithParam::BaseAnalyticsEventWithParam(const char* name, uint32_t flags, const char* container)
        : BaseAnalyticsEvent(name, flags)
        , m_Params(&m_OwnParams)
        , m_Container(container)
    {
    }

    // m_Container stays empty here, so a caller's parameters go straight into the message.
    BaseAnalyticsEventWithParam::BaseAnalyticsEventWithParam(const char* name, uint32_t flags, JSONWrite& params)
        : BaseAnalyticsEvent(name, flags)
        , m_Params(&params)
    {
    }

    void BaseAnalyticsEventWithParam::WriteFields(JSONWrite& writer)
    {
        WriteParams(writer);
        WriteTimes(writer);
    }

    void BaseAnalyticsEventWithParam::WriteParams(JSONWrite& writer)
    {
        writer.AppendRootMembersOf(*m_Params, m_Container.c_str());
    }

    core::string MakeEventTypeName(const char* prefix, const char* name, uint32_t version)
    {
        if (version == 0)
            return core::string(name, kMemTempAlloc);
        // Large enough for any version: ".v", at most 10 digits and the terminator take 13
        // characters.
        char number[16];
        snprintf(number, sizeof(number), ".v%u", version);
        core::string typeName(prefix, kMemTempAlloc);
        typeName += ".";
        typeName += name;
        typeName += number;
        // Prefix "analytics", name "custom" and version 1 give "analytics.custom.v1".
        return typeName;
    }

    core::string SerializeEvent(BaseAnalyticsEvent& event, core::string& text, uint32_t version, const char* prefix)
    {
        core::string typeName(kMemTempAlloc);
        JSONWrite writer(0);
        if (version != 0)
        {
            typeName = MakeEventTypeName(prefix, event.GetName().c_str(), version);
            writer.Transfer(typeName, "type");
            writer.BeginNode("msg");
            event.WriteFields(writer);
            writer.EndNode();
        }
        else
        {
            // The prefix is not used for version 0, and the fields sit beside "type" instead of
            // inside "msg".
            typeName = event.GetName();
            writer.Transfer(typeName, "type");
            event.WriteFields(writer);
        }
        writer.OutputToString(text, false);
        return typeName;
    }
}
