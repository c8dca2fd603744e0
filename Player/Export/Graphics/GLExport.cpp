#include "Player/Export/Graphics/GLExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Runtime/Rendering/RenderNodes/GLImmediate.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstdint>

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace GLCalls
{
    // An unknown mode raises ArgumentException and opens no primitive.
    void Bind_GL_Begin(int32_t mode) { GLBegin(mode); }
    void Bind_GL_End() { GLEnd(); }
    // Outside a begin the device ignores vertices and colours.
    void Bind_GL_Vertex3(float x, float y, float z) { GetGfxDevice().ImmediateVertex(x, y, z); }
    void Bind_GL_ImmediateColor(float r, float g, float b, float a) { GetGfxDevice().ImmediateColor(r, g, b, a); }

    const InternalCallBinding kGLBindings[] = {
        {"TrelmEngine.GL::Begin(System.Int32)", BindingFunction(&Bind_GL_Begin)},
        {"TrelmEngine.GL::End()", BindingFunction(&Bind_GL_End)},
        {"TrelmEngine.GL::Vertex3(System.Single,System.Single,System.Single)", BindingFunction(&Bind_GL_Vertex3)},
        {"TrelmEngine.GL::ImmediateColor(System.Single,System.Single,System.Single,System.Single)", BindingFunction(&Bind_GL_ImmediateColor)},
    };

    const InternalCallBindingTable kGLTable = {"Runtime/Export/Graphics/GLExport", kGLBindings, sizeof(kGLBindings) / sizeof(kGLBindings[0])};
}

const InternalCallBindingTable& GetGLBindings()
{
    return GLCalls::kGLTable;
}
