#pragma once
// "TrelmEngine.UIModule.dll": the script side of the native canvas system.
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
void RegisterUIModule(Tarnix::Image* module);
}
