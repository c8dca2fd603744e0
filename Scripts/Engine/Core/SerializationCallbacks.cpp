#include "Scripts/Engine/Core/SerializationCallbacks.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
void RegisterSerializationCallbacks(Tarnix::Image* core)
{
    using namespace Tarnix;
    ClassBuilder<ISerializationCallbackReceiver>(core, "TrelmEngine", "ISerializationCallbackReceiver", TypeAttributes::Public)
        .AbstractMethod<void()>("OnBeforeSerialize")
        .AbstractMethod<void()>("OnAfterDeserialize");
    ClassBuilder<SerializeField>(core, "TrelmEngine", "SerializeField", TypeAttributes::Public | TypeAttributes::Sealed);
}
} // namespace TrelmEngine
