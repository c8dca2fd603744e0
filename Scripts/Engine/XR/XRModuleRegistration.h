#pragma once
// The classes of "TrelmEngine.XRModule.dll": the subsystem core, the subsystem kinds with their
// events and values, and the XR input values and tracking events.
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
void RegisterXRModule(Tarnix::Image* module);
} // namespace TrelmEngine
