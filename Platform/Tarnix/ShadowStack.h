#pragma once
// ShadowStack: the methods the runtime is invoking on the calling thread, pushed and popped by
// Invoke. It gives script stack traces: exceptions capture it when they are created, and the
// engine's stack-trace utility reads it. Holds method records only (no script references), so
// thread-local storage is safe for it.
#include <cstdint>

namespace Tarnix
{
class Method;
class String;

class ShadowStack
{
public:
    // Frames beyond this depth are counted but not recorded.
    static constexpr int32_t kCapacity = 256;

    // Depth of the calling thread's invocations, recorded or not.
    static int32_t GetDepth();
    // Frame `index` counted from the innermost (0); null beyond the recorded frames.
    static const Method* GetFrame(int32_t index);
    // "Namespace.Class:Method (System.Int32,System.String&)" per recorded frame, innermost
    // first, each line ending in "\n"; null when no method is being invoked.
    static String* Capture();

    // RAII frame; Invoke uses it around every call.
    class Frame
    {
    public:
        explicit Frame(const Method* method);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;
    };
};
} // namespace Tarnix
