/*
 * Keeps the one global pass context in a file-local pointer and copies contexts field by field.
 * CreateGlobal has to run before GetDefaultPassContext, which dereferences the pointer;
 * GetDefaultPassContextIfAny returns the pointer itself, so callers can test it for null.
 */
#include "Runtime/Shaders/ShaderPassContext.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    ShaderPassContext* s_GlobalContext = nullptr;
}

ShaderPassContext::ShaderPassContext() : m_Properties(kMemShader)
{
}

void ShaderPassContext::CopyFrom(const ShaderPassContext& source)
{
    reserved = source.reserved;
    m_Keywords = source.m_Keywords;
    m_Properties.CopyFrom(source.m_Properties);
    m_ApplyStencilState = source.m_ApplyStencilState;
    m_CommandBufferExecution = source.m_CommandBufferExecution;
}

void ShaderPassContext::CreateGlobal()
{
    TRELM_ASSERT_MSG(s_GlobalContext == nullptr, "The global shader pass context exists already");
    // A second call keeps the existing context, so references already handed out stay valid.
    if (s_GlobalContext == nullptr)
        s_GlobalContext = TRELM_NEW(ShaderPassContext, kMemShader)();
}

void ShaderPassContext::DestroyGlobal()
{
    if (s_GlobalContext == nullptr)
        return;
    TRELM_DELETE(s_GlobalContext, kMemShader);
    // Cleared so that a later CreateGlobal allocates anew.
    s_GlobalContext = nullptr;
}

ShaderPassContext& GetDefaultPassContext()
{
    return *s_GlobalContext;
}

ShaderPassContext* GetDefaultPassContextIfAny()
{
    return s_GlobalContext;
}
