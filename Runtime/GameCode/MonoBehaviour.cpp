/*
 * Runs a script instance as a component by turning engine events (enabling, frames, messages, GUI,
 * destruction) into calls on the managed object. AddToManager links the behaviour into the lists
 * its script has methods for, then runs Awake before OnEnable; frame calls go through
 * CallFrameSlot, which runs a Start that is still due. Methods come from the script cache by slot.
 * Script code may destroy the behaviour during a call, so code that continues afterwards saves the
 * instance ID first and checks it. Coroutine records hang on m_Coroutines, while their waits sit
 * in the DelayedCallManager.
 */
#include "Runtime/GameCode/MonoBehaviour.h"

#include "Platform/AudioKit/AudioKit.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/Coroutine.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/ImageEffectHooks.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#define TRELM_LOG_SOURCE "Runtime/Mono/MonoBehaviour"

TRELM_IMPLEMENT_OBJECT_CLASS(MonoBehaviour)

namespace
{
const char* const kManagedRefFile = "Runtime/Mono/ManagedMonoBehaviourRef";
constexpr int kDelayedStartMode = kScriptStartMode; // 7
constexpr float kDelayedStartDelay = -10.0f;
constexpr int kMessageSkipsDisabled = 4;     // option bit 2
constexpr int kMessageInSupportedMask = 8;   // option bit 3

// ECMA-335 element types of parameters.
enum ElementType
{
    kElementBoolean = 2,
    kElementI4 = 8,
    kElementR4 = 12,
    kElementR8 = 13,
    kElementString = 14,
    kElementValueType = 0x11,
    kElementClass = 0x12,
    kElementObject = 0x1c
};

// The caller chooses the line number to report, so it is not tied to a position in this source.
// The text goes through "%s", so a percent sign in a class or object name is not read as a format.
void LogBehaviourError(const core::string& message, int line, int32_t instanceID)
{
    TRELM_ERROR_AT_LINE(line, instanceID, "%s", message.c_str());
}

// Callback of the delayed call that AddToManager queues. A frame call may have started the script
// by then; StartIfNeeded sees m_Started and does nothing.
int DelayedStart(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->StartIfNeeded();
    return 1;
}

void HandleScriptMessage(Object* receiver, int messageID, void* data)
{
    // HandleMessage takes a reference, so a null data pointer is replaced by one shared default
    // MessageData instead of being dereferenced.
    static const MessageData kNoData{};
    static_cast<MonoBehaviour*>(receiver)->HandleMessage(messageID, data != nullptr ? *static_cast<const MessageData*>(data) : kNoData);
}

bool CanHandleScriptMessage(Object* receiver, int messageID, void*, const MessageIdentifier&)
{
    return static_cast<MonoBehaviour*>(receiver)->HasMessageMethod(messageID);
}

// Null when there is no scripting manager, so callers test the result before comparing classes
// with it.
const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}
} // namespace

// Casting a double outside the int32 range is undefined in C++, so the limits are handled before
// the cast. NaN is tested first because its comparisons are false and it would fall through to the
// cast. 3e9 gives 2147483647, -3e9 gives -2147483648, and -2.7 is truncated to -2.
int32_t DoubleToInt32Saturated(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// --- The managed reference -----------------------------------------------------------------------

core::string ManagedMonoBehaviourRef::GetDebugName(const Object& host) const
{
    const char* name = host.GetName();
    return core::string(name != nullptr ? name : "(null)", kMemString);
}

// Sends the disable calls to an awakened asset script or state machine behaviour before its
// managed instance is unloaded. Other script types leave early, since RemoveFromManager makes
// those calls for them. Each path returns true, so this does not hold the unload back.
bool ManagedMonoBehaviourRef::WillUnload(Object& host)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(host);
    if (!behaviour.IsAwakeCalled() || behaviour.GetLiveInstance() == nullptr)
        return true;
    const int32_t type = GetScriptType();
    const MonoScriptCache* cache = GetScriptCache();
    // A state machine behaviour shared between animators qualifies even when persistent; an
    // unshared one qualifies only when it is not. AwakeFromLoad makes the same test before sending
    // OnEnable, so change the two together.
    const bool unloadsState = cache != nullptr && cache->isStateMachineBehaviour && (cache->isSharedBetweenAnimators || !host.IsPersistent());
    if (type != kScriptTypeScriptableObjectDerived && type != kScriptTypeEditorScriptableObjectDerived && !unloadsState)
        return true;
    const int32_t id = host.GetInstanceID();
    ScriptingInvocation disable(behaviour.GetLiveInstance(), behaviour.GetMethod(kOnDisable));
    if (disable.method != nullptr)
    {
        disable.contextInstanceID = id;
        disable.Invoke();
    }
    // OnDisable may have destroyed the host, so behaviour cannot be used until its ID has been
    // looked up again. Comparing addresses also rejects a different object found under that ID.
    MonoBehaviour* still = static_cast<MonoBehaviour*>(Object::IDToPointer(id));
    if (still != &behaviour || still->GetLiveInstance() == nullptr)
        return true;
    ScriptingInvocation internal(still->GetLiveInstance(), still->GetMethod(kOnDisableInternal));
    if (internal.method != nullptr)
    {
        internal.contextInstanceID = id;
        internal.Invoke();
    }
    return true;
}

// Which lists a behaviour belongs in depends on the methods of its class. It therefore leaves the
// managers before the instance is swapped and joins again afterwards, when GetMethod reads the new
// script. Registration is checked after the removal and again after the rebuild, because the host
// may be gone by then.
void ManagedMonoBehaviourRef::RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(host);
    const bool registered = behaviour.IsAddedToManager();
    const int32_t id = host.GetInstanceID();
    if (registered)
        behaviour.RemoveFromManager();
    if (!Object::IsRegistered(id, &host))
        return;
    ObjectStoredSerializableManagedRef::RebuildInstance(host, klass, existing);
    if (registered && Object::IsRegistered(id, &host))
        behaviour.AddToManager();
}

void ManagedMonoBehaviourRef::ReportMissingScript(Object& host)
{
    if (!Object::IsWorldPlaying() || GetClass() != nullptr)
        return;
    const GameObject* gameObject = static_cast<MonoBehaviour&>(host).GetGameObjectPtr();
    const core::string message =
        FormatString("The referenced script on this Behaviour (Game Object '%s') is missing!", gameObject != nullptr ? gameObject->GetName() : "<null>");
    DebugStringToFile(message.c_str(), kManagedRefFile, 333, LogMode::kWarning, host.GetInstanceID());
}

// An empty result means that the script type has no error format, so there is nothing to report.
// Without a resolved class the format receives "Unknown" as the class name.
core::string ManagedMonoBehaviourRef::GetScriptErrorMessage() const
{
    const char* format = GetScriptTypeErrorFormat(GetScriptType());
    if (format == nullptr)
        return core::string(kMemString);
    const core::string className = GetClass() != nullptr ? GetClassName() : core::string("Unknown", kMemString);
    return FormatString(format, className.c_str());
}

// Keeps asset scripts and component scripts apart. On a game object, both ScriptableObject types
// are refused. Without one, a host that has no script cache yet accepts any script, and a host
// already using an asset script refuses only a MonoBehaviour script. An ID that resolves to no
// script is accepted.
bool ManagedMonoBehaviourRef::IsScriptAssignable(Object& host, int32_t scriptInstanceID, ScriptingObjectPtr existing)
{
    (void)existing;
    MonoScript* script = PPtr<MonoScript>(scriptInstanceID).Get();
    if (script == nullptr)
        return true;
    const int32_t type = script->GetScriptCache() != nullptr ? script->GetScriptCache()->scriptType : kScriptTypeNotInitialized;
    const bool isAsset = type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived;
    if (static_cast<MonoBehaviour&>(host).GetGameObjectPtr() == nullptr)
    {
        if (GetScriptCache() == nullptr)
            return true;
        const int32_t current = GetScriptType();
        if (current == kScriptTypeScriptableObjectDerived || current == kScriptTypeEditorScriptableObjectDerived)
            return type != kScriptTypeMonoBehaviourDerived;
    }
    return !isAsset;
}

// An abstract class gets its own message. A script without a cache counts as
// kScriptTypeNotInitialized and ends in the second error. Both errors carry instance ID 0, since
// no host object is passed in.
bool ManagedMonoBehaviourRef::CanCreateInstance(MonoScript& script, ScriptingClassPtr klass)
{
    const int32_t type = script.GetScriptCache() != nullptr ? script.GetScriptCache()->scriptType : kScriptTypeNotInitialized;
    if (type == kScriptTypeClassIsAbstract)
    {
        LogBehaviourError(FormatString("Can not create instance of abstract class '%s'.", Scripting::GetClassName(klass)), 278, 0);
        return false;
    }
    if (::IsUsableScriptType(type) && script.GetScriptCache() != nullptr)
        return true;
    LogBehaviourError(FormatString("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
                                   klass != nullptr ? Scripting::GetClassName(klass) : "Unknown"), 286, 0);
    return false;
}

// --- The behaviour ---------------------------------------------------------------------------------

namespace
{
    List<MonoBehaviour>& RenderObjectBehaviours()
    {
        // A function-local static is built on first use, so the list exists for whichever caller
        // comes first and does not depend on the order of static initialisation.
        static List<MonoBehaviour> s_Behaviours;
        return s_Behaviours;
    }
}

void MonoBehaviour::InvokeOnRenderObjectCallbacks()
{
    // A call may destroy or disable any behaviour of the list: each is called from a copy and
    // only while it is still registered and linked.
    dynamic_array<std::pair<MonoBehaviour*, int32_t>> called(kMemTempAlloc);
    List<MonoBehaviour>& list = RenderObjectBehaviours();
    for (ListNode<MonoBehaviour>* node = list.first(); node != list.end(); node = node->GetNext())
        called.push_back({node->GetOwner(), node->GetOwner()->GetInstanceID()});
    for (const auto& [behaviour, id] : called)
        if (Object::IsRegistered(id, behaviour) && behaviour->m_RenderObjectNode.IsInList())
            behaviour->CallFrameSlot(kOnRenderObject);
}

// The nodes are given this so that a list walk can get back from a node to its behaviour.
// m_AwakeCalled and m_Started begin false and no method here resets them, so enabling a script
// again does not repeat Awake or Start.
MonoBehaviour::MonoBehaviour(MemLabelId label)
    : Behaviour(label)
    , m_Name(kMemString)
    , m_Coroutines(nullptr)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
    , m_GUINode(this)
    , m_RenderObjectNode(this)
    , m_GUIControlIDs(nullptr)
    , m_DestroyGUIControlIDs(nullptr)
    , m_AudioCustomFilter(nullptr)
    , m_GUIDisplayMask(1)
    , m_AwakeCalled(false)
    , m_Started(false)
    , m_UseGUILayout(true)
    , m_Destroying(false)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // Records still waiting belong to their delayed calls, which drop them: this behaviour is
    // gone.
    while (Coroutine* record = m_Coroutines)
        UnlinkCoroutine(*record);
    // The nodes leave their lists before the memory goes; otherwise a later walk would reach an
    // owner that no longer exists.
    UnlinkManagerNodes();
    if (m_GUIControlIDs != nullptr)
        m_DestroyGUIControlIDs(m_GUIControlIDs);
    // Before the instance goes: the filter's unit calls it until the filter is gone.
    ReleaseAudioFilterDSP();
    m_Ref.ReleaseInstance(*this);
}

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The script goes before the instance fields because, when reading, the class must be known
    // before there are fields to fill.
    m_Ref.TransferScript(*this, transfer);
    transfer.Transfer(m_Name, "m_Name", 0x80001);
    // The name has a variable length, so the stream is aligned again before the script's own
    // fields follow.
    transfer.Align();
    m_Ref.TransferInstanceFields(*this, transfer);
}
TRELM_IMPLEMENT_SERIALIZE(MonoBehaviour)

void MonoBehaviour::InitializeClass()
{
    // One pair of callbacks serves the whole type, although two behaviours can run different
    // scripts. The second callback therefore asks the individual object whether its script has the
    // method.
    GetMessageHandler().SetScriptMessageCallbacks(GetTypeStatic(), &HandleScriptMessage, &CanHandleScriptMessage);
}

void RegisterMonoBehaviourType()
{
    TypeRegistration registration = MakeObjectTypeRegistration<MonoBehaviour>("MonoBehaviour", "", "Core", 114);
    registration.initCallback = &MonoBehaviour::InitializeClass;
    GetTypeManager().RegisterType(registration);
}

// A component goes by the name the base class gives; m_Name is used only without a game object.
// SetName makes the same test, so naming a component leaves m_Name unchanged. Without a game
// object, a null name is stored as an empty string.
const char* MonoBehaviour::GetName() const
{
    return GetGameObjectPtr() != nullptr ? Behaviour::GetName() : m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        Behaviour::SetName(name);
    else
        m_Name.assign(name != nullptr ? name : "");
}

// Returns the managed instance only while its wrapper still holds a native pointer. A wrapper
// whose pointer is null counts as no instance, so callers do not run script methods on it.
ScriptingObjectPtr MonoBehaviour::GetLiveInstance() const
{
    ScriptingObjectPtr instance = m_Ref.GetInstance(*this);
    return instance != nullptr && Scripting::GetNativePtrFromScriptWrapper(instance) != nullptr ? instance : nullptr;
}

// The fixed methods come first in the table, and message ID n sits at kScriptMethodSlotCount + n.
// Null covers a script without the method, a missing cache and a slot outside the table, so a
// message ID past the end simply reads as not handled.
ScriptingMethodPtr MonoBehaviour::GetMethod(int slot) const
{
    const MonoScriptCache* cache = m_Ref.GetScriptCache();
    if (cache == nullptr || slot < 0 || static_cast<size_t>(slot) >= cache->methods.size())
        return nullptr;
    return cache->methods[slot];
}

bool MonoBehaviour::IsStateMachineBehaviour() const
{
    const MonoScriptCache* cache = m_Ref.GetScriptCache();
    return cache != nullptr && cache->isStateMachineBehaviour;
}

// Static and given the saved ID, because behaviour may already be destroyed. The registration test
// has to stay on the left: it keeps GetLiveInstance from being called on an object that is gone.
bool MonoBehaviour::StillLive(int32_t instanceID, const MonoBehaviour* behaviour)
{
    return Object::IsRegistered(instanceID, behaviour) && behaviour->GetLiveInstance() != nullptr;
}

// Returns true only if the method ran without an exception; a missing instance or method also
// gives false, so a caller that needs to tell these apart checks them first, as CallAwake does. No
// member is touched after Invoke, because the script may have destroyed this behaviour.
bool MonoBehaviour::CallMethod(ScriptingMethodPtr method)
{
    ScriptingObjectPtr instance = GetLiveInstance();
    if (instance == nullptr || method == nullptr)
        return false;
    ScriptingInvocation invocation(instance, method);
    invocation.contextInstanceID = GetInstanceID();
    invocation.logException = true;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

void MonoBehaviour::CallAwake()
{
    const int32_t id = GetInstanceID();
    // Set before any script code runs, so an AddToManager or AwakeFromLoad reached from inside
    // Awake does not call it a second time.
    m_AwakeCalled = true;
    CallMethod(GetMethod(kInternalAwake));
    if (!StillLive(id, this))
        return;
    ScriptingMethodPtr awake = GetMethod(kAwake);
    if (awake == nullptr)
        return;
    const bool succeeded = CallMethod(awake);
    // An exception in Awake disables the behaviour, and AddToManager then finds it disabled and
    // skips OnEnable. A script without Awake has returned above and stays enabled. The result of
    // the internal awake call has no such effect.
    if (!succeeded && StillLive(id, this))
        SetEnabled(false);
}

void MonoBehaviour::StartIfNeeded()
{
    if (m_Started)
        return;
    // Both the delayed call and the first frame call lead here, and whichever comes first does the
    // work. The flag is set before the script runs, so a nested call returns at once. An exception
    // in Start leaves it set, so Start is not tried again.
    m_Started = true;
    const int32_t id = GetInstanceID();
    // Main runs before Start. Either may be an ordinary method or return an enumerator, in which
    // case it becomes a coroutine. Main may destroy the behaviour, so Start is looked up only
    // after the check.
    if (ScriptingMethodPtr main = GetMethod(kCoroutineMain))
    {
        CallMethodAndStartCoroutine(main, nullptr);
        if (!StillLive(id, this))
            return;
    }
    if (ScriptingMethodPtr start = GetMethod(kCoroutineStart))
        CallMethodAndStartCoroutine(start, nullptr);
}

void MonoBehaviour::CallFrameSlot(int slot)
{
    if (IsStateMachineBehaviour() || GetLiveInstance() == nullptr)
        return;
    const int32_t id = GetInstanceID();
    // Covers a frame call that arrives before the queued start. Start may destroy the behaviour or
    // switch off its game object, so liveness and IsActive are both tested after it and not
    // before.
    StartIfNeeded();
    if (!StillLive(id, this))
        return;
    ScriptingMethodPtr method = GetMethod(slot);
    if (method != nullptr && IsActive())
        CallMethod(method);
}

void MonoBehaviour::Update()
{
    CallFrameSlot(kUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallFrameSlot(kFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallFrameSlot(kLateUpdate);
}

// All five nodes are removed whether or not they were linked. A script with only Update has just
// one of them in a list, so RemoveFromList has to accept a node that is in none.
void MonoBehaviour::UnlinkManagerNodes()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

// Links the behaviour first and only then runs Awake and the enable methods. A script can destroy
// or disable itself in any of these, so each is followed by a check that ends the function. State
// machine behaviours and scripts without a live instance do not join at all.
void MonoBehaviour::AddToManager()
{
    if (GetLiveInstance() == nullptr || IsStateMachineBehaviour())
        return;
    const int32_t id = GetInstanceID();
    const MonoScriptCache* cache = m_Ref.GetScriptCache();
    // A relaxed load orders no other memory; only the number itself is used here. Without a cache
    // the order is 0.
    const int32_t order = cache != nullptr ? cache->executionOrder.load(std::memory_order_relaxed) : 0;
    // Queued before Awake and OnEnable run, so that RemoveFromManager can cancel it if they
    // disable the behaviour. It is queued again on later enables; m_Started turns those repeats
    // into no-ops.
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
        GetDelayedCallManager().CallDelayed(&DelayedStart, id, nullptr, nullptr, kDelayedStartMode, kDelayedStartDelay, 0.0f);
    if (GetMethod(kUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (GetMethod(kFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (GetMethod(kLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    // Inserting before the first node puts the newest behaviour at the front, so OnRenderObject is
    // called in reverse order of enabling: after enabling A and then B, B is called first.
    if (GetMethod(kOnRenderObject) != nullptr)
        m_RenderObjectNode.InsertBefore(*RenderObjectBehaviours().first());
    if (GetMethod(kOnGUI) != nullptr)
    {
        if (IIMGUI* gui = GetIIMGUI())
        {
            // The mask is fetched before linking, so it is up to date once the node is in the GUI
            // list.
            m_GUIDisplayMask = gui->GetDisplayMask(m_Ref.GetClass());
            gui->LinkBehaviour(m_GUINode);
        }
        else
            std::fputs("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n", stdout);
    }

    // AwakeFromLoad may have run Awake already, for instance for a component that was loaded
    // disabled, so this runs at most once in the behaviour's life.
    if (!m_AwakeCalled)
    {
        CallAwake();
        if (!StillLive(id, this) || !GetEnabled())
            return;
    }
    // The internal method runs before the script's own OnEnable. RemoveFromManager goes the other
    // way round, with OnDisable before OnDisableInternal.
    const int enableSlots[2] = { kOnEnableInternal, kOnEnable };
    for (int slot : enableSlots)
    {
        if (GetMethod(slot) == nullptr || !IsActive())
            continue;
        CallMethod(GetMethod(slot));
        if (!StillLive(id, this) || !GetEnabled())
            return;
    }
    // The camera and audio steps come last, so a script that destroyed or disabled itself above
    // does not reach them.
    RegisterImageEffect();
    UpdateAudioFilterEnabled();
}

namespace
{
    ImageEffectHooks s_ImageEffectHooks;
}

AudioKit::Dsp MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetIAudio();
    AudioKit::Dsp dsp;
    // When a unit may not be created (no audio module, no filter method, or not active) the plain
    // lookup answers instead. An inactive behaviour can thus still return a unit it already has;
    // otherwise the result is a default Dsp.
    if (audio == nullptr || GetMethod(kOnAudioFilterRead) == nullptr || !IsActive())
        return GetAudioFilterDSP();
    // A unit made now (first, or again after the kit let the last one go) starts bypassed.
    const bool existed = m_AudioCustomFilter != nullptr && audio->GetCustomFilterDSP(m_AudioCustomFilter, &dsp);
    if (m_AudioCustomFilter == nullptr)
        m_AudioCustomFilter = audio->CreateCustomFilter(this);
    // existed was read before the creation, so only a newly made unit gets its state set here. A
    // unit that was already there keeps the state from the last enable or disable.
    if (audio->GetOrCreateCustomFilterDSP(m_AudioCustomFilter, &dsp) && !existed)
        UpdateAudioFilterEnabled();
    return dsp;
}

AudioKit::Dsp MonoBehaviour::GetAudioFilterDSP() const
{
    AudioKit::Dsp dsp;
    if (IAudio* audio = GetIAudio())
        audio->GetCustomFilterDSP(m_AudioCustomFilter, &dsp);
    return dsp;
}

void MonoBehaviour::ReleaseAudioFilterDSP()
{
    // The member is cleared before the filter is destroyed, so code that comes back into this
    // behaviour meanwhile finds no filter, and a second release does nothing.
    AudioCustomFilter* filter = m_AudioCustomFilter;
    m_AudioCustomFilter = nullptr;
    if (filter != nullptr)
        if (IAudio* audio = GetIAudio())
            audio->DestroyCustomFilter(filter);
}

void MonoBehaviour::SetGeneratorSource(AudioSource* source)
{
    if (IAudio* audio = GetIAudio())
        audio->SetCustomFilterGeneratorSource(m_AudioCustomFilter, source);
}

// The filter runs only while the behaviour is enabled, active and not being destroyed.
// m_Destroying keeps it off from WillDestroyComponent onwards, even if the other two still hold.
void MonoBehaviour::UpdateAudioFilterEnabled()
{
    if (m_AudioCustomFilter != nullptr)
        if (IAudio* audio = GetIAudio())
            audio->SetCustomFilterEnabled(m_AudioCustomFilter, GetEnabled() && IsActive() && !m_Destroying);
}

// Stores a copy, so the argument need not outlive the call, and replaces the whole set: a member
// left null clears the earlier hook. Behaviours enabled before this call are not registered
// afterwards, so the hooks must be in place first.
void SetImageEffectHooks(const ImageEffectHooks& hooks)
{
    s_ImageEffectHooks = hooks;
}

void MonoBehaviour::RegisterImageEffect()
{
    if (GetMethod(kOnRenderImage) != nullptr && GetGameObjectPtr() != nullptr && s_ImageEffectHooks.registerImageEffect != nullptr)
        s_ImageEffectHooks.registerImageEffect(*this);
}

// Created on first use and kept until the destructor. The matching destroy function is stored
// beside the list, so the destructor can release it without asking for the IMGUI module again.
// Null means that no list exists yet and there is no module to make one.
ControlIDList* MonoBehaviour::GetGUIControlIDList()
{
    if (m_GUIControlIDs == nullptr)
        if (IIMGUI* gui = GetIIMGUI())
        {
            const IIMGUI::ControlIDListHandle handle = gui->CreateControlIDList();
            m_GUIControlIDs = handle.list;
            m_DestroyGUIControlIDs = handle.destroy;
        }
    return m_GUIControlIDs;
}

// Returns false when the module, the method or the ID list is missing. Otherwise the result comes
// straight from DoOnGUI, and no member is touched after it because the script may have destroyed
// this behaviour.
bool MonoBehaviour::DoGUI(int layoutType, int skinMode, int displayIndex)
{
    IIMGUI* gui = GetIIMGUI();
    ScriptingMethodPtr method = GetMethod(kOnGUI);
    ControlIDList* list = GetGUIControlIDList();
    if (gui == nullptr || method == nullptr || list == nullptr)
        return false;
    return gui->DoOnGUI(displayIndex, *list, layoutType, skinMode, method, GetInstanceID());
}

void MonoBehaviour::RemoveFromManager()
{
    // Unlinking comes first, so the frame, GUI and render lists no longer lead to this behaviour
    // while OnDisable runs.
    UnlinkManagerNodes();
    if (IAudio* audio = GetIAudio())
        audio->SetCustomFilterEnabled(m_AudioCustomFilter, false);
    // The camera's filter is removed before any script code runs, since OnDisable may destroy the
    // behaviour and end this function early.
    if (GetLiveInstance() != nullptr && GetMethod(kOnRenderImage) != nullptr && GetGameObjectPtr() != nullptr
        && s_ImageEffectHooks.unregisterImageEffect != nullptr)
        s_ImageEffectHooks.unregisterImageEffect(*this);
    if (IsStateMachineBehaviour())
        return;
    const int32_t id = GetInstanceID();
    // A script that was never awakened gets no OnDisable. The checks here ask only whether the
    // object is registered: CallMethod already skips a missing instance, and the pending start
    // below must still be cancelled when just the managed side is gone.
    if (m_AwakeCalled)
    {
        CallMethod(GetMethod(kOnDisable));
        if (!Object::IsRegistered(id, this))
            return;
        CallMethod(GetMethod(kOnDisableInternal));
        if (!Object::IsRegistered(id, this))
            return;
    }
    // Uses the same callback and ID as the CallDelayed in AddToManager. A behaviour disabled
    // before its first Start therefore gets it only after it is enabled again.
    if (GetMethod(kCoroutineStart) != nullptr || GetMethod(kCoroutineMain) != nullptr)
        GetDelayedCallManager().CancelCallDelayed(id, &DelayedStart, nullptr, nullptr);
}

void MonoBehaviour::AwakeFromLoad(int mode)
{
    const int32_t id = GetInstanceID();
    // The loaded script decides which messages GetSupportedMessages reports, so the game object
    // must ask again. This happens even without a live instance, because such a behaviour can
    // still leave the mask out of date.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetSupportedMessagesDirty();
    if (GetLiveInstance() == nullptr)
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    const bool stateMachine = IsStateMachineBehaviour();
    // Bit 0x10 of mode asks for this notification. It goes out before any Awake below, and the
    // script may destroy the behaviour in it.
    if ((mode & 0x10) != 0 && IsActive() && !stateMachine && GetMethod(kOnDidApplyAnimationProperties) != nullptr)
    {
        CallMethod(GetMethod(kOnDidApplyAnimationProperties));
        if (!StillLive(id, this))
            return;
    }
    // Awake is not called on this path: AddToManager runs it, followed by OnEnable, when the
    // behaviour joins the managers.
    if (!stateMachine && GetEnabled() && IsActive())
    {
        Behaviour::AwakeFromLoad(mode);
        return;
    }
    if (!m_AwakeCalled)
    {
        const int32_t type = GetScriptType();
        const MonoScriptCache* cache = m_Ref.GetScriptCache();
        // a is a component on an active game object that is itself disabled, since the enabled
        // case returned above. b is an asset script. c is an enabled state machine behaviour that
        // is shared between animators or not persistent. Any of them gets Awake, but only b and c
        // get OnEnable: a disabled component has a true and b and c false, so it is awakened and
        // not enabled.
        const bool a = !stateMachine && IsActive();
        const bool b = type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived;
        const bool c = stateMachine && GetEnabled() && cache != nullptr && (cache->isSharedBetweenAnimators || !IsPersistent());
        if (a || b || c)
        {
            CallAwake();
            if (!StillLive(id, this))
                return;
        }
        if (b || c)
        {
            // Asset scripts and state machine behaviours do not go through AddToManager's enable
            // step, so the two methods are called here in the same order.
            CallMethod(GetMethod(kOnEnableInternal));
            if (!StillLive(id, this))
                return;
            CallMethod(GetMethod(kOnEnable));
            if (!StillLive(id, this))
                return;
        }
    }
    Behaviour::AwakeFromLoad(mode);
}

void MonoBehaviour::WillDestroyComponent()
{
    if (m_Destroying)
    {
        LogBehaviourError(core::string("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", kMemString), 272,
                          GetInstanceID());
        return;
    }
    // Set before any script code runs. If OnDisable or OnDestroy destroys the same object again,
    // the call ends in the branch above with an error instead of running the methods a second
    // time.
    m_Destroying = true;
    if (GetLiveInstance() == nullptr || !m_AwakeCalled)
        return;
    const int32_t id = GetInstanceID();
    const int32_t type = GetScriptType();
    // Asset scripts get their disable calls here; for components RemoveFromManager sends them.
    // Each call may destroy the behaviour, so OnDestroy is reached only if it is still live.
    if (type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived)
    {
        CallMethod(GetMethod(kOnDisable));
        if (!StillLive(id, this))
            return;
        CallMethod(GetMethod(kOnDisableInternal));
        if (!StillLive(id, this))
            return;
    }
    CallMethod(GetMethod(kOnDestroy));
}

// Bit n stands for message ID n. It is set when the message goes to scripts, is marked for the
// mask and has a method in this script. A script that handles only messages 3 and 5, both marked,
// gives 0x28. The mask has 32 bits, so higher IDs get none, and the id < 32 test also keeps the
// shift defined.
uint32_t MonoBehaviour::GetSupportedMessages()
{
    MessageHandler& messages = GetMessageHandler();
    uint32_t mask = 0;
    for (int id = 0; id < messages.GetMessageCount(); ++id)
    {
        const MessageIdentifier& message = messages.GetMessageByID(id);
        const bool masked = (message.options & MessageIdentifier::kSendToScripts) != 0 && (message.options & kMessageInSupportedMask) != 0;
        if (masked && id < 32 && GetMethod(kScriptMethodSlotCount + id) != nullptr)
            mask |= 1u << id;
    }
    return mask;
}

// Asks only whether the script has the method. HandleMessage may still drop the message, for
// example when the behaviour is disabled.
bool MonoBehaviour::HasMessageMethod(int messageID) const
{
    return GetMethod(kScriptMethodSlotCount + messageID) != nullptr;
}

MessageData MessageData::OfBool(bool value)
{
    MessageData data;
    data.type = &NonObjectTypes::Bool;
    // A boolean travels in intValue as 0 or 1; the type pointer tells HandleMessage to turn it
    // back into a boolean argument.
    data.intValue = value ? 1 : 0;
    return data;
}

MessageData MessageData::OfInt(int32_t value)
{
    MessageData data;
    data.type = &NonObjectTypes::Int;
    data.intValue = value;
    return data;
}

void MonoBehaviour::HandleMessage(int messageID, const MessageData& data)
{
    ScriptingMethodPtr method = GetMethod(kScriptMethodSlotCount + messageID);
    ScriptingObjectPtr instance = GetLiveInstance();
    if (IsStateMachineBehaviour() || instance == nullptr || method == nullptr)
        return;
    // Only messages with this option are withheld from a disabled behaviour; the others still
    // reach its script.
    if (!GetEnabled() && (GetMessageHandler().GetMessageByID(messageID).options & kMessageSkipsDisabled) != 0)
        return;

    ScriptingInvocation invocation(instance, method);
    invocation.contextInstanceID = GetInstanceID();
    invocation.logException = true;
    // The payload kind is recognised by the address of its type object, which decides the field to
    // read. A type that matches none of the listed ones is taken as a native object and passed as
    // its script wrapper. A null type adds no argument.
    if (data.type == &NonObjectTypes::Int)
        invocation.AddInt(data.intValue);
    else if (data.type == &NonObjectTypes::Float)
        invocation.AddFloat(data.floatValue);
    else if (data.type == &NonObjectTypes::Bool)
        invocation.AddBoolean(data.intValue != 0);
    else if (data.type == &NonObjectTypes::Collision)
    {
        // Without the physics module or the collision pointer the argument is null, but the method
        // is still called.
        IPhysics* physics = GetIPhysics();
        invocation.AddObject(physics != nullptr && data.pointerValue != nullptr ? physics->ConvertCollision(data.pointerValue) : nullptr);
    }
    else if (data.type == &NonObjectTypes::Collision2D)
    {
        IPhysics2D* physics = GetIPhysics2D();
        invocation.AddObject(physics != nullptr && data.pointerValue != nullptr ? physics->CreateCollision2D(data.pointerValue) : nullptr);
    }
    else if (data.type == &NonObjectTypes::MonoObject)
    {
        // The classes are compared only when both are known. A method without parameters or a null
        // object passes the check; an object whose class does not derive from the parameter's
        // class is reported and the call is dropped.
        ScriptingClassPtr parameterClass = Scripting::GetMethodParamCount(method) > 0
                                               ? Scripting::GetTypeClassOrElementClass(Scripting::GetMethodParamType(method, 0))
                                               : nullptr;
        ScriptingClassPtr objectClass = data.scriptObject != nullptr ? Scripting::GetObjectClass(data.scriptObject) : nullptr;
        if (parameterClass != nullptr && objectClass != nullptr && !Scripting::HasParentClass(objectClass, parameterClass))
        {
            LogBehaviourError(FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.", Scripting::GetMethodName(method),
                                           Scripting::GetClassName(parameterClass), Scripting::GetClassName(objectClass)),
                              1169, GetInstanceID());
            return;
        }
        invocation.AddObject(data.scriptObject);
    }
    else if (data.type != nullptr)
        invocation.AddObject(Scripting::ScriptingWrapperFor(data.objectValue));
    // The exception is received and then dropped, because logException already has it reported.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// Calls a method with at most one argument and hands an exception back to the caller unlogged,
// unlike CallMethod. Simple matches and number conversions are done here, and the rest goes to a
// managed helper. Null may mean that no call was made, that the method returned null, or that it
// threw.
ScriptingObjectPtr MonoBehaviour::CallMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr instance = GetLiveInstance();
    if (instance == nullptr || method == nullptr)
        return nullptr;
    const int parameterCount = Scripting::GetMethodParamCount(method);
    ScriptingInvocation invocation(instance, method);
    invocation.contextInstanceID = GetInstanceID();
    invocation.logException = false;
    // A method without parameters is called even when an argument was given; the argument is
    // ignored.
    if (parameterCount == 0)
        return invocation.Invoke(exception);

    const core::string failed = FormatString("Failed to call function %s of class %s\n", Scripting::GetMethodName(method), m_Ref.GetClassName().c_str());
    // A null argument counts as no argument, so a method with one reference parameter is also
    // refused instead of receiving null.
    if (argument == nullptr)
    {
        core::string text = failed;
        text.append(FormatString("Calling function %s with no parameters but the function requires %d.", Scripting::GetMethodName(method), parameterCount).c_str());
        LogBehaviourError(text, 788, GetInstanceID());
        return nullptr;
    }
    if (parameterCount > 1)
    {
        core::string text = failed;
        text.append(FormatString("Calling function %s with 1 parameter but the function requires %d.", Scripting::GetMethodName(method), parameterCount).c_str());
        LogBehaviourError(text, 794, GetInstanceID());
        return nullptr;
    }

    ScriptingTypePtr parameterType = Scripting::GetMethodParamType(method, 0);
    const int kind = Scripting::GetTypeKind(parameterType);
    ScriptingClassPtr parameterClass = Scripting::GetTypeClassOrElementClass(parameterType);
    ScriptingClassPtr argumentClass = Scripting::GetObjectClass(argument);
    const CommonScriptingClasses* common = CommonClasses();
    const bool argumentIsDouble = common != nullptr && argumentClass == common->floatDouble;
    const bool argumentIsFloat = common != nullptr && argumentClass == common->floatSingle;
    const bool argumentIsInt = common != nullptr && argumentClass == common->int32;
    // Converted values live here until the call.
    double asDouble = 0.0;
    float asFloat = 0.0f;
    int32_t asInt = 0;
    bool added = true;
    // An argument of exactly the parameter's class is passed unboxed. Otherwise int, float and
    // double convert to one another: 2.9 for an int parameter becomes 2, and 3e9 becomes
    // 2147483647. Other pairs, such as an int for a bool parameter, match no branch and leave
    // added false.
    if (kind >= kElementBoolean && kind <= kElementR8 && argumentClass == parameterClass)
        invocation.AddStruct(Scripting::Unbox(argument));
    else if (kind == kElementR8 && (argumentIsFloat || argumentIsInt))
    {
        asDouble = argumentIsFloat ? static_cast<double>(*static_cast<float*>(Scripting::Unbox(argument))) : static_cast<double>(*static_cast<int32_t*>(Scripting::Unbox(argument)));
        invocation.AddStruct(&asDouble);
    }
    else if (kind == kElementR4 && (argumentIsDouble || argumentIsInt))
    {
        asFloat = argumentIsDouble ? static_cast<float>(*static_cast<double*>(Scripting::Unbox(argument))) : static_cast<float>(*static_cast<int32_t*>(Scripting::Unbox(argument)));
        invocation.AddStruct(&asFloat);
    }
    else if (kind == kElementI4 && (argumentIsDouble || argumentIsFloat))
    {
        asInt = DoubleToInt32Saturated(argumentIsDouble ? *static_cast<double*>(Scripting::Unbox(argument)) : *static_cast<float*>(Scripting::Unbox(argument)));
        invocation.AddStruct(&asInt);
    }
    else if (kind == kElementString && common != nullptr && argumentClass == common->string)
        invocation.AddString(reinterpret_cast<ScriptingStringPtr>(argument));
    else if (kind == kElementObject)
        invocation.AddObject(argument);
    else if (kind == kElementValueType && argumentClass == parameterClass)
        invocation.AddStruct(Scripting::Unbox(argument));
    else if (kind == kElementClass && parameterClass != nullptr && Scripting::HasParentClass(argumentClass, parameterClass))
        invocation.AddObject(argument);
    else
        added = false;
    if (added)
        return invocation.Invoke(exception);

    // Takes the calls that no branch above could match. The helper receives the instance, the
    // method name and the unconverted argument, and its result and exception go back to the caller
    // just as for a direct call.
    ScriptingInvocation helper(GetCoreScriptingClasses().GetMethod(CoreScriptingClassSlot::kSetupCoroutine_InvokeMember));
    helper.contextInstanceID = GetInstanceID();
    helper.logException = false;
    helper.AddObject(instance);
    helper.AddString(Scripting::GetMethodName(method));
    helper.AddObject(argument);
    return helper.Invoke(exception);
}

// Runs the method and starts a coroutine only if its declared return type is IEnumerator and it
// returned an object. A method declared to return a plain object starts none, even if that object
// is an enumerator. A null result therefore does not mean that the method did not run.
Coroutine* MonoBehaviour::CallMethodAndStartCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    const int32_t id = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        // CallMethodWithArgument leaves exceptions unlogged, so this is where they are reported.
        Scripting::LogException(exception, id, nullptr, true);
        return nullptr;
    }
    const CommonScriptingClasses* common = CommonClasses();
    ScriptingClassPtr returnClass = Scripting::GetTypeClassOrElementClass(Scripting::GetMethodReturnType(method));
    // The method may have destroyed this behaviour, so registration is tested before *this is
    // passed on to CreateCoroutine.
    if (result == nullptr || common == nullptr || returnClass != common->iEnumerator || !Object::IsRegistered(id, this))
        return nullptr;
    Coroutine* record = nullptr;
    CreateCoroutine(*this, result, method, &record);
    return record;
}

// --- Coroutines ------------------------------------------------------------------------------------

namespace
{
// The match functions receive the waiting record and return 1 if its delayed call is the one
// meant, else 0. A coroutine started from an enumerator has no method, so it does not match by
// name.
int MatchMethodName(void* userData, void* matchData)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    return record->method != nullptr && std::strcmp(Scripting::GetMethodName(record->method), static_cast<const char*>(matchData)) == 0 ? 1 : 0;
}

// Besides its own enumerator, a nested record matches that of its waiter. If A waits on nested B,
// B's waiter is A, so stopping A by its enumerator also finds B's pending wait. Only one level is
// followed: the waiter of A is not considered.
int MatchEnumerator(void* userData, void* matchData)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    ScriptingObjectPtr enumerator = static_cast<ScriptingObjectPtr>(matchData);
    if (record->enumerator.GetTarget() == enumerator)
        return 1;
    return record->isNested && record->waiter != nullptr && record->waiter->enumerator.GetTarget() == enumerator ? 1 : 0;
}

// The same rule as MatchEnumerator, by record identity instead of by enumerator.
int MatchRecord(void* userData, void* matchData)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    const Coroutine* target = static_cast<const Coroutine*>(matchData);
    return record == target || (record->isNested && record->waiter == target) ? 1 : 0;
}

// LinkCoroutine adds at the head, so the last node is the oldest. Callers start there and follow
// prev towards newer records. An empty list gives null.
Coroutine* Oldest(Coroutine* newest)
{
    Coroutine* oldest = newest;
    while (oldest != nullptr && oldest->next != nullptr)
        oldest = oldest->next;
    return oldest;
}
} // namespace

void MonoBehaviour::LinkCoroutine(Coroutine& record)
{
    record.prev = nullptr;
    record.next = m_Coroutines;
    if (m_Coroutines != nullptr)
        m_Coroutines->prev = &record;
    m_Coroutines = &record;
    // list records which behaviour holds the record; UnlinkCoroutine relies on it to recognise its
    // own records.
    record.list = this;
}

void MonoBehaviour::UnlinkCoroutine(Coroutine& record)
{
    // A record that is already unlinked, or held by another behaviour, is left alone, so unlinking
    // twice does no harm.
    if (record.list != this)
        return;
    // A record without prev is the head, so m_Coroutines moves on to the next one. The loop in the
    // destructor depends on this to end.
    if (record.prev != nullptr)
        record.prev->next = record.next;
    else
        m_Coroutines = record.next;
    if (record.next != nullptr)
        record.next->prev = record.prev;
    record.prev = record.next = nullptr;
    record.list = nullptr;
    // A record out of the list may outlive this behaviour (kept for its script handle).
    record.behaviour = nullptr;
}

bool MonoBehaviour::IsBeingDeactivated() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetActivationState() & GameObject::kDeactivatingComponents) != 0;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutine(const char* name, ScriptingObjectPtr argument)
{
    // Script code may pass a null name: no method has it.
    const char* shownName = name != nullptr ? name : "";
    if (!IsActive())
    {
        LogBehaviourError(FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", shownName, GetName()), 868,
                          GetInstanceID());
        return nullptr;
    }
    // The lookup goes by name through m_Ref and not through the slot table, because the coroutine
    // may be a method that has no slot.
    ScriptingMethodPtr method = name != nullptr ? m_Ref.FindInstanceMethod(*this, name) : nullptr;
    if (method == nullptr)
    {
        LogBehaviourError(FormatString("Coroutine '%s' couldn't be started!", shownName), 875, GetInstanceID());
        return nullptr;
    }
    // The record is null if the method threw or did not return an enumerator; the method has run
    // all the same, and WrapCoroutine is handed that null.
    return WrapCoroutine(CallMethodAndStartCoroutine(method, argument));
}

// No method is stored with the record, so StopCoroutine by name cannot find this coroutine; it has
// to be stopped by its enumerator or its handle.
ScriptingObjectPtr MonoBehaviour::StartCoroutine(ScriptingObjectPtr enumerator)
{
    if (!IsActive())
    {
        LogBehaviourError(FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()), 753, GetInstanceID());
        return nullptr;
    }
    Coroutine* record = nullptr;
    CreateCoroutine(*this, enumerator, nullptr, &record);
    return WrapCoroutine(record);
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    if (name == nullptr)
        return;
    const int32_t id = GetInstanceID();
    // The pending wait is cancelled before the record is stopped. The const_cast is there only to
    // fit the void* parameter; MatchMethodName reads the name as const.
    GetDelayedCallManager().CancelCallDelayed(id, &ContinueCoroutine, &MatchMethodName, const_cast<char*>(name));
    // Walks from the oldest record and stops the first match only: of two running coroutines with
    // the same method, the one started first ends. The return is needed because unlinking clears
    // prev, so the walk could not go on from a stopped record.
    for (Coroutine* record = Oldest(m_Coroutines); record != nullptr; record = record->prev)
    {
        if (record->method != nullptr && std::strcmp(Scripting::GetMethodName(record->method), name) == 0)
        {
            Coroutine::Stop(record);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutine(ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
        return;
    GetDelayedCallManager().CancelCallDelayed(GetInstanceID(), &ContinueCoroutine, &MatchEnumerator, enumerator);
    // Compares only the record's own enumerator, while the cancelled waits above may also belong
    // to a coroutine nested in it.
    for (Coroutine* record = Oldest(m_Coroutines); record != nullptr; record = record->prev)
    {
        if (record->enumerator.GetTarget() == enumerator)
        {
            Coroutine::Stop(record);
            return;
        }
    }
}

void MonoBehaviour::StopCoroutine(Coroutine* record)
{
    // A record without a behaviour (finished, stopped, or its behaviour destroyed) has no wait.
    if (record == nullptr || record->behaviour == nullptr)
        return;
    // The handle may come from another behaviour: its waits are keyed by its own behaviour.
    GetDelayedCallManager().CancelCallDelayed(record->behaviour->GetInstanceID(), &ContinueCoroutine, &MatchRecord, record);
    Coroutine::Stop(record);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_Coroutines == nullptr)
        return;
    // No match function is passed, so the waits are not narrowed to one record as in the
    // StopCoroutine overloads.
    GetDelayedCallManager().CancelCallDelayed(GetInstanceID(), &ContinueCoroutine, nullptr, nullptr);
    // The list is read afresh on each turn and not walked, since stopping a record changes it. The
    // loop ends only because Coroutine::Stop takes the record off this list, so that has to remain
    // true.
    while (Coroutine* oldest = Oldest(m_Coroutines))
        Coroutine::Stop(oldest);
}

// Coroutines end when the behaviour is deactivated; merely disabling it goes through
// RemoveFromManager, which leaves them running. They are stopped before the base class does its
// part, and registration is checked in between in case the behaviour is gone.
void MonoBehaviour::Deactivate(int operation)
{
    const int32_t id = GetInstanceID();
    StopAllCoroutines();
    if (Object::IsRegistered(id, this))
        Behaviour::Deactivate(operation);
}
