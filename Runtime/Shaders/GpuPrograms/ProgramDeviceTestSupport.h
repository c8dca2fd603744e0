#pragma once
// Tests' device for variants: the recording device of a GLES renderer whose programs are
// supported unless their code is "unsupported", and absent when it is "fail". Counts its
// program creations and deletions.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <cstring>
#include <string>

class TestGpuProgram : public GpuProgram
{
public:
    TestGpuProgram(bool supported, int32_t kind)
    {
        SetNotSupported(!supported);
        SetKind(kind);
    }
};

class ProgramTestDevice : public RecordingGfxDevice
{
public:
    explicit ProgramTestDevice(GfxDeviceRenderer renderer = GfxDeviceRenderer::kOpenGLES3x) : RecordingGfxDevice(renderer) {}

    GpuProgram* CreateGpuProgram(int, const char* source, size_t size, GpuProgramCreation& creation) override
    {
        ++created;
        const std::string code(source, size);
        if (code == "fail")
            return nullptr;
        creation.vertexInputMask = inputMask;
        return TRELM_NEW(TestGpuProgram, kMemShader)(code != "unsupported", programKind);
    }
    void DeleteGpuProgram(GpuProgram* program) override
    {
        ++deleted;
        RecordingGfxDevice::DeleteGpuProgram(program);
    }

    int created = 0;
    int deleted = 0;
    uint32_t inputMask = 0x3;
    int32_t programKind = kGpuProgramKindUnknown;
};

// Keyword sets by their bits.
inline ShaderKeywordSet Keywords(std::initializer_list<int> bits)
{
    ShaderKeywordSet set;
    for (int bit : bits)
        set.Enable(bit);
    return set;
}

inline ShaderSubProgram* MakeVariant(std::initializer_list<int> bits, const char* code = "ok", GpuProgramParameters::NameList* names = nullptr)
{
    return TRELM_NEW(ShaderSubProgram, kMemShader)("Test/Shader", 5, core::string(code), names, Keywords(bits));
}
