// The per-frame push of the source's parameters to its channels: volume, pitch, mute and the
// 2-D stereo pan. Sources play 2-D (pan level 0) until the 3-D parameter update (distance,
// doppler, spread, spatializers) lands.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/sound/SoundChannelInstance.h"
#include "Runtime/Allocator/MemoryManager.h"

void AudioSource::UpdateParameters()
{
    m_Cache.volume = m_Volume;
    m_Cache.pitch = m_Pitch;
    m_Cache.stereoPan = Pan2D;
    m_Cache.mute = Mute;
}

bool AudioSource::UpdateChannelParameters(SoundChannelInstance& channel)
{
    channel.m_SourceVolume = m_Cache.volume;
    channel.m_Pitch = m_Cache.pitch;
    channel.m_StereoPan = m_Cache.stereoPan;
    channel.m_PanLevel = 0.0f;
    channel.UpdateVolume();
    channel.UpdatePitch();
    channel.UpdateStereoPan();
    channel.Update3DPanLevel();
    channel.setMute(m_Cache.mute);
    bool isVirtual = false;
    channel.isVirtual(&isVirtual);
    return isVirtual;
}

void AudioSource::RunChannelUpdate()
{
    UpdateParameters();
    UpdateChannels();
}

void AudioSource::UpdateChannels()
{
    // A channel the kit freed reads as dead: dropped here.
    if (m_Channel.Get() == nullptr)
        m_Channel.Release();
    if (m_Channel.Get() != nullptr)
        m_ChannelsToUpdate.push_back(m_Channel);
    for (ListNode<OneShot>* node = m_OneShots.first(); node != m_OneShots.end();)
    {
        OneShot* shot = node->GetOwner();
        node = node->GetNext();
        if (shot->channel.Get() != nullptr)
            m_ChannelsToUpdate.push_back(shot->channel);
        else
        {
            shot->node.RemoveFromList();
            TRELM_DELETE(shot, kMemAudio);
        }
    }
    for (size_t i = 0; i < m_AddedChannels.size();)
    {
        if (m_AddedChannels[i].Get() != nullptr)
            m_ChannelsToUpdate.push_back(m_AddedChannels[i++]);
        else
            m_AddedChannels.erase(m_AddedChannels.begin() + i);
    }
    for (const SoundChannel& channel : m_ChannelsToUpdate)
        if (SoundChannelInstance* instance = channel.Get())
            UpdateChannelParameters(*instance);
    m_ChannelsToUpdate.clear();
}
