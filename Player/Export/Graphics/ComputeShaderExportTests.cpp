// The script API's compute shaders through their internal calls: a kernel found by name, and a
// missing one logged by the engine and raised to the script with the same name.
#include "Player/Export/ExportTestSupport.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Scripts/Engine/Core/Cubemap.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Each test starts with a shader of one variant that holds two kernels, "Clear" at index 0 and
    // "Blur" at index 1. The device, the pass context and the capability bits are global state, so
    // TearDown has to put back what SetUp changed.
    class ComputeShaderExportTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // Saved before the next line adds a bit, so TearDown restores the exact earlier value
            // instead of clearing a bit that may have been set already.
            m_SavedCaps = GetGraphicsCaps().shaderCaps;
            GetGraphicsCaps().shaderCaps |= 0x4000u;
            SetGfxDevice(&m_Device);
            ShaderPassContext::CreateGlobal();
            m_Shader = CreateObjectFromCode<ComputeShader>();
            // Emptied first, so the variant added below is the only one and its kernel order
            // decides the indices the tests expect.
            m_Shader->GetVariants().clear();
            ComputeShaderVariant& variant = m_Shader->GetVariants().emplace_back();
            variant.targetRenderer = 4;
            for (const char* name : {"Clear", "Blur"})
            {
                ComputeShaderKernel& kernel = variant.kernels.emplace_back();
                kernel.name.Init(name);
                kernel.code.push_back(1);
                kernel.threadGroupSize[0] = kernel.threadGroupSize[1] = kernel.threadGroupSize[2] = 1;
            }
            // Called only once the variant and both kernels are complete.
            m_Shader->AwakeFromLoad(0);
        }
        void TearDown() override
        {
            // Null when a test has destroyed the shader itself; destroying it again would act on a
            // dead object.
            if (m_Shader != nullptr)
                Object::DestroyObject(m_Shader);
            ShaderPassContext::DestroyGlobal();
            SetGfxDevice(nullptr);
            GetGraphicsCaps().shaderCaps = m_SavedCaps;
            Fixture::TearDown();
        }
        TrelmEngine::ComputeShader* Script() { return static_cast<TrelmEngine::ComputeShader*>(Scripting::ScriptingWrapperFor(m_Shader)); }

        RecordingGfxDevice m_Device;
        ComputeShader* m_Shader = nullptr;
        uint32_t m_SavedCaps = 0;
    };
}

TEST_F(ComputeShaderExportTests, KernelsAreFoundByNameAndAMissingOneRaisesWithItsName)
{
    EXPECT_EQ(0, Script()->FindKernel(Tarnix::String::New("Clear")));
    EXPECT_EQ(1, Script()->FindKernel(Tarnix::String::New("Blur")));
    TestLogCapture log;
    EXPECT_EQ("System.ArgumentException: Kernel 'Sharpen' not found.", ExportTest::RaisedBy([&] { Script()->FindKernel(Tarnix::String::New("Sharpen")); }));
    EXPECT_EQ((std::vector<std::string>{"Kernel 'Sharpen' not found"}), log.Errors());
}

TEST_F(ComputeShaderExportTests, ADestroyedShaderRaisesTheNullReferenceError)
{
    // The wrapper is fetched while the shader is alive, because Script() goes through m_Shader.
    // The call below then uses a wrapper that has outlived its native object.
    TrelmEngine::ComputeShader* script = Script();
    Object::DestroyObject(m_Shader);
    m_Shader = nullptr;
    EXPECT_EQ("System.NullReferenceException: ", ExportTest::RaisedBy([&] { script->FindKernel(Tarnix::String::New("Clear")); }));
}
