#include "Scripts/Engine/Core/VectorTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"

namespace TrelmEngine
{
void RegisterVectorTypes(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    const uint32_t kValueType = TypeAttributes::Public | TypeAttributes::SequentialLayout | TypeAttributes::Sealed;
    ClassBuilder<Vector2>(coreModule, "TrelmEngine", "Vector2", kValueType).Field("x", &Vector2::x).Field("y", &Vector2::y);
    ClassBuilder<Vector3>(coreModule, "TrelmEngine", "Vector3", kValueType)
        .Field("x", &Vector3::x)
        .Field("y", &Vector3::y)
        .Field("z", &Vector3::z);
    ClassBuilder<Quaternion>(coreModule, "TrelmEngine", "Quaternion", kValueType)
        .Field("x", &Quaternion::x)
        .Field("y", &Quaternion::y)
        .Field("z", &Quaternion::z)
        .Field("w", &Quaternion::w);
}
} // namespace TrelmEngine
