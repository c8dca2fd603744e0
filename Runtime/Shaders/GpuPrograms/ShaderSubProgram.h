#pragma once
// ShaderSubProgram: one compiled variant of a stage program, for one keyword combination. Its
// device program is made on first use (EnsureDeviceProgram); the code is kept until then. Two
// threads may make the device program at once: the first to store it wins, the other's copy is
// destroyed.

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/Mutex.h"

#include <atomic>
#include <cstdint>

class GpuProgram;

constexpr int kShaderVertexChannelCount = 14;
constexpr int kShaderMaxMaterialTextures = 64;
constexpr int kShaderBuiltinTextureSlots = 8;

struct ShaderTextureSlot
{
    int32_t unit = -1;
    int32_t sampler = -1;
};

struct ShaderMaterialTextureSlot
{
    int32_t tableIndex = -1;
    int32_t unit = -1;
    int32_t sampler = -1;
};

class ShaderSubProgram
{
public:
    // passNames: the owning pass's property-name list (may be null); the device's names join it.
    ShaderSubProgram(const char* shaderName, int32_t programType, const core::string& code, GpuProgramParameters::NameList* passNames, const ShaderKeywordSet& keywords);
    ~ShaderSubProgram();
    ShaderSubProgram(const ShaderSubProgram&) = delete;
    ShaderSubProgram& operator=(const ShaderSubProgram&) = delete;

    // Asks the current device for the program when there is none yet.
    void EnsureDeviceProgram();

    GpuProgram* GetDeviceProgram() const { return m_DeviceProgram.load(std::memory_order_acquire); }
    // True when the device program exists and answers that it is supported.
    bool HasUsableDeviceProgram() const;
    // Replaced by the device's description when the device program is made (main thread).
    GpuProgramParameters& GetParameters() { return *m_Parameters.Get(); }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    int32_t GetProgramType() const { return m_ProgramType; }
    int32_t GetInputChannelMask() const { return m_InputChannelMask.load(std::memory_order_acquire); }
    const char* GetShaderName() const { return m_ShaderName.c_str(); }
    bool HasCode() const { return !m_Code.empty(); }
    int32_t* GetVertexInputMap() { return m_VertexInputs; }
    const int32_t* GetVertexInputMap() const { return m_VertexInputs; }

    // Filled by the shader's batcher layouts.
    ShaderTextureSlot builtinTextures[kShaderBuiltinTextureSlots];
    int32_t builtinTextureCount = 0;
    int32_t perMaterialBufferSlot = -1;
    int32_t perDrawBufferSlot = -1;
    int32_t instancingBufferSlot = -1;
    int32_t instancingKindMask = 0;
    int32_t instanceStructureSize = 0;
    ShaderMaterialTextureSlot materialTextures[kShaderMaxMaterialTextures];
    int32_t materialTextureCount = 0;

private:
    GpuProgramParametersHolder m_Parameters;
    std::atomic<int32_t> m_InputChannelMask{-1};
    std::atomic<GpuProgram*> m_DeviceProgram{nullptr};
    int32_t m_VertexInputs[kShaderVertexChannelCount];
    ShaderKeywordSet m_Keywords;
    int32_t m_ProgramType;
    core::string m_Code;
    core::string m_ShaderName;
    GpuProgramParameters::NameList* m_PassNames;
    // Guards storing the device program and what comes with it.
    Mutex m_DeviceProgramLock;
};

// Tells the device the variant goes, frees its device program and the variant. Null: nothing.
void DestroyShaderSubProgram(ShaderSubProgram* subProgram);
