/*
 * Makes the serialization callback interface and two field attributes known to the script type
 * system, and lets native code build the renaming attribute. New allocates the attribute and then
 * runs Ctor on it, the same body that is registered as the script constructor, so both routes fill
 * the one name field alike.
 */
#include "Scripts/Engine/Core/SerializationCallbacks.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
namespace Serialization
{
FormerlySerializedAsAttribute* FormerlySerializedAsAttribute::New(const char* oldName)
{
    auto* attribute = static_cast<FormerlySerializedAsAttribute*>(StaticClass()->NewObject());
    // Ctor writes into the new object, so it is skipped when there is none, and the caller gets
    // the null back.
    if (attribute != nullptr)
        attribute->Ctor(Tarnix::String::New(oldName));
    return attribute;
}

void FormerlySerializedAsAttribute::Ctor(Tarnix::String* oldName)
{
    // Stored through the collector, not by plain assignment, because the field refers to a
    // collected object.
    Tarnix::Collector::StoreReference(&m_oldName, oldName);
}
} // namespace Serialization

void RegisterSerializationCallbacks(Tarnix::Image* core)
{
    using namespace Tarnix;
    ClassBuilder<ISerializationCallbackReceiver>(core, "TrelmEngine", "ISerializationCallbackReceiver", TypeAttributes::Public)
        .AbstractMethod<void()>("OnBeforeSerialize")
        .AbstractMethod<void()>("OnAfterDeserialize");
    ClassBuilder<SerializeField>(core, "TrelmEngine", "SerializeField", TypeAttributes::Public | TypeAttributes::Sealed);
    using Serialization::FormerlySerializedAsAttribute;
    ClassBuilder<FormerlySerializedAsAttribute>(core, "TrelmEngine.Serialization", "FormerlySerializedAsAttribute",
                                                TypeAttributes::Public | TypeAttributes::Sealed)
        .Field("m_oldName", &FormerlySerializedAsAttribute::m_oldName, FieldAttributes::Private)
        .Method(".ctor", &FormerlySerializedAsAttribute::Ctor, RegistrationHelpers::kConstructor)
        .Method("get_oldName", &FormerlySerializedAsAttribute::GetOldName);
}
} // namespace TrelmEngine
