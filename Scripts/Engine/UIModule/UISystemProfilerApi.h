#pragma once
// TrelmEngine.UISystemProfilerApi, in "TrelmEngine.UIModule.dll": the canvas UI's profiler
// hooks. The engine keeps no UI profile: the calls do nothing there. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class Object;

class UISystemProfilerApi : public Tarnix::Object
{
    TARNIX_CLASS(UISystemProfilerApi, Tarnix::Object)
public:
    enum class SampleType : int32_t
    {
        Layout = 0,
        Render = 1,
    };

    static void BeginSample(SampleType type);
    static void EndSample(SampleType type);
    // Null name and object allowed.
    static void AddMarker(Tarnix::String* name, TrelmEngine::Object* obj);
};
TARNIX_ENUM(UISystemProfilerApi::SampleType)

void RegisterUISystemProfilerApi(Tarnix::Image* module);
} // namespace TrelmEngine
