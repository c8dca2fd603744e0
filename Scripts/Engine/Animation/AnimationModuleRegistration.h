#pragma once
// The animation module "TrelmEngine.AnimationModule.dll": the legacy animation component and its
// states.
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
void RegisterAnimationModule(Tarnix::Image* module);
} // namespace TrelmEngine
