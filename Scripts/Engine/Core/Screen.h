#pragma once
// TrelmEngine.Screen (the main screen's size, density and orientation, as the engine's screen
// reports them) and Resolution, the value of one display mode. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
// The engine's orientation values.
enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};
TARNIX_ENUM(ScreenOrientation)

struct Resolution
{
    TARNIX_VALUE_TYPE(Resolution)
    int32_t width;
    int32_t height;
    int32_t refreshRate;

    // "<width> x <height> @ <refreshRate>Hz"
    Tarnix::String* ToString() const;
};

class Screen : public Tarnix::Object
{
    TARNIX_CLASS(Screen, Tarnix::Object)
public:
    // Pixels.
    static int32_t GetWidth();
    static int32_t GetHeight();
    static float GetDpi();
    static ScreenOrientation GetScreenOrientation();
};

void RegisterScreen(Tarnix::Image* coreModule);
} // namespace TrelmEngine
