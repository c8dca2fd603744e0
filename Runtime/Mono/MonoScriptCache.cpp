/*
 * Builds and shares one record per script class, holding what kind of script it is, its execution
 * order and the methods the engine may call on it. GetOrCreateMonoScriptCache searches the script
 * manager's map under a lock, builds a record outside the lock when none is there, and searches
 * again before entering it. Building classifies the class, then gathers its methods by name and
 * checks each against the rules of its slot or message. Records are reference counted, with one
 * count belonging to the map. Modules must register their slots before the records that should use
 * them are built.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <string>
#include <string_view>

namespace
{
    const char* const kScriptCacheLogFile = "Runtime/Mono/MonoScriptCache";
    const int32_t kScriptErrorMode = 0x804;

    // A method name a slot looks for. A length of 0 marks the slot as unused. The characters are
    // not copied, so the name must stay valid as long as the slot does.
    struct SlotName
    {
        const char* name;
        size_t length;
    };

    // Declared ahead because the checker table takes their addresses before they are defined.
    ScriptingMethodPtr CheckRenderImageFilter(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script);
    ScriptingMethodPtr CheckAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script);

    constexpr SlotName NamedSlot(const char* name) { return SlotName { name, std::char_traits<char>::length(name) }; }

    // Constant-initialised, so modules may register their slots from any start-up code; the
    // module slots stay empty (skipped) until then.
    SlotName s_SlotNames[kScriptMethodSlotCount] = {
        NamedSlot("Update"),         NamedSlot("LateUpdate"),        NamedSlot("FixedUpdate"),  NamedSlot("Awake"),
        NamedSlot("__internalAwake"), NamedSlot("Start"),            NamedSlot("Main"),         NamedSlot("OnRenderObject"),
        NamedSlot("OnEnable"),       NamedSlot("OnEnableINTERNAL"),  NamedSlot("OnDisable"),    NamedSlot("OnDisableINTERNAL"),
        NamedSlot("Start"),          NamedSlot("Main"),              NamedSlot("OnRenderImage"), NamedSlot("OnDrawGizmos"),
        NamedSlot("OnGUI"),          NamedSlot("OnValidate"),        NamedSlot("OnDestroy"),    NamedSlot("OnAudioFilterRead"),
        NamedSlot("OnDidApplyAnimationProperties"),
        NamedSlot(""), NamedSlot(""), NamedSlot(""), NamedSlot(""), NamedSlot(""), NamedSlot(""), NamedSlot(""),
    };
    // Runs parallel to s_SlotNames by index: 14 is OnRenderImage and 19 is OnAudioFilterRead. The
    // entries not listed, from 20 on, start as null, and a slot with a null checker gets the
    // common rules in CheckFixedSlot. Moving a name in one table means moving its checker in the
    // other.
    ScriptMethodChecker s_SlotCheckers[kScriptMethodSlotCount] = {
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        &CheckRenderImageFilter, nullptr, nullptr, nullptr, nullptr, &CheckAudioFilterRead,
    };

    // Guards the script manager's map together with the count changes that enter or leave it,
    // so a record found there cannot be freed before its finder holds it.
    Mutex& ScriptCacheLock()
    {
        // Made on first use, so the lock is there for callers that run during static start-up as
        // well.
        static Mutex s_Lock;
        return s_Lock;
    }

    void LogScriptRecord(const char* message, int line, int32_t mode, MonoScript* script, int64_t identifier)
    {
        LogRecord record;
        record.message = message;
        record.exceptionClassName = "";
        record.stackTrace = "";
        record.consoleStackTrace = "";
        record.errorNumber = 0;
        record.file = kScriptCacheLogFile;
        record.line = line;
        record.mode = mode;
        // A message without a script carries instance id 0, so it is tied to no object.
        record.instanceID = script != nullptr ? script->GetInstanceID() : 0;
        record.identifier = identifier;
        record.forwardToCallbacks = true;
        LogDebugRecord(record);
    }

    void LogScriptError(const core::string& message, int line, MonoScript* script)
    {
        ScriptingManager* manager = GetMonoManagerPtr();
        LogScriptRecord(message.c_str(), line, kScriptErrorMode, script, manager != nullptr ? manager->GetInstanceID() : 0);
    }

    // The text lives in temporary memory and is meant to be handed straight to the log, not kept.
    core::string Concat(std::initializer_list<const char*> parts)
    {
        core::string text(kMemTempAlloc);
        for (const char* part : parts)
            text.append(part);
        return text;
    }

    ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int index)
    {
        return Scripting::GetClassFromType(Scripting::GetMethodParamType(method, index));
    }

    ScriptingClassPtr SystemObjectClass()
    {
        ScriptingManager* manager = GetMonoManagerPtr();
        // Null without a manager. The callers therefore rule out a null parameter class before
        // they compare, or null would match null.
        return manager != nullptr ? manager->GetCommonClasses().systemObject : nullptr;
    }

    // Accepts OnRenderImage only with two parameters that can each take a render texture. Should
    // the class not be in the core table, both expected classes are null and only System.Object
    // parameters pass.
    ScriptingMethodPtr CheckRenderImageFilter(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script)
    {
        ScriptingClassPtr renderTexture = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kRenderTexture);
        const ScriptingClassPtr expected[2] = { renderTexture, renderTexture };
        return CheckMethodParameters(method, klass, expected, 2, script) ? method : nullptr;
    }

    ScriptingMethodPtr CheckAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script)
    {
        ScriptingManager* manager = GetMonoManagerPtr();
        // A float array and an int, in that order. Without a manager both are null, which leaves
        // System.Object as the only class accepted.
        const ScriptingClassPtr expected[2] = { manager != nullptr ? manager->GetCommonClasses().floatSingleArray : nullptr,
                                                manager != nullptr ? manager->GetCommonClasses().int32 : nullptr };
        return CheckMethodParameters(method, klass, expected, 2, script) ? method : nullptr;
    }

    // The engine type a script class stands for: the first class up its chain (while it is a
    // TrelmEngine.Object) named like a registered engine type ("ScriptableObject" reads as
    // "MonoBehaviour"), taken only when it is the MonoBehaviour type exactly for script classes.
    const TypeRecord* NativeTypeForScriptingClass(ScriptingClassPtr klass)
    {
        ScriptingClassPtr engineObject = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kObject);
        ScriptingClassPtr behaviour = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kMonoBehaviour);
        ScriptingClassPtr scriptable = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kScriptableObject);
        if (engineObject == nullptr)
            return nullptr;
        // Tells whether the class is a script's own. Such a class may stand only for the
        // MonoBehaviour type, and any other class may stand for any type but that one.
        const bool scriptSide = (behaviour != nullptr && Scripting::HasParentClass(klass, behaviour)) ||
                                (scriptable != nullptr && Scripting::HasParentClass(klass, scriptable));
        TypeManager& types = GetTypeManager();
        const TypeRecord* monoBehaviourType = types.FindTypeByName("MonoBehaviour");
        for (ScriptingClassPtr at = klass; at != nullptr && Scripting::HasParentClass(at, engineObject); at = Scripting::GetParentClass(at))
        {
            const char* name = Scripting::GetClassName(at);
            if (strcmp(name, "ScriptableObject") == 0 && strcmp(Scripting::GetClassNamespace(at), "TrelmEngine") == 0)
                name = "MonoBehaviour";
            const TypeRecord* type = types.FindTypeByName(name);
            // Both sides must agree. A script class that happens to share its name with some other
            // engine type gives false == true here and is stepped over, and the walk goes on up to
            // MonoBehaviour, where true == true ends it.
            if (type != nullptr && (type == monoBehaviourType) == scriptSide)
                return type;
        }
        return nullptr;
    }

    // A method under its name. The name is a view of the runtime's own text, not a copy.
    struct NamedMethod
    {
        std::string_view name;
        ScriptingMethodPtr method;
    };
    // Both forms have to hash alike, because entries are stored whole but looked up by the bare
    // name.
    struct NamedMethodHash
    {
        uint32_t operator()(std::string_view name) const { return core::HashStringBytes(name); }
        uint32_t operator()(const NamedMethod& entry) const { return core::HashStringBytes(entry.name); }
    };
    struct NamedMethodEqual
    {
        bool operator()(const NamedMethod& entry, std::string_view name) const { return entry.name == name; }
        bool operator()(const NamedMethod& entry, const NamedMethod& other) const { return entry.name == other.name; }
    };
    typedef core::hash_set<NamedMethod, NamedMethodHash, NamedMethodEqual> MethodNameMap;

    ScriptingMethodPtr FindByName(const MethodNameMap& methods, std::string_view name)
    {
        auto found = methods.find(name);
        return found != methods.end() ? found->method : nullptr;
    }

    // The instance methods of the class and its bases up to TrelmEngine.Object: for each name
    // the first-declared method of the most derived class.
    void CollectMethods(ScriptingClassPtr klass, MethodNameMap& byName)
    {
        ScriptingClassPtr engineObject = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kObject);
        dynamic_array<ScriptingMethodPtr> collected(kMemTempAlloc);
        // Walks from the class towards its bases, so methods of nearer classes come first in the
        // list. The engine's base object is still gathered and nothing above it is; when that
        // class is unknown the walk goes to the top of the chain.
        for (ScriptingClassPtr at = klass; at != nullptr; at = Scripting::GetParentClass(at))
        {
            Scripting::GetMethods(at, collected);
            if (at == engineObject)
                break;
        }
        // Goes backwards and lets later finds replace earlier ones, so the front of the list wins.
        // With Update in the class and Update and Awake in its base, the list is [Update, base
        // Update, base Awake]; the result keeps the class's Update and the base's Awake. Of two
        // overloads in one class, the one declared first stays.
        for (size_t i = collected.size(); i-- > 0;)
        {
            ScriptingMethodPtr method = collected[i];
            // Static methods are passed over before they can replace anything, so a static Update
            // in a class does not hide an instance Update of its base.
            if (!Scripting::IsInstanceMethod(method))
                continue;
            NamedMethod entry { Scripting::GetMethodName(method), method };
            auto found = byName.find(entry.name);
            if (found != byName.end())
                byName.erase(found);
            byName.insert(entry);
        }
    }

    bool ReturnsEnumerator(ScriptingMethodPtr method)
    {
        ScriptingManager* manager = GetMonoManagerPtr();
        ScriptingClassPtr enumerator = manager != nullptr ? manager->GetCommonClasses().iEnumerator : nullptr;
        // The return type must be IEnumerator itself; a class that merely implements it does not
        // count as a coroutine. Without a manager nothing does.
        return enumerator != nullptr && Scripting::GetClassFromType(Scripting::GetMethodReturnType(method)) == enumerator;
    }

    // Returns the method when it may fill the slot, else null, which leaves the slot empty. A slot
    // with its own checker is judged by that alone; the others want no parameters, and no
    // coroutine outside the slots made for them.
    ScriptingMethodPtr CheckFixedSlot(int slot, ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script)
    {
        if (s_SlotCheckers[slot] != nullptr)
            return s_SlotCheckers[slot](method, klass, script);
        const char* className = Scripting::GetClassName(klass);
        if (Scripting::GetMethodParamCount(method) != 0)
        {
            LogScriptError(Concat({ "Script error (", className, "): ", s_SlotNames[slot].name, "() can not take parameters." }), 443, script);
            return nullptr;
        }
        if (!ReturnsEnumerator(method))
            return method;
        // Start and Main each appear in two slots, and the same method is found for both. An
        // IEnumerator Start() is turned away here without a message, because its coroutine slot
        // accepts it below. A Start() that returns anything else has already passed the test above
        // for either slot.
        if (slot == kStart || slot == kMain)
            return nullptr;
        if (slot == kCoroutineStart || slot == kCoroutineMain)
            return method;
        // Reached by coroutines in the remaining slots: an IEnumerator Update(), say, is logged
        // and not called.
        LogScriptError(Concat({ "Script error (", className, "): ", s_SlotNames[slot].name, "() can not be a coroutine." }), 453, script);
        return nullptr;
    }

    void LogMessageError(const MessageIdentifier& message, const core::string& reason, int line, MonoScript* script)
    {
        // The reason must end in a line break, since the closing sentence follows it directly.
        LogScriptError(Concat({ "Script error: ", message.messageName, "\n", reason.c_str(), "The message will be ignored." }), line, script);
    }

    bool ParameterMatchesMessageType(ScriptingClassPtr parameterClass, const TypeRecord* messageType)
    {
        // For engine object types a base class is good enough: the method may ask for a more
        // general type than the message delivers, but not for a more special one. Other types have
        // to be exactly the one the manager maps the parameter's class to.
        if (messageType->IsNumbered() && messageType->IsDerivedFrom(Object::GetTypeStatic()))
        {
            const TypeRecord* mapped = NativeTypeForScriptingClass(parameterClass);
            return mapped != nullptr && messageType->IsDerivedFrom(mapped);
        }
        ScriptingManager* manager = GetMonoManagerPtr();
        return manager != nullptr && manager->GetNativeTypeForClass(parameterClass) == messageType;
    }

    // Decides whether a method may receive the message, from the cheapest rule to the most
    // specific. No parameter always fits, more than one never does, and a single one must be able
    // to take what the message carries. Each refusal is logged, and the null returned leaves the
    // entry empty.
    ScriptingMethodPtr CheckMessageMethod(const MessageIdentifier& message, ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script)
    {
        // Only a warning: the method is still checked below and can still be called.
        if (strcmp(message.messageName, "OnLevelWasLoaded") == 0)
        {
            const core::string text = FormatString("%s was found on %s\n%s", message.messageName, Scripting::GetClassName(klass),
                "This message has been deprecated and will be removed in a later version of Trelm.\n"
                "Add a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed");
            LogScriptRecord(text.c_str(), 355, LogMode::kWarning, script, 0);
        }
        const int parameterCount = Scripting::GetMethodParamCount(method);
        if (parameterCount == 0)
            return method;
        if (parameterCount > 1)
        {
            LogMessageError(message, core::string("The message must have 0 or 1 parameters.\n", kMemTempAlloc), 177, script);
            return nullptr;
        }
        if (message.parameterType == nullptr)
        {
            LogMessageError(message, core::string("The message may not have any parameters.\n", kMemTempAlloc), 186, script);
            return nullptr;
        }
        // The class named by the message is tried first, then System.Object, which accepts
        // whatever the message carries.
        ScriptingClassPtr parameterClass = ParameterClass(method, 0);
        if (message.scriptParameterName != nullptr && parameterClass != nullptr &&
            Scripting::FindClassInAssembly("TrelmEngine.dll", "TrelmEngine", message.scriptParameterName) == parameterClass)
            return method;
        if (parameterClass != nullptr && parameterClass == SystemObjectClass())
            return method;
        ScriptingTypePtr parameterType = Scripting::GetMethodParamType(method, 0);
        // Tested ahead of the type comparison, so the log names the keyword and does not complain
        // about the type.
        if (Scripting::IsTypeByRef(parameterType))
        {
            LogMessageError(message, Concat({ Scripting::IsOutParameter(parameterType) ? "out" : "ref", " keyword is not allowed in ",
                                              message.parameterType->className, " parameter.\n" }), 216, script);
            return nullptr;
        }
        // A message whose payload type has this name offers nothing to compare with, so it takes
        // the method whatever the parameter's type is.
        const bool placeholder = strcmp(message.parameterType->className, "[UNREGISTERED]") == 0;
        if (parameterClass != nullptr && ParameterMatchesMessageType(parameterClass, message.parameterType))
            return method;
        if (placeholder)
            return method;
        LogMessageError(message, Concat({ "This message parameter has to be of type: ", message.parameterType->className, "\n" }), 251, script);
        return nullptr;
    }

    // The first test that applies decides. Null has to come first, as the others read the class,
    // and a class both abstract and generic is reported as abstract.
    int32_t DecideScriptType(ScriptingClassPtr klass)
    {
        if (klass == nullptr)
            return kScriptTypeClassNotFound;
        if (Scripting::IsAbstract(klass))
            return kScriptTypeClassIsAbstract;
        if (Scripting::IsGenericClass(klass) || Scripting::IsGenericInstance(klass))
            return kScriptTypeClassIsGeneric;
        const ScriptingClassTable& core = GetCoreScriptingClasses();
        ScriptingClassPtr behaviour = core.GetClass(CoreScriptingClassSlot::kMonoBehaviour);
        ScriptingClassPtr scriptable = core.GetClass(CoreScriptingClassSlot::kScriptableObject);
        if (behaviour != nullptr && Scripting::IsSubclassOf(klass, behaviour))
            return kScriptTypeMonoBehaviourDerived;
        if (scriptable != nullptr && Scripting::IsSubclassOf(klass, scriptable))
            return kScriptTypeScriptableObjectDerived;
        return kScriptTypeNotInherited;
    }

    void FillMethods(MonoScriptCache& record, MonoScript* script)
    {
        MessageHandler& messages = GetMessageHandler();
        const int messageCount = messages.GetMessageCount();
        // One flat array: the fixed and module slots come first, then one entry per message id.
        // With 28 slots, message 3 sits at 28 + 3 = 31. The size follows the message count at
        // build time. Entries start as null and stay so where the class has no fitting method.
        record.methods.resize_initialized(kScriptMethodSlotCount + size_t(messageCount), nullptr);

        MethodNameMap byName(kMemTempAlloc);
        CollectMethods(record.klass, byName);
        for (int slot = 0; slot < kScriptMethodSlotCount; ++slot)
        {
            // A module slot nobody has registered yet. A record built now keeps it empty even if
            // the module registers later.
            if (s_SlotNames[slot].length == 0)
                continue;
            if (ScriptingMethodPtr method = FindByName(byName, std::string_view(s_SlotNames[slot].name, s_SlotNames[slot].length)))
                record.methods[slot] = CheckFixedSlot(slot, method, record.klass, script);
        }
        for (int j = 0; j < messageCount; ++j)
        {
            const MessageIdentifier& message = messages.GetMessageByID(j);
            // Messages not meant for scripts keep a null entry, so the ids still line up with the
            // indexes.
            if ((message.options & MessageIdentifier::kSendToScripts) == 0)
                continue;
            if (ScriptingMethodPtr method = FindByName(byName, message.messageName))
                record.methods[kScriptMethodSlotCount + j] = CheckMessageMethod(message, method, record.klass, script);
        }
    }

    void FreeRecord(MonoScriptCache* record)
    {
        // Does not look at the count: the caller must know that nobody else holds the record. The
        // label has to be the one the record was created with.
        TRELM_DELETE(record, kMemScriptManager);
    }
}

// The returned text has one %s for the class name. Null means there is no error to report, as for
// the two derived kinds.
const char* GetScriptTypeErrorFormat(int32_t scriptType)
{
    switch (scriptType)
    {
        case kScriptTypeClassNotFound: return "The referenced script (%s) on this Behaviour is missing!";
        case kScriptTypeClassIsGeneric: return "The class named '%s' is generic. Generic MonoBehaviours are not supported!";
        case kScriptTypeClassIsInterface: return "The class named '%s' is an interface. The script can't be an interface!";
        case kScriptTypeClassIsAbstract: return "The class named '%s' is abstract. The script class can't be abstract!";
        case kScriptTypeClassDoesNotExist: return "The class named '%s' does not exist!";
        case kScriptTypeNotInherited: return "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!";
        case kScriptTypeNotInitialized: return "The class named '%s' is not yet initialized!";
        default: return nullptr;
    }
}

// Starts with one count, which belongs to whoever creates the record. The key is the inverted
// class address, so the null class gets the key with all bits set, and all missing scripts of one
// manager share that entry.
MonoScriptCache::MonoScriptCache(ScriptingClassPtr klass_, int32_t executionOrder_)
    : refCount(1),
      klass(klass_),
      methods(kMemDynamicArray),
      scriptType(kScriptTypeNotInitialized),
      classKey(~uint64_t(uintptr_t(klass_))),
      isStateMachineBehaviour(false),
      isSharedBetweenAnimators(false),
      executionOrder(executionOrder_)
{
}

void MonoScriptCache::Retain()
{
    // The count and the map entry change under one lock, so no release on another thread can come
    // between them.
    Mutex::AutoLock lock(ScriptCacheLock());
    refCount.fetch_add(1, std::memory_order_acq_rel);
    if (ScriptingManager* manager = GetMonoManagerPtr())
        manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    Mutex::AutoLock lock(ScriptCacheLock());
    // fetch_sub gives the value before the subtraction, hence the - 1. The record is freed with
    // the lock still held, so nobody can be looking it up meanwhile.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
    {
        FreeRecord(this);
        return;
    }
    // The map's reference goes when no other holder is left (which releases again). A record
    // that never entered the map leaves the one entered under its key alone.
    ScriptingManager* manager = GetMonoManagerPtr();
    // Example: the map and one script hold a record, count 2. The script's release makes it 1, the
    // map then gives up its own, and the count reaches 0. This call may therefore free the record,
    // so nothing may touch a member after it.
    if (manager != nullptr && manager->FindScriptCache(classKey) == this)
        manager->ReleaseScriptCache(classKey);
}

// Returns a record with a single count that is not in the map yet.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, MonoScript* script, int32_t executionOrder)
{
    MonoScriptCache* record = TRELM_NEW(MonoScriptCache, kMemScriptManager)(klass, executionOrder);
    record->scriptType = DecideScriptType(klass);
    // A type below zero ends the build: methods stays empty and no creation callback runs, so the
    // type must be looked at before methods is indexed.
    if (record->scriptType < 0)
        return record;
    FillMethods(*record, script);
    // Zero stands for no order given. An order of 50 set on the script stays; 0 is replaced by the
    // default that the class's attributes give.
    if (record->executionOrder.load(std::memory_order_relaxed) == 0)
        record->executionOrder.store(ManagedAttributeManager::GetDefaultExecutionOrder(klass), std::memory_order_relaxed);
    // Runs last, when the record is complete. It may still lose the race in
    // GetOrCreateMonoScriptCache and be freed, so a callback cannot count on the record lasting.
    GlobalCallbacks::Get().ScriptCacheCreated().Invoke(record);
    return record;
}

namespace
{
    // The map's record of the key with one more reference for the caller, or null. Under the
    // script-cache lock, which keeps a found record alive until it is counted.
    MonoScriptCache* AcquireEnteredRecord(ScriptingManager* manager, uint64_t key, int32_t executionOrder)
    {
        MonoScriptCache* found = manager != nullptr ? manager->FindScriptCache(key) : nullptr;
        if (found == nullptr)
            return nullptr;
        // The order lives in the shared record, so an order other than zero takes effect for every
        // script bound to the class, and the last one given wins. Zero leaves it alone.
        if (executionOrder != 0)
            found->executionOrder.store(executionOrder, std::memory_order_relaxed);
        found->refCount.fetch_add(1, std::memory_order_acq_rel);
        return found;
    }
}

// Returns the class's record with one reference for the caller, who must release it. A null class
// is allowed and gets a record too.
MonoScriptCache* GetOrCreateMonoScriptCache(ScriptingClassPtr klass, MonoScript* script, int32_t executionOrder)
{
    // Has to be the same formula as the one for classKey in the constructor, or Release would not
    // find the record under its key.
    const uint64_t key = ~uint64_t(uintptr_t(klass));
    {
        Mutex::AutoLock lock(ScriptCacheLock());
        if (MonoScriptCache* found = AcquireEnteredRecord(GetMonoManagerPtr(), key, executionOrder))
            return found;
    }
    // Built without the lock: building logs and runs the creation callbacks, which may take
    // other locks (the object registry's, taken before this one on the destroy path).
    MonoScriptCache* built = BuildMonoScriptCache(klass, script, executionOrder);
    Mutex::AutoLock lock(ScriptCacheLock());
    // Fetched again and not kept from the first search, since logging and callbacks ran in between
    // without the lock.
    ScriptingManager* manager = GetMonoManagerPtr();
    if (MonoScriptCache* found = AcquireEnteredRecord(manager, key, executionOrder))
    {
        // Another thread entered its record first: one record per class.
        FreeRecord(built);
        // The caller gets the record entered first, already counted for it; the one just built was
        // never visible in the map.
        return found;
    }
    // With a manager the count ends at 2, one for the map and one for the caller. Without one it
    // stays at 1 and the record is the caller's alone, so a later call for the same class builds
    // another.
    if (manager != nullptr)
    {
        // The new record's first count is the map's; the caller gets its own.
        manager->RegisterScriptCache(built);
        built->refCount.fetch_add(1, std::memory_order_acq_rel);
    }
    return built;
}

void RegisterScriptMessageMethod(int slot, ScriptMethodChecker checker, const char* name)
{
    // The lower bound protects the engine's own slots, the upper one the end of both tables. Where
    // the assertion does not stop the program, the call changes nothing.
    if (slot < kFirstModuleSlot || slot >= kScriptMethodSlotCount)
    {
        TRELM_ASSERT_MSG(false, "RegisterScriptMessageMethod: only slots 21 to 27 belong to modules");
        return;
    }
    // The pointer is kept, so the name must outlive the slot; a string literal will do. A null
    // name gives length 0 and so switches the slot off.
    s_SlotNames[slot] = SlotName { name, name != nullptr ? strlen(name) : 0 };
    // A null checker is allowed: the slot then follows the common rules, with no parameters and no
    // coroutine.
    s_SlotCheckers[slot] = checker;
}

// Checks the parameters only and does not look at the return type. expected must hold count
// entries. The first misfit is logged and ends the check.
bool CheckMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int count, MonoScript* script)
{
    const char* className = Scripting::GetClassName(klass);
    const char* methodName = Scripting::GetMethodName(method);
    if (Scripting::GetMethodParamCount(method) != count)
    {
        const core::string prefix = FormatString("Script error (%s): %s.\n", className, methodName);
        LogScriptError(FormatString("%sThe function must have exactly %i parameters.\n%s", prefix.c_str(), count, "The function will be ignored."), 89,
                       script);
        return false;
    }
    ScriptingClassPtr systemObject = SystemObjectClass();
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = ParameterClass(method, i);
        // A parameter fits when it is System.Object, the expected class, or one of that class's
        // bases, because each of these can take the value passed. A class derived from the
        // expected one does not fit. With a null expected class only System.Object passes.
        if (parameter != nullptr && (parameter == systemObject || parameter == expected[i] || (expected[i] != nullptr && Scripting::HasParentClass(expected[i], parameter))))
            continue;
        core::string text = FormatString("Script error(%s): %s.\n", className, methodName);
        text.append("The function parameters have to be of type: ");
        // Lists all expected classes, not just the one that failed, so the message shows the whole
        // signature. An unknown class appears as an empty name.
        for (int k = 0; k < count; ++k)
        {
            if (k > 0)
                text.append(" and ");
            text.append(expected[k] != nullptr ? Scripting::GetClassName(expected[k]) : "");
        }
        text.append(".\nThe function will be ignored.");
        LogScriptError(text, 118, script);
        return false;
    }
    return true;
}
