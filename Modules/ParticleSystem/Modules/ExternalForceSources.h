#pragma once
// The wind zones and force fields that act on one system for one update (ExternalForcesModule).

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ForceFieldSettings;

// One gathered source: a wind zone (kind kExternalForceWindZone, no parameters) or a force
// field (kind its shape), with its local-to-world matrix.
constexpr int16_t kExternalForceWindZone = -1;
struct ExternalForceSource
{
    Matrix4x4f matrix;
    int16_t kind;
    int16_t windMode;
    float windStrength;  // main x pulse when gathered
    float windRadius;
    ForceFieldSettings* parameters;  // a field's settings, one reference held; null for a zone
};

// The sources of one update of one system: filled on the main thread before the update, read
// by its steps, released (each field's reference dropped) on the main thread after it.
struct ExternalForceSources
{
    explicit ExternalForceSources(MemLabelId label) : records(label) {}
    ~ExternalForceSources();
    ExternalForceSources(const ExternalForceSources&) = delete;
    ExternalForceSources& operator=(const ExternalForceSources&) = delete;

    dynamic_array<ExternalForceSource> records;
    float time = 0.0f;  // the engine time they were gathered at, seconds
};
