/*
 * Turns a mixer description into an AudioMixer object with one AudioMixerGroup object per constant
 * group, and supplies the game's own description. WriteAudioMixer first builds the constant as a
 * trial, then creates the mixer, gives it the same data, and makes and links the groups from the
 * constant the mixer holds. DestroyWrittenMixer undoes that result.
 */
#include "Tools/DataBuilder/AudioMixerWriter.h"

#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"
#include "Modules/Audio/Public/mixer/AudioMixerGroup.h"
#include "Platform/AudioKit/AudioKitDspTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Modules/Audio/Public/AudioAllocator.h"

namespace MixerWriting
{
    template<class T>
    T* NewAsset(const char* name)
    {
        T* object = static_cast<T*>(Object::CreateByType(Object::GetTypeStatic(), T::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        object->SetName(name);
        return object;
    }
}

WrittenMixer WriteAudioMixer(const char* name, AudioMixerConstantBuilder& description, std::string* error)
{
    WrittenMixer written;
    // Checked first, so a refusal is answered in *error and nothing is made.
    audio::memory::HeapAllocator allocator(kMemAudio);
    const char* refusal = nullptr;
    AudioMixerConstant* check = BuildAudioMixerConstant(description.Data(), allocator, &refusal);
    if (check == nullptr)
    {
        *error = std::string("the mixer ") + name + " is not written: " + refusal;
        return written;
    }
    // The trial constant only told whether the data is accepted. The mixer is given the
    // description itself below, so this one goes back to the allocator that made it.
    FreeAudioMixerConstant(check, allocator);
    AudioMixer* mixer = MixerWriting::NewAsset<AudioMixer>(name);
    mixer->SetConstantData(description.Data());
    written.mixer = mixer;
    const AudioMixerConstant& constant = *mixer->GetConstant();
    for (uint32_t g = 0; g < constant.numGroups; ++g)
    {
        AudioMixerGroup* group = MixerWriting::NewAsset<AudioMixerGroup>(GetMixerGroupName(constant, g));
        group->SetAudioMixer(mixer);
        group->SetGroupID(constant.groupGUIDs[g]);
        written.groups.push_back(group);
    }
    // A second pass, so that every group object exists before a parent index is looked up. Group 0
    // is the master and is skipped: it has no parent, and a parent of -1 cast to size_t would
    // index far outside the vector.
    for (uint32_t g = 1; g < constant.numGroups; ++g)
        written.groups[size_t(constant.groups[g].parentConstantIndex)]->GetChildren().push_back(PPtr<AudioMixerGroup>(written.groups[g]));
    if (!written.groups.empty())
        mixer->m_MasterGroup = PPtr<AudioMixerGroup>(written.groups[0]);
    return written;
}

void DestroyWrittenMixer(WrittenMixer& written)
{
    for (AudioMixerGroup* group : written.groups)
        Object::DestroyObject(group);
    if (written.mixer != nullptr)
        Object::DestroyObject(written.mixer);
    // Clears the destroyed pointers, so a second call finds nothing to destroy.
    written = WrittenMixer();
}

AudioMixerConstantBuilder GameMixerDescription(const char* volumeParameter)
{
    // Fixed GUIDs, so the data builds the same every time.
    AudioMixerConstantBuilder description;
    // The order of the AddGroup calls must match GameMixerGroup: master 0, then music 1.
    const uint32_t master = description.AddGroup("Master", -1, GUID(0x6D617374, 0x65720000, 0x47414D45, 1));
    description.AddGroup("Music", int32_t(master), GUID(0x6D757369, 0x63000000, 0x47414D45, 2));
    const uint32_t gain = description.AddEffect(master, AudioKit::DspTypeGain, GUID(0x6761696E, 0, 0x47414D45, 3));
    description.Expose(volumeParameter, description.AddEffectParameter(gain, 1.0f));
    description.AddSnapshot("Snapshot", GUID(0x736E6170, 0, 0x47414D45, 4));
    return description;
}
