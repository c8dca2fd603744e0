#pragma once
// DirectorProbe: a native behaviour of the headless player's first scene (the data writer's
// --director-probe) that plays a playable graph on game time while it is enabled. The graph's
// one output registers a stage callback for each of the director's rows 0 to 6 and logs
// "DirectorProbe: row N" when one runs; its playable is driven by the script behaviour
// "HeadlessPlayer.DirectorProbePlayable", which logs the delta of each PrepareFrame; the probe
// logs "DirectorProbe: fixed step" from its own FixedUpdate and the frame's delta as behaviours
// see it from its Update. A run so shows the rows against the player loop's frames and fixed
// steps, and the graph's deltas against the frame's.

#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"

class DirectorProbe : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(DirectorProbe, Behaviour)
public:
    explicit DirectorProbe(MemLabelId label);

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    PlayableHandle m_Graph;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
};

// Registers DirectorProbe (before the type numbering), in the data writer and the player alike.
void RegisterDirectorProbeType();
// The script image "HeadlessPlayerProbes.dll" with the probe's playable behaviour (the player,
// after the engine's images).
void RegisterDirectorProbeScripts();
