#pragma once
// "TrelmEngine.TextRenderingModule.dll": the text-rendering script classes.
namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
void RegisterTextRenderingModule(Tarnix::Image* module);
}
