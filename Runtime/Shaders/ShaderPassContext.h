#pragma once
// ShaderPassContext: what applying a pass reads besides the material: the keywords in effect,
// the global property values and whether the pass sets its stencil state. One global context
// lives from graphics start-up to shutdown; callers that need other keywords or values for a
// while work on a copy. No lock: main thread.

#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

struct ShaderPassContext
{
    ShaderPassContext();

    // Copies every field of source; the sheet by value.
    void CopyFrom(const ShaderPassContext& source);

    static void CreateGlobal();
    static void DestroyGlobal();

    // Never read by the shaders: zeroed and copied only.
    uint32_t reserved = 0;
    ShaderKeywordSet m_Keywords;
    ShaderPropertySheet m_Properties;
    bool m_ApplyStencilState = true;
    // Set while a command buffer runs (RenderingCommandBuffer::ExecuteCommands).
    bool m_CommandBufferExecution = false;
};

// The global context; only between CreateGlobal and DestroyGlobal.
ShaderPassContext& GetDefaultPassContext();
// The same, or null outside graphics (tools that load shaders without starting them).
ShaderPassContext* GetDefaultPassContextIfAny();
