#pragma once
// The settings of one force field as the external-forces module reads them: one record shared by
// reference count between the field and the update jobs holding it, copied before the main thread
// changes it while others hold it (MakeUnique).

#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Texture3D;

enum ForceFieldShape : int16_t { kForceFieldSphere, kForceFieldHemisphere, kForceFieldCylinder, kForceFieldBox };

class ForceFieldSettings
{
public:
    explicit ForceFieldSettings(MemLabelId label);
    // Every field and curve deep-copied, the voxels too; the copy has one holder.
    ForceFieldSettings(const ForceFieldSettings& other);
    ForceFieldSettings& operator=(const ForceFieldSettings&) = delete;

    // Another holder (atomic).
    void AddReference() { m_References.fetch_add(1, std::memory_order_relaxed); }
    // Drops a holder; the last frees the record.
    static void Release(ForceFieldSettings* settings);
    int GetReferenceCount() const { return m_References.load(std::memory_order_acquire); }
    // The record itself when its caller is the only holder; else a copy with one holder, the
    // caller's reference on the shared record dropped.
    static ForceFieldSettings* MakeUnique(ForceFieldSettings* settings);

    MemLabelId m_Label;
    int16_t shape = kForceFieldSphere;
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;          // 0 disables the field
    float cylinderLength = 1.0f;
    float focusFraction = 0.0f;
    Vector2f tiltRandomness = Vector2f(0.0f, 0.0f);  // turns
    MinMaxCurve linearForceX;
    MinMaxCurve linearForceY;
    MinMaxCurve linearForceZ;
    MinMaxCurve gravityStrength;
    MinMaxCurve spinSpeed;
    MinMaxCurve spinAttraction;
    MinMaxCurve dragStrength;
    bool dragBySize = false;
    bool dragBySpeed = false;
    PPtr<Texture3D> vectorTexture;
    MinMaxCurve vectorSpeed;
    MinMaxCurve vectorAttraction;
    int32_t loadedTexture = 0;     // instance ID the voxels were last read from
    dynamic_array<Vector4f> voxels;  // x fastest, then y, then z
    int32_t voxelWidth = 0;
    int32_t voxelHeight = 0;
    int32_t voxelDepth = 0;

private:
    ~ForceFieldSettings() = default;

    std::atomic<int32_t> m_References{1};
};
