#pragma once
// The state machine behaviour player: delivers one message (enter, exit, update, move, IK of a
// state; enter, exit of a state machine) to every behaviour a controller attached to that state
// or state machine on one layer. Each behaviour's method comes from its script cache's module
// slots 21..27, filled through the checkers RegisterStateMachineBehaviourMessages registers.
// Main thread only, outside the animator's jobs.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MonoBehaviour;
class Object;
class Playable;
class ScriptCallArguments;
struct AnimatorStateInfo;

// Message IDs (single bits); any other value, a combination included, is invalid.
enum StateMachineBehaviourMessage : uint32_t
{
    kStateMachineBehaviourStateEnter = 1,
    kStateMachineBehaviourStateExit = 2,
    kStateMachineBehaviourStateUpdate = 4,
    kStateMachineBehaviourStateMove = 8,
    kStateMachineBehaviourStateIK = 16,
    kStateMachineBehaviourMachineEnter = 32,
    kStateMachineBehaviourMachineExit = 64
};

// The behaviours of one state or state machine on one layer: positions first .. first+count-1
// of the index array.
struct StateMachineBehaviourRange
{
    uint32_t id; // the state's full path hash or the state machine's path hash
    int32_t layer;
    uint32_t first;
    uint32_t count;
    static const char* GetTypeString() { return "StateMachineBehaviourRange"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_StateID");
        transfer.Transfer(layer, "m_LayerIndex");
        transfer.Transfer(first, "m_First");
        transfer.Transfer(count, "m_Count");
    }
};

// A controller's behaviour ranges, sorted by id (unsigned) then layer (signed), and the index
// array mapping a range's positions into the behaviour list.
struct StateMachineBehaviourDescription
{
    dynamic_array<StateMachineBehaviourRange> ranges;
    dynamic_array<uint32_t> indices;
};

// What the behaviour player asks the controller playable that owns it. The answers are read
// again before every behaviour: a behaviour's call may change or destroy them.
class IStateMachineBehaviourSender
{
public:
    // False stops a delivery (the controller is gone).
    virtual bool IsValid() const = 0;
    virtual bool HasBehaviours() const = 0;
    virtual const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const = 0;
    // Null without a controller.
    virtual const StateMachineBehaviourDescription* GetBehaviourRanges() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

struct StateMachineBehaviourPlayer
{
    // Each sends one message ID; true when at least one behaviour's method ran without a script
    // exception. The state info is copied before the first call.
    bool SendStateMessage(const AnimatorStateInfo& stateInfo, int32_t layer, uint32_t messageID) const;
    bool SendStateMachineMessage(uint32_t pathHash, int32_t layer, uint32_t messageID) const;
    // The behaviours of (id, layer) get arguments, then the controller playable's handle when
    // their method takes one more (four parameters for a state message, three for a state
    // machine message). A behaviour may destroy the controller playable, and this player with
    // it: nothing of the player is read after the first call.
    bool SendMessage(uint32_t id, int32_t layer, const ScriptCallArguments& arguments, uint32_t messageID, bool isStateMessage) const;

    Object* animator = nullptr;             // its wrapper is the first argument, its ID the log context
    Playable* controllerPlayable = nullptr; // implements sender; no delivery while null
    IStateMachineBehaviourSender* sender = nullptr;
};

// Names slots 21..27 ("OnStateEnter" .. "OnStateMachineExit") with their signature checkers;
// the animation module's start-up, before any script cache is built.
void RegisterStateMachineBehaviourMessages();
