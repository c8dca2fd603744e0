/*
 * Checks a new global context's starting values and that CopyFrom yields a context whose keywords,
 * properties and stencil flag change independently of the source.
 */
#include "Runtime/Shaders/ShaderPassContext.h"

#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <gtest/gtest.h>

TEST(ShaderPassContextTests, TheGlobalContextStartsEmptyWithStencilOn)
{
    ShaderPassContext::CreateGlobal();
    ShaderPassContext& global = GetDefaultPassContext();
    EXPECT_EQ(0u, global.reserved);
    EXPECT_TRUE(global.m_Keywords.IsEmpty());
    EXPECT_EQ(0, global.m_Properties.GetEntryCount());
    EXPECT_EQ(1, global.m_Properties.GetRefCount());
    EXPECT_TRUE(global.m_ApplyStencilState);
    // Resets the static pointer, so another test in this process can create its own global
    // context.
    ShaderPassContext::DestroyGlobal();
}

TEST(ShaderPassContextTests, ChangingACopyLeavesItsSource)
{
    FastPropertyName time;
    time.Init("_GlobalFloat");
    ShaderPassContext source;
    source.m_Keywords.Enable(4);
    source.m_Properties.SetFloat(time.index, 0, 1.0f);
    ShaderPassContext copy;
    copy.CopyFrom(source);
    // Keyword 4 was enabled before the copy and must appear in it; keyword 7 and the value 2.0
    // come after it and must not reach the source.
    copy.m_Keywords.Enable(7);
    copy.m_Properties.SetFloat(time.index, 0, 2.0f);
    copy.m_ApplyStencilState = false;

    EXPECT_TRUE(copy.m_Keywords.IsEnabled(4));
    EXPECT_FALSE(source.m_Keywords.IsEnabled(7));
    EXPECT_EQ(1.0f, source.m_Properties.GetFloat(source.m_Properties.FindEntry(time.index, kShaderPropFloat)));
    EXPECT_EQ(2.0f, copy.m_Properties.GetFloat(copy.m_Properties.FindEntry(time.index, kShaderPropFloat)));
    EXPECT_TRUE(source.m_ApplyStencilState);
}
