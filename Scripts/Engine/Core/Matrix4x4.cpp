#include "Scripts/Engine/Core/Matrix4x4.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace TrelmEngine
{
Vector3 Matrix4x4::MultiplyPoint(Vector3 point) const
{
    const float px = m00 * point.x + m01 * point.y + m02 * point.z + m03;
    const float py = m10 * point.x + m11 * point.y + m12 * point.z + m13;
    const float pz = m20 * point.x + m21 * point.y + m22 * point.z + m23;
    const float w = 1.0f / (m30 * point.x + m31 * point.y + m32 * point.z + m33);
    return {px * w, py * w, pz * w};
}

void RegisterMatrix4x4(Tarnix::Image* coreModule)
{
    Tarnix::ClassBuilder<Matrix4x4>(coreModule, "TrelmEngine", "Matrix4x4", RegistrationHelpers::kValueType)
        .Field("m00", &Matrix4x4::m00)
        .Field("m10", &Matrix4x4::m10)
        .Field("m20", &Matrix4x4::m20)
        .Field("m30", &Matrix4x4::m30)
        .Field("m01", &Matrix4x4::m01)
        .Field("m11", &Matrix4x4::m11)
        .Field("m21", &Matrix4x4::m21)
        .Field("m31", &Matrix4x4::m31)
        .Field("m02", &Matrix4x4::m02)
        .Field("m12", &Matrix4x4::m12)
        .Field("m22", &Matrix4x4::m22)
        .Field("m32", &Matrix4x4::m32)
        .Field("m03", &Matrix4x4::m03)
        .Field("m13", &Matrix4x4::m13)
        .Field("m23", &Matrix4x4::m23)
        .Field("m33", &Matrix4x4::m33)
        .Method("MultiplyPoint", &Matrix4x4::MultiplyPoint);
}
} // namespace TrelmEngine
