// The device's GPU program factory: a sub-program's source becomes the running back end's
// program, or nothing when the type belongs to another renderer.

#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxMetalDeviceHooks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/GpuProgram"

namespace
{
    // The back-end device decides when there is one. The device the call came in on is asked only
    // when there is none, so the type checks follow the renderer that would run the program.
    GfxDeviceRenderer RunningRenderer(const GfxDevice& device)
    {
        const GfxDevice* real = GetBackendDeviceUnchecked();
        return (real != nullptr ? real : &device)->GetRenderer();
    }

    bool CapsListProgramType(int type)
    {
        const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
        for (int i = 0; i < gles.supportedProgramTypeCount && i < 10; ++i)
            if (gles.supportedProgramTypes[i] == type)
                return true;
        return false;
    }

    // The three ranges do not overlap and together cover types 1 to 25. Anything else, such as 0
    // or 30, matches none of them.
    bool IsGLESProgramType(int type) { return type >= 2 && type <= 8; }
    bool IsMetalProgramType(int type) { return type == 23 || type == 24; }
    bool IsOtherRendererType(int type) { return type == 1 || (type >= 9 && type <= 22) || type == 25; }

    bool IsProgramTypeUnusableFor(GfxDeviceRenderer renderer, int type)
    {
        // With no real renderer to rule a type out, none counts as unusable.
        if (renderer == GfxDeviceRenderer::kNull)
            return false;
        if (IsGLESProgramType(type))
            return !(IsGfxRendererGLES(renderer) && CapsListProgramType(type));
        if (IsMetalProgramType(type))
            return renderer != GfxDeviceRenderer::kMetal;
        // A type outside 1 to 25 gives false here, so it is not reported as unusable.
        // CreateGpuProgram is where such a type draws the warning.
        return IsOtherRendererType(type);
    }
}

int GetGpuProgramTypeSupport(int programType)
{
    return IsGpuProgramTypeUnusable(programType) ? 1 : 0;
}

bool IsGpuProgramTypeUnusable(int programType)
{
    // Before either device exists the renderer is taken as kNull, which makes the answer false for
    // every type.
    const GfxDevice* device = GetBackendDeviceUnchecked();
    if (device == nullptr)
        device = GetUncheckedGfxDevice();
    return IsProgramTypeUnusableFor(device != nullptr ? device->GetRenderer() : GfxDeviceRenderer::kNull, programType);
}

GpuProgram* GfxDevice::CreateGpuProgram(int programType, const char* source, size_t sourceSize, GpuProgramCreation& creation)
{
    const GfxDeviceRenderer renderer = RunningRenderer(*this);
    if (IsGLESProgramType(programType))
    {
        if (!IsGfxRendererGLES(renderer) || !CapsListProgramType(programType))
            return nullptr;
        return CreateGlslGpuProgramGLES(source, sourceSize, creation);
    }
    if (IsMetalProgramType(programType))
    {
        if (renderer != GfxDeviceRenderer::kMetal)
            return nullptr;
        // The Metal device library makes its programs; a type-23 program without code is the
        // dummy one.
        const auto create = GetGfxMetalDeviceHooks().createGpuProgram;
        GpuProgram* program = nullptr;
        // Only type 23 gets the dummy. Type 24 without code still goes to the hook, and without a
        // hook the result is null.
        if (programType == 23 && sourceSize == 0)
            program = TRELM_NEW(GpuProgramDummyMetal, kMemShader)();
        else if (create != nullptr)
            program = create(programType, source, sourceSize, creation);
        // Done after creation, so a dummy and a hook-made program alike carry the programValue and
        // programData the creation holds at this point.
        if (program != nullptr)
            program->CopyCreationData(creation);
        return program;
    }
    // A known type of another renderer is an expected case and ends without a message. Only types
    // outside 1 to 25 reach the warning below.
    if (IsOtherRendererType(programType))
        return nullptr;
    TRELM_WARNING("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader asset from an old Trelm version.");
    return nullptr;
}
