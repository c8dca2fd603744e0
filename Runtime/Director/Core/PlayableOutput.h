#pragma once
// PlayableOutput: a sink of a playable graph. It names one source playable and port, carries a
// weight and the notifications pending for its receivers, and is what the graph evaluates from.
// Only subclasses are made (the animation output, script outputs); main thread.

#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingGCHandle.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Playable;
class PlayableGraph;
class PlayableOutput;
struct FrameData;

struct PendingNotification
{
    PlayableHandle origin;
    ScriptingGCHandle notification;
    ScriptingGCHandle context;
};

// Run by the director once per stage over every output that registered the same callback.
typedef void (*DirectorStageCallback)(PlayableOutput* const* outputs, size_t count);
struct StageCallbackRequest
{
    DirectorStageCallback callback;
    int32_t stage; // 0..6
};

class PlayableOutput
{
public:
    PlayableOutput(PlayableGraph* graph, int32_t kind);
    virtual ~PlayableOutput();
    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    // --- Virtual slots, in order after the destructors -----------------------------------------
    // The script class "PlayableOutput".
    virtual ScriptingClassPtr GetScriptingClass() const;
    virtual bool IsOfClass(ScriptingClassPtr klass) const { return klass == GetScriptingClass(); }
    // Appends the {callback, stage} pairs the director runs for this output.
    virtual void GetStageCallbacks(dynamic_array<StageCallbackRequest>& requests) = 0;
    // Refuses (false) a playable whose kind is neither 3 nor the output's.
    virtual bool SetSourcePlayable(Playable* playable);
    virtual void OnObjectDestroyed(int32_t) {}
    virtual void SetSourceOutputPort(int32_t port) { m_SourceOutputPort = port; }
    virtual void OnConnectionsChanged() = 0;
    virtual void OnDestroy() {}
    virtual void PrepareEvaluate(const FrameData&) {}
    // Keeps the object's script wrapper in referenceObject.
    virtual void SetReferenceObject(ScriptingObjectPtr object);

    PlayableHandle GetHandle();
    PlayableGraph* GetGraph() const { return m_Graph; }
    int32_t GetKind() const { return m_Kind; }

    // The source when its handle resolves to a playable that is not destroyed; else null.
    Playable* GetSourcePlayable() const;
    // The same without the destroyed check.
    Playable* GetSourcePlayableIncludingDestroyed() const;
    const PlayableHandle& GetSourceHandle() const { return m_Source; }
    int32_t GetSourceOutputPort() const { return m_SourceOutputPort; }
    // Clears a source that no longer resolves.
    void ValidateSource();
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    bool IsDirty() const { return m_Dirty != 0; }
    void SyncIfDirty();
    ScriptingObjectPtr GetReferenceObject() const { return m_ReferenceObject.GetTarget(); }

    // Takes strong holds of the notification and its context.
    void PushNotification(const PlayableHandle& origin, ScriptingObjectPtr notification, ScriptingObjectPtr context);
    size_t GetNotificationCount() const { return m_Notifications.size(); }
    // The receiver's OnNotify (through INotificationReceiver) is found when it is added.
    void AddReceiver(ScriptingObjectPtr receiver);
    size_t GetReceiverCount() const { return m_Receivers.size(); }
    // Its first registration; nothing when absent. Safe from inside OnNotify.
    void RemoveReceiver(ScriptingObjectPtr receiver);
    // Every pending notification to every live, enabled receiver; then the list is cleared.
    void DeliverNotifications();

    // Releases everything the output holds and invalidates its handle; before destruction.
    void Cleanup();

    // The evaluation of this output's tree; position is the output's index in its graph's list.
    void Evaluate(FrameData& frame, int32_t position);

private:
    friend class PlayableGraph;

    void ClearNotifications();
    void RemoveReceiver(size_t index);

    ListNode<PlayableOutput> m_GraphNode;
    int32_t m_Kind;
    HandleNode* m_HandleNode;
    PlayableGraph* m_Graph;
    PlayableHandle m_Source;
    float m_Weight;
    int32_t m_SourceOutputPort;
    int32_t m_Reserved;
    ScriptingGCHandle m_ReferenceObject;
    uint8_t m_Dirty;
    uint8_t m_DeliveringNotifications;
    dynamic_array<PendingNotification> m_Notifications;
    dynamic_array<ScriptingGCHandle> m_Receivers;
    dynamic_array<ScriptingMethodPtr> m_ReceiverMethods;
};
