/*
 * Chooses between the local-to-world and world-to-local matrices from the two space flags and
 * copies the chosen columns out. GetModuleSpaceTransforms builds on GetModuleSpaceRotations and
 * adds just the translation, so the two agree on direction and return value. No matrix is inverted
 * here: forward and inverse undo each other only if the caller passes matrices that do.
 * RotateBoundsOffset stands apart and turns a box in place.
 */
#include "Modules/ParticleSystem/System/ParticleSystemSpaceTransforms.h"

#include "Runtime/Geometry/AABB.h"

namespace
{
    Vector4f Column(const Matrix4x4f& m, int c, float factor = 1.0f)
    {
        // Elements are stored column after column, so column 2 is read from elements 8, 9 and 10.
        return Vector4f(m.m_Data[4 * c] * factor, m.m_Data[4 * c + 1] * factor, m.m_Data[4 * c + 2] * factor, 0.0f);
    }

    void Identity(Vector4f out[3])
    {
        out[0] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        out[1] = Vector4f(0.0f, 1.0f, 0.0f, 0.0f);
        out[2] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

void GetModuleToSimulationRotation(Vector4f out[3], bool simulationInWorld, bool moduleInWorld, const Matrix4x4f& localToWorld,
                                   const Matrix4x4f& worldToLocal, const Vector3f& scale)
{
    if (simulationInWorld && moduleInWorld)
    {
        out[0] = Vector4f(scale.x, 0.0f, 0.0f, 0.0f);
        out[1] = Vector4f(0.0f, scale.y, 0.0f, 0.0f);
        out[2] = Vector4f(0.0f, 0.0f, scale.z, 0.0f);
    }
    else if (!simulationInWorld && !moduleInWorld)
        Identity(out);
    else if (simulationInWorld)
        for (int c = 0; c < 3; ++c)
            out[c] = Column(localToWorld, c);
    else
    {
        // Each factor multiplies a whole column, so it scales one component of the module's world
        // vector before that vector is turned into local space.
        const float factors[3] = {scale.x, scale.y, scale.z};
        for (int c = 0; c < 3; ++c)
            out[c] = Column(worldToLocal, c, factors[c]);
    }
}

bool GetModuleSpaceRotations(Vector4f forward[3], Vector4f inverse[3], bool simulationInWorld, bool moduleInWorld,
                             const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    if (simulationInWorld == moduleInWorld)
    {
        Identity(forward);
        Identity(inverse);
        return false;
    }
    const Matrix4x4f& to = simulationInWorld ? localToWorld : worldToLocal;
    const Matrix4x4f& back = simulationInWorld ? worldToLocal : localToWorld;
    for (int c = 0; c < 3; ++c)
    {
        forward[c] = Column(to, c);
        inverse[c] = Column(back, c);
    }
    return true;
}

bool GetModuleSpaceTransforms(Vector4f forward[4], Vector4f inverse[4], bool simulationInWorld, bool moduleInWorld,
                              const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal)
{
    const bool differ = GetModuleSpaceRotations(forward, inverse, simulationInWorld, moduleInWorld, localToWorld, worldToLocal);
    if (!differ)
    {
        // The call above has already written the three identity columns; the fourth is all that is
        // left.
        forward[3] = inverse[3] = Vector4f(0.0f, 0.0f, 0.0f, 1.0f);
        return false;
    }
    const Matrix4x4f& to = simulationInWorld ? localToWorld : worldToLocal;
    const Matrix4x4f& back = simulationInWorld ? worldToLocal : localToWorld;
    forward[3] = Vector4f(to.m_Data[12], to.m_Data[13], to.m_Data[14], 1.0f);
    inverse[3] = Vector4f(back.m_Data[12], back.m_Data[13], back.m_Data[14], 1.0f);
    return true;
}

void RotateBoundsOffset(Vector3f& boundsMin, Vector3f& boundsMax, const Matrix4x4f& matrix)
{
    Matrix4x4f turn = matrix;
    // The box is a range of offsets, not a place, so the matrix's position must not shift it.
    turn.Get(0, 3) = turn.Get(1, 3) = turn.Get(2, 3) = 0.0f;
    AABB box;
    // The box goes in as centre and half size: a range of 0 to 2 becomes centre 1, half size 1.
    TransformBoxAbs(AABB((boundsMin + boundsMax) * 0.5f, (boundsMax - boundsMin) * 0.5f), turn, box);
    boundsMin = box.GetMin();
    boundsMax = box.GetMax();
}
