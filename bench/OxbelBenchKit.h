#pragma once
// What the widget kit's benchmarks share: the engine started as the kit's test program starts it
// (every binding bound, the engine's script images and a game image with the kit, a script manager
// over both, the managers the kit reaches, the null device and the shader the widgets' materials
// use, found by name), one-quad widgets, and objects the collector must not take.
#include "Platform/Tarnix/GCHandle.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

class NullGfxDevice;
class Shader;
class TimeManager;
namespace TrelmEngine
{
class GameObject;
}

namespace OxbelBench
{
// One quad over the widget's rectangle in its colour, as the kit's simplest drawn widgets fill.
class QuadWidget : public Oxbel::UIWidget
{
    TARNIX_CLASS(QuadWidget, Oxbel::UIWidget)
public:
    void OnFill(Tarnix::List<TrelmEngine::Vector3>* verts, Tarnix::List<TrelmEngine::Vector2>* uvs,
                Tarnix::List<TrelmEngine::Color>* cols) override;
};

struct Engine
{
    NullGfxDevice* device = nullptr;
    TimeManager* time = nullptr;
    ::Shader* shader = nullptr;
};

// Starts the engine on the first call and answers it.
Engine& StartKit();

// Ends the benchmark with its program's name and `what` on standard error.
[[noreturn]] void Fail(const char* what);

// What a benchmark keeps in its own memory, which the collector does not scan, lives for the
// program.
template<class T>
T* Pin(T* object)
{
    Tarnix::GCHandle::NewStrong(object);
    return object;
}

// A game object with a transform and, when named, one more component; StopKit destroys it.
TrelmEngine::GameObject* NewObject(const char* name, const char* component = nullptr);

// Runs the benchmarks the command line asks for, then StopKit: the program's exit says whether
// anything failed, leaks included.
int RunBenchmarks(int argc, char** argv);

// Tears down what the benchmarks made: every object of NewObject (newest first), the draw calls
// the panels left, then what the collector and the finalisers free.
void StopKit();
} // namespace OxbelBench
