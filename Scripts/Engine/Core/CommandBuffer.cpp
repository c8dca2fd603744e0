/*
 * Wraps an engine command buffer in a script object and passes each recording call on to the
 * engine. m_Ptr ties the two together: Ctor fills it from the engine, Release gives the engine
 * side back and clears it, and the finalizer calls Release for buffers that were never released.
 * Registration has two steps, first the types and later the members of CommandBuffer, and they
 * must run in that order.
 */
#include "Scripts/Engine/Core/CommandBuffer.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine::Rendering
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace CommandBufferCalls
{
using Tarnix::InternalCallSite;

// Each string names a script method with its parameter types, and must agree with the C++
// signature beside it, which the compiler cannot check. InitBuffer lists the buffer as a
// parameter; the other calls take it as the instance, so their strings leave it out.
InternalCallSite<void*(CommandBuffer*)> s_InitBuffer("TrelmEngine.Rendering.CommandBuffer::InitBuffer(TrelmEngine.Rendering.CommandBuffer)");
InternalCallSite<void(CommandBuffer*)> s_ReleaseBuffer("TrelmEngine.Rendering.CommandBuffer::ReleaseBuffer()");
InternalCallSite<void(CommandBuffer*, Tarnix::String*)> s_SetName("TrelmEngine.Rendering.CommandBuffer::set_name(System.String)");
// The & after Matrix4x4 marks an argument passed by address, hence the pointer in the C++
// signature.
InternalCallSite<void(CommandBuffer*, Mesh*, const Matrix4x4*, Material*, int32_t, int32_t)> s_DrawMesh(
    "TrelmEngine.Rendering.CommandBuffer::Internal_DrawMesh_Injected(TrelmEngine.Mesh,TrelmEngine.Matrix4x4&,TrelmEngine.Material,System.Int32,System.Int32)");
InternalCallSite<void(CommandBuffer*, int32_t, int32_t, int32_t, int32_t)> s_GetTemporaryRT(
    "TrelmEngine.Rendering.CommandBuffer::GetTemporaryRT(System.Int32,System.Int32,System.Int32,System.Int32)");
InternalCallSite<void(CommandBuffer*, int32_t)> s_ReleaseTemporaryRT("TrelmEngine.Rendering.CommandBuffer::ReleaseTemporaryRT(System.Int32)");
InternalCallSite<void(CommandBuffer*, const RenderTargetIdentifier*, const RenderTargetIdentifier*, Material*, int32_t)> s_Blit(
    "TrelmEngine.Rendering.CommandBuffer::Blit_Identifier_Injected(TrelmEngine.Rendering.RenderTargetIdentifier&,TrelmEngine.Rendering.RenderTargetIdentifier&,TrelmEngine.Material,System.Int32)");
} // namespace CommandBufferCalls

// Creates a buffer from C++ in the order allocate, construct, name. Ctor comes before SetName so
// that the engine side exists when the name is set. A null name skips the naming call altogether.
CommandBuffer* CommandBuffer::New(Tarnix::String* name)
{
    auto* buffer = static_cast<CommandBuffer*>(StaticClass()->NewObject());
    // A failed allocation becomes an exception here, so callers never receive null.
    if (buffer == nullptr)
        throw std::bad_alloc();
    buffer->Ctor();
    if (name != nullptr)
        buffer->SetName(name);
    return buffer;
}

// Also registered as the script constructor. It should run once per object, since a second run
// would overwrite the pointer from the first.
void CommandBuffer::Ctor() { m_Ptr = CommandBufferCalls::s_InitBuffer(this); }

void CommandBuffer::Release()
{
    // Makes a repeated Release do nothing, including the finalizer's call after an explicit one.
    if (m_Ptr == nullptr)
        return;
    CommandBufferCalls::s_ReleaseBuffer(this);
    // Cleared only after the call, because the engine is handed the object and not the pointer
    // itself.
    m_Ptr = nullptr;
}

void CommandBuffer::Finalize() { Release(); }

void CommandBuffer::SetName(Tarnix::String* name) { CommandBufferCalls::s_SetName(this, name); }

void CommandBuffer::DrawMesh(Mesh* mesh, Matrix4x4 matrix, Material* material, int32_t submeshIndex, int32_t shaderPass)
{
    // matrix is this function's own copy, so its address is good only until the call returns.
    CommandBufferCalls::s_DrawMesh(this, mesh, &matrix, material, submeshIndex, shaderPass);
}

void CommandBuffer::GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer)
{
    CommandBufferCalls::s_GetTemporaryRT(this, nameID, width, height, depthBuffer);
}

void CommandBuffer::ReleaseTemporaryRT(int32_t nameID) { CommandBufferCalls::s_ReleaseTemporaryRT(this, nameID); }

void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination, Material* material, int32_t pass)
{
    // Both identifiers are local copies passed by address, as the matrix is in DrawMesh.
    CommandBufferCalls::s_Blit(this, &source, &destination, material, pass);
}

void RegisterCommandBufferClass(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Identifier = RenderTargetIdentifier;
    constexpr const char* kNamespace = "TrelmEngine.Rendering";
    ClassBuilder<CameraEvent>(coreModule, kNamespace, "CameraEvent");
    ClassBuilder<BuiltinRenderTextureType>(coreModule, kNamespace, "BuiltinRenderTextureType");
    // The two implicit conversions let scripts pass either a built-in texture type or an integer
    // name ID where an identifier is wanted.
    ClassBuilder<RenderTargetIdentifier>(coreModule, kNamespace, "RenderTargetIdentifier", kValueType)
        .Field("m_Type", &RenderTargetIdentifier::m_Type, FieldAttributes::Private)
        .Field("m_NameID", &RenderTargetIdentifier::m_NameID, FieldAttributes::Private)
        .Method("op_Implicit", Static<Identifier(BuiltinRenderTextureType)>(&RenderTargetIdentifier::Of))
        .Method("op_Implicit", Static<Identifier(int32_t)>(&RenderTargetIdentifier::Of));
    // Only the bare class is created here, so signatures can already name it before its members
    // are added.
    ClassBuilder<CommandBuffer>(coreModule, kNamespace, "CommandBuffer", TypeAttributes::Public | TypeAttributes::Sealed);
}

void RegisterCommandBufferMembers()
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    using Identifier = RenderTargetIdentifier;
    // Extend adds to the class made by RegisterCommandBufferClass, which must have run. m_Ptr is a
    // plain pointer in C++, so its script type, IntPtr, is given explicitly. The shorter DrawMesh
    // and Blit forms are registered as overloads of their own, each picked by its Member
    // signature.
    ClassBuilder<CommandBuffer>::Extend(CommandBuffer::StaticClass())
        .FieldAs("m_Ptr", &CommandBuffer::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method(".ctor", &CommandBuffer::Ctor, kConstructor)
        .Method("Release", &CommandBuffer::Release)
        .Method("Dispose", &CommandBuffer::Dispose)
        .Method("set_name", &CommandBuffer::SetName, kAccessor)
        .Method("DrawMesh", Member<CommandBuffer, void(Mesh*, Matrix4x4, Material*, int32_t, int32_t)>(&CommandBuffer::DrawMesh))
        .Method("DrawMesh", Member<CommandBuffer, void(Mesh*, Matrix4x4, Material*)>(&CommandBuffer::DrawMesh))
        .Method("GetTemporaryRT", &CommandBuffer::GetTemporaryRT)
        .Method("ReleaseTemporaryRT", &CommandBuffer::ReleaseTemporaryRT)
        .Method("Blit", Member<CommandBuffer, void(Identifier, Identifier, Material*, int32_t)>(&CommandBuffer::Blit))
        .Method("Blit", Member<CommandBuffer, void(Identifier, Identifier, Material*)>(&CommandBuffer::Blit))
        .Method("Blit", Member<CommandBuffer, void(Identifier, Identifier)>(&CommandBuffer::Blit))
        .Finalizer<&CommandBuffer::Finalize>();
}
} // namespace TrelmEngine::Rendering
