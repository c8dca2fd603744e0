#pragma once
// Playable: one node of a playable graph. Input ports read other playables, its one output port
// is read by a consumer (or an output), it keeps a local clock and a play state, and it calls
// the callbacks of an optional script behaviour object. Owned by its graph (PlayableGraph),
// reached by scripts and other engine parts through versioned handles. Main thread, except the
// time update and visits of a job-eligible graph's evaluation on a job worker.

#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/PlayableConnections.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class AnimatedPropertyEvaluator;
class PlayableGraph;
struct ScriptingMethods;

class Playable
{
public:
    enum Flags : uint32_t
    {
        kFlagThreadSafe = 0x1,
        kFlagDestroyed = 0x2,
        kFlagTimeSet = 0x4,
        kFlagPropagateSetTime = 0x8,
        kFlagGraphStarted = 0x10,
        kFlagGraphStopped = 0x20,
        kFlagDone = 0x40,
        kFlagAdvanced = 0x80,
        kFlagConnectionsChanged = 0x100,
        kFlagLooped = 0x200,
        kFlagHeld = 0x400,
        kFlagPassThrough = 0x800
    };
    enum WrapMode : int32_t
    {
        kWrapHold = 0,
        kWrapLoop = 1,
        kWrapStop = 2
    };
    // Kind 3 is accepted by outputs of every kind.
    static constexpr int32_t kKindAny = 3;

    explicit Playable(int32_t kind);
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // --- Virtual slots, in order after the destructors -----------------------------------------
    // Negative counts are ignored; new inputs are all zero.
    virtual void SetInputCount(int32_t count);
    // Ignored for a negative weight or an index past the inputs.
    virtual void SetInputWeight(int32_t index, float weight);
    virtual void PrepareFrame(const TraversalContext& context);
    virtual void SetTime(double time);
    // What the playable plays; none here.
    virtual class Object* GetAsset() const { return nullptr; }
    virtual void ProcessFrame(const FrameData& frame, ScriptingObjectPtr playerData);
    // The behaviour's class, or the script class "Playable" without one.
    virtual ScriptingClassPtr GetScriptingClass() const;
    virtual bool IsOfClass(ScriptingClassPtr klass) const { return klass == GetScriptingClass(); }
    virtual void OnPlayerPause(bool) {}
    virtual void OnPlayStateChanged(int32_t) {}
    // Tells the behaviour, releases it and invalidates the handle.
    virtual void Destroy();
    // Advances the local clock by dt seconds under the wrap mode.
    virtual void UpdateTime(double dt);
    // inputPort -1 appends {source, 1, port}; an existing index keeps its weight; any other
    // index refuses. A sourceOutputPort of -1 is stored as 0.
    virtual bool ConnectInput(Playable* source, int32_t inputPort, int32_t sourceOutputPort);
    virtual void DisconnectOutput(int32_t index);

    // --- Handles and graph ---------------------------------------------------------------------
    PlayableHandle GetHandle();
    PlayableGraph* GetGraph() const { return m_Graph; }
    int32_t GetKind() const { return m_Kind; }

    // --- Connections ---------------------------------------------------------------------------
    // Port -1 means 0; logs and refuses a missing or occupied port.
    bool ConnectOutput(Playable* consumer, int32_t outputPort);
    void ClearInput(int32_t index);
    void DisconnectInput(int32_t index);
    void DisconnectAllInputs();
    void DisconnectFromConsumers();
    float GetInputWeight(int32_t index) const;
    int32_t GetInputCount() const { return static_cast<int32_t>(m_Connections->inputs.size()); }
    int32_t GetOutputCount() const { return static_cast<int32_t>(m_Connections->outputs.size()); }
    const PlayableInput& GetInput(int32_t index) const { return m_Connections->inputs[index]; }
    const PlayableConnections* GetConnections() const { return m_Connections; }
    Playable* GetOutput(int32_t index) const { return m_Connections->outputs[index]; }

    // --- State and time ------------------------------------------------------------------------
    void Play() { m_PlayState = kPlayStatePlaying; m_Delay = 0; }
    void Pause() { m_PlayState = kPlayStatePaused; m_Delay = 0; }
    // 2 while a delay remains.
    int32_t GetPlayState() const { return m_Delay > 0 ? int32_t(kPlayStateDelayed) : m_PlayState; }
    void SetThreadSafe(bool threadSafe);
    // May be evaluated on a job worker: thread-safe and without script callbacks.
    bool IsJobEligible() const { return (m_Flags & kFlagThreadSafe) != 0 && m_ScriptMethodsIndex == 0; }

    uint32_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    double GetTime() const { return m_Time; }
    double GetPreviousTime() const { return m_PreviousTime; }
    void SetPreviousTime(double time) { m_PreviousTime = time; }
    double GetDuration() const { return m_Duration; }
    void SetDuration(double duration) { m_Duration = duration; }
    double GetSpeed() const { return m_Speed; }
    void SetSpeed(double speed) { m_Speed = speed; }
    double GetDelay() const { return m_Delay; }
    void SetDelay(double delay) { m_Delay = delay; }
    float GetLeadTime() const { return m_LeadTime; }
    void SetLeadTime(float leadTime) { m_LeadTime = leadTime; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    uint64_t GetLastVisitedFrameId() const { return m_LastVisitedFrameId; }
    AnimatedPropertyEvaluator* GetPropertyEvaluator() const { return m_PropertyEvaluator; }

    // --- Script behaviour ----------------------------------------------------------------------
    // Holds the object strongly; a behaviour held before is released.
    void SetBehaviour(ScriptingObjectPtr behaviour);
    ScriptingObjectPtr GetBehaviour() const { return m_Behaviour.GetTarget(); }
    // The director's method-table index of the behaviour's class (looked up once), -1 when the
    // class has none of the callbacks, 0 without a behaviour.
    int16_t GetScriptMethodsIndex();
    int16_t GetCachedScriptMethodsIndex() const { return m_ScriptMethodsIndex; }
    void CallPrepareData(const TraversalContext& context);
    void CallGraphStart();
    void CallGraphStop();
    // Play-state bookkeeping of every visit: start and stop callbacks, the play, pause and delay
    // callbacks when the effective state changed.
    void UpdatePlayState(const TraversalContext& context);

private:
    friend class PlayableGraph;
    friend class PlayableTraversal;

    // The methods to call, or null when there are none.
    const ScriptingMethods* GetMethods();
    ScriptFrameData MakeScriptFrame(const TraversalContext& context) const;
    void InvokeFrameCallback(ScriptingMethodPtr method, const ScriptFrameData& frame, ScriptingObjectPtr playerData, bool withPlayerData);
    void InvokeHandleCallback(ScriptingMethodPtr method);
    // Drops the behaviour without calling it.
    void ReleaseBehaviour();
    void MarkConnectionsChanged();

    // What every visit of a traversal and of an evaluation pass reads comes first, so that a
    // visit touches two lines of the playable, not three.
    PlayableConnections* m_Connections;
    uint32_t m_Flags;
    int32_t m_WrapMode;
    uint64_t m_LastVisitedFrameId;
    double m_Delay;
    double m_Time;
    double m_PreviousTime;
    double m_Duration;
    double m_Speed;
    float m_LeadTime;
    int32_t m_PlayState;
    int8_t m_LastEffectivePlayState;
    int8_t m_LastNotifiedPlayState;
    int16_t m_ScriptMethodsIndex;
    int32_t m_Kind;
    PlayableGraph* m_Graph;
    HandleNode* m_HandleNode;
    ListNode<Playable> m_GraphNode;
    int32_t m_SubclassValue;
    AnimatedPropertyEvaluator* m_PropertyEvaluator;
    ScriptingGCHandle m_Behaviour;

protected:
    // Left 0 by the base; a creator with trailing storage stores 0 and that storage's address.
    uintptr_t m_TrailingWords[2];
};
