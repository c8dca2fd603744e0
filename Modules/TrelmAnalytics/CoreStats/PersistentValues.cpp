/*
 * Turns the remembered values into one JSON text and back, and moves that text to and from one of
 * two stores. Saving runs ToText, and through it Write; loading fetches the text and hands it to
 * FromText, which runs Read. Write and Read spell the keys separately, so a key added or renamed
 * in one needs the same change in the other. The dataFolder flag picks the store and has to match
 * between a save and the later load.
 */
#include "Modules/TrelmAnalytics/CoreStats/PersistentValues.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/TrelmAnalytics/Dispatcher/DispatcherService.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace TrelmEngine::Analytics
{
    namespace
    {
        constexpr const char* kValuesFile = "values";
        constexpr const char* kValuesPreference = "trelm.analytics_values";

        PlatformText TextOf(const char* text)
        {
            return PlatformText{text, std::strlen(text)};
        }
    }

    void PersistentValues::Reset()
    {
        m_AppInfoHash = 0;
        m_AppInstalled = false;
        m_ConfigETag.assign("", 0);
    }

    void PersistentValues::Write(JSONWrite& writer)
    {
        writer.Transfer(m_ConfigETag, "config_etag");
        writer.Transfer(m_AppInfoHash, "app_info_hash");
        writer.Transfer(m_AppInstalled, "app_installed");
        writer.Transfer(m_EngineVersion, "engine_ver");
        writer.Transfer(m_AppVersion, "app_ver");
        WriteNameSet(writer, m_RegisteredEvents, "registered_events");
    }

    void PersistentValues::Read(JSONRead& reader)
    {
        reader.Transfer(m_ConfigETag, "config_etag");
        reader.Transfer(m_AppInfoHash, "app_info_hash");
        reader.Transfer(m_AppInstalled, "app_installed");
        reader.Transfer(m_EngineVersion, "engine_ver");
        reader.Transfer(m_AppVersion, "app_ver");
        // Read into a temporary first, so that a text without this key leaves the set as it was.
        dynamic_array<core::string> events(kMemTempAlloc);
        reader.Transfer(events, "registered_events");
        // Asks about the Transfer just above, so no other Transfer may come between. With {a, b}
        // in the set, a stored ["z"] leaves {z}: the array replaces, it does not merge.
        if (reader.DidReadLastField())
        {
            m_RegisteredEvents.clear();
            for (const core::string& name : events)
                m_RegisteredEvents.insert(name);
        }
    }

    core::string PersistentValues::ToText()
    {
        JSONWrite writer(0);
        Write(writer);
        core::string text(kMemCloudService);
        writer.OutputToString(text, false);
        return text;
    }

    bool PersistentValues::FromText(const core::string& text)
    {
        if (text.empty())
            return false;
        JSONRead reader(text.c_str(), 0, kMemTempAlloc);
        Read(reader);
        // True says only that there was text: one cut short also ends here, with the fields
        // unchanged.
        return true;
    }

    bool PersistentValues::SaveValues(DispatcherService& service, bool dataFolder)
    {
        const core::string text = ToText();
        if (dataFolder)
            return service.WriteFile(kValuesFile, text);
        return PlatformSetPreferenceString(TextOf(kValuesPreference), PlatformText{text.c_str(), text.size()});
    }

    bool PersistentValues::LoadValues(DispatcherService& service, bool dataFolder)
    {
        core::string text(kMemTempAlloc);
        if (dataFolder)
        {
            if (!service.ReadFile(kValuesFile, text))
                return false;
        }
        else
        {
            // The getter's result is not looked at: a missing preference leaves the text empty,
            // which FromText reports as false.
            PlatformGetPreferenceString(
                TextOf(kValuesPreference),
                [](void* context, PlatformText value) { static_cast<core::string*>(context)->assign(value.data, value.size); }, &text);
        }
        return FromText(text);
    }
}
