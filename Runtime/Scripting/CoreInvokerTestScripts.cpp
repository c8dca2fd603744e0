#include "Runtime/Scripting/CoreInvokerTestScripts.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"

#include <cstring>

namespace CoreInvokerTest
{
namespace
{
    // One call: counted, and raised when asked.
    Record& Call()
    {
        Record& record = GetRecord();
        ++record.calls;
        if (record.raise)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "raised on purpose");
        return record;
    }

    void WriteByte(void* flag, int32_t value)
    {
        const uint8_t byte = uint8_t(value);
        std::memcpy(flag, &byte, 1);
    }

    class Application : public Tarnix::Object
    {
        TARNIX_CLASS(Application, Tarnix::Object)
    public:
        static bool Internal_ApplicationWantsToQuit() { return Call().answer; }
        static void Internal_ApplicationQuit() { Call(); }
        static void InvokeFocusChanged(bool focus) { GetRecord().lastBool = focus; Call(); }
    };

    class BuiltinRuntimeReflectionSystem : public Tarnix::Object
    {
        TARNIX_CLASS(BuiltinRuntimeReflectionSystem, Tarnix::Object)
    public:
        static Tarnix::Object* Internal_BuiltinRuntimeReflectionSystem_New()
        {
            Call();
            return StaticClass()->NewObject();
        }
    };

    class ScriptableRuntimeReflectionSystemSettings : public Tarnix::Object
    {
        TARNIX_CLASS(ScriptableRuntimeReflectionSystemSettings, Tarnix::Object)
    public:
        static void set_Internal_ScriptableRuntimeReflectionSystemSettings_system(Tarnix::Object* system)
        {
            GetRecord().lastObject = system;
            Call();
        }
        static Tarnix::Object* get_Internal_ScriptableRuntimeReflectionSystemSettings_instance()
        {
            Call();
            return StaticClass()->NewObject();
        }
    };

    class ScriptableRuntimeReflectionSystemWrapper : public Tarnix::Object
    {
        TARNIX_CLASS(ScriptableRuntimeReflectionSystemWrapper, Tarnix::Object)
    public:
        void Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(bool& changed)
        {
            Record& record = GetRecord();
            record.lastObject = this;
            if (record.writeBeforeRaising || !record.raise)
                WriteByte(&changed, record.written);
            Call();
        }
    };

    class BatchRendererGroup : public Tarnix::Object
    {
        TARNIX_CLASS(BatchRendererGroup, Tarnix::Object)
    public:
        static void InvokeOnPerformCulling(Tarnix::Object* group, ScriptingTest::Vec3& context, ScriptingTest::Vec3& output)
        {
            Record& record = GetRecord();
            record.lastObject = group;
            record.lastAddress = &context;
            record.lastSecondAddress = &output;
            Call();
        }
    };

    class SupportedRenderingFeatures : public Tarnix::Object
    {
        TARNIX_CLASS(SupportedRenderingFeatures, Tarnix::Object)
    public:
        static void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, void* answer)
        {
            Record& record = GetRecord();
            record.lastInt = bakeType;
            record.lastAddress = answer;
            if (record.writeBeforeRaising || !record.raise)
                WriteByte(answer, record.written);
            Call();
        }
    };

    class SendMouseEvents : public Tarnix::Object
    {
        TARNIX_CLASS(SendMouseEvents, Tarnix::Object)
    public:
        static void SetMouseMoved() { Call(); }
    };

    Record s_Record;
}

Record& GetRecord()
{
    return s_Record;
}

void ResetRecord()
{
    s_Record = Record();
}

void RegisterCoreInvokerTestScripts(Tarnix::Image* core)
{
    using Tarnix::ClassBuilder;
    ClassBuilder<Application>(core, "TrelmEngine", "Application")
        .Method("Internal_ApplicationWantsToQuit", &Application::Internal_ApplicationWantsToQuit)
        .Method("Internal_ApplicationQuit", &Application::Internal_ApplicationQuit)
        .Method("InvokeFocusChanged", &Application::InvokeFocusChanged);
    ClassBuilder<BuiltinRuntimeReflectionSystem>(core, "TrelmEngine.Experimental.Rendering", "BuiltinRuntimeReflectionSystem")
        .Method("Internal_BuiltinRuntimeReflectionSystem_New", &BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New);
    ClassBuilder<ScriptableRuntimeReflectionSystemSettings>(core, "TrelmEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemSettings")
        .Method("set_Internal_ScriptableRuntimeReflectionSystemSettings_system",
                &ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system)
        .Method("get_Internal_ScriptableRuntimeReflectionSystemSettings_instance",
                &ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance);
    ClassBuilder<ScriptableRuntimeReflectionSystemWrapper>(core, "TrelmEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemWrapper")
        .Method("Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes",
                &ScriptableRuntimeReflectionSystemWrapper::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes);
    ClassBuilder<BatchRendererGroup>(core, "TrelmEngine.Rendering", "BatchRendererGroup")
        .Method("InvokeOnPerformCulling", &BatchRendererGroup::InvokeOnPerformCulling);
    ClassBuilder<SupportedRenderingFeatures>(core, "TrelmEngine.Rendering", "SupportedRenderingFeatures")
        .Method("IsLightmapBakeTypeSupportedByRef", &SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef);
    ClassBuilder<SendMouseEvents>(core, "TrelmEngine", "SendMouseEvents").Method("SetMouseMoved", &SendMouseEvents::SetMouseMoved);
}
}
