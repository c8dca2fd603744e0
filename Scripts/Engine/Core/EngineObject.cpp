/*
 * Carries script calls on engine objects to the engine through internal calls, and adds the rules
 * that belong on the script side. Equality counts a wrapper whose native object is gone as equal
 * to null, and the cloning methods rely on that to notice a clone that died while being made. Null
 * sources are refused before the engine is asked. The instance ID is read straight from native
 * memory, at an offset fetched from the engine and kept in a static. Searches turn a null answer
 * into an empty array, and both engine exception types share one initialiser.
 */
#include "Scripts/Engine/Core/EngineObjects.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstring>
#include <new>

namespace TrelmEngine
{
namespace
{
namespace ObjectCalls
{
// Booleans cross to the engine as one byte; a C++ bool converts to 0 or 1.
typedef unsigned char NativeBool;
using Tarnix::InternalCallSite;

InternalCallSite<Tarnix::String*(Object*)> s_GetName("TrelmEngine.Object::GetName(TrelmEngine.Object)");
InternalCallSite<void(Object*, Tarnix::String*)> s_SetName("TrelmEngine.Object::SetName(TrelmEngine.Object,System.String)");
InternalCallSite<int32_t(Object*)> s_GetHideFlags("TrelmEngine.Object::get_hideFlags()");
InternalCallSite<void(Object*, int32_t)> s_SetHideFlags("TrelmEngine.Object::set_hideFlags(TrelmEngine.HideFlags)");
InternalCallSite<Tarnix::String*(Object*)> s_ToString("TrelmEngine.Object::ToString(TrelmEngine.Object)");
InternalCallSite<void(Object*, float)> s_Destroy("TrelmEngine.Object::Destroy(TrelmEngine.Object,System.Single)");
InternalCallSite<void(Object*, NativeBool)> s_DestroyImmediate("TrelmEngine.Object::DestroyImmediate(TrelmEngine.Object,System.Boolean)");
InternalCallSite<void(Object*)> s_DontDestroyOnLoad("TrelmEngine.Object::DontDestroyOnLoad(TrelmEngine.Object)");
InternalCallSite<Tarnix::Array*(Tarnix::TypeObject*)> s_FindObjectsOfType("TrelmEngine.Object::FindObjectsOfType(System.Type)");
InternalCallSite<Object*(int32_t)> s_FindObjectFromInstanceID("TrelmEngine.Object::FindObjectFromInstanceID(System.Int32)");
InternalCallSite<Object*(Object*)> s_CloneSingle("TrelmEngine.Object::Internal_CloneSingle(TrelmEngine.Object)");
InternalCallSite<Object*(Object*, Transform*, NativeBool)> s_CloneSingleWithParent(
    "TrelmEngine.Object::Internal_CloneSingleWithParent(TrelmEngine.Object,TrelmEngine.Transform,System.Boolean)");
InternalCallSite<Object*(Object*, const Vector3*, const Quaternion*)> s_InstantiateSingle(
    "TrelmEngine.Object::Internal_InstantiateSingle_Injected(TrelmEngine.Object,TrelmEngine.Vector3&,TrelmEngine.Quaternion&)");
InternalCallSite<int32_t()> s_GetOffsetOfInstanceID("TrelmEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()");
InternalCallSite<Object*(Tarnix::TypeObject*, NativeBool)> s_CreateScriptableObjectInstanceFromType(
    "TrelmEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)");

const char* const kNullOriginal = "The Object you want to instantiate is null.";
const char* const kCloneGone = "Instantiate failed because the clone was destroyed during creation. This can happen if DestroyImmediate is "
                               "called in MonoBehaviour.Awake.";
const char* const kDefaultMessage = "An engine operation failed.";
// E_POINTER, the result code both engine exceptions carry.
constexpr int32_t kEngineExceptionResult = int32_t(0x80004003u);

// Uses op_Equality rather than a pointer test, so it catches a null result and also a non-null
// wrapper whose native object is already gone, as when the clone's own Awake destroys it.
Object* CheckClone(Object* clone)
{
    if (Object::op_Equality(clone, nullptr))
        RaiseTrelmException(kCloneGone);
    return clone;
}

// Shared by the constructors of both exception types, so the code cannot differ between them. As a
// signed number 0x80004003 is -2147467261.
void InitialiseException(Tarnix::Exception* exception, Tarnix::String* message)
{
    Tarnix::Collector::StoreReference(&exception->m_Message, message);
    exception->m_HResult = kEngineExceptionResult;
}
} // namespace ObjectCalls
} // namespace

// --- Object: identity, naming ------------------------------------------------------------------

int32_t Object::GetInstanceID()
{
    // A wrapper without a native object answers 0 before the offset is looked up, since there is
    // no memory to read from.
    if (m_CachedPtr == nullptr)
        return 0;
    // Every writer stores the same value: a race only asks twice.
    if (s_InstanceIDOffset == -1)
        s_InstanceIDOffset = GetOffsetOfInstanceIDInCPlusPlusObject();
    int32_t instanceID;
    // The offset counts bytes, hence the char pointer; memcpy reads the value without assuming
    // anything about the native type. With an offset of 8 the ID is bytes 8 to 11 of the native
    // object.
    std::memcpy(&instanceID, static_cast<const char*>(m_CachedPtr) + s_InstanceIDOffset, sizeof(instanceID));
    return instanceID;
}

bool Object::Equals(Tarnix::Object* other)
{
    // The class has to be checked before the static_cast below, as other may be a string or some
    // other unrelated object. Null is let through on purpose, so that a destroyed wrapper equals
    // null here too.
    if (other != nullptr && !StaticClass()->IsAssignableFrom(other->GetClass()))
        return false;
    return CompareEngineObjects(this, static_cast<Object*>(other));
}

Tarnix::String* Object::ToString() { return ObjectCalls::s_ToString(this); }
Tarnix::String* Object::GetName() { return ObjectCalls::s_GetName(this); }
void Object::SetName(Tarnix::String* name) { ObjectCalls::s_SetName(this, name); }
HideFlags Object::GetHideFlags() { return HideFlags(ObjectCalls::s_GetHideFlags(this)); }
void Object::SetHideFlags(HideFlags flags) { ObjectCalls::s_SetHideFlags(this, int32_t(flags)); }

// The order of the tests matters: once both-null is dealt with, the reference given to
// IsNativeAlive is not null. Two non-null references compare by address alone, so two destroyed
// wrappers each equal null but not each other; the relation is not transitive.
bool Object::CompareEngineObjects(Object* x, Object* y)
{
    if (x == nullptr && y == nullptr)
        return true;
    if (y == nullptr)
        return !IsNativeAlive(x);
    if (x == nullptr)
        return !IsNativeAlive(y);
    return x == y;
}

// --- Object: cloning, destruction, finding -----------------------------------------------------

void Object::ThrowIfNullArgument(Tarnix::Object* object, const char* message)
{
    // Looks at the reference and not at liveness, so a destroyed wrapper passes and it is left to
    // the engine to refuse it.
    if (object == nullptr)
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), message);
}

// klass is the class that the caller expects of the clone. The cast to it is checked at run time
// and comes before the test for a clone that was destroyed.
Object* Object::InstantiateAs(Object* original, Tarnix::Class* klass)
{
    ThrowIfNullArgument(original, ObjectCalls::kNullOriginal);
    Object* clone = Internal_CloneSingle(original);
    return ObjectCalls::CheckClone(static_cast<Object*>(CastClass(clone, klass)));
}

Object* Object::Instantiate(Object* original)
{
    return InstantiateAs(original, StaticClass());
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    ThrowIfNullArgument(original, ObjectCalls::kNullOriginal);
    // Reads original's class, so it has to follow the null check. IsAssignableFrom accepts derived
    // classes as well, so each script-data class is refused here and not just ScriptableObject
    // itself.
    if (ScriptableObject::StaticClass()->IsAssignableFrom(original->GetClass()))
        Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), "Cannot instantiate a ScriptableObject with a position and rotation");
    return ObjectCalls::CheckClone(Internal_InstantiateSingle(original, position, rotation));
}

Object* Object::Instantiate(Object* original, Transform* parent, bool instantiateInWorldSpace)
{
    // op_Equality also holds for a destroyed parent, so such a parent gives a plain clone without
    // one, and instantiateInWorldSpace then has no effect.
    if (op_Equality(parent, nullptr))
        return Instantiate(original);
    ThrowIfNullArgument(original, ObjectCalls::kNullOriginal);
    return ObjectCalls::CheckClone(Internal_CloneSingleWithParent(original, parent, instantiateInWorldSpace));
}

void Object::Destroy(Object* object, float delay) { ObjectCalls::s_Destroy(object, delay); }
void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets) { ObjectCalls::s_DestroyImmediate(object, allowDestroyingAssets); }
void Object::DontDestroyOnLoad(Object* target) { ObjectCalls::s_DontDestroyOnLoad(target); }

ScriptableObject* ScriptableObject::CreateInstance(Tarnix::TypeObject* type)
{
    return StrictCast<ScriptableObject>(ObjectCalls::s_CreateScriptableObjectInstanceFromType(type, true));
}

Tarnix::Array* Object::FindObjectsOfType(Tarnix::TypeObject* type)
{
    Tarnix::Array* found = ObjectCalls::s_FindObjectsOfType(type);
    if (found == nullptr)
    {
        // The empty array has element type Object and not the requested type, which may be null or
        // not an engine type at all.
        found = Tarnix::ArrayOf<Object*>::New(0);
        if (found == nullptr)
            throw std::bad_alloc();
    }
    return found;
}

Object* Object::FindObjectOfType(Tarnix::TypeObject* type)
{
    Tarnix::Array* found = FindObjectsOfType(type);
    // found is an untyped array, so the element size is passed by hand and the slot's address is
    // read as an Object*. The whole search is done even though one element is kept; an empty
    // result gives null.
    return found->GetLength() > 0 ? *static_cast<Object**>(found->GetElementAddress(0, sizeof(Object*))) : nullptr;
}

Object* Object::FindObjectFromInstanceID(int32_t instanceID) { return ObjectCalls::s_FindObjectFromInstanceID(instanceID); }
Object* Object::Internal_CloneSingle(Object* data) { return ObjectCalls::s_CloneSingle(data); }

Object* Object::Internal_CloneSingleWithParent(Object* data, Transform* parent, bool worldPositionStays)
{
    return ObjectCalls::s_CloneSingleWithParent(data, parent, worldPositionStays);
}

Object* Object::Internal_InstantiateSingle(Object* data, Vector3 position, Quaternion rotation)
{
    // The engine takes both values by address. They point at this method's own copies, which live
    // until the call has returned.
    return ObjectCalls::s_InstantiateSingle(data, &position, &rotation);
}

int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject() { return ObjectCalls::s_GetOffsetOfInstanceID(); }

// --- the exceptions ----------------------------------------------------------------------------

void TrelmException::Ctor() { ObjectCalls::InitialiseException(this, Tarnix::String::New(ObjectCalls::kDefaultMessage)); }
void TrelmException::Ctor(Tarnix::String* message) { ObjectCalls::InitialiseException(this, message); }

TrelmException* TrelmException::New(const char* message)
{
    return static_cast<TrelmException*>(Tarnix::Exception::Create(StaticClass(), message));
}

void DestroyedObjectException::Ctor() { ObjectCalls::InitialiseException(this, Tarnix::String::New(ObjectCalls::kDefaultMessage)); }
void DestroyedObjectException::Ctor(Tarnix::String* message) { ObjectCalls::InitialiseException(this, message); }

void RaiseTrelmException(const char* message)
{
    TrelmException* exception = TrelmException::New(message);
    // Without an exception object there is nothing to raise in script code, so running out of
    // memory leaves as the C++ std::bad_alloc.
    if (exception == nullptr)
        throw std::bad_alloc();
    Tarnix::Raise(exception);
}
} // namespace TrelmEngine
