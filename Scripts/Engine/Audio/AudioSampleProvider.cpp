/*
 * Ties a script wrapper to a native provider by ID and undoes that tie on disposal. Wrap creates
 * the object, stores the ID and hands the wrapper to the engine; from then on the invokers can
 * pass frame counts to whichever handlers scripts have set. Dispose unbinds, removes the provider
 * and zeroes the ID, which is the wrapper's only mark of being disposed.
 */
#include "Scripts/Engine/Audio/AudioSampleProvider.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
namespace Experimental
{
namespace Audio
{
namespace AudioSampleProviderCalls
{
Tarnix::InternalCallSite<void(uint32_t)> s_InternalRemove("TrelmEngine.Experimental.Audio.AudioSampleProvider::InternalRemove(System.UInt32)");
Tarnix::InternalCallSite<void(uint32_t, AudioSampleProvider*)> s_InternalSetScriptingPtr(
    "TrelmEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,TrelmEngine.Experimental.Audio.AudioSampleProvider)");
} // namespace AudioSampleProviderCalls

AudioSampleProvider* AudioSampleProvider::Wrap(uint32_t id)
{
    auto* wrapper = static_cast<AudioSampleProvider*>(StaticClass()->NewObject());
    // Fails before the engine hears of the wrapper; going on would also pass null as the wrapper,
    // which is how Dispose unbinds.
    if (wrapper == nullptr)
        throw std::bad_alloc();
    // Stored before binding, so that a handler called as soon as the engine has the wrapper
    // already reads the right ID.
    wrapper->m_Id = id;
    InternalSetScriptingPtr(id, wrapper);
    return wrapper;
}

void AudioSampleProvider::Dispose()
{
    // Makes a second Dispose harmless: with ID 7 the first call unbinds and removes 7, and the
    // next finds 0 and returns.
    if (m_Id == 0)
        return;
    // Unbinding comes first, while the ID still names a registered provider. The field is cleared
    // last because both calls need it.
    InternalSetScriptingPtr(m_Id, nullptr);
    InternalRemove(m_Id);
    m_Id = 0;
}

void AudioSampleProvider::InternalRemove(uint32_t id) { AudioSampleProviderCalls::s_InternalRemove(id); }

void AudioSampleProvider::InternalSetScriptingPtr(uint32_t id, AudioSampleProvider* wrapper)
{
    AudioSampleProviderCalls::s_InternalSetScriptingPtr(id, wrapper);
}

void AudioSampleProvider::InvokeSampleFramesAvailable(uint32_t frameCount)
{
    if (sampleFramesAvailable == nullptr)
        return;
    // The wrapper is a reference and goes in as it is, while the count is a value and goes in by
    // address. Passing the wrapper lets one handler serve several providers.
    void* arguments[] = {this, &frameCount};
    sampleFramesAvailable->Invoke(arguments, nullptr);
}

void AudioSampleProvider::InvokeSampleFramesOverflow(uint32_t frameCount)
{
    if (sampleFramesOverflow == nullptr)
        return;
    // Same order as for available frames, since both fields hold the same delegate type.
    void* arguments[] = {this, &frameCount};
    sampleFramesOverflow->Invoke(arguments, nullptr);
}

void RegisterAudioSampleProvider(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    constexpr uint32_t kDelegate = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    Class* provider = ClassBuilder<AudioSampleProvider>(module, "TrelmEngine.Experimental.Audio", "AudioSampleProvider",
                                                        TypeAttributes::Public | TypeAttributes::Sealed)
                          .Get();
    // Nested in the provider's class, so that class has to be built first; the two handler fields
    // added below are of this type.
    ClassBuilder<AudioSampleProvider::SampleFramesHandler>(provider, "SampleFramesHandler", kDelegate);
    ClassBuilder<AudioSampleProvider>::Extend(provider)
        .Field("m_Id", &AudioSampleProvider::m_Id, FieldAttributes::Private)
        .Field("sampleFramesAvailable", &AudioSampleProvider::sampleFramesAvailable, FieldAttributes::Public)
        .Field("sampleFramesOverflow", &AudioSampleProvider::sampleFramesOverflow, FieldAttributes::Public)
        .Method("InvokeSampleFramesAvailable", &AudioSampleProvider::InvokeSampleFramesAvailable, kInternal)
        .Method("InvokeSampleFramesOverflow", &AudioSampleProvider::InvokeSampleFramesOverflow, kInternal)
        .Method("get_id", &AudioSampleProvider::GetId, kAccessor)
        .Method("Dispose", &AudioSampleProvider::Dispose, MethodAttributes::Public)
        .Method("InternalRemove", &AudioSampleProvider::InternalRemove, kInternal)
        .Method("InternalSetScriptingPtr", &AudioSampleProvider::InternalSetScriptingPtr, kInternal);
}
} // namespace Audio
} // namespace Experimental
} // namespace TrelmEngine
