#pragma once
// MonoBehaviour: the component that carries a script. It owns the script's instance through
// its managed reference and turns the engine's life-cycle, frame and message events into calls
// of the script's methods ("Awake", "OnEnable", "Start", "Update", ..., "OnDestroy"), each
// found once in the script cache's method slots. A script may destroy its own behaviour from
// any of them: every call is followed by a registry check before the behaviour is touched
// again. Main thread only.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourListNode.h"
#include "Runtime/Interfaces/IAudioFilterComponent.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/ObjectStoredSerializableManagedRef.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class AudioCustomFilter;
class ControlIDList;
class MonoBehaviour;
struct Coroutine;

// What a sent message carries to a script: the argument's type record (null: no argument), an
// 8-byte value and a managed object.
struct MessageData
{
    const TypeRecord* type = nullptr;
    union
    {
        int32_t intValue;
        float floatValue;
        bool boolValue;
        Object* objectValue;
        // A native record the argument is made from (the 2-D collision snapshot).
        const void* pointerValue;
        uint64_t bits = 0;
    };
    ScriptingObjectPtr scriptObject = nullptr;

    // The record of a bool or int argument, as engine senders of script messages pass it.
    static MessageData OfBool(bool value);
    static MessageData OfInt(int32_t value);
};

class ManagedMonoBehaviourRef : public ObjectStoredSerializableManagedRef
{
public:
    core::string GetDebugName(const Object& host) const override;
    bool WillUnload(Object& host) override;
    void RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing) override;
    // While the world plays, a missing script class is reported as a warning.
    void ReportMissingScript(Object& host) override;
    core::string GetScriptErrorMessage() const override;
    bool IsScriptAssignable(Object& host, int32_t scriptInstanceID, ScriptingObjectPtr existing) override;
    bool CanCreateInstance(MonoScript& script, ScriptingClassPtr klass) override;
};

class MonoBehaviour : public Behaviour, public IManagedObjectHost, public IAudioFilterComponent
{
    TRELM_DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
    TRELM_DECLARE_SERIALIZE(MonoBehaviour)
public:
    explicit MonoBehaviour(MemLabelId label);

    // Type initialisation: the script message handlers.
    static void InitializeClass();

    void AwakeFromLoad(int mode) override;
    void WillDestroyComponent() override;
    uint32_t GetSupportedMessages() override;
    bool CreatesOwnScriptObject() const override { return true; }
    // The game object's name when attached, else its own.
    const char* GetName() const override;
    void SetName(const char* name) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    SerializableManagedRef& GetManagedReference() override { return m_Ref; }
    void ReleaseManagedInstance() override { m_Ref.ReleaseInstance(*this); }

    // The script instance while it exists (its native pointer still set), else null.
    ScriptingObjectPtr GetLiveInstance() const;
    // The method of a cache slot, or null.
    ScriptingMethodPtr GetMethod(int slot) const;
    bool IsStateMachineBehaviour() const;
    int32_t GetScriptType() const { return m_Ref.GetScriptType(); }

    void CallAwake();
    void StartIfNeeded();
    // The method with at most one argument, converted to its parameter (see the .cpp); a
    // parameter the argument does not fit goes to the script helper SetupCoroutine.InvokeMember.
    ScriptingObjectPtr CallMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception);
    // The same, the exception logged; an enumerator result starts a coroutine, whose record
    // is answered while it lives.
    Coroutine* CallMethodAndStartCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    // A script message; nothing for a disabled behaviour when the message says so (option 2).
    void HandleMessage(int messageID, const MessageData& data);
    bool HasMessageMethod(int messageID) const;

    // --- Coroutines (the script handle, or null) ------------------------------------------------
    // The first method of that name in the script class or its bases (a null name: none).
    ScriptingObjectPtr StartCoroutine(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutine(ScriptingObjectPtr enumerator);
    // Cancels the waits of every coroutine of that name; stops the oldest one. Nothing for null.
    void StopCoroutine(const char* name);
    void StopCoroutine(ScriptingObjectPtr enumerator);
    // The record may belong to another behaviour; its own waits go with it. Nothing for a record
    // that has left its behaviour's list (finished, stopped, or its behaviour destroyed).
    void StopCoroutine(Coroutine* record);
    void StopAllCoroutines();
    // Stops every coroutine, then leaves the managers.
    void Deactivate(int operation) override;
    bool IsBeingDeactivated() const;
    void LinkCoroutine(Coroutine& record);
    void UnlinkCoroutine(Coroutine& record);
    Coroutine* GetNewestCoroutine() const { return m_Coroutines; }

    // Set once its destruction has begun.
    bool IsDestroying() const { return m_Destroying; }
    bool IsAwakeCalled() const { return m_AwakeCalled; }
    bool IsStarted() const { return m_Started; }
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }
    // --- Immediate-mode GUI (through the module's interface) ---------------------------------
    // Bit n asks for OnGUI calls on display n.
    uint32_t GetGUIDisplayMask() const { return m_GUIDisplayMask; }
    // One OnGUI call (layout type, skin mode, display); true when the event ended as Used. The
    // behaviour may be gone afterwards: callers check through the registry.
    bool DoGUI(int layoutType, int skinMode, int displayIndex);
    // Made on first use through the module; null without the module.
    ControlIDList* GetGUIControlIDList();

    // --- Script filter (through the audio module) --------------------------------------------
    // The unit of its "OnAudioFilterRead", made with its filter on first demand while the game
    // object is active; bypassed while the behaviour is disabled. Null without the method or the
    // audio module.
    bool IsBuiltInAudioFilter() const override { return false; }
    AudioKit::Dsp GetOrCreateAudioFilterDSP() override;
    AudioKit::Dsp GetAudioFilterDSP() const override;
    // Destroys the filter (stopping a source that plays it); a later demand makes a new one.
    void ReleaseAudioFilterDSP() override;
    void SetGeneratorSource(AudioSource* source) override;
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }

    ManagedMonoBehaviourRef m_Ref;

    // "OnRenderObject" of every enabled behaviour that has it, newest first, after each camera's
    // flares (the camera area calls it). A behaviour destroyed or disabled by an earlier call is
    // skipped. Main thread.
    static void InvokeOnRenderObjectCallbacks();

protected:
    ~MonoBehaviour() override;

private:
    // Calls the method when the instance exists; true when it raised nothing. The behaviour
    // may be gone afterwards: callers check through the registry.
    bool CallMethod(ScriptingMethodPtr method);
    // After a call out: the behaviour is still registered and its instance still exists.
    // Static: no member may be called on a behaviour that is gone.
    static bool StillLive(int32_t instanceID, const MonoBehaviour* behaviour);
    void CallFrameSlot(int slot);
    void UnlinkManagerNodes();
    // The "OnRenderImage" filter on the camera of the game object (when both exist).
    void RegisterImageEffect();
    // The script filter hears whether the behaviour is enabled and its game object active.
    void UpdateAudioFilterEnabled();

    core::string m_Name;
    Coroutine* m_Coroutines; // newest first
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ListNode<MonoBehaviour> m_GUINode;
    ListNode<MonoBehaviour> m_RenderObjectNode;
    ControlIDList* m_GUIControlIDs;
    void (*m_DestroyGUIControlIDs)(ControlIDList* list);
    AudioCustomFilter* m_AudioCustomFilter;
    uint32_t m_GUIDisplayMask;
    bool m_AwakeCalled;
    bool m_Started;
    bool m_UseGUILayout;
    bool m_Destroying;
};

// Registers MonoBehaviour (ID 114); before type numbering.
void RegisterMonoBehaviourType();
// Converts a double to int32 as truncation towards zero: NaN gives 0, values out of range
// saturate.
int32_t DoubleToInt32Saturated(double value);
