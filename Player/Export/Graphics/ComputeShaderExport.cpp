/*
 * Lets script code look up a compute shader's kernel by name. The one bound function converts the
 * name, asks the engine's shader for the index and turns a failed lookup into a script exception;
 * the table lists it under its script signature.
 */
#include "Player/Export/Graphics/ComputeShaderExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#define TRELM_LOG_SOURCE "Runtime/Export/Graphics/ComputeShaderExport"

// Named, not anonymous: files compiled together must not meet each other's helpers.
namespace ComputeShaderCalls
{
    // The engine logs the missing kernel; the script caller gets ArgumentException with the same
    // name, raised once the name's native copy is gone.
    int32_t Bind_ComputeShader_FindKernel(ScriptingObjectPtr self, ScriptingStringPtr name)
    {
        ComputeShader& shader = *ScriptingObjectOfType<ComputeShader>(self).GetPtr();
        // Stays null when the kernel is found, which is how the code after the block tells success
        // from failure.
        ScriptingExceptionPtr exception = nullptr;
        int32_t index = -1;
        {
            Marshalling::StringArgument text(name);
            // A null name is looked up as an empty one.
            const core::string kernelName = text.IsNull() ? core::string() : text.ToCoreString();
            FastPropertyName property;
            // Kernels are searched by the name's property index, not by its text, so the name is
            // turned into a property first.
            property.Init(kernelName.c_str());
            index = shader.FindKernel(property.index);
            if (index < 0)
                exception = Scripting::CreateArgumentException("Kernel '%s' not found.", kernelName.c_str());
        }
        // Raised outside the block, when the strings have already been destroyed; the message was
        // built while the name still existed.
        if (exception != nullptr)
            Scripting::RaiseManagedException(exception);
        return index;
    }

    const InternalCallBinding kComputeShaderBindings[] = {
        {"TrelmEngine.ComputeShader::FindKernel(System.String)", BindingFunction(&Bind_ComputeShader_FindKernel)},
    };

    const InternalCallBindingTable kComputeShaderTable = {TRELM_LOG_SOURCE, kComputeShaderBindings,
                                                          sizeof(kComputeShaderBindings) / sizeof(kComputeShaderBindings[0])};
}

const InternalCallBindingTable& GetComputeShaderBindings()
{
    return ComputeShaderCalls::kComputeShaderTable;
}
