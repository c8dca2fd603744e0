/*
 * Normalises by dividing by the largest component first, so no square exceeds 1.
 */
#include "Runtime/Math/Vector3.h"

Vector3f NormalizeRobust(const Vector3f& v, float& invLength, float epsilon)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v.GetPtr()[i]) <= epsilon ? 0.0f : v.GetPtr()[i];

    // Ties go to the earlier axis: a later one wins only when strictly larger.
    int dominant = 0;
    if (std::fabs(c[1]) > std::fabs(c[dominant]))
        dominant = 1;
    if (std::fabs(c[2]) > std::fabs(c[dominant]))
        dominant = 2;

    const float m = std::fabs(c[dominant]);
    if (m == 0.0f)
    {
        invLength = 0.0f;
        return Vector3f::yAxis;
    }

    // The remaining axes in cyclic order. For (3, -4, 0) dominant is 1 and m is 4, so a = 0, b =
    // 0.75, s = 0.8, giving (0.6, -0.8, 0) and invLength 0.2.
    const int i1 = (dominant + 1) % 3;
    const int i2 = (dominant + 2) % 3;
    const float a = c[i1] / m;
    const float b = c[i2] / m;
    const float s = 1.0f / std::sqrt(a * a + b * b + 1.0f);

    Vector3f result;
    // Dividing by the positive m keeps the signs of a and b; the dominant ratio is taken as 1, so
    // its sign is restored here.
    result.GetPtr()[dominant] = std::copysign(s, c[dominant]);
    result.GetPtr()[i1] = a * s;
    result.GetPtr()[i2] = b * s;
    invLength = s / m;
    return result;
}
