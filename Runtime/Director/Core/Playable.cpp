/*
 * Implements a graph node's links, local clock, play state and calls into its script behaviour.
 * Each link is stored twice, as an input on the consumer and an output on the source, and changes
 * to either side go through one function that marks the graph dirty. The clock and the play-state
 * code leave their results in the flag word, which is later translated into the flags that scripts
 * see. Whether the node may run on a job worker depends on its thread-safe flag and its cached
 * method index, so the setters that can change either one tell the graph when the answer flips.
 */
#include "Runtime/Director/Core/Playable.h"

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/ScriptingMethods.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cfloat>
#include <cmath>

#define TRELM_LOG_SOURCE "Runtime/Director/Core/Playable"

// The starting values are chosen to match nothing real: the all-ones frame id stands for no visit
// yet, and -1 is no play state, so the first UpdatePlayState always sees a change. The duration of
// DBL_MAX makes the clock effectively endless until one is set.
Playable::Playable(int32_t kind)
    : m_Connections(GetDirectorManager().GetConnectionPool().Acquire(0))
    , m_Flags(kFlagThreadSafe | kFlagConnectionsChanged)
    , m_WrapMode(kWrapStop)
    , m_LastVisitedFrameId(~uint64_t(0))
    , m_Delay(0)
    , m_Time(0)
    , m_PreviousTime(0)
    , m_Duration(DBL_MAX)
    , m_Speed(1.0)
    , m_LeadTime(0)
    , m_PlayState(kPlayStatePlaying)
    , m_LastEffectivePlayState(-1)
    , m_LastNotifiedPlayState(-1)
    , m_ScriptMethodsIndex(0)
    , m_Kind(kind)
    , m_Graph(nullptr)
    , m_HandleNode(nullptr)
    , m_GraphNode(this)
    , m_SubclassValue(0)
    , m_PropertyEvaluator(nullptr)
    , m_TrailingWords{ 0, 0 }
{
    // The single output port exists from the start, unconnected; ConnectOutput only fills ports
    // that exist.
    m_Connections->outputs.push_back(nullptr);
}

// Makes no script call; the behaviour hears of its end in Destroy. The handle node is given back
// only here, because Destroy invalidates it but keeps it.
Playable::~Playable()
{
    DirectorManager& director = GetDirectorManager();
    director.GetConnectionPool().Release(m_Connections);
    m_Connections = nullptr;
    if (m_HandleNode != nullptr)
        director.ReleaseHandleNode(m_HandleNode);
    m_HandleNode = nullptr;
    m_Behaviour.ReleaseAndClear();
}

// The node is allocated on first request, so playables that nobody refers to by handle need none.
// The handle copies the node's current version, which is what Destroy later changes to make it
// stale.
PlayableHandle Playable::GetHandle()
{
    if (m_HandleNode == nullptr)
    {
        m_HandleNode = GetDirectorManager().AllocateHandleNode();
        m_HandleNode->object = this;
    }
    return PlayableHandle{ m_HandleNode, m_HandleNode->version };
}

// Connection edits must end here: the flag marks this node, the counter records the change
// director-wide, and the graph, if there is one, learns that its topology is out of date.
void Playable::MarkConnectionsChanged()
{
    m_Flags |= kFlagConnectionsChanged;
    DirectorManager::CountTopologyChange();
    if (m_Graph != nullptr)
        m_Graph->MarkTopologyDirty();
}

// --- Connections ---------------------------------------------------------------------------------

bool Playable::ConnectInput(Playable* source, int32_t inputPort, int32_t sourceOutputPort)
{
    const int32_t port = sourceOutputPort == -1 ? 0 : sourceOutputPort;
    const int32_t count = GetInputCount();
    if (inputPort == -1)
    {
        // Grows one element early: with a capacity of 4, the fourth input already triggers it.
        // Grow returns the block to use from then on, so the member must be reassigned before the
        // push.
        if (m_Connections->inputs.size() + 1 >= m_Connections->inputs.capacity())
            m_Connections = GetDirectorManager().GetConnectionPool().Grow(m_Connections);
        m_Connections->inputs.push_back(PlayableInput{ source, 1.0f, port });
    }
    else if (inputPort >= 0 && inputPort < count)
    {
        PlayableInput& input = m_Connections->inputs[inputPort];
        input.source = source;
        input.sourceOutputPort = port;
    }
    else
        return false;
    MarkConnectionsChanged();
    return true;
}

// Writes only the source's half of the link. An occupied port is refused rather than overwritten,
// since the old consumer would still list this playable as its input.
bool Playable::ConnectOutput(Playable* consumer, int32_t outputPort)
{
    const int32_t port = outputPort == -1 ? 0 : outputPort;
    if (port < 0 || port >= GetOutputCount())
    {
        TRELM_ERROR("attempting to explicitly set an output connection to a non-existing port");
        return false;
    }
    if (m_Connections->outputs[port] != nullptr)
    {
        TRELM_ERROR("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first", port);
        return false;
    }
    m_Connections->outputs[port] = consumer;
    MarkConnectionsChanged();
    return true;
}

void Playable::ClearInput(int32_t index)
{
    if (index < 0 || index >= GetInputCount())
    {
        TRELM_ERROR("Attempt to disconnect invalid input (%d)", index);
        return;
    }
    // The port of -1 marks the input as having no source port, which DisconnectInput checks for.
    m_Connections->inputs[index] = PlayableInput{ nullptr, 1.0f, -1 };
    MarkConnectionsChanged();
}

void Playable::DisconnectOutput(int32_t index)
{
    if (index < 0 || index >= GetOutputCount())
    {
        TRELM_ERROR("Attempt to disconnect invalid output (%d)", index);
        return;
    }
    m_Connections->outputs[index] = nullptr;
    MarkConnectionsChanged();
}

void Playable::DisconnectInput(int32_t index)
{
    if (index < 0 || index >= GetInputCount())
    {
        TRELM_ERROR("Attempt to disconnect invalid input (%d)", index);
        return;
    }
    // Copied before ClearInput overwrites the entry, because the source and its port are still
    // needed to clear the other half of the link.
    const PlayableInput input = m_Connections->inputs[index];
    ClearInput(index);
    if (input.source != nullptr && input.sourceOutputPort != -1)
        input.source->DisconnectOutput(input.sourceOutputPort);
}

void Playable::DisconnectAllInputs()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (m_Connections->inputs[i].source != nullptr)
            DisconnectInput(i);
    }
}

void Playable::DisconnectFromConsumers()
{
    for (int32_t port = 0; port < GetOutputCount(); ++port)
    {
        Playable* consumer = m_Connections->outputs[port];
        if (consumer == nullptr)
            continue;
        // The output side stores no input index, so the consumer's inputs are searched.
        // DisconnectInput then clears both halves, including this playable's output port.
        for (int32_t i = 0; i < consumer->GetInputCount(); ++i)
        {
            if (consumer->GetInput(i).source == this)
            {
                consumer->DisconnectInput(i);
                break;
            }
        }
    }
}

void Playable::SetInputCount(int32_t count)
{
    if (count < 0)
        return;
    m_Connections->inputs.resize_initialized(static_cast<size_t>(count), PlayableInput{ nullptr, 0.0f, 0 });
    MarkConnectionsChanged();
}

void Playable::SetInputWeight(int32_t index, float weight)
{
    // Written as a negated comparison so that NaN is refused along with negative weights. A weight
    // change is not a topology change, so nothing is marked dirty.
    if (!(weight >= 0) || index < 0 || index >= GetInputCount())
        return;
    m_Connections->inputs[index].weight = weight;
}

float Playable::GetInputWeight(int32_t index) const
{
    // Stored weights cannot be set negative through SetInputWeight, so -1 is distinguishable as
    // "no such input".
    if (index < 0 || index >= GetInputCount())
        return -1.0f;
    return m_Connections->inputs[index].weight;
}

// --- State and time ------------------------------------------------------------------------------

void Playable::SetThreadSafe(bool threadSafe)
{
    const bool wasEligible = IsJobEligible();
    if (threadSafe)
        m_Flags |= kFlagThreadSafe;
    else
        m_Flags &= ~kFlagThreadSafe;
    // Only a real flip is reported: a playable with a nonzero script method index is ineligible
    // whatever this flag says, so toggling it there leaves the graph alone.
    if (wasEligible != IsJobEligible() && m_Graph != nullptr)
        m_Graph->OnThreadSafetyChanged();
}

void Playable::SetTime(double time)
{
    // Only the first set since the last update saves the previous time. From time 2, SetTime(5)
    // followed by SetTime(7) leaves previous 2 and time 7.
    if ((m_Flags & kFlagTimeSet) == 0)
        m_PreviousTime = m_Time;
    m_Time = time;
    m_Flags |= kFlagTimeSet;
    if ((m_Flags & kFlagPropagateSetTime) == 0)
        return;
    // Each source applies its own propagate flag, so the new time travels down only as far as the
    // flagged nodes reach.
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (Playable* source = m_Connections->inputs[i].source)
            source->SetTime(time);
    }
}

// A time set by hand since the last update is used as it stands: dt is skipped once and the
// advanced flag is cleared, which scripts see as a seek. Looped and held describe this update
// only, whereas done stays set until CallGraphStart clears it.
void Playable::UpdateTime(double dt)
{
    m_Flags &= ~(kFlagLooped | kFlagHeld);
    const bool timeSet = (m_Flags & kFlagTimeSet) != 0;
    if (!timeSet)
    {
        m_PreviousTime = m_Time;
        const double t = m_Time + dt;
        switch (m_WrapMode)
        {
        case kWrapStop:
            m_Time = t < m_Duration ? t : m_Duration;
            if (std::fabs(m_Time - m_Duration) <= 1e-30)
                m_Flags |= kFlagDone;
            break;
        case kWrapLoop:
            if (t >= m_Duration)
            {
                m_Flags |= kFlagLooped;
                // With duration 4, time 3.5 and dt 1, t is 4.5 and the clock wraps to 0.5. A
                // duration near zero gives 0 instead, because fmod by zero yields NaN.
                m_Time = std::fabs(m_Duration) <= 1e-6 ? 0.0 : std::fmod(t, m_Duration);
            }
            else
                m_Time = t;
            break;
        case kWrapHold:
            m_Time = t > m_Duration ? m_Duration : t;
            if (m_Time == m_Duration)
                m_Flags |= kFlagHeld;
            break;
        // Any other mode runs on without regard to the duration.
        default:
            m_Time = t;
            break;
        }
    }
    if (timeSet)
        m_Flags &= ~kFlagAdvanced;
    else
        m_Flags |= kFlagAdvanced;
    m_Flags &= ~kFlagTimeSet;
}

// The callback comes first because it passes this playable's handle to the script, which must
// still resolve. It may also be what creates the handle node, so the node is checked only
// afterwards.
void Playable::Destroy()
{
    if (m_Behaviour.HasHandle())
    {
        if (const ScriptingMethods* methods = GetMethods())
            InvokeHandleCallback(methods->onPlayableDestroy);
        ReleaseBehaviour();
    }
    if (m_HandleNode != nullptr)
    {
        // Handles given out earlier keep the old version and no longer match: one made at version
        // 10 now meets 12.
        m_HandleNode->version += 2;
        m_HandleNode->object = nullptr;
    }
    DirectorManager::CountTopologyChange();
}

// --- Script behaviour ----------------------------------------------------------------------------

void Playable::SetBehaviour(ScriptingObjectPtr behaviour)
{
    const bool wasEligible = IsJobEligible();
    m_Behaviour.ReleaseAndClear();
    m_Behaviour.AcquireStrong(behaviour);
    m_ScriptMethodsIndex = 0;
    // Looked up at once rather than on first use: with the index still 0, IsJobEligible would
    // report a scripted playable as fit for a worker.
    GetScriptMethodsIndex();
    if (wasEligible != IsJobEligible() && m_Graph != nullptr)
        m_Graph->OnThreadSafetyChanged();
}

void Playable::ReleaseBehaviour()
{
    m_Behaviour.ReleaseAndClear();
    m_ScriptMethodsIndex = 0;
}

// 0 doubles as "not looked up yet", so without a behaviour each call tries again. A class without
// callbacks caches -1, which is nonzero and ends the search.
int16_t Playable::GetScriptMethodsIndex()
{
    if (m_ScriptMethodsIndex != 0)
        return m_ScriptMethodsIndex;
    ScriptingObjectPtr behaviour = m_Behaviour.GetTarget();
    if (behaviour == nullptr)
        return 0;
    m_ScriptMethodsIndex = GetDirectorManager().CacheScriptingMethods(Scripting::GetObjectClass(behaviour));
    return m_ScriptMethodsIndex;
}

const ScriptingMethods* Playable::GetMethods()
{
    const int16_t index = GetScriptMethodsIndex();
    if (index <= 0)
        return nullptr;
    return &GetDirectorManager().GetScriptingMethods(index);
}

ScriptingClassPtr Playable::GetScriptingClass() const
{
    if (ScriptingObjectPtr behaviour = m_Behaviour.GetTarget())
        return Scripting::GetObjectClass(behaviour);
    return GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kPlayable);
}

// Combines the frame's values with this node's own clock flags, so it reflects the latest
// UpdateTime. The delta comes from the context, not the frame. A manual evaluation of a playing
// node whose time was just set gives 0x1 + 0x2 + 0x20 = 0x23.
ScriptFrameData Playable::MakeScriptFrame(const TraversalContext& context) const
{
    const FrameData& frame = *context.frame;
    ScriptFrameData data;
    data.frameId = frame.frameId;
    data.deltaTime = context.deltaTime;
    data.weight = frame.weight;
    data.effectiveWeight = frame.effectiveWeight;
    data.effectiveParentDelay = frame.effectiveParentDelay;
    data.effectiveParentSpeed = frame.effectiveParentSpeed;
    data.effectiveSpeed = frame.effectiveSpeed;
    int32_t flags = 0;
    if (frame.evaluationType == kEvaluationManual)
        flags |= kScriptFrameManual;
    if ((m_Flags & kFlagAdvanced) == 0)
        flags |= kScriptFrameSeek;
    if ((m_Flags & kFlagLooped) != 0)
        flags |= kScriptFrameLooped;
    if ((m_Flags & kFlagHeld) != 0)
        flags |= kScriptFrameHeld;
    if (frame.effectivePlayState == kPlayStateDelayed)
        flags |= kScriptFrameDelayed;
    if (frame.effectivePlayState == kPlayStatePlaying)
        flags |= kScriptFramePlaying;
    data.flags = flags;
    data.output = frame.output != nullptr ? frame.output->GetHandle() : PlayableHandle::Null();
    return data;
}

void Playable::InvokeHandleCallback(ScriptingMethodPtr method)
{
    ScriptingObjectPtr behaviour = m_Behaviour.GetTarget();
    // Method table entries may be null for callbacks that a class lacks, so callers pass them on
    // unchecked.
    if (method == nullptr || behaviour == nullptr)
        return;
    PlayableHandle handle = GetHandle();
    ScriptingInvocation invocation(behaviour, method);
    invocation.AddStruct(&handle);
    invocation.AdjustArgumentsToMatchMethod();
    invocation.Invoke();
}

void Playable::InvokeFrameCallback(ScriptingMethodPtr method, const ScriptFrameData& frame, ScriptingObjectPtr playerData, bool withPlayerData)
{
    ScriptingObjectPtr behaviour = m_Behaviour.GetTarget();
    if (method == nullptr || behaviour == nullptr)
        return;
    PlayableHandle handle = GetHandle();
    // The invocation receives the address of this local copy, so the caller's frame stays out of
    // reach, and both locals live until Invoke returns.
    ScriptFrameData data = frame;
    ScriptingInvocation invocation(behaviour, method);
    invocation.AddStruct(&handle);
    invocation.AddStruct(&data);
    if (withPlayerData)
        invocation.AddObject(playerData);
    invocation.AdjustArgumentsToMatchMethod();
    invocation.Invoke();
}

void Playable::PrepareFrame(const TraversalContext& context)
{
    if (const ScriptingMethods* methods = GetMethods())
        InvokeFrameCallback(methods->prepareFrame, MakeScriptFrame(context), nullptr, false);
}

void Playable::ProcessFrame(const FrameData& frame, ScriptingObjectPtr playerData)
{
    const ScriptingMethods* methods = GetMethods();
    if (methods == nullptr)
        return;
    // There is no traversal here, so a stand-alone context is built. MakeScriptFrame reads only
    // its frame and delta and never writes through the pointer, which is why the const_cast does
    // no harm.
    TraversalContext context{ const_cast<FrameData*>(&frame), this, nullptr, 0, frame.deltaTime, 1.0f, false };
    InvokeFrameCallback(methods->processFrame, MakeScriptFrame(context), playerData, true);
}

void Playable::CallPrepareData(const TraversalContext& context)
{
    if (const ScriptingMethods* methods = GetMethods())
        InvokeFrameCallback(methods->prepareData, MakeScriptFrame(context), nullptr, false);
}

// The callback runs once per start, until CallGraphStop clears the started flag. Done is cleared
// on every call, even for a node already started, so each manual evaluation resets it.
void Playable::CallGraphStart()
{
    if ((m_Flags & kFlagGraphStarted) == 0)
    {
        if (const ScriptingMethods* methods = GetMethods())
            InvokeHandleCallback(methods->onGraphStart);
    }
    m_Flags |= kFlagGraphStarted;
    m_Flags &= ~(kFlagGraphStopped | kFlagDone);
}

void Playable::CallGraphStop()
{
    // A stop without an earlier start, or a repeated one, is ignored, which keeps the start and
    // stop callbacks paired.
    if ((m_Flags & kFlagGraphStarted) == 0 || (m_Flags & kFlagGraphStopped) != 0)
        return;
    if (const ScriptingMethods* methods = GetMethods())
        InvokeHandleCallback(methods->onGraphStop);
    m_Flags &= ~kFlagGraphStarted;
    m_Flags |= kFlagGraphStopped;
}

// Order matters to scripts: the graph start callback precedes any play, pause or delay callback,
// and the graph stop callback follows them.
void Playable::UpdatePlayState(const TraversalContext& context)
{
    const int32_t type = context.frame->evaluationType;
    if (type == kEvaluationGraphStart || type == kEvaluationManual)
        CallGraphStart();
    const int32_t effective = context.frame->effectivePlayState;
    // Stopping or destroying the graph is reported as a pause even while the node's effective
    // state is still playing. Both values are remembered: a playing node goes from (1, 1) to (1,
    // 0) on stop and gets the pause callback, then back to (1, 1) on restart and gets the play
    // callback again.
    const int32_t notified = (type == kEvaluationGraphStop || type == kEvaluationGraphDestroy) ? int32_t(kPlayStatePaused) : effective;
    if (effective != m_LastEffectivePlayState || notified != m_LastNotifiedPlayState)
    {
        m_LastEffectivePlayState = static_cast<int8_t>(effective);
        m_LastNotifiedPlayState = static_cast<int8_t>(notified);
        OnPlayStateChanged(notified);
        if (const ScriptingMethods* methods = GetMethods())
        {
            const ScriptFrameData frame = MakeScriptFrame(context);
            ScriptingMethodPtr method = notified == kPlayStatePaused ? methods->onBehaviourPause
                : notified == kPlayStatePlaying ? methods->onBehaviourPlay
                : methods->onBehaviourDelay;
            InvokeFrameCallback(method, frame, nullptr, false);
        }
    }
    // A destroy evaluation reports the pause above but does not call the stop callback from here.
    if (type == kEvaluationGraphStop)
        CallGraphStop();
}
