/*
 * Ties a graph's output to the audio manager's list and releases what the playables feeding it
 * hold. The release is one depth-first walk from the source playable with two visitors: on the way
 * down each playable lets go of its own resources, on the way up the channel group it owns is
 * released. Groups of inputs therefore go before the group of the playable they feed.
 */
#include "Modules/Audio/Public/Director/AudioPlayableOutput.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/Director/AudioPlayable.h"
#include "Modules/Audio/Public/Director/AudioPlayableTraversal.h"
#include "Modules/Audio/Public/sound/SoundLayerChecks.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// Playables of the audio kind that are not AudioPlayables hold nothing to release.
void PreVisitRelease(void*, const AudioPlayableTraversal& frame)
{
    if (AudioPlayable* curr = dynamic_cast<AudioPlayable*>(frame.playable))
        curr->ReleaseResources(frame.soundSystem);
}

void PostVisitRelease(void*, const AudioPlayableTraversal& frame)
{
    AudioPlayable* audio = dynamic_cast<AudioPlayable*>(frame.playable);
    if (audio == nullptr)
        return;
    AudioPlayable& curr = *audio;
    // With no manager the kit is not called; the handle and the ownership flag are still cleared
    // below.
    if (curr.m_OwnsChannelGroup && GetAudioManagerPtr() != nullptr)
    {
        const AudioKit::Result result = curr.m_ChannelGroup.Release();
        if (result != AudioKit::ResultOk)
            LogSoundCallError(result, "curr->m_ChannelGroup->release()", "./Modules/Audio/Public/Director/AudioPlayable.cpp", __LINE__);
    }
    // Forgotten in any case: the group belonged to the system that is going.
    curr.m_ChannelGroup = AudioKit::ChannelGroup();
    curr.m_OwnsChannelGroup = false;
}
} // namespace

AudioPlayableOutput::AudioPlayableOutput(PlayableGraph* graph)
    : PlayableOutput(graph, kKindAudio)
    , m_ManagerNode(this)
{
    // Without a manager the node is not added here, and the destructor's removal then meets a node
    // that may be on no list.
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->AddPlayableOutput(m_ManagerNode);
}

AudioPlayableOutput::~AudioPlayableOutput()
{
    m_ManagerNode.RemoveFromList();
}

void AudioPlayableOutput::SetReferenceObject(ScriptingObjectPtr object)
{
    m_Target = Scripting::GetInstanceIDFromScriptWrapper(object);
}

void AudioPlayableOutput::ReleaseResources()
{
    // A destroyed source resolves to null, and the released flag then keeps its value.
    Playable* source = GetSourceHandle().Resolve();
    if (source == nullptr)
        return;
    AudioManager* audio = GetAudioManagerPtr();
    AudioPlayableTraversal start;
    // A null system does not stop the walk: the playables are still asked to let go.
    start.soundSystem = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    start.playable = source;
    AudioPlayableTraversal::Visitor visitor;
    visitor.preVisit = &PreVisitRelease;
    visitor.postVisit = &PostVisitRelease;
    AudioPlayableTraversal::Walk(visitor, start);
    m_ResourcesReleased = true;
}
