#pragma once
// The engine as the canvas UI benchmarks need it: the object model with the UI and text modules'
// types and textures (a font's glyph page), the script runtime started as the player starts it
// with the engine's images and the canvas UI's, the game image for the benchmark's own classes
// (registered by the callback), and the tag, delayed-call, resource and time managers. Aborts
// with the reason on a failure.
namespace Tarnix
{
class Image;
}

void StartCanvasUIBenchEngine(void (*registerGameClasses)(Tarnix::Image* game));
// Logs the reason and aborts.
[[noreturn]] void FailCanvasUIBench(const char* what);
