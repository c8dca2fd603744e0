/*
 * Registers an analytics script image whose remote-settings methods report to one shared Record.
 * The methods store their arguments, if they take any, and end in Call, which counts and then
 * raises when the raise flag is set. Tests preset and read the record through GetRecord; nothing
 * here clears it between calls.
 */
#include "Modules/TrelmAnalytics/AnalyticsTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/PendingMetadata.h"

namespace AnalyticsTest
{
namespace
{
    Record s_Record;

    void Call()
    {
        // Counted before the raise, so a call that raises still shows in calls.
        ++s_Record.calls;
        if (s_Record.raise)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "raised on purpose");
    }

    class RemoteSettings : public Tarnix::Object
    {
        TARNIX_CLASS(RemoteSettings, Tarnix::Object)
    public:
        static void RemoteSettingsBeforeFetchFromServer() { Call(); }
        static void RemoteSettingsUpdateCompleted(bool fromServer, bool changed, int32_t response)
        {
            // Stored before Call, because a raise there would skip whatever came after it.
            s_Record.first = fromServer;
            s_Record.second = changed;
            s_Record.value = response;
            Call();
        }
        static void RemoteSettingsUpdated(bool fromServer)
        {
            // Leaves second and value from an earlier call: after UpdateCompleted(true, true, 200)
            // and then Updated(false), first is false, second still true and value 200.
            s_Record.first = fromServer;
            Call();
        }
    };
}

Record& GetRecord()
{
    return s_Record;
}

void RegisterAnalyticsTestImage()
{
    Tarnix::Image* image = Tarnix::Image::Create("TrelmEngine.TrelmAnalyticsModule.dll");
    Tarnix::RegisterPendingClass(image, "TrelmEngine.Analytics", "AnalyticsSessionState", Tarnix::Object::StaticClass());
    Tarnix::RegisterPendingClass(image, "TrelmEngine.Analytics", "ContinuousEvent", Tarnix::Object::StaticClass());
    Tarnix::Class* config = Tarnix::RegisterPendingClass(image, "TrelmEngine", "RemoteConfigSettings", Tarnix::Object::StaticClass());
    // Registered by name with no native function, so unlike the three methods below it has no way
    // to the record.
    Tarnix::RegisterPendingMethod(config, "RemoteConfigSettingsUpdated");
    Tarnix::ClassBuilder<RemoteSettings>(image, "TrelmEngine", "RemoteSettings")
        .Method("RemoteSettingsBeforeFetchFromServer", &RemoteSettings::RemoteSettingsBeforeFetchFromServer)
        .Method("RemoteSettingsUpdateCompleted", &RemoteSettings::RemoteSettingsUpdateCompleted)
        .Method("RemoteSettingsUpdated", &RemoteSettings::RemoteSettingsUpdated);
}
}
