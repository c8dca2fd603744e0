#pragma once
// MonoScriptCache: one shared, reference-counted record per script class, answering once what
// the per-frame paths then only index: whether the class is usable (its script type), which
// method implements each engine callback and each script message, and its execution order.
// The script manager's map holds one reference; every script asset and behaviour that uses the
// record holds one more. Records are built on the main thread or on a loading thread; counts
// change atomically.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class MonoScript;
class Object;

// Why a class cannot be used (negative), or what kind of script it is.
enum ScriptType : int32_t
{
    kScriptTypeClassNotFound = -7,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassDoesNotExist = -3,
    kScriptTypeNotInherited = -2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2
};

inline bool IsUsableScriptType(int32_t scriptType) { return scriptType >= 0 && scriptType <= 2; }
// The printf text (one %s, the class name) a behaviour reports for a negative script type;
// null for the usable ones.
const char* GetScriptTypeErrorFormat(int32_t scriptType);

// The fixed callback slots, then one slot per message of the message table.
enum ScriptMethodSlot
{
    kUpdate = 0,
    kLateUpdate,
    kFixedUpdate,
    kAwake,
    kInternalAwake,
    kStart,          // empty when Start is a coroutine
    kMain,           // empty when Main is a coroutine
    kOnRenderObject,
    kOnEnable,
    kOnEnableInternal,
    kOnDisable,
    kOnDisableInternal,
    kCoroutineStart, // Start, coroutine or not
    kCoroutineMain,  // Main, coroutine or not
    kOnRenderImage,
    kOnDrawGizmos,
    kOnGUI,
    kOnValidate,
    kOnDestroy,
    kOnAudioFilterRead,
    kOnDidApplyAnimationProperties,
    kFirstModuleSlot = 21, // 21..27: registered by modules
    kScriptMethodSlotCount = 28
};

struct MonoScriptCache
{
    explicit MonoScriptCache(ScriptingClassPtr klass, int32_t executionOrder);

    // One more holder; also enters the record in the script manager's map (once).
    void Retain();
    // One holder less; the map's own reference goes with the last other holder.
    void Release();

    std::atomic<int32_t> refCount;
    ScriptingClassPtr klass;
    dynamic_array<ScriptingMethodPtr> methods; // kScriptMethodSlotCount, then the messages
    int32_t scriptType;
    uint64_t classKey; // ~class pointer: the script manager's key
    bool isStateMachineBehaviour;
    bool isSharedBetweenAnimators;
    // Atomic: a loader that finds the record may give it a script's order while the main thread
    // reads it.
    std::atomic<int32_t> executionOrder;
};

// (method, class, script) -> the method when its signature fits the slot, else null (logged).
typedef ScriptingMethodPtr (*ScriptMethodChecker)(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script);

// A new record (count 1, not in the map). script names the asset errors are reported for; may
// be null. Never null.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, MonoScript* script, int32_t executionOrder);
// The map's record for the class (taking executionOrder when that is not 0), else a new one
// entered in the map. Answered with one reference for the caller, taken under the lock that
// guards the map, so the record cannot go between lookup and use; the caller releases it.
// One record per class even when threads race.
MonoScriptCache* GetOrCreateMonoScriptCache(ScriptingClassPtr klass, MonoScript* script, int32_t executionOrder);

// Fills slot 21..27 of the slot tables (name kept, not copied); modules call it at start-up,
// before any record is built.
void RegisterScriptMessageMethod(int slot, ScriptMethodChecker checker, const char* name);

// True when the method takes exactly `count` parameters, each System.Object or a base class of
// the expected one; else logs why and answers false.
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int count,
                           MonoScript* script);
