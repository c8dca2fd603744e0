/*
 * Implements the native side of the script API for game objects, components, behaviours and engine
 * objects. A script call arrives at a small binding function, which turns the script arguments
 * into native references, calls one engine operation and converts the result back into a script
 * object, string or value. Component searches are passed on to ComponentQuery and its helpers,
 * while adding a component by script type is worked out here. A constant table pairs script
 * signatures with the binding functions, and GetGameObjectBindings hands that table to whoever
 * registers it. Native references taken from script objects must be treated with care around calls
 * that can run script, since script may destroy the object.
 */
#include "Player/Export/Scripting/GameObjectExport.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Player/Export/InternalCallBindings.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GameCode/Scripting.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Player/Export/Scripting/ComponentQuery.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Player/Export/Scripting/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"

// The same text also serves as the name of the binding table at the end.
#define TRELM_LOG_SOURCE "Runtime/Export/Scripting/GameObjectExport"

using Marshalling::ScriptingBool;

namespace
{
    // The message is passed as an argument to "%s" and not as the format itself, so a percent sign
    // in an error text is printed as it stands. The line recorded is the one in this helper,
    // whichever caller logs.
    void LogAddComponent(const char* message, int32_t mode, int32_t instanceID)
    {
        TRELM_LOG_MODE(mode, __LINE__, instanceID, "%s", message);
    }

    // Option 0 requires a receiver; 1 (and any other value) lets a message go unreceived silently.
    constexpr int32_t kRequireReceiver = 0;

    // A message nobody received, under option 0: the error names the object and the method. A
    // message nobody received ran no script, so the object is still there.
    void ReportMissingReceiver(bool received, int32_t options, const GameObject& gameObject, const char* methodName)
    {
        // This test has to come before any use of gameObject: when the message was received,
        // script has run and may have destroyed the object, so the reference must not be touched.
        if (received || options != kRequireReceiver)
            return;
        // A null method name is printed as empty text, because "%s" must not be given a null
        // pointer.
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(),
                                "SendMessage: object %s does not have receiver for function %s!", gameObject.GetName(),
                                methodName != nullptr ? methodName : "");
    }
}

// --- Engine operations for the script API -------------------------------------------------------

GameObject& CreateGameObjectForScript(const char* name)
{
    // Only a null name gets the default; an empty name is kept as it is. The object starts with
    // just a Transform, and the closing nullptr ends the list of component names.
    return GameObjectUtility::CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

// Adds a component chosen by a System.Type. Classes derived from MonoBehaviour are added as a
// MonoBehaviour carrying that script class; other classes are looked up as native engine types by
// name. The failures detected here log a message and return null; they raise no exception into the
// script.
Trelm::Component* AddComponentWithScriptType(GameObject& gameObject, ScriptingObjectPtr type)
{
    // Taken before anything is added, because callbacks during the add can destroy the game object
    // and its ID could then no longer be read through the reference.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    ScriptingClassPtr klass = Scripting::GetClassFromTypeObject(type);
    if (klass == nullptr)
    {
        LogAddComponent("AddComponent asking for invalid type", LogMode::kWarning, gameObjectID);
        return nullptr;
    }
    ScriptingClassPtr monoBehaviourClass = GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kMonoBehaviour);
    // This is an exact comparison, so it refuses MonoBehaviour itself while classes derived from
    // it go on to the branch below.
    if (klass == monoBehaviourClass)
    {
        LogAddComponent("AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it instead.",
                        LogMode::kError, gameObjectID);
        return nullptr;
    }

    // Filled in by the add when it has a reason to report, and read only after a null result.
    core::string error(kMemString);
    Trelm::Component* added = nullptr;
    // Without a known MonoBehaviour class nothing can be recognised as a script component, and the
    // type is then tried as a native one.
    if (monoBehaviourClass != nullptr && Scripting::HasParentClass(klass, monoBehaviourClass))
    {
        // A class that has no runtime script object yet gets one before the add, so a class used
        // here for the first time is handled like one already known.
        if (MonoManager::FindRuntimeScript(klass) == nullptr)
            CreateMonoScriptForClass(klass);
        added = GameObjectUtility::AddComponent(gameObject, MonoBehaviour::GetTypeStatic(), klass, &error);
    }
    else
    {
        // The lookup uses the class name alone. A plain script class that does not derive from
        // MonoBehaviour and shares no engine type's name ends in the warning below and a null
        // result.
        const TypeRecord* nativeType = GetTypeManager().FindTypeByName(Scripting::GetClassName(klass));
        if (nativeType == nullptr)
        {
            TRELM_WARNING_OBJECT(gameObjectID,
                                    "AddComponent asking for \"%s\" which is not a Trelm engine type.", Scripting::GetClassName(klass));
            return nullptr;
        }
        added = GameObjectUtility::AddComponent(gameObject, nativeType, nullptr, &error);
    }
    // A null result without a message is passed on silently. With a message, the log is tied to
    // the game object only if the ID still belongs to this same object; otherwise it is logged
    // with ID 0.
    if (added == nullptr && !error.empty())
    {
        // The add's callbacks may have destroyed the game object.
        LogAddComponent(error.c_str(), LogMode::kLog, Object::IsRegistered(gameObjectID, &gameObject) ? gameObjectID : 0);
    }
    return added;
}

// --- TrelmEngine.GameObject ---------------------------------------------------------------------

namespace
{
    // The pointer is dereferenced with no test here, so the bindings depend on GetPtr never
    // handing back null for a bad script reference.
    GameObject& SelfGameObject(ScriptingObjectPtr self)
    {
        return *ScriptingObjectOfType<GameObject>(self).GetPtr();
    }

    // Script code passes the address one pointer past the slot that receives the component.
    void StoreBeforeAddress(void* oneBeyondSlot, ScriptingObjectPtr component)
    {
        // The pointer is typed before the subtraction, so it steps back by one reference and not
        // one byte. With 8-byte pointers, an incoming address of 0x1008 writes the slot at 0x1000.
        ScriptingReferenceWrapper::Assign(static_cast<ScriptingObjectPtr*>(oneBeyondSlot) - 1, component);
    }

    // The fixed arguments mean: this object alone, inactive or not, and no walk through its
    // parents.
    ScriptingObjectPtr Bind_GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        return Scripting::GetSingleComponent(SelfGameObject(self), type, false, true, 0);
    }

    // The answer travels through the slot and not through a return value. A search without a match
    // stores null, so an old value in the slot does not survive.
    void Bind_GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneBeyondSlot)
    {
        StoreBeforeAddress(oneBeyondSlot, Scripting::GetComponentFastPath(SelfGameObject(self), type));
    }

    // Searches the object and its descendants. Whether inactive children count is the script's
    // choice, unlike in the parent search below.
    ScriptingObjectPtr Bind_GameObject_GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingBool includeInactive)
    {
        return Scripting::GetSingleComponent(SelfGameObject(self), type, true, Marshalling::BoolArgument(includeInactive), 0);
    }

    // The final 1 turns the recursive walk upwards. Inactive levels are left out and the script
    // has no argument to change that, so an inactive object can yield an active ancestor's
    // component.
    ScriptingObjectPtr Bind_GameObject_GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        return Scripting::GetSingleComponent(SelfGameObject(self), type, true, false, 1);
    }

    // Collects every match, since singleResult keeps its default of false. The return value is a
    // new array, or null when the script supplied a list to be filled.
    ScriptingObjectPtr Bind_GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingBool useSearchTypeAsArrayType,
                                                             ScriptingBool recursive, ScriptingBool includeInactive, ScriptingBool reverse,
                                                             ScriptingObjectPtr resultList)
    {
        ComponentQuery query;
        query.gameObject = &SelfGameObject(self);
        query.searchType = type;
        query.resultList = resultList;
        query.recursive = Marshalling::BoolArgument(recursive);
        query.includeInactive = Marshalling::BoolArgument(includeInactive);
        // The script's reverse flag picks the direction and recursive says whether to walk at all:
        // both true searches the object and its parents, recursive alone searches it and its
        // children.
        query.searchParents = Marshalling::BoolArgument(reverse) ? 1 : 0;
        query.useSearchTypeAsArrayType = Marshalling::BoolArgument(useSearchTypeAsArrayType);
        return query.ExecuteOrRaise();
    }

    // The message is sent first and a missing receiver is reported afterwards, because only the
    // outcome of the sending tells whether there was one.
    void Bind_GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
    {
        GameObject& gameObject = SelfGameObject(self);
        // Kept in a local for the whole call, because the text it provides is used twice: for
        // sending and, if nobody answered, for the error.
        Marshalling::StringArgument name(methodName);
        const bool received = Scripting::SendMessageToGameObject(gameObject, name.ToCStringOrNull(), value);
        ReportMissingReceiver(received, options, gameObject, name.ToCStringOrNull());
    }

    // The result is a single flag for the whole broadcast, so one call logs at most one
    // missing-receiver error, and that error names the object the broadcast started from.
    void Bind_GameObject_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
    {
        GameObject& gameObject = SelfGameObject(self);
        Marshalling::StringArgument name(methodName);
        const bool received = Scripting::BroadcastMessage(gameObject, name.ToCStringOrNull(), value);
        ReportMissingReceiver(received, options, gameObject, name.ToCStringOrNull());
    }

    // A failed add reaches the script as null. The same holds when the new component's Awake
    // destroys the game object, so script code has to expect null even for a valid type.
    ScriptingObjectPtr Bind_GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
    {
        return Marshalling::ObjectResult(AddComponentWithScriptType(SelfGameObject(self), type));
    }

    ScriptingObjectPtr Bind_GameObject_get_transform(ScriptingObjectPtr self)
    {
        return Marshalling::ObjectResult(SelfGameObject(self).GetTransformPtr());
    }

    int32_t Bind_GameObject_get_layer(ScriptingObjectPtr self)
    {
        return int32_t(SelfGameObject(self).GetLayer());
    }

    void Bind_GameObject_set_layer(ScriptingObjectPtr self, int32_t layer)
    {
        // Negative layers arrive as 2^31 and more, which the game object refuses like 32.
        SelfGameObject(self).SetLayer(uint32_t(layer));
    }

    // Answers for the whole hierarchy: an object whose own flag is set still reports false under
    // an inactive parent. It serves both get_active and get_activeInHierarchy.
    ScriptingBool Bind_GameObject_get_active(ScriptingObjectPtr self)
    {
        return SelfGameObject(self).IsActive();
    }

    void Bind_GameObject_set_active(ScriptingObjectPtr self, ScriptingBool active)
    {
        SelfGameObject(self).SetActive(Marshalling::BoolArgument(active));
    }

    // Reports the object's own flag, whatever its parents' state, so it can be true while
    // get_active is false.
    ScriptingBool Bind_GameObject_get_activeSelf(ScriptingObjectPtr self)
    {
        return SelfGameObject(self).IsSelfActive();
    }

    // The exception is created inside the inner block but raised after it. By then the name string
    // has been destroyed, so its cleanup does not depend on how the raise leaves this function.
    ScriptingStringPtr Bind_GameObject_get_tag(ScriptingObjectPtr self)
    {
        GameObject& gameObject = SelfGameObject(self);
        ScriptingExceptionPtr exception = nullptr;
        {
            const TagManager* tags = GetTagManager();
            // With no tag manager the name is empty, which takes the same path as a tag without a
            // name and ends in the undefined tag exception.
            const core::string name = tags != nullptr ? tags->TagToString(gameObject.GetTag()) : core::string(kMemString);
            if (!name.empty())
                return Marshalling::StringResult(name);
            exception = Scripting::CreateTrelmException("GameObject has undefined tag!");
        }
        Marshalling::RaiseIfSet(exception);
        return nullptr;
    }

    void Bind_GameObject_set_tag(ScriptingObjectPtr self, ScriptingStringPtr tagName)
    {
        GameObject& gameObject = SelfGameObject(self);
        Marshalling::StringArgument name(tagName);
        // A negative result means there is no usable tag, and the object then keeps the one it
        // had. The check must precede the narrowing below, where -1 would turn into 65535.
        const int32_t tag = GameObjectUtility::TagStringToTag(name.ToCStringOrNull(), &gameObject);
        if (tag >= 0)
            gameObject.SetTag(uint16_t(tag));
    }

    // The script object exists already when this is called. The native object is created second
    // and then bound to it, which is why nothing is returned.
    void Bind_GameObject_Internal_CreateGameObject(ScriptingObjectPtr scriptObject, ScriptingStringPtr nameString)
    {
        Marshalling::StringArgument name(nameString);
        GameObject& gameObject = CreateGameObjectForScript(name.ToCStringOrNull());
        Scripting::CreateAndBindScriptWrapper(scriptObject, &gameObject);
    }

    // The search works on transforms, so the match is turned into its game object before it is
    // returned. No match gives the script null.
    ScriptingObjectPtr Bind_GameObject_Find(ScriptingStringPtr nameString)
    {
        Marshalling::StringArgument name(nameString);
        Transform* found = Transform::FindByAbsolutePath(name.ToCoreString().c_str());
        return Marshalling::ObjectResult(found != nullptr ? found->GetGameObjectPtr() : nullptr);
    }

    // --- TrelmEngine.Component ------------------------------------------------------------------

    ScriptingObjectPtr Bind_Component_get_transform(ScriptingObjectPtr self)
    {
        // The raise below must not return, since the line after it dereferences the game object.
        // An unattached component gets an exception with its own text here, not the
        // NullReferenceException that OwnerGameObject raises.
        GameObject* gameObject = ScriptingObjectOfType<Trelm::Component>(self).GetPtr()->GetGameObjectPtr();
        if (gameObject == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateTrelmException("The component is not attached to any game object!"));
        return Marshalling::ObjectResult(gameObject->GetTransformPtr());
    }

    // Unlike get_transform, this does not treat an unattached component as an error: the null goes
    // into the result conversion as it is.
    ScriptingObjectPtr Bind_Component_get_gameObject(ScriptingObjectPtr self)
    {
        return Marshalling::ObjectResult(ScriptingObjectOfType<Trelm::Component>(self).GetPtr()->GetGameObjectPtr());
    }

    // A component's game object; a component without one raises NullReferenceException.
    GameObject& OwnerGameObject(ScriptingObjectPtr self)
    {
        GameObject* gameObject = ScriptingObjectOfType<Trelm::Component>(self).GetPtr()->GetGameObjectPtr();
        // Callers receive a reference and test nothing further, so this function relies on the
        // raise leaving it before the dereference.
        if (gameObject == nullptr)
            Scripting::RaiseNullReferenceException();
        return *gameObject;
    }

    // Searches the component's owner, so the result may be the calling component itself or one of
    // its siblings. The slot is addressed as in the game object version.
    void Bind_Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneBeyondSlot)
    {
        StoreBeforeAddress(oneBeyondSlot, Scripting::GetComponentFastPath(OwnerGameObject(self), type));
    }

    // Covers the owner alone and includes inactive objects. The query's return value is dropped,
    // so the caller has to pass a list: with a null one the matches would go into an array that
    // nobody receives.
    void Bind_Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingObjectPtr resultList)
    {
        ComponentQuery query;
        query.gameObject = &OwnerGameObject(self);
        query.searchType = type;
        query.resultList = resultList;
        query.includeInactive = true;
        query.useSearchTypeAsArrayType = true;
        query.ExecuteOrRaise();
    }

    // Starts the broadcast at the component's owner, so an error about a missing receiver names
    // the game object and not the component.
    void Bind_Component_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options)
    {
        GameObject& gameObject = OwnerGameObject(self);
        Marshalling::StringArgument name(methodName);
        const bool received = Scripting::BroadcastMessage(gameObject, name.ToCStringOrNull(), value);
        ReportMissingReceiver(received, options, gameObject, name.ToCStringOrNull());
    }

    // --- TrelmEngine.Behaviour ------------------------------------------------------------------

    ScriptingBool Bind_Behaviour_get_enabled(ScriptingObjectPtr self)
    {
        // Goes through the component base class although it is bound under Behaviour, so the
        // native object need not be a Behaviour. The setter below does the same.
        return ScriptingObjectOfType<Trelm::Component>(self).GetPtr()->GetEnabled();
    }

    void Bind_Behaviour_set_enabled(ScriptingObjectPtr self, ScriptingBool enabled)
    {
        ScriptingObjectOfType<Trelm::Component>(self).GetPtr()->SetEnabled(Marshalling::BoolArgument(enabled));
    }

    // The answer is whether the behaviour is currently added to its manager; the enabled and
    // active flags are not combined here. This one does need a native Behaviour.
    ScriptingBool Bind_Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
    {
        return ScriptingObjectOfType<Behaviour>(self).GetPtr()->IsAddedToManager();
    }

    // --- TrelmEngine.Object ---------------------------------------------------------------------

    // No null check: a null or destroyed object is ID 0, which destroys nothing.
    void Bind_Object_Destroy(ScriptingObjectPtr object, float delay)
    {
        Scripting::DestroyObjectFromScripting(Scripting::GetInstanceIDFromScriptWrapper(object), delay);
    }

    // The native pointer is fetched without the checked conversion most bindings use, leaving the
    // destroy call to judge it. An exception is collected first and raised once that call has
    // returned.
    void Bind_Object_DestroyImmediate(ScriptingObjectPtr object, ScriptingBool allowDestroyingAssets)
    {
        ScriptingExceptionPtr exception = nullptr;
        Scripting::DestroyObjectFromScriptingImmediate(Scripting::GetNativePtrFromScriptWrapper(object), Marshalling::BoolArgument(allowDestroyingAssets),
                                                       &exception);
        Marshalling::RaiseIfSet(exception);
    }

    // The class taken from the type is passed straight on with no test for null here, unlike in
    // AddComponentWithScriptType.
    ScriptingArrayPtr Bind_Object_FindObjectsOfType(ScriptingObjectPtr type)
    {
        return Scripting::FindAllObjectsOfType(Scripting::GetClassFromTypeObject(type), 1);
    }

    void Bind_Object_DontDestroyOnLoad(ScriptingObjectPtr target)
    {
        DontDestroyOnLoad(ScriptingObjectOfType<Object>(target).GetPtr());
    }

    int32_t Bind_Object_get_hideFlags(ScriptingObjectPtr self)
    {
        return int32_t(ScriptingObjectOfType<Object>(self).GetPtr()->GetHideFlags());
    }

    // The flags are a signed integer in script and unsigned here; the casts in the getter and
    // setter keep the bit pattern, so a value with the top bit set survives the round trip.
    void Bind_Object_set_hideFlags(ScriptingObjectPtr self, int32_t hideFlags)
    {
        ScriptingObjectOfType<Object>(self).GetPtr()->SetHideFlags(uint32_t(hideFlags));
    }

    // Script code reads an engine object's instance ID at this offset, just after the vtable pointer.
    int32_t Bind_Object_GetOffsetOfInstanceIDInCPlusPlusObject()
    {
        // This is the size of one vtable pointer on a 64-bit platform. It is tied to the native
        // object layout: a member placed ahead of the instance ID would make scripts read the
        // wrong data.
        return 8;
    }

    ScriptingObjectPtr Bind_Object_Internal_CloneSingle(ScriptingObjectPtr source)
    {
        return Marshalling::ObjectResult(CloneObject(*ScriptingObjectOfType<Object>(source).GetPtr()));
    }

    // Source and parent are both resolved before cloning begins, so a bad parent reference is met
    // before any copy exists.
    ScriptingObjectPtr Bind_Object_Internal_CloneSingleWithParent(ScriptingObjectPtr source, ScriptingObjectPtr parent,
                                                                  ScriptingBool worldPositionStays)
    {
        Object& sourceObject = *ScriptingObjectOfType<Object>(source).GetPtr();
        Transform& parentTransform = *ScriptingObjectOfType<Transform>(parent).GetPtr();
        return Marshalling::ObjectResult(CloneObject(sourceObject, parentTransform, Marshalling::BoolArgument(worldPositionStays)));
    }

    ScriptingObjectPtr Bind_Object_Internal_InstantiateSingle_Injected(ScriptingObjectPtr source, const Vector3f* position,
                                                                       const Quaternionf* rotation)
    {
        Object& sourceObject = *ScriptingObjectOfType<Object>(source).GetPtr();
        // Position and rotation arrive as addresses, matching the & in the bound signature. They
        // are copied into locals first, so the instantiation works on values and not on the
        // script's memory.
        const Vector3f nativePosition = Marshalling::ReadInjectedArgument<Vector3f>(position);
        const Quaternionf nativeRotation = Marshalling::ReadInjectedArgument<Quaternionf>(rotation);
        return Marshalling::ObjectResult(InstantiateObject(sourceObject, nativePosition, nativeRotation));
    }

    // Uses the unchecked pointer, so a null or destroyed object is left for ObjectToString to
    // describe. GetName below takes the checked conversion instead.
    ScriptingStringPtr Bind_Object_ToString(ScriptingObjectPtr object)
    {
        return Marshalling::StringResult(GameObjectUtility::ObjectToString(Scripting::GetNativePtrFromScriptWrapper(object)));
    }

    ScriptingStringPtr Bind_Object_GetName(ScriptingObjectPtr object)
    {
        return Marshalling::StringResult(ScriptingObjectOfType<Object>(object).GetPtr()->GetName());
    }

    void Bind_Object_SetName(ScriptingObjectPtr object, ScriptingStringPtr nameString)
    {
        Object& target = *ScriptingObjectOfType<Object>(object).GetPtr();
        Marshalling::StringArgument name(nameString);
        // The converted string lives at least until the end of this statement, so the character
        // pointer stays valid during SetName; it must not be kept beyond that here.
        target.SetName(name.ToCoreString().c_str());
    }

    // An ID whose object has been destroyed finds nothing, and the script receives null.
    ScriptingObjectPtr Bind_Object_FindObjectFromInstanceID(int32_t instanceID)
    {
        return Marshalling::ObjectResult(Object::IDToPointer(instanceID));
    }

    // Each row ties a script signature to its function. Instance methods do not mention the object
    // in the signature, yet the function takes it as its first parameter:
    // GetComponent(System.Type) is bound to a function of self and type. The signature is plain
    // text that the compiler cannot compare with the C++ parameters, so a change to either side
    // must be made in both.
    const InternalCallBinding kGameObjectBindings[] = {
        {"TrelmEngine.GameObject::GetComponent(System.Type)", BindingFunction(&Bind_GameObject_GetComponent)},
        {"TrelmEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)", BindingFunction(&Bind_GameObject_GetComponentFastPath)},
        {"TrelmEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)", BindingFunction(&Bind_GameObject_GetComponentInChildren)},
        {"TrelmEngine.GameObject::GetComponentInParent(System.Type)", BindingFunction(&Bind_GameObject_GetComponentInParent)},
        {"TrelmEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,System.Boolean,System.Object)",
         BindingFunction(&Bind_GameObject_GetComponentsInternal)},
        {"TrelmEngine.GameObject::Internal_AddComponentWithType(System.Type)", BindingFunction(&Bind_GameObject_Internal_AddComponentWithType)},
        {"TrelmEngine.GameObject::get_transform()", BindingFunction(&Bind_GameObject_get_transform)},
        {"TrelmEngine.GameObject::get_layer()", BindingFunction(&Bind_GameObject_get_layer)},
        {"TrelmEngine.GameObject::set_layer(System.Int32)", BindingFunction(&Bind_GameObject_set_layer)},
        {"TrelmEngine.GameObject::get_active()", BindingFunction(&Bind_GameObject_get_active)},
        {"TrelmEngine.GameObject::set_active(System.Boolean)", BindingFunction(&Bind_GameObject_set_active)},
        // The same operation under two names.
        {"TrelmEngine.GameObject::SetActive(System.Boolean)", BindingFunction(&Bind_GameObject_set_active)},
        {"TrelmEngine.GameObject::get_activeSelf()", BindingFunction(&Bind_GameObject_get_activeSelf)},
        {"TrelmEngine.GameObject::get_activeInHierarchy()", BindingFunction(&Bind_GameObject_get_active)},
        {"TrelmEngine.GameObject::get_tag()", BindingFunction(&Bind_GameObject_get_tag)},
        {"TrelmEngine.GameObject::set_tag(System.String)", BindingFunction(&Bind_GameObject_set_tag)},
        {"TrelmEngine.GameObject::SendMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)", BindingFunction(&Bind_GameObject_SendMessage)},
        {"TrelmEngine.GameObject::BroadcastMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)", BindingFunction(&Bind_GameObject_BroadcastMessage)},
        {"TrelmEngine.GameObject::Internal_CreateGameObject(TrelmEngine.GameObject,System.String)", BindingFunction(&Bind_GameObject_Internal_CreateGameObject)},
        {"TrelmEngine.GameObject::Find(System.String)", BindingFunction(&Bind_GameObject_Find)},
        {"TrelmEngine.Object::Destroy(TrelmEngine.Object,System.Single)", BindingFunction(&Bind_Object_Destroy)},
        {"TrelmEngine.Object::DestroyImmediate(TrelmEngine.Object,System.Boolean)", BindingFunction(&Bind_Object_DestroyImmediate)},
        {"TrelmEngine.Object::FindObjectsOfType(System.Type)", BindingFunction(&Bind_Object_FindObjectsOfType)},
        {"TrelmEngine.Object::DontDestroyOnLoad(TrelmEngine.Object)", BindingFunction(&Bind_Object_DontDestroyOnLoad)},
        {"TrelmEngine.Object::get_hideFlags()", BindingFunction(&Bind_Object_get_hideFlags)},
        {"TrelmEngine.Object::set_hideFlags(TrelmEngine.HideFlags)", BindingFunction(&Bind_Object_set_hideFlags)},
        {"TrelmEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", BindingFunction(&Bind_Object_GetOffsetOfInstanceIDInCPlusPlusObject)},
        {"TrelmEngine.Object::Internal_CloneSingle(TrelmEngine.Object)", BindingFunction(&Bind_Object_Internal_CloneSingle)},
        {"TrelmEngine.Object::Internal_CloneSingleWithParent(TrelmEngine.Object,TrelmEngine.Transform,System.Boolean)", BindingFunction(&Bind_Object_Internal_CloneSingleWithParent)},
        {"TrelmEngine.Object::Internal_InstantiateSingle_Injected(TrelmEngine.Object,TrelmEngine.Vector3&,TrelmEngine.Quaternion&)", BindingFunction(&Bind_Object_Internal_InstantiateSingle_Injected)},
        {"TrelmEngine.Object::ToString(TrelmEngine.Object)", BindingFunction(&Bind_Object_ToString)},
        {"TrelmEngine.Object::GetName(TrelmEngine.Object)", BindingFunction(&Bind_Object_GetName)},
        {"TrelmEngine.Object::SetName(TrelmEngine.Object,System.String)", BindingFunction(&Bind_Object_SetName)},
        {"TrelmEngine.Object::FindObjectFromInstanceID(System.Int32)", BindingFunction(&Bind_Object_FindObjectFromInstanceID)},
        {"TrelmEngine.Behaviour::get_enabled()", BindingFunction(&Bind_Behaviour_get_enabled)},
        {"TrelmEngine.Behaviour::set_enabled(System.Boolean)", BindingFunction(&Bind_Behaviour_set_enabled)},
        {"TrelmEngine.Behaviour::get_isActiveAndEnabled()", BindingFunction(&Bind_Behaviour_get_isActiveAndEnabled)},
        {"TrelmEngine.Component::get_transform()", BindingFunction(&Bind_Component_get_transform)},
        {"TrelmEngine.Component::get_gameObject()", BindingFunction(&Bind_Component_get_gameObject)},
        {"TrelmEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)", BindingFunction(&Bind_Component_GetComponentFastPath)},
        {"TrelmEngine.Component::GetComponentsForListInternal(System.Type,System.Object)", BindingFunction(&Bind_Component_GetComponentsForListInternal)},
        {"TrelmEngine.Component::BroadcastMessage(System.String,System.Object,TrelmEngine.SendMessageOptions)", BindingFunction(&Bind_Component_BroadcastMessage)},
    };

    // The row count is computed from the array, so a new row is included without further edits.
    const InternalCallBindingTable kGameObjectTable = {TRELM_LOG_SOURCE, kGameObjectBindings, sizeof(kGameObjectBindings) / sizeof(kGameObjectBindings[0])};
}

// The table is local to this file, and this function is the way to reach it from outside. The
// reference stays valid for the whole run because the table is a constant with static lifetime.
const InternalCallBindingTable& GetGameObjectBindings()
{
    return kGameObjectTable;
}
