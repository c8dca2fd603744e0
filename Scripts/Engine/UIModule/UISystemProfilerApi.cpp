#include "Scripts/Engine/UIModule/UISystemProfilerApi.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace UISystemProfilerScriptCalls
{
using Tarnix::InternalCallSite;
using S = UISystemProfilerApi::SampleType;
InternalCallSite<void(S)> s_BeginSample("TrelmEngine.UISystemProfilerApi::BeginSample(TrelmEngine.UISystemProfilerApi/SampleType)");
InternalCallSite<void(S)> s_EndSample("TrelmEngine.UISystemProfilerApi::EndSample(TrelmEngine.UISystemProfilerApi/SampleType)");
InternalCallSite<void(Tarnix::String*, Object*)> s_AddMarker("TrelmEngine.UISystemProfilerApi::AddMarker(System.String,TrelmEngine.Object)");
} // namespace UISystemProfilerScriptCalls

void UISystemProfilerApi::BeginSample(SampleType type) { UISystemProfilerScriptCalls::s_BeginSample(type); }
void UISystemProfilerApi::EndSample(SampleType type) { UISystemProfilerScriptCalls::s_EndSample(type); }
void UISystemProfilerApi::AddMarker(Tarnix::String* name, TrelmEngine::Object* obj) { UISystemProfilerScriptCalls::s_AddMarker(name, obj); }

void RegisterUISystemProfilerApi(Tarnix::Image* module)
{
    using P = UISystemProfilerApi;
    Tarnix::Class* api = Tarnix::ClassBuilder<P>(module, "TrelmEngine", "UISystemProfilerApi", RegistrationHelpers::kStaticClass).Get();
    Tarnix::ClassBuilder<P::SampleType>(api, "SampleType", Tarnix::TypeAttributes::NestedPublic | Tarnix::TypeAttributes::Sealed);
    Tarnix::ClassBuilder<P>::Extend(api)
        .Method("BeginSample", &P::BeginSample)
        .Method("EndSample", &P::EndSample)
        .Method("AddMarker", &P::AddMarker);
}
} // namespace TrelmEngine
