#pragma once
// TrelmEngine.Rendering.LevelOfDetailParameters: what a batch renderer group's culling callback
// is told about the camera for level-of-detail choices, laid out as the engine passes it (28
// bytes). Equality is exact for the flags, the pixel height and the position (a NaN there is
// unequal to everything), while the field of view and the orthographic size compare as the class
// library's floats do (two NaNs equal). Any thread.
#include "Scripts/Engine/Core/VectorTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine::Rendering
{
struct LevelOfDetailParameters
{
    TARNIX_VALUE_TYPE(LevelOfDetailParameters)
    int32_t isOrthographic;
    Vector3 cameraPosition;
    float fieldOfView;
    float orthoSize;
    int32_t cameraPixelHeight;

    bool Equals(const LevelOfDetailParameters& other) const;
    bool Equals(Tarnix::Object* other) const;
    int32_t GetHashCode() const;
};
static_assert(sizeof(LevelOfDetailParameters) == 28, "the engine's record");

void RegisterLevelOfDetailParameters(Tarnix::Image* coreModule);
} // namespace TrelmEngine::Rendering
