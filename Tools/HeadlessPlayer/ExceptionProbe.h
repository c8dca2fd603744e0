#pragma once
// ExceptionProbe: a native behaviour of the headless player's first scene (the data writer's
// --exception-probe) that raises one script exception on its tenth Update, which nothing
// catches: the engine reports it as it reports any uncaught script exception (the log's
// exception record, which the crash reporter hears). A run with the connected services on so
// shows one crash report reaching the server.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"

class ExceptionProbe : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(ExceptionProbe, Behaviour)
public:
    explicit ExceptionProbe(MemLabelId label);

    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static constexpr int kThrowFrame = 10;

private:
    int m_Updates;
    BehaviourListNode m_UpdateNode;
};

// Registers ExceptionProbe (before the type numbering), in the data writer and the player alike.
void RegisterExceptionProbeType();
