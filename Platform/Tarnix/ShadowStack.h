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
    // The innermost frames recorded; outer frames beyond them are counted only.
    static constexpr int32_t kCapacity = 256;

    // Depth of the calling thread's invocations, recorded or not.
    static int32_t GetDepth();
    // Frame `index` counted from the innermost (0); null beyond the recorded frames.
    static const Method* GetFrame(int32_t index);
    // "Namespace.Class:Method (System.Int32,System.String&)" per recorded frame, innermost
    // first, each line ending in "\n", and "(N outer frames not recorded)" last when the
    // stack was deeper than the record; null when no method is being invoked.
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
