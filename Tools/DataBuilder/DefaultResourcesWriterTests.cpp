#include "Tools/DataBuilder/DefaultResourcesWriter.h"

#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    class DefaultResourcesWriterTests : public PersistentFileTest {};
}

// The built-in resource table finds the builder's error and clear shaders under their names and
// identifiers.
TEST_F(DefaultResourcesWriterTests, TheBuiltinTableLoadsTheErrorAndClearShaders)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(BuildDefaultResources(m_Scratch.Path().c_str(), bytes));
    m_Scratch.Write(kDefaultResourcesFileName, std::string(bytes.begin(), bytes.end()));
    m_Manager.SetPathRemap("library/trelm default resources", (m_Scratch / kDefaultResourcesFileName).c_str());

    BuiltinResourceManager table(kMemResource);
    table.RegisterBuiltinResources();
    TestLogCapture log;
    Shader* shader = dynamic_cast<Shader*>(table.GetResource(Shader::GetTypeStatic(), "Internal-ErrorShader.shader"));
    ASSERT_NE(nullptr, shader);
    EXPECT_STREQ("Internal-ErrorShader.shader", shader->GetName());
    Shader* clear = dynamic_cast<Shader*>(table.GetResource(Shader::GetTypeStatic(), "Internal-Clear.shader"));
    ASSERT_NE(nullptr, clear);
    EXPECT_STREQ("Internal-Clear.shader", clear->GetName());
    ExpectNothingLogged(log);
    table.DestroyAllLoaded();
}
