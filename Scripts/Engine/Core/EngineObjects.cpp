/*
 * Publishes the engine's C++ wrapper classes to the Tarnix runtime, so that scripts can find their
 * types, fields, methods and constructors by name. The work is done in two passes.
 * RegisterEngineObjects creates the classes and enums, and RegisterEngineObjectMembers then
 * reopens them through StaticClass() and attaches their member tables. The split lets a signature
 * name a class from further down the list: Component's get_gameObject returns a GameObject, while
 * GameObject's GetComponent returns a Component. The class pass therefore has to run first.
 */
#include "Scripts/Engine/Core/EngineObjects.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/Coroutines.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace TrelmEngine
{
namespace
{
using Tarnix::IEnumerator;
using Tarnix::String;
using Tarnix::TypeObject;

using namespace RegistrationHelpers;

// Fills in Object and ScriptableObject. The strings are the names scripts see and need not match
// the C++ ones: get_name and set_name form a property over GetName and SetName, and op_Equality,
// op_Inequality and op_Implicit are the CLI names for ==, != and implicit conversion. A C++ method
// can be renamed freely, but changing a string breaks every lookup by that name.
void RegisterObjectMembers()
{
    // Static<...> spells out the signature where a name is overloaded, because the bare address
    // would be ambiguous. FindObjectsOfType needs it despite its single entry, since the header
    // has a template of the same name. Short forms are entries of their own: Destroy(x) reaches
    // the one-argument overload, which passes a delay of 0.0f to the other.
    Tarnix::ClassBuilder<Object>::Extend(Object::StaticClass())
        .StaticField("s_InstanceIDOffset", &Object::s_InstanceIDOffset, Tarnix::FieldAttributes::Private)
        .Method("GetInstanceID", &Object::GetInstanceID)
        .Method("Equals", &Object::Equals, kOverride)
        .Method("ToString", &Object::ToString, kOverride)
        .Method("GetNativePointer", &Object::GetNativePointer, kInternal)
        .Method("get_name", &Object::GetName)
        .Method("set_name", &Object::SetName)
        .Method("get_hideFlags", &Object::GetHideFlags)
        .Method("set_hideFlags", &Object::SetHideFlags)
        .Method("CompareEngineObjects", &Object::CompareEngineObjects, kInternal)
        .Method("IsNativeAlive", &Object::IsNativeAlive, kInternal)
        .Method("op_Equality", &Object::op_Equality)
        .Method("op_Inequality", &Object::op_Inequality)
        .Method("op_Implicit", &Object::op_Implicit)
        .Method("Instantiate", Static<Object*(Object*)>(&Object::Instantiate))
        .Method("Instantiate", Static<Object*(Object*, Vector3, Quaternion)>(&Object::Instantiate))
        .Method("Instantiate", Static<Object*(Object*, Transform*, bool)>(&Object::Instantiate))
        .Method("Destroy", Static<void(Object*)>(&Object::Destroy))
        .Method("Destroy", Static<void(Object*, float)>(&Object::Destroy))
        .Method("DestroyImmediate", Static<void(Object*)>(&Object::DestroyImmediate))
        .Method("DestroyImmediate", Static<void(Object*, bool)>(&Object::DestroyImmediate))
        .Method("DontDestroyOnLoad", &Object::DontDestroyOnLoad)
        .Method("FindObjectsOfType", Static<Tarnix::Array*(TypeObject*)>(&Object::FindObjectsOfType))
        .Method("FindObjectOfType", Static<Object*(TypeObject*)>(&Object::FindObjectOfType))
        .Method("FindObjectFromInstanceID", &Object::FindObjectFromInstanceID, kInternal)
        .Method("Internal_CloneSingle", &Object::Internal_CloneSingle, kInternal)
        .Method("Internal_CloneSingleWithParent", &Object::Internal_CloneSingleWithParent, kInternal)
        .Method("Internal_InstantiateSingle", &Object::Internal_InstantiateSingle, kInternal)
        .Method("GetOffsetOfInstanceIDInCPlusPlusObject", &Object::GetOffsetOfInstanceIDInCPlusPlusObject, kInternal);
    // Only the form taking a TypeObject gets an entry. CreateInstance<T>() is for C++ callers; it
    // calls this one and casts the result.
    Tarnix::ClassBuilder<ScriptableObject>::Extend(ScriptableObject::StaticClass())
        .Method("CreateInstance", Static<ScriptableObject*(TypeObject*)>(&ScriptableObject::CreateInstance));
}

// Fills in Component and Behaviour. MonoBehaviour inherits these members, so its own table does
// not list them again.
void RegisterComponentMembers()
{
    // Member<Class, Signature> selects an overload of an instance method, as Static does for
    // static ones. Tarnix::Object is written in full because a bare Object here means
    // TrelmEngine::Object, and a result list is not an engine object. GetComponents only passes
    // its arguments on to GetComponentsForListInternal, so both entries fill a list the same way.
    Tarnix::ClassBuilder<Component>::Extend(Component::StaticClass())
        .Method("get_transform", &Component::GetTransform)
        .Method("get_gameObject", &Component::GetGameObject)
        .Method("GetComponent", Member<Component, Component*(TypeObject*)>(&Component::GetComponent))
        .Method("GetComponentFastPath", &Component::GetComponentFastPath, kInternal)
        .Method("GetComponentInChildren", Member<Component, Component*(TypeObject*, bool)>(&Component::GetComponentInChildren))
        .Method("GetComponentInParent", Member<Component, Component*(TypeObject*)>(&Component::GetComponentInParent))
        .Method("GetComponentsForListInternal", &Component::GetComponentsForListInternal, kInternal)
        .Method("GetComponents", Member<Component, void(TypeObject*, Tarnix::Object*)>(&Component::GetComponents))
        .Method("get_tag", &Component::GetTag)
        .Method("set_tag", &Component::SetTag)
        .Method("BroadcastMessage", Member<Component, void(String*, Tarnix::Object*, SendMessageOptions)>(&Component::BroadcastMessage))
        .Method("BroadcastMessage", Member<Component, void(String*)>(&Component::BroadcastMessage))
        .Method("BroadcastMessage", Member<Component, void(String*, SendMessageOptions)>(&Component::BroadcastMessage));
    // isActiveAndEnabled has no setter because it combines two states; scripts change it through
    // set_enabled or the game object's SetActive.
    Tarnix::ClassBuilder<Behaviour>::Extend(Behaviour::StaticClass())
        .Method("get_enabled", &Behaviour::GetEnabled)
        .Method("set_enabled", &Behaviour::SetEnabled)
        .Method("get_isActiveAndEnabled", &Behaviour::GetIsActiveAndEnabled);
}

// Fills in MonoBehaviour and creates NoAllocHelpers. The image is needed for the second class
// alone, since the first already exists.
void RegisterMonoBehaviourMembers(Tarnix::Image* core)
{
    // Overloads differ by parameter type: StopCoroutine takes an enumerator, a handle or a method
    // name. StartCoroutine with just a name forwards to the two-argument form with a null value,
    // and StartCoroutine_Auto calls the enumerator overload.
    Tarnix::ClassBuilder<MonoBehaviour>::Extend(MonoBehaviour::StaticClass())
        .Method("Invoke", &MonoBehaviour::Invoke)
        .Method("InvokeRepeatedly", &MonoBehaviour::InvokeRepeatedly)
        .Method("CancelInvoke", Member<MonoBehaviour, void()>(&MonoBehaviour::CancelInvoke))
        .Method("CancelInvoke", Member<MonoBehaviour, void(String*)>(&MonoBehaviour::CancelInvoke))
        .Method("IsInvoking", Member<MonoBehaviour, bool()>(&MonoBehaviour::IsInvoking))
        .Method("IsInvoking", Member<MonoBehaviour, bool(String*)>(&MonoBehaviour::IsInvoking))
        .Method("StartCoroutine", Member<MonoBehaviour, Coroutine*(String*)>(&MonoBehaviour::StartCoroutine))
        .Method("StartCoroutine", Member<MonoBehaviour, Coroutine*(String*, Tarnix::Object*)>(&MonoBehaviour::StartCoroutine))
        .Method("StartCoroutine", Member<MonoBehaviour, Coroutine*(IEnumerator*)>(&MonoBehaviour::StartCoroutine))
        .Method("StartCoroutine_Auto", &MonoBehaviour::StartCoroutine_Auto)
        .Method("StopCoroutine", Member<MonoBehaviour, void(IEnumerator*)>(&MonoBehaviour::StopCoroutine))
        .Method("StopCoroutine", Member<MonoBehaviour, void(Coroutine*)>(&MonoBehaviour::StopCoroutine))
        .Method("StopCoroutine", Member<MonoBehaviour, void(String*)>(&MonoBehaviour::StopCoroutine))
        .Method("StopAllCoroutines", &MonoBehaviour::StopAllCoroutines)
        .Method("LogMessage", &MonoBehaviour::LogMessage)
        .Method("IsObjectMonoBehaviour", &MonoBehaviour::IsObjectMonoBehaviour, kInternal)
        .Method("get_useGUILayout", &MonoBehaviour::GetUseGUILayout)
        .Method("set_useGUILayout", &MonoBehaviour::SetUseGUILayout)
        .Method("GetScriptClassName", &MonoBehaviour::GetScriptClassName, kInternal);
    // Created and filled in one step, so this class does not appear in RegisterEngineObjects.
    // CountOrZero is a template and gets no entry.
    Tarnix::ClassBuilder<NoAllocHelpers>(core, "TrelmEngine", "NoAllocHelpers", kStaticClass)
        .Method("ArrayLengthOrZero", &NoAllocHelpers::ArrayLengthOrZero)
        .Method("ExtractArrayFromList", &NoAllocHelpers::ExtractArrayFromList);
}

// Fills in GameObject. Many names repeat Component's, but GameObject derives directly from Object
// and inherits none of them, so a lookup or message method meant for both needs an entry in both
// tables.
void RegisterGameObjectMembers()
{
    // Constructor<> publishes the parameterless Ctor; the two with arguments are entered as .ctor
    // with kConstructor. Ctor() passes a null name on to Ctor(String*). Note that the active
    // property's setter is bound to SetActiveOld, while SetActive is a separate entry.
    Tarnix::ClassBuilder<GameObject>::Extend(GameObject::StaticClass())
        .Constructor<&GameObject::Ctor>()
        .Method(".ctor", Member<GameObject, void(String*)>(&GameObject::Ctor), kConstructor)
        .Method(".ctor", Member<GameObject, void(String*, Tarnix::ArrayOf<TypeObject*>*)>(&GameObject::Ctor), kConstructor)
        .Method("AddComponent", Member<GameObject, Component*(TypeObject*)>(&GameObject::AddComponent))
        .Method("GetComponent", Member<GameObject, Component*(TypeObject*)>(&GameObject::GetComponent))
        .Method("GetComponentFastPath", &GameObject::GetComponentFastPath, kInternal)
        .Method("GetComponentInChildren", Member<GameObject, Component*(TypeObject*, bool)>(&GameObject::GetComponentInChildren))
        .Method("GetComponentInParent", Member<GameObject, Component*(TypeObject*)>(&GameObject::GetComponentInParent))
        .Method("GetComponentsInternal", &GameObject::GetComponentsInternal, kInternal)
        .Method("get_transform", &GameObject::GetTransform)
        .Method("get_layer", &GameObject::GetLayer)
        .Method("set_layer", &GameObject::SetLayer)
        .Method("get_active", &GameObject::GetActive)
        .Method("set_active", &GameObject::SetActiveOld)
        .Method("SetActive", &GameObject::SetActive)
        .Method("get_activeSelf", &GameObject::GetActiveSelf)
        .Method("get_activeInHierarchy", &GameObject::GetActiveInHierarchy)
        .Method("get_tag", &GameObject::GetTag)
        .Method("set_tag", &GameObject::SetTag)
        .Method("SendMessage", Member<GameObject, void(String*, Tarnix::Object*, SendMessageOptions)>(&GameObject::SendMessage))
        .Method("SendMessage", Member<GameObject, void(String*, SendMessageOptions)>(&GameObject::SendMessage))
        .Method("SendMessage", Member<GameObject, void(String*)>(&GameObject::SendMessage))
        .Method("BroadcastMessage", Member<GameObject, void(String*, Tarnix::Object*, SendMessageOptions)>(&GameObject::BroadcastMessage))
        .Method("BroadcastMessage", Member<GameObject, void(String*, SendMessageOptions)>(&GameObject::BroadcastMessage))
        .Method("BroadcastMessage", Member<GameObject, void(String*)>(&GameObject::BroadcastMessage))
        .Method("Find", &GameObject::Find)
        .Method("get_gameObject", &GameObject::GetGameObject)
        .Method("Internal_CreateGameObject", &GameObject::Internal_CreateGameObject, kInternal);
}

// Adds the parameterless and the message constructor to an exception class. E must declare both
// Ctor() and Ctor(String*), and its class must already have been created.
template<class E>
void RegisterExceptionConstructors()
{
    // The word template is required before Constructor: the builder's type depends on E, so
    // without it the compiler would read the next < as less-than.
    Tarnix::ClassBuilder<E>::Extend(E::StaticClass())
        .template Constructor<&E::Ctor>()
        .Method(".ctor", Member<E, void(String*)>(&E::Ctor), kConstructor);
}
} // namespace

// Creates the classes and enums. A new wrapper belongs below its base, as in the chain Object,
// Component, Behaviour, MonoBehaviour.
void RegisterEngineObjects(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    // For classes that scripts cannot derive from.
    const uint32_t kSealed = TypeAttributes::Public | TypeAttributes::Sealed;
    const uint32_t kException = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<HideFlags>(coreModule, "TrelmEngine", "HideFlags");
    ClassBuilder<SendMessageOptions>(coreModule, "TrelmEngine", "SendMessageOptions");
    // Object means TrelmEngine::Object even with the using-directive above, because names from the
    // enclosing namespace hide those the directive brings in. FieldAs states the script-side type,
    // IntPtr, since the C++ field is a plain void*.
    ClassBuilder<Object>(coreModule, "TrelmEngine", "Object", TypeAttributes::Public | TypeAttributes::Serializable)
        .FieldAs("m_CachedPtr", &Object::m_CachedPtr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private);
    ClassBuilder<Component>(coreModule, "TrelmEngine", "Component");
    ClassBuilder<Behaviour>(coreModule, "TrelmEngine", "Behaviour");
    ClassBuilder<MonoBehaviour>(coreModule, "TrelmEngine", "MonoBehaviour");
    // Renderer, Transform and RectTransform are only created here; the member pass below adds
    // nothing to them. Transform has to exist for signatures such as get_transform and
    // Instantiate.
    ClassBuilder<Renderer>(coreModule, "TrelmEngine", "Renderer");
    ClassBuilder<Transform>(coreModule, "TrelmEngine", "Transform");
    ClassBuilder<RectTransform>(coreModule, "TrelmEngine", "RectTransform", kSealed);
    ClassBuilder<GameObject>(coreModule, "TrelmEngine", "GameObject", kSealed);
    ClassBuilder<ScriptableObject>(coreModule, "TrelmEngine", "ScriptableObject");
    // The method is attached at once, as it takes and returns nothing and so waits for no other
    // type.
    ClassBuilder<PreloadData>(coreModule, "TrelmEngine", "PreloadData", kSealed)
        .Method("PreloadDataDontStripMe", &PreloadData::PreloadDataDontStripMe, MethodAttributes::Private);
    ClassBuilder<LowerResBlitTexture>(coreModule, "TrelmEngine", "LowerResBlitTexture", kSealed)
        .Method("LowerResBlitTextureDontStripMe", &LowerResBlitTexture::LowerResBlitTextureDontStripMe, MethodAttributes::Private);
    // The exceptions derive from Tarnix::Exception, not from Object, so they carry no m_CachedPtr.
    ClassBuilder<TrelmException>(coreModule, "TrelmEngine", "TrelmException", kException);
    ClassBuilder<DestroyedObjectException>(coreModule, "TrelmEngine", "DestroyedObjectException", kException);
}

// Call this after RegisterEngineObjects, with the same image: the helpers reopen classes that pass
// created, and NoAllocHelpers is added to the image here.
void RegisterEngineObjectMembers(Tarnix::Image* coreModule)
{
    RegisterObjectMembers();
    RegisterComponentMembers();
    RegisterMonoBehaviourMembers(coreModule);
    RegisterGameObjectMembers();
    RegisterExceptionConstructors<TrelmException>();
    RegisterExceptionConstructors<DestroyedObjectException>();
}
} // namespace TrelmEngine
