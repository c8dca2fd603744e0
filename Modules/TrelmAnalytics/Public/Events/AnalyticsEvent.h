#pragma once
// The analytics events: a name, dispatch flags and the two time fields ("ts", Unix ms, and
// "t_since_start", microseconds since start-up, written only when not 0), which the core sets
// when it queues the event. An event with parameters writes them first: copied into the
// message, or as one object under its container name. SerializeEvent wraps the fields in the
// envelope: {"type": "<prefix>.<name>.v<version>", "msg": {...}}, or for version 0
// {"type": "<name>", ...fields}.
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

namespace TrelmEngine::Analytics
{
    // Dispatch flags of the standard events (DispatchEventFlags' bits).
    enum AnalyticsEventFlags : uint32_t
    {
        kEventFlagsPlain = 0,     // "appRunning", "apiUsage", the limit events, "custom"
        kEventFlagsLifeCycle = 1, // the life-cycle events, "transaction"
        kEventFlagsDevice = 2,    // "deviceInfo", "xrDeviceInfo"
        kEventFlagsStats = 5,     // "dispatcherStats": reaches a dispatcher the core does not run yet
    };

    class BaseAnalyticsEvent
    {
    public:
        BaseAnalyticsEvent(const char* name, uint32_t flags) : m_Name(name), m_Flags(flags) {}
        virtual ~BaseAnalyticsEvent() = default;
        BaseAnalyticsEvent(const BaseAnalyticsEvent&) = delete;
        BaseAnalyticsEvent& operator=(const BaseAnalyticsEvent&) = delete;

        // The members of the event's message.
        virtual void WriteFields(JSONWrite& writer);

        const core::string& GetName() const { return m_Name; }
        uint32_t GetFlags() const { return m_Flags; }
        void SetTimes(uint64_t ts, uint64_t sinceStartUs)
        {
            m_Ts = ts;
            m_SinceStartUs = sinceStartUs;
        }

    protected:
        void WriteTimes(JSONWrite& writer);

    private:
        core::string m_Name;
        uint32_t m_Flags;
        uint64_t m_Ts = 0;
        uint64_t m_SinceStartUs = 0;
    };

    class BaseAnalyticsEventWithParam : public BaseAnalyticsEvent
    {
    public:
        // Parameters in the event's own writer, under container (empty: in the message itself).
        BaseAnalyticsEventWithParam(const char* name, uint32_t flags, const char* container = "");
        // Parameters in a writer the caller keeps alive while the event is.
        BaseAnalyticsEventWithParam(const char* name, uint32_t flags, JSONWrite& params);

        void WriteFields(JSONWrite& writer) override;

        JSONWrite& GetParams() { return *m_Params; }
        template<class T>
        void AddParam(const char* key, T value)
        {
            m_Params->Transfer(value, key);
        }
        void AddParam(const char* key, const char* text)
        {
            core::string value(text);
            m_Params->Transfer(value, key);
        }
        size_t GetParamCount() const { return m_Params->GetRootMemberCount(); }
        bool HasParam(const char* key) const { return m_Params->HasRootMember(key); }

    protected:
        void WriteParams(JSONWrite& writer);

    private:
        JSONWrite m_OwnParams{0};
        JSONWrite* m_Params;
        core::string m_Container;
    };

    // "<prefix>.<name>.v<version>"; the name alone for version 0.
    core::string MakeEventTypeName(const char* prefix, const char* name, uint32_t version);
    // The type name ("%s.%s.v%u" of prefix, name and version; the name for version 0), with the
    // envelope's compact text in text.
    core::string SerializeEvent(BaseAnalyticsEvent& event, core::string& text, uint32_t version, const char* prefix);
}
