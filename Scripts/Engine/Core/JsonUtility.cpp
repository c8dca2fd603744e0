/*
 * Converts script objects to and from JSON by checking the arguments here and leaving the
 * conversion to two internal calls. ToJson and FromJsonOverwrite share one class check, while
 * FromJson has a stricter one because it needs a new instance. Errors are raised as script
 * exceptions before the engine is called.
 */
#include "Scripts/Engine/Core/JsonUtility.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/JsonUtilityMessages.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <string>

namespace TrelmEngine
{
namespace
{
// One byte stands for System.Boolean in the internal call's signature.
typedef unsigned char NativeBool;

Tarnix::InternalCallSite<Tarnix::String*(Tarnix::Object*, NativeBool)> s_ToJsonInternal(
    "TrelmEngine.JsonUtility::ToJsonInternal(System.Object,System.Boolean)");
// Serves both directions of use: FromJson passes a null object and returns the result,
// FromJsonOverwrite passes the target and drops the result.
Tarnix::InternalCallSite<Tarnix::Object*(Tarnix::String*, Tarnix::Object*, Tarnix::TypeObject*)> s_FromJsonInternal(
    "TrelmEngine.JsonUtility::FromJsonInternal(System.String,System.Object,System.Type)");

// An engine object other than a behaviour script or a script-data asset, by its class alone (a
// destroyed object is sorted the same).
bool IsRefusedEngineObject(Tarnix::Object* object)
{
    // A plain script class fails the first test and is accepted without the other two.
    Tarnix::Class* klass = object->GetClass();
    return klass->HasParent(TrelmEngine::Object::StaticClass()) && !klass->HasParent(MonoBehaviour::StaticClass()) &&
           !klass->HasParent(ScriptableObject::StaticClass());
}

[[noreturn]] void RaiseArgument(const std::string& message)
{
    Tarnix::RaiseNew(Tarnix::ArgumentException::StaticClass(), message.c_str());
}
} // namespace

Tarnix::String* JsonUtility::ToJson(Tarnix::Object* obj) { return ToJson(obj, false); }

Tarnix::String* JsonUtility::ToJson(Tarnix::Object* obj, bool prettyPrint)
{
    // Null must be handled first, since the class check reads the object's class.
    if (obj == nullptr)
        return Tarnix::String::New(JsonUtilityMessages::kEmptyResult);
    if (IsRefusedEngineObject(obj))
        RaiseArgument(JsonUtilityMessages::kRefusedObject);
    return s_ToJsonInternal(obj, prettyPrint ? 1 : 0);
}

Tarnix::Object* JsonUtility::FromJson(Tarnix::String* json, Tarnix::TypeObject* type)
{
    // Empty text wins over a null type: the result is null and nothing is raised.
    if (Tarnix::IsNullOrEmpty(json))
        return nullptr;
    if (type == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("type"));
    Tarnix::Class* klass = type->GetTypeClass();
    // Engine classes are refused here even when they are behaviours or script-data assets, which
    // FromJsonOverwrite accepts. A type without a class is reported with an empty name between the
    // quotes.
    if (klass == nullptr || klass->IsAbstract() || klass->HasParent(TrelmEngine::Object::StaticClass()))
        RaiseArgument(std::string(JsonUtilityMessages::kCannotCreatePrefix) + (klass != nullptr ? klass->GetName() : "") +
                      JsonUtilityMessages::kCannotCreateSuffix);
    return s_FromJsonInternal(json, nullptr, type);
}

// The template FromJson<T> ends in an unchecked static_cast and relies on the cast made here.
Tarnix::Object* JsonUtility::FromJsonAs(Tarnix::String* json, Tarnix::Class* klass)
{
    return CastClass(FromJson(json, TypeOfClass(klass)), klass);
}

void JsonUtility::FromJsonOverwrite(Tarnix::String* json, Tarnix::Object* objectToOverwrite)
{
    // Empty text leaves the target untouched, and returns before a null target could raise.
    if (Tarnix::IsNullOrEmpty(json))
        return;
    if (objectToOverwrite == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("objectToOverwrite"));
    if (IsRefusedEngineObject(objectToOverwrite))
        RaiseArgument(JsonUtilityMessages::kRefusedObject);
    // The type comes from the object's run-time class, so the fields of a derived class count even
    // when the caller holds a base pointer.
    s_FromJsonInternal(json, objectToOverwrite, TypeOfClass(objectToOverwrite->GetClass()));
}

void RegisterJsonUtility(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    // ToJson has two overloads, so Static picks each by its signature. FromJsonAs is not
    // registered and serves C++ callers only.
    ClassBuilder<JsonUtility>(coreModule, "TrelmEngine", "JsonUtility", kStaticClass)
        .Method("ToJson", Static<String*(Tarnix::Object*)>(&JsonUtility::ToJson))
        .Method("ToJson", Static<String*(Tarnix::Object*, bool)>(&JsonUtility::ToJson))
        .Method("FromJson", Static<Tarnix::Object*(String*, TypeObject*)>(&JsonUtility::FromJson))
        .Method("FromJsonOverwrite", &JsonUtility::FromJsonOverwrite);
}
} // namespace TrelmEngine
