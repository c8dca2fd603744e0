#pragma once
// What the analytics core remembers from one run to the next, as one compact JSON object:
// "config_etag", "app_info_hash", "app_installed", "engine_ver", "app_ver", "registered_events"
// (in that order). Kept as the file "values" in the dispatcher service's folder when the core
// keeps its values there, else in the preference "trelm.analytics_values". A key a stored text
// leaves out keeps its field; a text that does not parse changes nothing.
#include "Modules/TrelmAnalytics/Dispatcher/AnalyticsJSONForms.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class DispatcherService;
class JSONRead;
class JSONWrite;

namespace TrelmEngine::Analytics
{
    class BasePersistentValues
    {
    public:
        virtual ~BasePersistentValues() = default;
        virtual void Reset() = 0;
        virtual void Read(JSONRead& reader) = 0;
        virtual void Write(JSONWrite& writer) = 0;
    };

    class PersistentValues : public BasePersistentValues
    {
    public:
        // The hash, the installation flag and the ETag cleared; the versions and events kept.
        void Reset() override;
        void Read(JSONRead& reader) override;
        void Write(JSONWrite& writer) override;

        // The compact text of Write.
        core::string ToText();
        // False for an empty text; else the text read (what it holds) and true.
        bool FromText(const core::string& text);

        // Into the service's file "values" (dataFolder) or the preference; false when not stored.
        bool SaveValues(DispatcherService& service, bool dataFolder);
        // From the same place; false when nothing was found there.
        bool LoadValues(DispatcherService& service, bool dataFolder);

        core::string m_ConfigETag;
        core::string m_EngineVersion;
        core::string m_AppVersion;
        uint32_t m_AppInfoHash = 0;
        bool m_AppInstalled = false;
        AnalyticsNameSet m_RegisteredEvents;
    };
}
