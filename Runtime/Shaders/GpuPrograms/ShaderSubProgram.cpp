/*
 * Makes, publishes and frees the device program of one shader variant. EnsureDeviceProgram copies
 * the source under the lock, creates without it, then locks again to store the result if none is
 * there yet. The lock is therefore not held during the device's creation call, and a caller that
 * loses the race frees its own program.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>

ShaderSubProgram::ShaderSubProgram(const char* shaderName, int32_t programType, const core::string& code, GpuProgramParameters::NameList* passNames, const ShaderKeywordSet& keywords)
    : m_Keywords(keywords), m_ProgramType(programType), m_Code(code), m_ShaderName(shaderName != nullptr ? shaderName : ""), m_PassNames(passNames)
{
    CreateGpuProgramParameters(m_Parameters);
    for (int32_t& input : m_VertexInputs)
        input = -1;
}

ShaderSubProgram::~ShaderSubProgram()
{
    if (GpuProgram* program = GetDeviceProgram())
    {
        // The program goes back through the device while there is one; once the device is gone it
        // is deleted directly.
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DeleteGpuProgram(program);
        else
            TRELM_DELETE(program, kMemShader);
    }
}

bool ShaderSubProgram::HasUsableDeviceProgram() const
{
    const GpuProgram* program = GetDeviceProgram();
    return program != nullptr && program->IsSupported();
}

void ShaderSubProgram::EnsureDeviceProgram()
{
    if (GetDeviceProgram() != nullptr)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;

    // The creation works on copies: another thread may be making the same program.
    core::string name;
    core::string code;
    {
        Mutex::AutoLock lock(m_DeviceProgramLock);
        name = m_ShaderName;
        code = m_Code;
    }
    GpuProgramCreation creation;
    GpuProgramParameters::NameList reportedNames(kMemTempAlloc);
    creation.propertyNames = &reportedNames;
    creation.shaderName = name.c_str();
    static_assert(sizeof(creation.programData) == sizeof(m_VertexInputs), "the program data is the vertex input map");
    std::memcpy(creation.programData, m_VertexInputs, sizeof(m_VertexInputs));

    GpuProgram* program = device->CreateGpuProgram(m_ProgramType, code.c_str(), code.size(), creation);
    if (program != nullptr)
    {
        if (program->IsSupported())
            device->SetGpuProgramName(program, name.c_str());
        program->CopyCreationData(creation);
    }

    Mutex::AutoLock lock(m_DeviceProgramLock);
    // A null result also ends here, with m_Code kept so that a later call can try again. An
    // unsupported program is not null: it is stored, and HasUsableDeviceProgram then answers
    // false.
    if (GetDeviceProgram() != nullptr || program == nullptr)
    {
        if (program != nullptr)
            device->DeleteGpuProgram(program);
        return;
    }
    if (m_PassNames != nullptr)
        for (int32_t id : reportedNames)
            m_PassNames->push_back(id);
    if (creation.parameters.Get() != nullptr)
        m_Parameters.Swap(creation.parameters);
    if (int32_t(creation.vertexInputMask) != -1)
        m_InputChannelMask.store(int32_t(creation.vertexInputMask), std::memory_order_release);
    m_Code = core::string();
    // Stored last, with release order: a thread that sees the pointer through the acquiring load
    // also sees the parameters and input mask written before it.
    m_DeviceProgram.store(program, std::memory_order_release);
}

void DestroyShaderSubProgram(ShaderSubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    // The device is told while the variant is still whole; its destructor then frees the device
    // program.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DestroySubProgram(subProgram);
    TRELM_DELETE(subProgram, kMemShader);
}
