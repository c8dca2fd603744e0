/*
 * Reorders vector components by swizzle number, and back again. Numbers 1, 2 and 5 swap two axes
 * and undo themselves; 3 and 4 are rotations that undo each other.
 */
#include "Modules/Grid/Public/GridSwizzle.h"

Vector3f GridSwizzle::Swizzle(int32_t swizzle, const Vector3f& v)
{
    switch (swizzle)
    {
        case 1: return Vector3f(v.x, v.z, v.y);
        case 2: return Vector3f(v.y, v.x, v.z);
        case 3: return Vector3f(v.y, v.z, v.x);
        case 4: return Vector3f(v.z, v.x, v.y);
        case 5: return Vector3f(v.z, v.y, v.x);
        default: return v;
    }
}

Vector3f GridSwizzle::InverseSwizzle(int32_t swizzle, const Vector3f& v)
{
    switch (swizzle)
    {
        case 1: return Vector3f(v.x, v.z, v.y);
        case 2: return Vector3f(v.y, v.x, v.z);
        // Swizzle 3 turns (1, 2, 3) into (2, 3, 1), which this restores.
        case 3: return Vector3f(v.z, v.x, v.y);
        case 4: return Vector3f(v.y, v.z, v.x);
        case 5: return Vector3f(v.z, v.y, v.x);
        default: return v;
    }
}
