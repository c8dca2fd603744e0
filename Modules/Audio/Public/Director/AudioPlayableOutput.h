#pragma once
// AudioPlayableOutput: the output of a playable graph that plays through an audio source (its
// target, kept as the source's instance ID). While it exists it is on the audio manager's list
// of playable outputs, whose release walk runs before the sound system closes or restarts.
// Main thread.

#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class AudioPlayableOutput : public PlayableOutput
{
public:
    static constexpr int32_t kKindAudio = 1;

    explicit AudioPlayableOutput(PlayableGraph* graph);
    ~AudioPlayableOutput() override;

    // --- PlayableOutput slots ------------------------------------------------------------------
    // Audio outputs run in no director stage: the audio playables process themselves.
    void GetStageCallbacks(dynamic_array<StageCallbackRequest>&) override {}
    void OnConnectionsChanged() override {}
    // The target is a plain instance ID: nothing to let go of.
    void OnObjectDestroyed(int32_t) override {}
    // Stores the object's instance ID as the target (0 for null or a destroyed object).
    void SetReferenceObject(ScriptingObjectPtr object) override;

    int32_t GetTarget() const { return m_Target; }
    void SetTarget(int32_t instanceID) { m_Target = instanceID; }

    // Walks the source playable's tree: each audio playable's release operation, then the
    // channel group it owns released; the resources-released flag set. Nothing when the source
    // no longer resolves.
    void ReleaseResources();
    bool AreResourcesReleased() const { return m_ResourcesReleased; }
    void ClearResourcesReleased() { m_ResourcesReleased = false; }

    // The manager's list of playable outputs.
    ListNode<AudioPlayableOutput> m_ManagerNode;

private:
    int32_t m_Target = 0;
    bool m_ResourcesReleased = false;
};
