#pragma once
// The canvas UI components' image "TrelmEngine.CanvasUI.dll" (namespace "TrelmEngine.CanvasUI"):
// registered beside the engine's script images, after them.
namespace Tarnix
{
class Image;
}

inline constexpr const char* kCanvasUIImageFileName = "TrelmEngine.CanvasUI.dll";

// Every class of the canvas UI components, into the given image.
void RegisterCanvasUIScripts(Tarnix::Image* image);
