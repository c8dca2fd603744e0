/*
 * Connects the script command buffer to the engine's RenderingCommandBuffer. Creation returns a
 * new native buffer for the script object to hold; the other calls fetch that buffer from the
 * object through Self, convert their arguments and pass them to the recording. Release empties the
 * object's field, after which Self raises for any further call. The table at the end pairs script
 * signatures with these functions, and GetCommandBufferBindings hands it out.
 */
#include "Player/Export/Graphics/CommandBufferExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/Material.h"

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace CommandBufferCalls
{
    // TrelmEngine.Rendering.RenderTargetIdentifier as script code lays it out.
    struct ManagedTargetIdentifier
    {
        // The order and size of the fields must match the script struct, because the argument is
        // read through a bare pointer as this type.
        int32_t type;
        int32_t nameID;
    };

    // Raising does not return, so the dereference is reached only with a buffer. The callers use
    // it before they look at other arguments, so a bad receiver is reported first.
    RenderingCommandBuffer& Self(ScriptingObjectPtr self)
    {
        void* buffer = Marshalling::GetHandleBackedPtr(self);
        if (buffer == nullptr)
            Scripting::RaiseNullReferenceException();
        return *static_cast<RenderingCommandBuffer*>(buffer);
    }

    template<class T>
    T& ObjectOrRaise(ScriptingObjectPtr reference, const char* parameter)
    {
        ::Object* object = Scripting::GetNativePtrFromScriptWrapper(reference);
        // A reference without a native object and an object of another type end in the same
        // ArgumentNullException. Types derived from T pass, and the check is what makes the cast
        // below valid.
        if (object == nullptr || !object->IsDerivedFrom(T::GetTypeStatic()))
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException(parameter));
        return *static_cast<T*>(object);
    }

    // The type number is carried over unchanged, so the script enum and the native built-in types
    // must use the same values.
    RenderTargetIdentifier TargetArgument(const void* managed)
    {
        const ManagedTargetIdentifier from = Marshalling::ReadInjectedArgument<ManagedTargetIdentifier>(managed);
        RenderTargetIdentifier target;
        target.builtinType = from.type;
        target.nameID = from.nameID;
        return target;
    }

    void* Bind_CommandBuffer_InitBuffer(ScriptingObjectPtr)
    {
        // The receiver is not used, as it holds no buffer yet. The new buffer starts with one
        // reference, which belongs to the script object.
        return RenderingCommandBuffer::Create(kMemRenderer);
    }

    // The field is cleared before the count drops: a second release finds nothing.
    void Bind_CommandBuffer_ReleaseBuffer(ScriptingObjectPtr self)
    {
        // Fetched before the field is cleared, since afterwards the script object no longer leads
        // to the buffer.
        RenderingCommandBuffer& buffer = Self(self);
        Marshalling::SetHandleBackedPtr(self, nullptr);
        buffer.Release();
    }

    void Bind_CommandBuffer_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        RenderingCommandBuffer& buffer = Self(self);
        Marshalling::StringArgument text(name);
        // A null name becomes an empty one. The converted string is a temporary that lives until
        // the end of this statement, so the pointer is valid only during the call.
        buffer.SetName(text.IsNull() ? "" : text.ToCoreString().c_str());
    }

    void Bind_CommandBuffer_Internal_DrawMesh_Injected(ScriptingObjectPtr self, ScriptingObjectPtr mesh, const void* matrix, ScriptingObjectPtr material,
                                                       int32_t submeshIndex, int32_t shaderPass)
    {
        RenderingCommandBuffer& buffer = Self(self);
        // The mesh is checked before the material, so with both null the error names the mesh.
        // Both checks come before the recording, so a refused draw adds no command.
        Mesh& drawn = ObjectOrRaise<Mesh>(mesh, "mesh");
        Material& with = ObjectOrRaise<Material>(material, "material");
        buffer.DrawMesh(&drawn, Marshalling::ReadInjectedArgument<Matrix4x4f>(matrix), &with, submeshIndex, shaderPass);
    }

    // The depth buffer's bits as the descriptor's depth format: 0 none, up to 16 a 16-bit one.
    void Bind_CommandBuffer_GetTemporaryRT(ScriptingObjectPtr self, int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer)
    {
        RenderingCommandBuffer& buffer = Self(self);
        RenderTextureDesc desc;
        desc.width = width;
        desc.height = height;
        // Negative counts as none, and anything above 16 gets the 24-bit format with stencil: 17,
        // 24 and 32 all end there.
        desc.depthFormat = depthBuffer <= 0 ? kRTDepthNone : depthBuffer <= 16 ? kRTDepth16 : kRTDepth24Stencil;
        buffer.GetTemporaryRT(nameID, desc);
    }

    void Bind_CommandBuffer_ReleaseTemporaryRT(ScriptingObjectPtr self, int32_t nameID) { Self(self).ReleaseTemporaryRT(nameID); }

    void Bind_CommandBuffer_Blit_Identifier_Injected(ScriptingObjectPtr self, const void* source, const void* destination, ScriptingObjectPtr material,
                                                     int32_t pass)
    {
        RenderingCommandBuffer& buffer = Self(self);
        ::Object* object = Scripting::GetNativePtrFromScriptWrapper(material);
        // Unlike a draw, a blit may go without a material: null or an object of another type is
        // passed on as null instead of raising.
        Material* with = object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic()) ? static_cast<Material*>(object) : nullptr;
        buffer.Blit(TargetArgument(source), TargetArgument(destination), with, pass);
    }

    // The strings must match the script declarations exactly. A struct passed by address is marked
    // with &, and its function takes a const void*. Instance calls do not list the receiver, so
    // ReleaseTemporaryRT(System.Int32) belongs to a function with two parameters.
    const InternalCallBinding kCommandBufferBindings[] = {
        {"TrelmEngine.Rendering.CommandBuffer::InitBuffer(TrelmEngine.Rendering.CommandBuffer)", BindingFunction(&Bind_CommandBuffer_InitBuffer)},
        {"TrelmEngine.Rendering.CommandBuffer::ReleaseBuffer()", BindingFunction(&Bind_CommandBuffer_ReleaseBuffer)},
        {"TrelmEngine.Rendering.CommandBuffer::set_name(System.String)", BindingFunction(&Bind_CommandBuffer_set_name)},
        {"TrelmEngine.Rendering.CommandBuffer::Internal_DrawMesh_Injected(TrelmEngine.Mesh,TrelmEngine.Matrix4x4&,TrelmEngine.Material,System.Int32,System.Int32)",
         BindingFunction(&Bind_CommandBuffer_Internal_DrawMesh_Injected)},
        {"TrelmEngine.Rendering.CommandBuffer::GetTemporaryRT(System.Int32,System.Int32,System.Int32,System.Int32)",
         BindingFunction(&Bind_CommandBuffer_GetTemporaryRT)},
        {"TrelmEngine.Rendering.CommandBuffer::ReleaseTemporaryRT(System.Int32)", BindingFunction(&Bind_CommandBuffer_ReleaseTemporaryRT)},
        {"TrelmEngine.Rendering.CommandBuffer::Blit_Identifier_Injected(TrelmEngine.Rendering.RenderTargetIdentifier&,TrelmEngine.Rendering.RenderTargetIdentifier&,TrelmEngine.Material,System.Int32)",
         BindingFunction(&Bind_CommandBuffer_Blit_Identifier_Injected)},
    };

    // The count is taken from the array, so a new row needs no second change here.
    const InternalCallBindingTable kCommandBufferTable = {"Runtime/Export/Graphics/CommandBufferExport", kCommandBufferBindings,
                                                          sizeof(kCommandBufferBindings) / sizeof(kCommandBufferBindings[0])};
}

const InternalCallBindingTable& GetCommandBufferBindings()
{
    return CommandBufferCalls::kCommandBufferTable;
}
