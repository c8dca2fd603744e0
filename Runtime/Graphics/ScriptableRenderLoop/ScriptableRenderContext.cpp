/*
 * Provides the working storage for a script render pipeline and makes the call into script. The
 * constructor sets up page memory, reserves the command list and tries to have the shared blit
 * material ready; InvokeRenderPipeline records the cameras' IDs, checks the pipeline asset, calls
 * the managed method and has the cameras' one-frame renderers released. The destructor gives back
 * what the context gathered. Two statics outlive a context: the blit material's ID and the flag of
 * a running call, which RenderPipelineCallScope sets and restores.
 */
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext"

namespace ScriptableRenderContextDetail
{
    constexpr size_t kCommandListCapacity = 128;
    constexpr uint32_t kBlitMaterialHideFlags = 61;

    // The blit material's instance ID (0: none yet); the object lives to the end of the process.
    int32_t s_BlitMaterial = 0;
    bool s_InRender = false;

    // Lets the pages be initialised inside the constructor's initialiser list, because m_Cursor is
    // built from them before the body runs. This depends on m_Pages being declared ahead of
    // m_Cursor.
    PageAllocator& Initialized(PageAllocator& pages)
    {
        pages.Init("ScriptableRenderContext", kMemTempJobAlloc);
        return pages;
    }

    // Whether the settings' asset is of the class "DoRenderLoop_Internal" takes (the settings
    // may name any script data asset). Null passes: the manager then ends its pipeline.
    bool IsPipelineAsset(ScriptingObjectPtr asset, ScriptingMethodPtr method)
    {
        if (asset == nullptr)
            return true;
        // The expected class is read from the method's first parameter, so the check follows the
        // script signature instead of a class name kept here.
        ScriptingClassPtr expected = Scripting::GetClassFromType(Scripting::GetMethodParamType(method, 0));
        ScriptingClassPtr actual = Scripting::GetObjectClass(asset);
        if (actual == expected || Scripting::IsSubclassOf(actual, expected))
            return true;
        TRELM_ERROR("The graphics settings' render pipeline asset is not a render pipeline asset: no pipeline renders.");
        return false;
    }

    // The argument "DoRenderLoop_Internal" receives for the context: one field, its address.
    struct ContextArgument
    {
        ScriptableRenderContext* context;
    };
}

using namespace ScriptableRenderContextDetail;

// The old flag is copied before the body overwrites it. With two nested scopes the outer saves
// false and the inner saves true; closing the inner writes true, closing the outer writes false.
RenderPipelineCallScope::RenderPipelineCallScope() : m_WasRendering(s_InRender)
{
    s_InRender = true;
}

RenderPipelineCallScope::~RenderPipelineCallScope()
{
    s_InRender = m_WasRendering;
}

ScriptableRenderContext::ScriptableRenderContext()
    : m_Cursor(Initialized(m_Pages))
    , m_Commands(kMemTempAlloc)
    , m_TemporaryRenderTextures(kMemTempAlloc)
    , m_CommandBuffers(kMemTempAlloc)
    , m_CullResults(kMemTempJobAlloc)
{
    if (m_Commands.capacity() < kCommandListCapacity)
        m_Commands.reserve(kCommandListCapacity, true);
    // Tests the object and not just the ID: an ID that no longer resolves to a material leads to a
    // new one being made.
    if (GetBlitMaterial() != nullptr)
        return;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(core::string("Hidden/BlitCopyWithDepth")) : nullptr;
    if (shader == nullptr)
    {
        TRELM_ERROR("Unable to use Blit. Shader is not yet initialized!");
        return;
    }
    Material* material = Material::CreateMaterial(*shader, kBlitMaterialHideFlags);
    s_BlitMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

// Each queued buffer loses the one reference the context took, so a buffer its creator still holds
// survives. The lists are cleared right after their entries are given up, leaving no stale
// pointers in them.
ScriptableRenderContext::~ScriptableRenderContext()
{
    for (CullResults* results : m_CullResults)
        ReleaseCullResults(results);
    m_CullResults.clear();
    for (RenderingCommandBuffer* buffer : m_CommandBuffers)
        buffer->Release();
    m_CommandBuffers.clear();
    ReleaseTemporaryRTList(m_TemporaryRenderTextures);
    m_Pages.ReleaseAll();
}

void ScriptableRenderContext::ReleaseCullResults(CullResults* results)
{
    // The label has to match the one the results were allocated with, since they are created
    // elsewhere and handed over.
    TRELM_DELETE(results, kMemTempJobAlloc);
}

// Null is ignored. A buffer queued twice is referenced twice and released twice, so its count
// still balances.
void ScriptableRenderContext::AddCommandBuffer(RenderingCommandBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    buffer->AddRef();
    m_CommandBuffers.push_back(buffer);
}

// Ownership passes without a reference count, so a given pointer may be added only once: the
// destructor deletes each entry.
void ScriptableRenderContext::AddCullResults(CullResults* results)
{
    if (results != nullptr)
        m_CullResults.push_back(results);
}

// Looks the ID up on each call instead of keeping a pointer, so callers must be ready for null
// even after a material was made.
Material* ScriptableRenderContext::GetBlitMaterial()
{
    return s_BlitMaterial != 0 ? dynamic_cast<Material*>(Object::IDToPointer(s_BlitMaterial)) : nullptr;
}

// Only the ID is dropped here. Code that wants the material destroyed must fetch and destroy it
// first, because GetBlitMaterial cannot find it afterwards.
void ScriptableRenderContext::CleanupBlitMaterial()
{
    s_BlitMaterial = 0;
}

bool ScriptableRenderContext::IsRendering()
{
    return s_InRender;
}

void ScriptableRenderContext::InvokeRenderPipeline(const dynamic_array<Camera*>& cameras, RenderCallback* callback, void* userData)
{
    // Must be tested before the scope below sets the flag, or each call would report itself as
    // nested.
    if (s_InRender)
        TRELM_ERROR("Recursive rendering is not supported in SRP (are you calling Camera.Render from within a render pipeline?).");
    if (GetMonoManagerPtr() == nullptr)
        return;
    // The pipeline may destroy cameras: they are released by ID afterwards.
    dynamic_array<int32_t> cameraIDs(kMemTempAlloc);
    // Null entries are dropped, so the script array can be shorter than the input: { A, null, B }
    // gives two IDs.
    for (Camera* camera : cameras)
        if (camera != nullptr)
            cameraIDs.push_back(camera->GetInstanceID());
    {
        // A nested call puts back the flag it found, so the outer call stays marked and every
        // further nested call is reported too.
        RenderPipelineCallScope scope;
        m_Callback = callback;
        m_CallbackData = userData;
        const ScriptingClassTable& classes = GetCoreScriptingClasses();
        ScriptingMethodPtr method = classes.GetMethod(CoreScriptingClassSlot::kRenderPipelineManager_DoRenderLoop_Internal);
        ScriptingClassPtr cameraClass = classes.GetClass(CoreScriptingClassSlot::kCamera);
        // The placeholder of a script API not built yet only raises: nothing to call.
        ScriptingObjectPtr asset = GetRenderPipelineInstance();
        // The order matters: IsPipelineAsset reads the method's parameter, so the method is
        // checked first, and its error is logged only when everything else needed for the call is
        // there.
        if (method != nullptr && !Scripting::IsPlaceholderMethod(method) && cameraClass != nullptr && IsPipelineAsset(asset, method))
        {
            ScriptingArrayPtr array = Scripting::NewArray(cameraClass, sizeof(ScriptingObjectPtr), int(cameraIDs.size()));
            for (size_t i = 0; i < cameraIDs.size(); ++i)
                Scripting::SetArrayElement(array, int(i), Scripting::ScriptingWrapperFor(Object::IDToPointer(cameraIDs[i])));
            ContextArgument argument{ this };
            ScriptingInvocation invocation(method);
            // Arguments go in the order of the managed method's parameters: the asset, whose class
            // was checked against parameter 0, then the cameras, then the context.
            invocation.AddObject(asset);
            invocation.AddArray(array);
            invocation.AddStruct(&argument);
            invocation.Invoke();
        }
    }
    // Runs whether or not a pipeline was called, and after the scope has closed, so the flag is
    // already back to its earlier value.
    ReleaseCameraTemporaryObjects(cameraIDs);
}
