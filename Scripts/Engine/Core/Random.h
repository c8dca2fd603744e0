#pragma once
// TrelmEngine.Random: the script front end of the engine's one process-wide generator, which
// native callers share. Every call is an internal call and advances the generator, except
// Range(int, int) with equal bounds. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Random : public Tarnix::Object
{
    TARNIX_CLASS(Random, Tarnix::Object)

public:
    // f * min + (1 - f) * max with f in [0, 1]: both ends reachable, bounds not reordered.
    static float Range(float min, float max);
    // [min, max) when min < max, (max, min] when max < min, min when equal.
    static int32_t Range(int32_t min, int32_t max);
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    // In [0, 1], both ends included.
    static float GetValue();
};

void RegisterRandom(Tarnix::Image* coreModule);
} // namespace TrelmEngine
