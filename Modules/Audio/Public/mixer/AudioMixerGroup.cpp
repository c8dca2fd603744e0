/*
 * Stores and hands out the identity of one mixer group: its owning mixer, its ID and its child
 * groups. Serialization carries all three, and the awake step that follows replaces the ID when
 * the mode carries the instantiate-or-create bits, so a copy does not share its original's ID.
 */
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"

#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/IdentifierSerializeTraits.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <random>

TRELM_IMPLEMENT_OBJECT_CLASS(AudioMixerGroup)

AudioMixerGroup::AudioMixerGroup(MemLabelId label) : NamedObject(label), m_Children(kMemAudio)
{
}

template<class TransferFunction>
void AudioMixerGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the stored order, and it differs from the order in which the
    // members are declared.
    transfer.Transfer(m_AudioMixer, "m_AudioMixer");
    transfer.Transfer(m_GroupID, "m_GroupID");
    transfer.Transfer(m_Children, "m_Children");
    transfer.Align();
}
TRELM_IMPLEMENT_SERIALIZE(AudioMixerGroup)

void AudioMixerGroup::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kInstantiateOrCreateFromCodeAwakeFromLoad) != 0)
        m_GroupID = NewAudioMixerGroupID();
}

AudioMixer* AudioMixerGroup::GetAudioMixer() const
{
    return m_AudioMixer.Get();
}

void AudioMixerGroup::SetAudioMixer(AudioMixer* mixer)
{
    m_AudioMixer = PPtr<AudioMixer>(mixer);
}

GUID NewAudioMixerGroupID()
{
    std::random_device device;
    GUID id;
    // A device that keeps answering zero must not hold the caller: a few draws, then a fixed word.
    for (int attempt = 0; attempt < 16 && !id.IsValid(); ++attempt)
        for (uint32_t& word : id.data)
            word = uint32_t(device());
    // Keeps the promise that the returned ID is valid even if the device gave sixteen all-zero
    // draws.
    if (!id.IsValid())
        id.data[0] = 1;
    return id;
}
