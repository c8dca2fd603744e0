#pragma once
// TrelmEngine.QualitySettings: the one quality query script code has, the project's colour
// space (the player settings' value). Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
enum class ColorSpace : int32_t
{
    Gamma = 0,
    Linear = 1,
};
TARNIX_ENUM(ColorSpace)

class QualitySettings : public Tarnix::Object
{
    TARNIX_CLASS(QualitySettings, Tarnix::Object)
public:
    static ColorSpace GetActiveColorSpace();
};

void RegisterQualitySettings(Tarnix::Image* coreModule);
} // namespace TrelmEngine
