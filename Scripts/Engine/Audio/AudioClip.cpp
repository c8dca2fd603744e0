/*
 * Carries calls both ways between scripts and the engine for one clip: the length request goes out
 * through a call site, while sample requests and position changes come in through the two
 * invokers. Each invoker packs its parameter into an argument array and passes it to the delegate
 * held in the clip's own field. Registration publishes those fields and invokers under fixed
 * names, so renaming one means changing its string too.
 */
#include "Scripts/Engine/Audio/AudioClip.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace AudioClipCalls
{
Tarnix::InternalCallSite<float(AudioClip*)> s_GetLength("TrelmEngine.AudioClip::get_length()");
} // namespace AudioClipCalls

float AudioClip::GetLength() { return AudioClipCalls::s_GetLength(this); }

void AudioClip::InvokePCMReaderCallback_Internal(Tarnix::ArrayOf<float>* data)
{
    if (m_PCMReaderCallback == nullptr)
        return;
    // An array is already a reference, so its pointer fills the slot directly.
    void* arguments[] = {data};
    m_PCMReaderCallback->Invoke(arguments, nullptr);
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (m_PCMSetPositionCallback == nullptr)
        return;
    // An int is a value, so the slot holds its address: for position 4410 it points to the
    // parameter holding 4410, which lives until Invoke returns.
    void* arguments[] = {&position};
    m_PCMSetPositionCallback->Invoke(arguments, nullptr);
}

void RegisterAudioClip(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr uint32_t kDelegate = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    // The clip's class comes first because both delegate classes are nested in it; Extend then
    // reopens that class to add members.
    Class* clip = ClassBuilder<AudioClip>(module, "TrelmEngine", "AudioClip", TypeAttributes::Public | TypeAttributes::Sealed).Get();
    ClassBuilder<AudioClip::PCMReaderCallback>(clip, "PCMReaderCallback", kDelegate);
    ClassBuilder<AudioClip::PCMSetPositionCallback>(clip, "PCMSetPositionCallback", kDelegate);
    ClassBuilder<AudioClip>::Extend(clip)
        .Field("m_PCMReaderCallback", &AudioClip::m_PCMReaderCallback, FieldAttributes::Private)
        .Field("m_PCMSetPositionCallback", &AudioClip::m_PCMSetPositionCallback, FieldAttributes::Private)
        .Method("get_length", &AudioClip::GetLength, kAccessor)
        .Method("InvokePCMReaderCallback_Internal", &AudioClip::InvokePCMReaderCallback_Internal, kInternal)
        .Method("InvokePCMSetPositionCallback_Internal", &AudioClip::InvokePCMSetPositionCallback_Internal, kInternal);
}
} // namespace TrelmEngine
