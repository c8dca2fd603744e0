#include "Scripts/Engine/Core/Playables.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/BoxedValueEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace Playables
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace PlayableHandleScriptCalls
{
using Tarnix::InternalCallSite;
InternalCallSite<bool(const PlayableHandle*)> s_IsValid("TrelmEngine.Playables.PlayableHandle::IsValid_Injected(TrelmEngine.Playables.PlayableHandle&)");
InternalCallSite<Tarnix::TypeObject*(const PlayableHandle*)> s_GetPlayableType(
    "TrelmEngine.Playables.PlayableHandle::GetPlayableType_Injected(TrelmEngine.Playables.PlayableHandle&)");
} // namespace PlayableHandleScriptCalls

const PlayableHandle PlayableHandle::s_Null{};

bool PlayableHandle::Equals(Tarnix::Object* other) const { return EqualsBoxedValue(*this, other); }

int32_t PlayableHandle::GetHashCode() const
{
    // The class library's hashes: a 64-bit pointer folds its halves, a 32-bit word is itself.
    const uint64_t bits = reinterpret_cast<uintptr_t>(m_Handle);
    return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32) ^ m_Version);
}

bool PlayableHandle::IsValid() const { return PlayableHandleScriptCalls::s_IsValid(this); }
Tarnix::TypeObject* PlayableHandle::GetPlayableType() const { return PlayableHandleScriptCalls::s_GetPlayableType(this); }

namespace
{
template<class P>
void RegisterExperimentalPlayable(Tarnix::Image* coreModule, const char* name)
{
    using namespace RegistrationHelpers;
    Tarnix::ClassBuilder<P>(coreModule, "TrelmEngine.Experimental.Playables", name, kValueType)
        .Field("m_Handle", &P::m_Handle, Tarnix::FieldAttributes::Private)
        .Method("Equals", &P::Equals);
}
} // namespace

void RegisterPlayables(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::ClassBuilder;
    constexpr uint16_t kPrivate = Tarnix::FieldAttributes::Private;
    constexpr const char* kNamespace = "TrelmEngine.Playables";
    ClassBuilder<PlayableHandle>(coreModule, kNamespace, "PlayableHandle", kValueType)
        .FieldAs("m_Handle", &PlayableHandle::m_Handle, Tarnix::GetClassType(Tarnix::ClassOf<Tarnix::IntPtr>()), kPrivate)
        .Field("m_Version", &PlayableHandle::m_Version, kPrivate)
        .StaticField("m_Null", Mutable(&PlayableHandle::s_Null), kStaticData)
        .Method("get_Null", &PlayableHandle::GetNull, kAccessor)
        .Method("op_Equality", &PlayableHandle::op_Equality)
        .Method("op_Inequality", &PlayableHandle::op_Inequality)
        .Method("CompareVersion", &PlayableHandle::CompareVersion)
        .Method("Equals", Member<PlayableHandle, bool(Tarnix::Object*) const>(&PlayableHandle::Equals), kOverride)
        .Method("Equals", Member<PlayableHandle, bool(const PlayableHandle&) const>(&PlayableHandle::Equals))
        .Method("GetHashCode", &PlayableHandle::GetHashCode, kOverride)
        .Method("IsValid", &PlayableHandle::IsValid)
        .Method("GetPlayableType", &PlayableHandle::GetPlayableType);
    ClassBuilder<Playable>(coreModule, kNamespace, "Playable", kValueType).Field("m_Handle", &Playable::m_Handle, kPrivate);
    RegisterExperimentalPlayable<Experimental::Playables::CameraPlayable>(coreModule, "CameraPlayable");
    RegisterExperimentalPlayable<Experimental::Playables::MaterialEffectPlayable>(coreModule, "MaterialEffectPlayable");
    RegisterExperimentalPlayable<Experimental::Playables::TextureMixerPlayable>(coreModule, "TextureMixerPlayable");
    ClassBuilder<FrameData>(coreModule, kNamespace, "FrameData", kValueType)
        .Field("m_FrameID", &FrameData::m_FrameID, kPrivate)
        .Field("m_DeltaTime", &FrameData::m_DeltaTime, kPrivate)
        .Field("m_Weight", &FrameData::m_Weight, kPrivate)
        .Field("m_EffectiveWeight", &FrameData::m_EffectiveWeight, kPrivate)
        .Field("m_EffectiveParentDelay", &FrameData::m_EffectiveParentDelay, kPrivate)
        .Field("m_EffectiveParentSpeed", &FrameData::m_EffectiveParentSpeed, kPrivate)
        .Field("m_EffectiveSpeed", &FrameData::m_EffectiveSpeed, kPrivate)
        .Field("m_Flags", &FrameData::m_Flags, kPrivate)
        .Field("m_Output", &FrameData::m_Output, kPrivate);
    ClassBuilder<PlayableBehaviour>(coreModule, kNamespace, "PlayableBehaviour")
        .Method("OnGraphStart", &PlayableBehaviour::OnGraphStart, kOverride)
        .Method("OnGraphStop", &PlayableBehaviour::OnGraphStop, kOverride)
        .Method("OnPlayableCreate", &PlayableBehaviour::OnPlayableCreate, kOverride)
        .Method("OnPlayableDestroy", &PlayableBehaviour::OnPlayableDestroy, kOverride)
        .Method("OnBehaviourPlay", &PlayableBehaviour::OnBehaviourPlay, kOverride)
        .Method("OnBehaviourPause", &PlayableBehaviour::OnBehaviourPause, kOverride)
        .Method("PrepareFrame", &PlayableBehaviour::PrepareFrame, kOverride)
        .Method("ProcessFrame", &PlayableBehaviour::ProcessFrame, kOverride);
}
} // namespace Playables
} // namespace TrelmEngine
