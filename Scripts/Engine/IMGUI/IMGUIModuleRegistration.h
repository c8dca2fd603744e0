#pragma once
// "TrelmEngine.IMGUIModule.dll": the immediate-mode GUI's script classes.
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
void RegisterIMGUIModuleScripts(Tarnix::Image* module);
}
