#pragma once
// The program pair of the drawn clear (a clear while a render pass is open cannot use load
// actions): a vertex program placing a quad by the world and view-projection matrices of its
// "VGlobals" (128 bytes) with the position and colour channels (mask 9), and a fragment program
// returning the colour. Built from built-in text at first use, both labelled
// "Hidden/InternalClearMetal". Device thread.

#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GpuProgramMetal;

struct MetalClearPrograms
{
    static constexpr const char* kLabel = "Hidden/InternalClearMetal";
    static constexpr const char* kVertexEntry = "mtlClearVertexShader";
    static constexpr const char* kFragmentEntry = "mtlClearFragmentShader";

    MetalClearPrograms() = default;
    ~MetalClearPrograms() { Release(); }
    MetalClearPrograms(const MetalClearPrograms&) = delete;
    MetalClearPrograms& operator=(const MetalClearPrograms&) = delete;

    // Builds what is missing while the vertex program is; whether it exists (a fragment program
    // that failed beside a built vertex program stays null).
    bool Ensure();
    // Both programs and parameter lists go; the record is zero again.
    void Release();

    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    GpuProgramParametersHolder vertexParameters;
    GpuProgramParametersHolder fragmentParameters;
};

// The clear text: both functions, VGlobals at vertex buffer 0, the position at attribute 0 and
// the colour at attribute 3.
extern const char kMetalClearShaderSource[];
