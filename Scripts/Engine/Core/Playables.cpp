#include "Scripts/Engine/Core/Playables.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace Playables
{
void RegisterPlayables(Tarnix::Image* coreModule)
{
    using namespace RegistrationHelpers;
    using Tarnix::ClassBuilder;
    constexpr uint16_t kPrivate = Tarnix::FieldAttributes::Private;
    constexpr const char* kNamespace = "TrelmEngine.Playables";
    ClassBuilder<PlayableHandle>(coreModule, kNamespace, "PlayableHandle", kValueType)
        .FieldAs("m_Handle", &PlayableHandle::m_Handle, Tarnix::GetClassType(Tarnix::ClassOf<Tarnix::IntPtr>()), kPrivate)
        .Field("m_Version", &PlayableHandle::m_Version, kPrivate);
    ClassBuilder<Playable>(coreModule, kNamespace, "Playable", kValueType).Field("m_Handle", &Playable::m_Handle, kPrivate);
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
