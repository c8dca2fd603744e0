#pragma once
// The base of a back end's GPU program, and the record a program creation reads and fills.
// Programs are made by the device's CreateGpuProgram, destroyed through their own destructor and
// freed under the "Shader" label by the device's DeleteGpuProgram.

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <cstdint>
#include <cstring>

// Program kinds a back end tells its own programs by.
enum GpuProgramKind : int32_t
{
    kGpuProgramKindUnknown = 0,
    kGpuProgramKindGLSL = 6, // a GLES program holding all its stages
};

// What CreateGpuProgram hands the back end and what it answers.
struct GpuProgramCreation
{
    GpuProgramCreation() { std::memset(programData, 0xFF, sizeof(programData)); }

    // Receives the program's description (CreateGpuProgramParameters).
    GpuProgramParametersHolder parameters;
    // Property ids the adders append to (may be null).
    GpuProgramParameters::NameList* propertyNames = nullptr;
    // Bit 0x2000000: keep the uniform-location map later program variants need.
    uint32_t flags = 0;
    // Name used in messages; null reads "<unknown>".
    const char* shaderName = nullptr;
    // Out: the vertex channels the program reads (bit per channel).
    uint32_t vertexInputMask = 0;
    // Copied into the program it creates.
    int32_t programValue = -1;
    uint8_t programData[56];
};

class GpuProgram
{
public:
    GpuProgram() { std::memset(m_ProgramData, 0xFF, sizeof(m_ProgramData)); }
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    bool IsSupported() const { return !m_NotSupported; }
    int32_t GetKind() const { return m_Kind; }
    void CopyCreationData(const GpuProgramCreation& creation)
    {
        m_ProgramValue = creation.programValue;
        std::memcpy(m_ProgramData, creation.programData, sizeof(m_ProgramData));
    }
    int32_t GetProgramValue() const { return m_ProgramValue; }
    const uint8_t* GetProgramData() const { return m_ProgramData; }

protected:
    void SetNotSupported(bool notSupported) { m_NotSupported = notSupported; }
    void SetKind(int32_t kind) { m_Kind = kind; }

private:
    bool m_NotSupported = false;
    int32_t m_Kind = kGpuProgramKindUnknown;
    int32_t m_ProgramValue = -1;
    uint8_t m_ProgramData[56];
};

// The program of a Metal type-23 sub-program without code.
class GpuProgramDummyMetal : public GpuProgram
{
};

// 0 supported, 1 not: what the shader loader skips for the running renderer.
int GetGpuProgramTypeSupport(int programType);
bool IsGpuProgramTypeUnusable(int programType);
