#pragma once
// The core module's engine-object wrappers: TrelmEngine.Object and the classes the engine wraps
// for scripts (components, behaviours, game objects, script data). Each wrapper's one field is
// the native object's address (m_CachedPtr), which only the engine writes: it binds it and zeroes
// it when the native object is destroyed. A wrapper whose native object is gone compares equal to
// null and converts to false. Members check what scripts can check and forward the rest to
// internal calls, which raise NullReferenceException for a null or destroyed receiver.
// Main thread only.
//
// Sections: enums - Object - Component, Behaviour - MonoBehaviour, NoAllocHelpers - GameObject -
// the exceptions - the typed (generic) forms. Transform and RectTransform: Transform.h.
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Engine/Core/Quaternion.h"

namespace Tarnix
{
template<class T>
class List;
template<class T>
class ArrayOf;
class Image;
class String;
class TypeObject;
struct IEnumerator;
} // namespace Tarnix

namespace TrelmEngine
{
struct Bounds;
class Component;
class Coroutine;
class Material;
class MaterialPropertyBlock;
class GameObject;
class Transform;

// --- enums -------------------------------------------------------------------------------------

// Only the low 7 bits survive a set: the engine keeps them in 7 bits of the object's flag word.
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
TARNIX_ENUM(HideFlags)

// 0, the default of every overload without options, requires a receiver.
enum class SendMessageOptions : int32_t
{
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};
TARNIX_ENUM(SendMessageOptions)

// --- Object ------------------------------------------------------------------------------------

class Object : public Tarnix::Object
{
    TARNIX_CLASS(Object, Tarnix::Object)
public:
    // 0 once the native object is gone. The offset is asked of the engine once per process.
    int32_t GetInstanceID();
    // A wrapper equals another wrapper by identity, and null when its native object is gone; any
    // other object is unequal. The hash stays the default identity hash.
    bool Equals(Tarnix::Object* other) override;
    // "null" for a destroyed object, else "<name> (<type name>)".
    Tarnix::String* ToString() override;
    void* GetNativePointer() { return m_CachedPtr; }
    Tarnix::String* GetName();
    void SetName(Tarnix::String* name);
    HideFlags GetHideFlags();
    void SetHideFlags(HideFlags flags);

    // Equality reads only the native pointers and makes no internal call.
    static bool CompareEngineObjects(Object* x, Object* y);
    static bool IsNativeAlive(Object* object) { return object->m_CachedPtr != nullptr; }
    static bool op_Equality(Object* x, Object* y) { return CompareEngineObjects(x, y); }
    static bool op_Inequality(Object* x, Object* y) { return !CompareEngineObjects(x, y); }
    static bool op_Implicit(Object* exists) { return !CompareEngineObjects(exists, nullptr); }

    // Clones ("(Clone)" appended to the name). A null source raises ArgumentException; a clone
    // that is gone once made (its creation callbacks destroyed it) raises TrelmException.
    static Object* Instantiate(Object* original);
    // Placed at the world position and rotation; a script-data source raises ArgumentException.
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    // Under the parent; a parent that compares equal to null clones as Instantiate(original).
    static Object* Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace);
    // Destruction after the delay (seconds) at the end of a frame; null or destroyed: nothing.
    static void Destroy(Object* object) { Destroy(object, 0.0f); }
    static void Destroy(Object* object, float delay);
    // Destruction at once, with its components and children; null or destroyed: nothing.
    static void DestroyImmediate(Object* object) { DestroyImmediate(object, false); }
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets);
    static void DontDestroyOnLoad(Object* target);
    // The scene objects of the type that are active, in an array of the type (read it through
    // Array, its C++ type is the element class's); never null: a type the engine refuses
    // (logged by the engine) gives an empty array.
    static Tarnix::Array* FindObjectsOfType(Tarnix::TypeObject* type);
    // The first of FindObjectsOfType, or null.
    static Object* FindObjectOfType(Tarnix::TypeObject* type);
    static Object* FindObjectFromInstanceID(int32_t instanceID);

    static Object* Internal_CloneSingle(Object* data);
    static Object* Internal_CloneSingleWithParent(Object* data, Transform* parent, bool worldPositionStays);
    static Object* Internal_InstantiateSingle(Object* data, Vector3 position, Quaternion rotation);
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();

    // Raises ArgumentException with the message for a null reference (a destroyed wrapper is
    // not null here).
    static void ThrowIfNullArgument(Tarnix::Object* object, const char* message);
    // The one body of Instantiate(Object) and Instantiate<T>: the clone, strictly cast to klass.
    static Object* InstantiateAs(Object* original, Tarnix::Class* klass);

    template<class T>
    static T* Instantiate(T* original) { return static_cast<T*>(InstantiateAs(original, T::StaticClass())); }
    template<class T>
    static T* Instantiate(T* original, Vector3 position, Quaternion rotation);
    template<class T>
    static T* Instantiate(T* original, Transform* parent) { return Instantiate(original, parent, false); }
    template<class T>
    static T* Instantiate(T* original, Transform* parent, bool worldPositionStays)
    {
        return StrictCast<T>(Instantiate(static_cast<Object*>(original), parent, worldPositionStays));
    }
    template<class T>
    static T* FindObjectOfType() { return StrictCast<T>(FindObjectOfType(TypeOf<T>())); }
    template<class T>
    static Tarnix::ArrayOf<T*>* FindObjectsOfType()
    {
        return static_cast<Tarnix::ArrayOf<T*>*>(ToTypedArray(FindObjectsOfType(TypeOf<T>()), T::StaticClass()));
    }

    void* m_CachedPtr;
    static inline int32_t s_InstanceIDOffset = -1;
};

// --- Component, Behaviour ----------------------------------------------------------------------

class Component : public Object
{
    TARNIX_CLASS(Component, Object)
public:
    Transform* GetTransform();
    // Null when the component is attached to no game object.
    GameObject* GetGameObject();
    // The lookups below raise NullReferenceException for a component without a game object and
    // forward to the game object's own.
    Component* GetComponent(Tarnix::TypeObject* type);
    // Writes the first component of the type (or null) into the slot just before the address.
    void GetComponentFastPath(Tarnix::TypeObject* type, void* oneBeyondResultSlot);
    Component* GetComponentInChildren(Tarnix::TypeObject* type, bool includeInactive);
    Component* GetComponentInParent(Tarnix::TypeObject* type);
    // Replaces the list's contents with the components of the type, in component order.
    void GetComponentsForListInternal(Tarnix::TypeObject* searchType, Tarnix::Object* resultList);
    void GetComponents(Tarnix::TypeObject* type, Tarnix::Object* results) { GetComponentsForListInternal(type, results); }
    Tarnix::String* GetTag();
    void SetTag(Tarnix::String* tag);
    // The game object and every child below it receive the message.
    void BroadcastMessage(Tarnix::String* methodName, Tarnix::Object* parameter, SendMessageOptions options);
    void BroadcastMessage(Tarnix::String* methodName) { BroadcastMessage(methodName, nullptr, SendMessageOptions::RequireReceiver); }
    void BroadcastMessage(Tarnix::String* methodName, SendMessageOptions options) { BroadcastMessage(methodName, nullptr, options); }

    // The one body of GetComponent<T>: the fast path into a slot on this stack, unconverted.
    Component* GetComponentThroughSlot(Tarnix::Class* klass);

    template<class T>
    T* GetComponent() { return static_cast<T*>(GetComponentThroughSlot(T::StaticClass())); }
    template<class T>
    T* GetComponentInChildren() { return StrictCast<T>(GetComponentInChildren(TypeOf<T>(), false)); }
    template<class T>
    T* GetComponentInParent() { return StrictCast<T>(GetComponentInParent(TypeOf<T>())); }
    template<class T>
    Tarnix::ArrayOf<T*>* GetComponents();
    template<class T>
    void GetComponents(Tarnix::List<T*>* results) { GetComponentsForListInternal(TypeOf<T>(), results); }
    template<class T>
    Tarnix::ArrayOf<T*>* GetComponentsInChildren(bool includeInactive);
    template<class T>
    void GetComponentsInChildren(bool includeInactive, Tarnix::List<T*>* results);
    template<class T>
    Tarnix::ArrayOf<T*>* GetComponentsInChildren() { return GetComponentsInChildren<T>(false); }
    template<class T>
    void GetComponentsInChildren(Tarnix::List<T*>* results) { GetComponentsInChildren<T>(false, results); }
    template<class T>
    Tarnix::ArrayOf<T*>* GetComponentsInParent(bool includeInactive);
    template<class T>
    void GetComponentsInParent(bool includeInactive, Tarnix::List<T*>* results);
    template<class T>
    Tarnix::ArrayOf<T*>* GetComponentsInParent() { return GetComponentsInParent<T>(false); }

private:
    // The game object, or NullReferenceException when there is none.
    GameObject* OwnerOrRaise();
};

class Behaviour : public Component
{
    TARNIX_CLASS(Behaviour, Component)
public:
    bool GetEnabled();
    void SetEnabled(bool value);
    // Enabled, and its game object active in the hierarchy.
    bool GetIsActiveAndEnabled();
};

// --- MonoBehaviour, NoAllocHelpers -------------------------------------------------------------

class MonoBehaviour : public Behaviour
{
    TARNIX_CLASS(MonoBehaviour, Behaviour)
public:
    // Calls the named method of this behaviour after the delay (seconds).
    void Invoke(Tarnix::String* methodName, float time);
    // The same, then again every repeatRate seconds; a rate that is negative or in (0, 1e-5]
    // raises TrelmException and schedules nothing; 0 calls once.
    void InvokeRepeatedly(Tarnix::String* methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(Tarnix::String* methodName);
    bool IsInvoking();
    bool IsInvoking(Tarnix::String* methodName);

    // Null (the engine logs why) when the game object is inactive or no such method exists. An
    // empty or null name raises NullReferenceException, a receiver that is no behaviour script
    // ArgumentException.
    Coroutine* StartCoroutine(Tarnix::String* methodName) { return StartCoroutine(methodName, nullptr); }
    Coroutine* StartCoroutine(Tarnix::String* methodName, Tarnix::Object* value);
    // A null enumerator raises NullReferenceException.
    Coroutine* StartCoroutine(Tarnix::IEnumerator* routine);
    Coroutine* StartCoroutine_Auto(Tarnix::IEnumerator* routine) { return StartCoroutine(routine); }
    void StopCoroutine(Tarnix::IEnumerator* routine);
    void StopCoroutine(Coroutine* routine);
    // Never raises in script code, also for a name no coroutine uses.
    void StopCoroutine(Tarnix::String* methodName);
    void StopAllCoroutines();
    static bool IsObjectMonoBehaviour(Object* object);
    // The object as an ordinary log message (Debug.Log).
    static void LogMessage(Tarnix::Object* message);

    bool GetUseGUILayout();
    void SetUseGUILayout(bool value);
    Tarnix::String* GetScriptClassName();

private:
    // NullReferenceException for null, then ArgumentException when this is no behaviour script.
    void CheckCoroutineArgument(Tarnix::Object* argument);
};

class NoAllocHelpers : public Tarnix::Object
{
    TARNIX_CLASS(NoAllocHelpers, Tarnix::Object)
public:
    // The number of elements; 0 for null.
    static int32_t ArrayLengthOrZero(Tarnix::Array* array);
    // The list's own storage (it may be longer than the list), null for null.
    static Tarnix::Array* ExtractArrayFromList(Tarnix::Object* list);
    // The list's element count; 0 for null.
    template<class T>
    static int32_t CountOrZero(Tarnix::List<T>* list)
    {
        return list != nullptr ? list->Count() : 0;
    }
};

// --- GameObject --------------------------------------------------------------------------------

class GameObject : public Object
{
    TARNIX_CLASS(GameObject, Object)
public:
    // The constructors: a native game object with a Transform, named "New Game Object" for a
    // null name, bound to this wrapper; the components of the types are added in order.
    void Ctor() { Ctor(static_cast<Tarnix::String*>(nullptr)); }
    void Ctor(Tarnix::String* name);
    void Ctor(Tarnix::String* name, Tarnix::ArrayOf<Tarnix::TypeObject*>* components);
    // `new GameObject(...)` from C++ script code.
    static GameObject* New(Tarnix::String* name = nullptr);
    static GameObject* New(Tarnix::String* name, Tarnix::ArrayOf<Tarnix::TypeObject*>* components);

    // The new component, or null (the engine logs why).
    Component* AddComponent(Tarnix::TypeObject* componentType);
    Component* GetComponent(Tarnix::TypeObject* type);
    void GetComponentFastPath(Tarnix::TypeObject* type, void* oneBeyondResultSlot);
    // This object first (also when inactive), then its children depth first in transform order;
    // an inactive child is skipped with its subtree unless includeInactive.
    Component* GetComponentInChildren(Tarnix::TypeObject* type, bool includeInactive);
    // This object, then each parent up to the root, passing over inactive ones.
    Component* GetComponentInParent(Tarnix::TypeObject* type);
    // The array (typed by the search type when useSearchTypeAsArrayType), or null after filling
    // the result list when one is given.
    Tarnix::Array* GetComponentsInternal(Tarnix::TypeObject* type, bool useSearchTypeAsArrayType, bool recursive, bool includeInactive,
                                         bool reverse, Tarnix::Object* resultList);
    Transform* GetTransform();
    int32_t GetLayer();
    void SetLayer(int32_t layer);
    // The older form of activation: reads activeInHierarchy, writes as SetActive.
    bool GetActive();
    void SetActiveOld(bool value);
    void SetActive(bool value);
    bool GetActiveSelf();
    bool GetActiveInHierarchy();
    // Reading a tag number without a name raises TrelmException; setting an undefined tag logs.
    Tarnix::String* GetTag();
    void SetTag(Tarnix::String* tag);
    // Calls the named method with the value on every behaviour script of this (active) object
    // that has one. The options are handed to the engine.
    void SendMessage(Tarnix::String* methodName, Tarnix::Object* value, SendMessageOptions options);
    void SendMessage(Tarnix::String* methodName, SendMessageOptions options) { SendMessage(methodName, nullptr, options); }
    void SendMessage(Tarnix::String* methodName) { SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver); }
    void BroadcastMessage(Tarnix::String* methodName, Tarnix::Object* parameter, SendMessageOptions options);
    void BroadcastMessage(Tarnix::String* methodName, SendMessageOptions options) { BroadcastMessage(methodName, nullptr, options); }
    void BroadcastMessage(Tarnix::String* methodName) { BroadcastMessage(methodName, nullptr, SendMessageOptions::RequireReceiver); }
    // A name, or a "/"-separated path ("/" first: from a root); the first match active in the
    // hierarchy, or null.
    static GameObject* Find(Tarnix::String* name);
    GameObject* GetGameObject() { return this; }

    static void Internal_CreateGameObject(GameObject* self, Tarnix::String* name);
    // The one body of GetComponent<T>, as Component's.
    Component* GetComponentThroughSlot(Tarnix::Class* klass);

    template<class T>
    T* AddComponent() { return SoftCast<T>(AddComponent(TypeOf<T>())); }
    template<class T>
    T* GetComponent() { return static_cast<T*>(GetComponentThroughSlot(T::StaticClass())); }
    template<class T>
    T* GetComponentInChildren() { return GetComponentInChildren<T>(false); }
    template<class T>
    T* GetComponentInChildren(bool includeInactive) { return StrictCast<T>(GetComponentInChildren(TypeOf<T>(), includeInactive)); }
    template<class T>
    T* GetComponentInParent() { return StrictCast<T>(GetComponentInParent(TypeOf<T>())); }
    template<class T>
    Tarnix::ArrayOf<T*>* GetComponents() { return StrictCastArray<T>(GetComponentsInternal(TypeOf<T>(), true, false, true, false, nullptr)); }
    template<class T>
    void GetComponents(Tarnix::List<T*>* results) { GetComponentsInternal(TypeOf<T>(), false, false, true, false, results); }
    template<class T>
    Tarnix::ArrayOf<T*>* GetComponentsInChildren(bool includeInactive)
    {
        return StrictCastArray<T>(GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, nullptr));
    }
    template<class T>
    void GetComponentsInChildren(bool includeInactive, Tarnix::List<T*>* results)
    {
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, false, results);
    }
    template<class T>
    Tarnix::ArrayOf<T*>* GetComponentsInChildren() { return GetComponentsInChildren<T>(false); }
    template<class T>
    Tarnix::ArrayOf<T*>* GetComponentsInParent(bool includeInactive)
    {
        return StrictCastArray<T>(GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, nullptr));
    }
    template<class T>
    void GetComponentsInParent(bool includeInactive, Tarnix::List<T*>* results)
    {
        GetComponentsInternal(TypeOf<T>(), true, true, includeInactive, true, results);
    }

private:
    // A wrapper not bound yet; std::bad_alloc when the collector has no memory.
    static GameObject* Allocate();
};

// Its members are in Renderer.cpp.
class Renderer : public Component
{
    TARNIX_CLASS(Renderer, Component)
public:
    Bounds GetBounds();
    // The renderer's own copy of its first material, made on first use.
    Material* GetMaterial();
    void SetMaterial(Material* material);
    Material* GetSharedMaterial();
    void SetSharedMaterial(Material* material);
    // Both raise ArgumentNullException "m" for a null array.
    void SetMaterials(Tarnix::ArrayOf<Material*>* materials);
    void SetSharedMaterials(Tarnix::ArrayOf<Material*>* materials);
    // Null clears the renderer's block.
    void SetPropertyBlock(MaterialPropertyBlock* block);
    void SetEnabled(bool enabled);
    void SetShadowCastingMode(int32_t mode);
    void SetReceiveShadows(bool receive);
    Tarnix::String* GetSortingLayerName();
    void SetSortingLayerName(Tarnix::String* name);
    int32_t GetSortingLayerID();
    // The renderer keeps 16 bits.
    int32_t GetSortingOrder();
    void SetSortingOrder(int32_t order);
};
class ScriptableObject : public Object
{
    TARNIX_CLASS(ScriptableObject, Object)
public:
    // A new script-data asset of the class with its field defaults, awoken; null when the class
    // cannot be made (the engine logs why) or the type is null.
    static ScriptableObject* CreateInstance(Tarnix::TypeObject* type);
    template<class T>
    static T* CreateInstance() { return StrictCast<T>(CreateInstance(TypeOf<T>())); }
};
class PreloadData : public Object
{
    TARNIX_CLASS(PreloadData, Object)
public:
    // Empty: the engine's class table names it, which keeps the class when code is stripped.
    static void PreloadDataDontStripMe() {}
};
// A texture of the engine's lower-resolution blits; script code only keeps it.
class LowerResBlitTexture : public Object
{
    TARNIX_CLASS(LowerResBlitTexture, Object)
public:
    static void LowerResBlitTextureDontStripMe() {}
};

// --- the exceptions ----------------------------------------------------------------------------

// The engine's exception for a failed engine operation (HRESULT 0x80004003).
class TrelmException : public Tarnix::Exception
{
    TARNIX_CLASS(TrelmException, Tarnix::Exception)
public:
    void Ctor();
    void Ctor(Tarnix::String* message);
    // Null when the collector is out of memory.
    static TrelmException* New(const char* message);
};

// What script code raises when an engine object it still holds compares equal to null; the
// script API never raises it.
class DestroyedObjectException : public Tarnix::Exception
{
    TARNIX_CLASS(DestroyedObjectException, Tarnix::Exception)
public:
    void Ctor();
    void Ctor(Tarnix::String* message);
};

// Raises a new TrelmException with the message.
[[noreturn]] void RaiseTrelmException(const char* message);

// --- the typed (generic) forms -----------------------------------------------------------------

template<class T>
T* Object::Instantiate(T* original, Vector3 position, Quaternion rotation)
{
    return StrictCast<T>(Instantiate(static_cast<Object*>(original), position, rotation));
}

template<class T>
Tarnix::ArrayOf<T*>* Component::GetComponents()
{
    return OwnerOrRaise()->template GetComponents<T>();
}

template<class T>
Tarnix::ArrayOf<T*>* Component::GetComponentsInChildren(bool includeInactive)
{
    return OwnerOrRaise()->template GetComponentsInChildren<T>(includeInactive);
}

template<class T>
void Component::GetComponentsInChildren(bool includeInactive, Tarnix::List<T*>* results)
{
    OwnerOrRaise()->template GetComponentsInChildren<T>(includeInactive, results);
}

template<class T>
Tarnix::ArrayOf<T*>* Component::GetComponentsInParent(bool includeInactive)
{
    return OwnerOrRaise()->template GetComponentsInParent<T>(includeInactive);
}

template<class T>
void Component::GetComponentsInParent(bool includeInactive, Tarnix::List<T*>* results)
{
    OwnerOrRaise()->template GetComponentsInParent<T>(includeInactive, results);
}

// The classes above, parents first; their members once the value types, enums and the coroutine
// handle they pass are registered.
void RegisterEngineObjects(Tarnix::Image* coreModule);
void RegisterEngineObjectMembers(Tarnix::Image* coreModule);
} // namespace TrelmEngine
