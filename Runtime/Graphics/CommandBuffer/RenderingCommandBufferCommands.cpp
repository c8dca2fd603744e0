// Commands 9-54 of a command buffer's stream: targets, copies, blits, clears, temporaries,
// globals, keywords, matrices, device events and read-backs.
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/DeviceMatrices.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/AsyncGPUReadback/AsyncGPUReadbackManaged.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferState.h"
#include "Runtime/Graphics/CopyTexture/CopyTexture.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/GeneratedTextures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
// Replays the state half of a recorded command buffer. ExecuteStateCommand receives one command's
// type and payload, reads the payload into its data struct and either calls the device, property
// sheet or keyword set directly or passes the struct to a helper. Helpers turn recorded list
// indices, names and instance IDs into live objects at execution time, and a command whose objects
// can't be found is mostly skipped. The shared RenderCommandExecution carries the results between
// commands: temporaries, saved shadow filter modes, and flags saying the render target or scissor
// was touched. Commands depend on those before them, so stream order must be kept.
#define TRELM_LOG_SOURCE "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer"

namespace RenderCommandStateDetail
{
    // The top two bits of a name ID mark a built-in and the lower 30 bits hold its index. For
    // example 0x40000005 masks to kBuiltinVectorName and leaves index 5, while 0x80000005 is
    // matrix 5. An ID of -1 masks to 0xC0000000 and so matches neither kind.
    constexpr uint32_t kBuiltinNameMask = 0xC0000000u;
    constexpr uint32_t kBuiltinVectorName = 0x40000000u;
    constexpr uint32_t kBuiltinMatrixName = 0x80000000u;
    // Works out to 320 keyword bits, so the accepted keyword indices run from 0 to 319;
    // kRenderCommandSetShaderKeyword drops anything outside that range.
    constexpr int kGlobalKeywordBits = 5 * 64;


    // The stream stores rectangles as floats while the device takes integer pixels, so viewport
    // and scissor commands both round through here and equal float rectangles give equal pixel
    // rectangles.
    RectInt ToRectInt(const RenderCommandRectData& rect)
    {
        return RoundRectToRectInt(Rectf(rect.x, rect.y, rect.width, rect.height));
    }

    // Writes to the context's property sheet, the same one ExecuteStateCommand uses as its
    // globals, so a temporary bound here is visible to later commands under the given name.
    void SetGlobalTexture(ShaderPassContext& context, int32_t nameID, const Texture* texture)
    {
        ShaderTexturePropertyName name;
        name.name = nameID;
        context.m_Properties.SetTextureWithDimension(name, texture);
    }

    // Resolves an identifier whose list entry comes from the render-textures list.
    bool ResolveRenderTarget(RenderCommandExecution& execution, const CommandTextureID& id, const char* context, RenderTexture*& out)
    {
        // The list entry is only the starting value. GetAndCheckRT takes the identifier's built-in
        // type and name as well, and its verdict decides whether the command goes on; context
        // names the caller's use of the texture.
        Texture* texture = execution.state.GetRenderTexture(id.index);
        if (!execution.state.GetAndCheckRT(id.builtinType, id.nameID, context, texture))
            return false;
        // Success can still yield null, since the cast drops anything that isn't a RenderTexture.
        // The set-target helpers read null as the back buffer, so callers must test the return
        // value and the pointer separately. On failure out is not written.
        out = dynamic_cast<RenderTexture*>(texture);
        return true;
    }

    // The same from the textures list.
    bool ResolveTexture(RenderCommandExecution& execution, const CommandTextureID& id, const char* context, Texture*& out)
    {
        // Unlike ResolveRenderTarget this writes out before the check, so after a false return the
        // pointer may already have changed and should not be used.
        out = execution.state.GetTexture(id.index);
        return execution.state.GetAndCheckRT(id.builtinType, id.nameID, context, out);
    }

    // Only the two "don't care" values override a surface; any other recorded action leaves the
    // surface's present loadAction and storeAction alone. It has to run before
    // SetActiveRenderTargets so the actions are in place when the surfaces are activated.
    void ApplyActions(RenderSurfaceBase* surface, uint8_t load, uint8_t store)
    {
        // A target may have no color or no depth surface, in which case there is nothing to mark.
        if (surface == nullptr)
            return;
        if (load == kCommandBufferLoadActionDontCare)
            surface->loadAction = kLoadActionDontCare;
        if (store == kCommandBufferStoreActionDontCare)
            surface->storeAction = kStoreActionDontCare;
    }

    // Looks the shader up by instance ID on each command instead of holding a pointer across the
    // recording. An ID of 0, or one that belongs to some other kind of object, gives null, and the
    // compute commands then do nothing.
    ComputeShader* ComputeShaderOf(int32_t instanceID)
    {
        return instanceID != 0 ? dynamic_cast<ComputeShader*>(Object::IDToPointer(instanceID)) : nullptr;
    }

    // The texture by instance ID, else by identifier (created when a render texture), else the
    // engine's default texture; the mip checked against the texture's.
    void SetComputeTexture(RenderCommandExecution& execution, const RenderCommandSetComputeTextureData& command)
    {
        ComputeShader* shader = ComputeShaderOf(command.computeShaderID);
        if (shader == nullptr)
            return;
        const CommandResourceIDComputeOrder& id = command.texture;
        // Takes an instance ID as well as a built-in type and name, so it resolves through the
        // state object directly and not through the list-index helpers above.
        Texture* texture = execution.state.ResolveResourceIdentifier(id.builtinType, id.nameID, id.instanceID, "SetComputeTextureParam");
        // A render texture may have been described but not yet created on the device; it has to
        // exist before its texture ID is read further down.
        if (RenderTexture* target = dynamic_cast<RenderTexture*>(texture))
            RenderTexture::CreateIfNeeded(target);
        // Binding the default 2D texture keeps the shader's slot filled when the identifier
        // resolves to nothing. The command is dropped only if that lookup fails too.
        if (texture == nullptr)
            texture = dynamic_cast<Texture*>(Object::IDToPointer(GetDefaultTextureInstanceID(kRTDimension2D)));
        if (texture == nullptr)
            return;
        int mip = command.mipLevel;
        // Valid levels are 0 to GetMipmapCount() - 1. With 4 levels, mip 3 passes, while mip 4 or
        // -1 logs the error and level 0 is bound instead, so the dispatch still gets a texture.
        if (mip < 0 || mip >= texture->GetMipmapCount())
        {
            TRELM_ERROR("Attempting to bind MIP %d of Texture ID %d as an UAV, but the texture only has %d MIP levels!", mip, texture->GetInstanceID(),
                        texture->GetMipmapCount());
            mip = 0;
        }
        const RenderTexture* renderTexture = dynamic_cast<const RenderTexture*>(texture);
        // Only a render texture with random write enabled can be bound for writing; ordinary
        // textures and other render textures are passed as read-only.
        const bool readOnly = renderTexture == nullptr || !renderTexture->IsRandomWriteEnabled();
        shader->SetTexture(command.kernel, command.nameID, texture->GetTextureID(), texture->GetDimension(), mip, false, readOnly);
    }

    // Binds one color and one depth surface, both taken from the same texture. If the identifier
    // can't be resolved, the active target, the surface actions and targetChanged all stay as they
    // were.
    void SetRenderTarget(RenderCommandExecution& execution, const RenderCommandSetRenderTargetData& command)
    {
        RenderTexture* target = nullptr;
        if (!ResolveRenderTarget(execution, command.target, "SetRenderTarget", target))
            return;
        GfxDevice& device = execution.device;
        // Creation comes before the surfaces are fetched, because they belong to the created
        // texture. A null target passes through and selects the back buffer's two surfaces.
        RenderTexture* created = RenderTexture::CreateIfNeeded(target);
        RenderSurfaceBase* color = created != nullptr ? created->GetColorSurface() : device.GetBackBufferColorSurface();
        RenderSurfaceBase* depth = created != nullptr ? created->GetDepthSurface() : device.GetBackBufferDepthSurface();
        int mip = 0;
        // A texture without mips, and the back buffer, use level 0 whatever was recorded.
        // Otherwise the level is clamped: with 5 levels, a recorded 9 becomes 4 and -2 becomes 0.
        if (created != nullptr && created->HasMipMap())
            mip = std::clamp(command.mipLevel, 0, created->GetMipmapCount() - 1);
        ApplyActions(color, command.colorLoad, command.colorStore);
        ApplyActions(depth, command.depthLoad, command.depthStore);
        // The color argument is an array of surfaces, so the address of the single local pointer
        // serves as an array of one.
        SetActiveRenderTargets(1, &color, depth, created, mip, command.cubeFace, command.depthSlice, 0);
        // Tells the code sharing this execution state that the active target is no longer the one
        // it had before the command.
        execution.targetChanged = true;
    }

    // The variant for several color targets with a separately chosen depth target. It resolves
    // every color and the depth before touching any load or store action, so a failure part way
    // leaves the actions and the active targets unchanged.
    void SetRenderTargetBuffers(RenderCommandExecution& execution, const RenderCommandSetRenderTargetBuffersData& command)
    {
        GfxDevice& device = execution.device;
        // The clamp keeps the loops inside the fixed-size arrays and makes sure at least one color
        // is bound: a recorded count of 0 becomes 1, and anything above the maximum is cut to it.
        const int count = std::clamp(command.colorCount, 1, kCommandBufferMaxColorTargets);
        RenderSurfaceBase* colors[kCommandBufferMaxColorTargets] = {};
        RenderTexture* first = nullptr;
        for (int i = 0; i < count; ++i)
        {
            RenderTexture* texture = nullptr;
            // Colors are stored as parallel arrays of index, type and name, so each identifier is
            // put back together here for the shared resolver.
            const CommandTextureID id = { command.colorIndices[i], command.colorTypes[i], command.colorNames[i] };
            if (!ResolveRenderTarget(execution, id, "SetRenderTarget color buffer", texture))
                return;
            texture = RenderTexture::CreateIfNeeded(texture);
            colors[i] = texture != nullptr ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
            // SetActiveRenderTargets takes a single texture beside the surface array, and color 0
            // stands for the whole set. It stays null when color 0 is the back buffer.
            if (i == 0)
                first = texture;
        }
        RenderTexture* depthTexture = nullptr;
        if (!ResolveRenderTarget(execution, command.depth, "SetRenderTarget depth buffer", depthTexture))
            return;
        depthTexture = RenderTexture::CreateIfNeeded(depthTexture);
        // Depth is resolved independently of the colors, so a texture color can be paired with the
        // back buffer's depth and the other way round.
        RenderSurfaceBase* depth = depthTexture != nullptr ? depthTexture->GetDepthSurface() : device.GetBackBufferDepthSurface();
        for (int i = 0; i < count; ++i)
            ApplyActions(colors[i], command.colorLoad[i], command.colorStore[i]);
        ApplyActions(depth, command.depthLoad, command.depthStore);
        SetActiveRenderTargets(count, colors, depth, first, command.mipLevel, command.cubeFace, command.depthSlice, 0);
        execution.targetChanged = true;
    }

    // The device call is made even when no usable texture was found, with ID 0 in that case. Only
    // a failed resolve returns early and leaves the slot alone.
    void SetRandomWriteTexture(RenderCommandExecution& execution, const RenderCommandSetRandomWriteTextureData& command)
    {
        RenderTexture* texture = nullptr;
        if (!ResolveRenderTarget(execution, command.target, "SetRWTexture target", texture))
            return;
        TextureID id = 0;
        // The check comes before creation, so a texture that can't be written is reported without
        // being created. The ID is read after CreateIfNeeded because creation is what gives the
        // texture its device object.
        if (texture != nullptr && texture->IsRandomWriteEnabled())
        {
            RenderTexture::CreateIfNeeded(texture);
            id = texture->GetTextureID();
        }
        else if (texture != nullptr)
            TRELM_ERROR("CommandBuffer: RenderTexture '%s' cannot be used with SetRandomWriteTarget because it does not have random write enabled", texture->GetName());
        execution.device.SetRandomWriteTargetTexture(command.slot, id);
    }

    // Runs one of four copy forms, chosen by the recorded mode, after resolving both ends from the
    // textures list. The update count goes up only once a copy form has been called.
    void CopyTextureCommand(RenderCommandExecution& execution, const RenderCommandCopyTextureData& command)
    {
        Texture* source = nullptr;
        Texture* destination = nullptr;
        if (!ResolveTexture(execution, command.source, "Copy source", source) || !ResolveTexture(execution, command.destination, "Copy destination", destination))
            return;
        // The destination needs device storage before it can be copied into. The source is not
        // created here.
        if (RenderTexture* target = dynamic_cast<RenderTexture*>(destination))
            RenderTexture::CreateIfNeeded(target);
        // An identifier can pass the check and still have no texture behind it, so the pointers
        // are tested apart from the resolve result.
        if (source == nullptr || destination == nullptr)
            return;
        // Higher modes use more of the recorded fields: 1 copies the whole texture, 2 one element,
        // 3 one mip of an element, and 4 a pixel rectangle of one mip to a destination position.
        // Another mode returns without raising the update count.
        switch (command.mode)
        {
            case 1: CopyTexture(source, destination); break;
            case 2: CopyTexture(source, command.sourceElement, destination, command.destinationElement); break;
            case 3: CopyTexture(source, command.sourceElement, command.sourceMip, destination, command.destinationElement, command.destinationMip); break;
            case 4:
                CopyTexture(source, command.sourceElement, command.sourceMip, command.sourceX, command.sourceY, command.sourceWidth, command.sourceHeight,
                            destination, command.destinationElement, command.destinationMip, command.destinationX, command.destinationY);
                break;
            default: return;
        }
        // Marks the destination's contents as changed for whoever compares update counts;
        // BlitCommand does the same for its destination.
        destination->IncrementUpdateCount();
    }

    // Resolves source and destination, builds the blit flags and then draws with or without a
    // material. The order matters: a source given as the current active target is resolved after
    // the flags are worked out, so it doesn't count as a known source for kBlitSetMainTexture.
    void BlitCommand(RenderCommandExecution& execution, const RenderCommandBlitData& command)
    {
        // Built once on the first blit and reused, which avoids looking the name up for every
        // command.
        static FastPropertyName s_MainTex = [] {
            FastPropertyName name;
            name.Init("_MainTex");
            return name;
        }();
        RenderingCommandBufferState& state = execution.state;
        Texture* source = state.GetTexture(command.source.index);
        bool sourceResolved = true;
        // A source found in the textures list skips the identifier check. Otherwise it is resolved
        // now, unless it is the current active target, which is put off until the flags are set.
        if (source == nullptr && command.source.builtinType != kBuiltinRTCurrentActive)
            sourceResolved = state.GetAndCheckRT(command.source.builtinType, command.source.nameID, "Blit source", source);
        Material* material = state.GetMaterial(command.materialIndex);
        uint32_t flags = 0;
        // When the destination is whatever is already active, the flag is left out so the blit
        // draws into the current target without setting it again.
        if (command.destination.builtinType != kBuiltinRTCurrentActive)
            flags |= kBlitSetActiveTarget;
        // Asks for _MainTex to be set only when there is a source to put there and the material
        // declares the property. For a current-active source not found in the list, source is
        // still null here and the flag stays clear.
        if (source != nullptr && material != nullptr && material->HasProperty(s_MainTex.index))
            flags |= kBlitSetMainTexture;
        // The delayed half of the source lookup. Its result is kept in sourceResolved and tested
        // together with the destination's.
        if (source == nullptr && command.source.builtinType == kBuiltinRTCurrentActive)
            sourceResolved = state.GetAndCheckRT(command.source.builtinType, command.source.nameID, "Blit source", source);
        RenderTexture* destination = nullptr;
        if (!ResolveRenderTarget(execution, command.destination, "Blit destination", destination) || !sourceResolved)
            return;
        int destinationSlice = command.destinationSlice;
        // Drawing into the current target must keep to the slice the device has active, so the
        // recorded slice is ignored in this case.
        if (command.destination.builtinType == kBuiltinRTCurrentActive)
            destinationSlice = execution.device.GetBuiltinState().slice;
        else if (const RenderTexture* sourceRT = dynamic_cast<const RenderTexture*>(source); sourceRT != nullptr && destination != nullptr &&
                 sourceRT->GetDimension() == kRTDimension2DArray && destination->GetDimension() == kRTDimension2DArray &&
                 sourceRT->GetDesc().vrUsage == 2 && destination->GetDesc().vrUsage == 2)
            destinationSlice = -1;
        // The material path uses scale 1 and offset 0 and does not pass the recorded sourceSlice,
        // scale or offset; those take effect only in the plain blit below.
        if (material != nullptr)
            ImageFilterFunctions::BlitWithMaterial(execution.context, source, destination, destinationSlice, *material, command.pass, flags, -1,
                                                   Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        else
            ImageFilterFunctions::Blit(execution.context, source, destination, command.sourceSlice, destinationSlice,
                                       Vector2f(command.scale[0], command.scale[1]), Vector2f(command.offset[0], command.offset[1]), flags);
        // The destination is null for the back buffer, which has no update count to raise.
        if (destination != nullptr)
            destination->IncrementUpdateCount();
        // Set for any blit that gets this far, including one into the current active target, so
        // later code treats the target as changed.
        execution.targetChanged = true;
    }

    // Takes a pooled texture, registers it under the name ID and publishes it as a global texture
    // with the same ID. Later commands can then find it by name and shaders can sample it.
    // ReleaseTemporary is the counterpart.
    void GetTemporary(RenderCommandExecution& execution, const RenderCommandGetTemporaryRTData& command)
    {
        RenderTextureDesc desc = command.desc;
        // Stereo usage is decided at execution, not at recording: vrUsage becomes 2 if the
        // device's stereo state is non-zero and 0 if not. The change is made to a local copy, so
        // the recorded descriptor isn't altered.
        if (command.followStereo != 0)
            desc.vrUsage = execution.device.GetStereoState() != 0 ? 2 : 0;
        RenderTexture* texture = GetRenderBufferManager().GetTextures().GetTempBufferFromDesc(desc);
        if (texture == nullptr)
            return;
        RenderTexture::CreateIfNeeded(texture);
        // The filter mode isn't part of the descriptor handed to the pool, and a reused texture
        // may carry the mode of its last user, so it is set on each request.
        texture->SetFilterModeInternal(int(command.filterMode));
        // The pair keeps both the pointer and the instance ID; the list is what FindTempRTPair
        // searches when the texture is released.
        execution.state.GetActiveTemporaries().push_back(TemporaryRTPair{ command.nameID, texture, texture->GetInstanceID() });
        SetGlobalTexture(execution.context, command.nameID, texture);
    }

    // Gives the texture back to the pool and forgets the name. A name with no active temporary is
    // ignored, so releasing it twice does nothing the second time unless it was requested again in
    // between.
    void ReleaseTemporary(RenderCommandExecution& execution, int32_t nameID)
    {
        TemporaryRTPair* pair = execution.state.FindTempRTPair(nameID);
        if (pair == nullptr)
            return;
        if (pair->texture != nullptr)
            GetRenderBufferManager().GetTextures().ReleaseTempBuffer(pair->texture);
        // Removes the entry in constant time by copying the last pair over it and dropping the
        // tail: releasing A from A, B, C leaves C, B. The list's order therefore means nothing,
        // and pair must not be used after the pop.
        TemporaryRTList& list = execution.state.GetActiveTemporaries();
        *pair = list.back();
        list.pop_back();
    }

    // Sets the view, the projection or both, as the two flags say; a matrix whose flag is 0 keeps
    // its present device value.
    void SetViewProjection(RenderCommandExecution& execution, const RenderCommandSetViewProjectionData& command)
    {
        GfxDevice& device = execution.device;
        if (command.hasProjection == 0)
        {
            if (command.hasView != 0)
                device.SetViewMatrix(ToMatrix4x4(command.view));
        }
        else
        {
            device.SetProjectionMatrix(ToMatrix4x4(command.projection));
            if (command.hasView != 0)
                device.SetViewMatrix(ToMatrix4x4(command.view));
            else
                device.UpdateViewProjectionMatrix();
        }
        // The combined matrix has to be refreshed before the clip planes are recalculated from the
        // device, or the planes would follow the old camera. Both steps run even if neither matrix
        // was supplied.
        device.UpdateViewProjectionMatrix();
        RecalculateDeviceClipPlanes(device);
    }

    // Changes how a depth-format render texture is sampled. Anything that isn't one is skipped
    // without an error from this function.
    void SetShadowSampling(RenderCommandExecution& execution, const RenderCommandSetShadowSamplingData& command)
    {
        CommandTextureID id = command.shadowMap;
        // An index past the end of the recorded list becomes -1, meaning no list entry, and the
        // identifier's type and name decide alone. The cast also turns a negative index into a
        // huge value, so it takes the same path: with 3 entries, 7 and -5 both become -1.
        if (size_t(id.index) >= execution.buffer.GetRenderTextureIDs().size())
            id.index = -1;
        RenderTexture* texture = nullptr;
        if (!ResolveRenderTarget(execution, id, "Shadowmap", texture) || texture == nullptr || !IsDepthFormat(uint32_t(texture->GetColorFormat())))
            return;
        // The filter mode must be saved before the lines below change it, since this entry is the
        // only record of the old value. It is stored with the instance ID, not a pointer, so it
        // doesn't depend on the texture staying alive.
        execution.shadowSampling.push_back({ texture->GetInstanceID(), texture->GetSettings().m_FilterMode });
        texture->SetShadowSamplingMode(command.mode);
        if (command.mode == 1)
            texture->SetFilterModeInternal(0);
    }

    // Packs both textures and the recorded arguments into a record and passes its address to the
    // plugin callback. Textures that can't be resolved don't stop the call; their fields are
    // simply 0.
    void PluginCustomBlit(RenderCommandExecution& execution, const RenderCommandPluginCustomBlitData& command)
    {
        RenderingCommandBufferState& state = execution.state;
        Texture* source = state.ResolveResourceIdentifier(command.source.builtinType, command.source.nameID, command.source.instanceID, "Plugin Custom Blit Source");
        Texture* destination = state.ResolveResourceIdentifier(command.destination.builtinType, command.destination.nameID, command.destination.instanceID,
                                                               "Plugin Custom Blit Destination");
        // This is the memory layout the callback reads, so member order and widths must not
        // change. With usual alignment four padding bytes follow sourceTexture, placing
        // destinationSurface at offset 8.
        struct CustomBlitRecord
        {
            uint32_t sourceTexture;
            uint64_t destinationSurface;
            uint32_t command;
            uint32_t firstArgument;
            uint32_t secondArgument;
        } record = {};
        record.sourceTexture = source != nullptr ? source->GetTextureID() : 0;
        if (RenderTexture* target = dynamic_cast<RenderTexture*>(destination))
        {
            // A depth-format target has its image in the depth surface, so that one is passed;
            // other targets pass their color surface. A destination that isn't a render texture
            // leaves the field at 0.
            RenderSurfaceBase* surface = IsDepthFormat(uint32_t(target->GetColorFormat())) ? target->GetDepthSurface() : target->GetColorSurface();
            record.destinationSurface = uint64_t(reinterpret_cast<uintptr_t>(surface));
        }
        record.command = command.command;
        record.firstArgument = command.firstArgument;
        record.secondArgument = command.secondArgument;
        // The record lives on this function's stack, so its address is valid only until the
        // function returns.
        execution.device.IssuePluginCustomBlit(command.callback, &record);
    }

    // Fills a 32-byte record by hand because the two layouts put the same fields at different
    // offsets. Bytes that a layout doesn't use stay zero.
    void PluginTextureUpdate(RenderCommandExecution& execution, const RenderCommandPluginTextureUpdateData& command)
    {
        uint8_t record[32] = {};
        record[0] = command.layoutSelector;
        // With userData 7 and value 9, selector 0 puts 7 in bytes 16-19 and 9 in bytes 20-23. Any
        // other selector puts 9 in bytes 16-23 as a 64-bit number and 7 in bytes 24-27.
        if (command.layoutSelector == 0)
        {
            std::memcpy(record + 20, &command.value, sizeof(uint32_t));
            std::memcpy(record + 16, &command.userData, sizeof(uint32_t));
        }
        else
        {
            // Widened to 64 bits first so that the copy of eight bytes reads a full variable and
            // the upper half is well defined.
            const uint64_t value = command.value;
            std::memcpy(record + 16, &value, sizeof(value));
            std::memcpy(record + 24, &command.userData, sizeof(uint32_t));
        }
        execution.device.IssuePluginCustomTextureUpdate(command.callback, record);
    }

    // Attaches the callback to a live request; a failed one hands its failure over at once.
    void AttachReadbackCallback(const AsyncGPUReadbackRequest& request, void* callback)
    {
        ScriptingObjectPtr delegate = static_cast<ScriptingObjectPtr>(callback);
        // Only a request the manager can still resolve can hold a callback for later. The rest
        // fall through and are answered here, so a script waiting on the callback isn't left
        // without a reply.
        if (ManagedReadbackRequest* live = ManagedReadbackManager::Resolve(request))
        {
            GetManagedReadbackManager()->SetCallback(live, delegate);
            return;
        }
        if (delegate == nullptr)
            return;
        // The request is a const reference while the invocation takes an address to pass on, so a
        // local copy is used; it stays alive until Invoke returns.
        AsyncGPUReadbackRequest failed = request;
        ScriptingInvocation invocation(delegate, "Invoke");
        invocation.AddStruct(&failed);
        invocation.Invoke();
    }

    void RequestReadback(const RenderCommandBufferReadbackData& command)
    {
        ManagedReadbackManager* manager = GetManagedReadbackManager();
        // Without a manager a default request is used. It goes to AttachReadbackCallback like any
        // other, so the script's callback is dealt with there and needs no separate path here.
        const AsyncGPUReadbackRequest request = manager != nullptr ? manager->RequestBuffer(command.buffer, command.size, command.offset) : AsyncGPUReadbackRequest{};
        AttachReadbackCallback(request, command.callback);
    }

    // Same flow as the buffer overload. Take care with the argument order: each origin is followed
    // by its extent, as x, width, y, height, z, depth.
    void RequestReadback(const RenderCommandTextureReadbackData& command)
    {
        ManagedReadbackManager* manager = GetManagedReadbackManager();
        const AsyncGPUReadbackRequest request =
            manager != nullptr ? manager->RequestTexture(command.texture, int(command.mip), int(command.x), int(command.width), int(command.y), int(command.height),
                                                         int(command.z), int(command.depth), int(command.destinationFormat))
                               : AsyncGPUReadbackRequest{};
        AttachReadbackCallback(request, command.callback);
    }
}

using namespace RenderCommandStateDetail;

// Runs one command. block points at the payload just past whatever identified the type, and
// blockSize is its length in bytes. Each case must read the struct that was recorded for its type,
// because nothing in the payload says which one it is.
void ExecuteStateCommand(RenderCommandExecution& execution, int type, const uint8_t* block, size_t blockSize)
{
    GfxDevice& device = execution.device;
    ShaderPassContext& context = execution.context;
    ShaderPropertySheet& globals = context.m_Properties;
    switch (type)
    {
        case kRenderCommandSetComputeValueParam:
        {
            // The raw value bytes follow the fixed header directly, so they start at block +
            // sizeof(header) and run for header.byteCount bytes.
            const auto header = ReadRenderCommandBlock<RenderCommandSetComputeValueData>(block);
            if (ComputeShader* shader = ComputeShaderOf(header.computeShaderID))
                shader->SetValue(header.nameID, block + sizeof(header), size_t(header.byteCount));
            break;
        }
        case kRenderCommandSetComputeTextureParam:
            SetComputeTexture(execution, ReadRenderCommandBlock<RenderCommandSetComputeTextureData>(block));
            break;
        case kRenderCommandSetComputeBufferParam:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetComputeBufferData>(block);
            if (ComputeShader* shader = ComputeShaderOf(command.computeShaderID))
                shader->SetBuffer(command.kernel, command.nameID, ComputeBufferID(command.bufferHandle));
            break;
        }
        case kRenderCommandDispatchCompute:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandDispatchComputeData>(block);
            ComputeShader* shader = ComputeShaderOf(command.computeShaderID);
            if (shader == nullptr)
                break;
            // An arguments buffer of 0 means the group counts were recorded with the command.
            // Otherwise the counts are read from that buffer at the given offset when the dispatch
            // runs, and the recorded ones are ignored.
            if (command.argumentsBuffer == 0)
                shader->Dispatch(command.kernel, int(command.groupsX), int(command.groupsY), int(command.groupsZ), &context);
            else
                shader->DispatchIndirect(command.kernel, ComputeBufferID(command.argumentsBuffer), command.argumentsOffset, &context);
            break;
        }
        case kRenderCommandCopyCounterValue:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandCopyCounterValueData>(block);
            ComputeBuffer* source = ComputeBuffer::FindByID(ComputeBufferID(command.sourceID));
            ComputeBuffer* destination = ComputeBuffer::FindByID(ComputeBufferID(command.destinationID));
            // Both buffers are looked up by ID at this point, so the copy is skipped if either one
            // no longer exists.
            if (source != nullptr && destination != nullptr)
                ComputeBuffer::CopyCount(source, destination, command.destinationOffset);
            break;
        }
        case kRenderCommandSetRandomWriteTargetBuffer:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetRandomWriteBufferData>(block);
            ComputeBuffer* buffer = ComputeBuffer::FindByID(ComputeBufferID(command.bufferID));
            if (buffer == nullptr)
                break;
            // The counter is reset before the buffer is bound, so shader writes start counting
            // from 0 unless the command asked to keep the earlier count. Buffers without a counter
            // skip the step.
            if (command.preserveCounter == 0 && buffer->HasCounter())
                buffer->SetCounterValue(0);
            device.SetRandomWriteTargetBuffer(int(command.slot), buffer->GetGfxBuffer());
            break;
        }
        case kRenderCommandSetRenderTarget:
            SetRenderTarget(execution, ReadRenderCommandBlock<RenderCommandSetRenderTargetData>(block));
            break;
        case kRenderCommandSetRenderTargetBuffers:
            SetRenderTargetBuffers(execution, ReadRenderCommandBlock<RenderCommandSetRenderTargetBuffersData>(block));
            break;
        case kRenderCommandSetRandomWriteTargetTexture:
            SetRandomWriteTexture(execution, ReadRenderCommandBlock<RenderCommandSetRandomWriteTextureData>(block));
            break;
        case kRenderCommandClearRandomWriteTargets:
            device.ClearRandomWriteTargets();
            break;
        case kRenderCommandSetViewport:
            device.SetViewport(ToRectInt(ReadRenderCommandBlock<RenderCommandRectData>(block)));
            break;
        case kRenderCommandEnableScissor:
            device.SetScissorRect(ToRectInt(ReadRenderCommandBlock<RenderCommandRectData>(block)));
            // Enabling and disabling both set this flag, as either one moves the scissor state
            // away from what it was before the buffer ran.
            execution.scissorTouched = true;
            break;
        case kRenderCommandDisableScissor:
            device.DisableScissor();
            execution.scissorTouched = true;
            break;
        case kRenderCommandCopyTexture:
            CopyTextureCommand(execution, ReadRenderCommandBlock<RenderCommandCopyTextureData>(block));
            break;
        case kRenderCommandConvertTexture:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandConvertTextureData>(block);
            // Both ends come straight from the textures list with no identifier check, so built-in
            // targets and named temporaries aren't looked up for this command.
            Texture* source = execution.state.GetTexture(command.sourceIndex);
            Texture* destination = execution.state.GetTexture(command.destinationIndex);
            if (source != nullptr && destination != nullptr)
                ConvertTexture(source, command.sourceElement, destination, command.destinationElement);
            break;
        }
        case kRenderCommandBlit:
            BlitCommand(execution, ReadRenderCommandBlock<RenderCommandBlitData>(block));
            break;
        case kRenderCommandClearRenderTarget:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandClearRenderTargetData>(block);
            const ColorRGBAf color = { command.color[0], command.color[1], command.color[2], command.color[3] };
            // Clears whatever target is active now, so the result depends on the set-target and
            // blit commands that ran earlier in the stream.
            ClearActiveRenderTarget(command.flags, color, command.depth, int(command.stencil), &globals);
            break;
        }
        case kRenderCommandGetTemporaryRT:
            GetTemporary(execution, ReadRenderCommandBlock<RenderCommandGetTemporaryRTData>(block));
            break;
        case kRenderCommandReleaseTemporaryRT:
            ReleaseTemporary(execution, ReadRenderCommandBlock<RenderCommandNameData>(block).nameID);
            break;
        case kRenderCommandSetSinglePassStereo:
        {
            const int mode = int(ReadRenderCommandBlock<RenderCommandUIntData>(block).value);
            // Skips the device call when the mode is already current, so repeated commands cost no
            // state change.
            if (device.GetStereoState() != mode)
                device.SetSinglePassStereo(mode);
            break;
        }
        case kRenderCommandSetGlobalFloat:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetGlobalFloatData>(block);
            globals.SetFloat(command.nameID, 0, command.value);
            break;
        }
        case kRenderCommandSetGlobalVector:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetGlobalVectorData>(block);
            const Vector4f value(command.value[0], command.value[1], command.value[2], command.value[3]);
            // Built-in vectors live in the device, not in the property sheet, so the tag bits are
            // stripped and the rest used as the index: 0x40000003 sets built-in vector 3. Ordinary
            // names go to the sheet.
            if (command.nameID != -1 && (uint32_t(command.nameID) & kBuiltinNameMask) == kBuiltinVectorName)
                device.SetBuiltinVector(int(uint32_t(command.nameID) & ~kBuiltinNameMask), value);
            else
                globals.SetVector(command.nameID, value, 0);
            break;
        }
        case kRenderCommandSetGlobalMatrix:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetGlobalMatrixData>(block);
            const Matrix4x4f value = ToMatrix4x4(command.value);
            // The same split as for vectors, with the matrix tag: 0x80000002 sets built-in matrix
            // 2 on the device.
            if (command.nameID != -1 && (uint32_t(command.nameID) & kBuiltinNameMask) == kBuiltinMatrixName)
                device.SetBuiltinMatrix(int(uint32_t(command.nameID) & ~kBuiltinNameMask), value);
            else
                globals.SetMatrix(command.nameID, value, 0);
            break;
        }
        case kRenderCommandSetGlobalTexture:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetGlobalTextureData>(block);
            Texture* texture = execution.state.GetTexture(command.texture.index);
            // A built-in type of -1 means the list entry is used as it stands. Any other type goes
            // through GetAndCheckRT, and a failed check leaves the global as it was.
            if (command.texture.builtinType != -1 &&
                !execution.state.GetAndCheckRT(command.texture.builtinType, command.texture.nameID, "SetGlobalTexture", texture))
                break;
            // A null texture doesn't clear the global; the name keeps its earlier binding.
            if (texture != nullptr)
                globals.SetTextureById(command.nameID, int32_t(texture->GetTextureID()), texture->GetDimension(), 0);
            break;
        }
        case kRenderCommandSetGlobalBuffer:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetGlobalBufferData>(block);
            globals.SetBuffer(command.nameID, command.bufferHandle, 0);
            break;
        }
        case kRenderCommandSetGlobalFloatArray:
        case kRenderCommandSetGlobalVectorArray:
        case kRenderCommandSetGlobalMatrixArray:
        {
            const auto header = ReadRenderCommandBlock<RenderCommandSetGlobalArrayData>(block);
            // The three array commands share one payload layout, so the element type is known only
            // from the command type and must be worked out here.
            const int kind = type == kRenderCommandSetGlobalFloatArray ? kShaderPropFloat : type == kRenderCommandSetGlobalVectorArray ? kShaderPropVector : kShaderPropMatrix;
            // Needs a positive count and at least some bytes after the header. An empty array
            // therefore leaves the existing property unchanged instead of clearing it.
            if (header.count > 0 && blockSize > sizeof(header))
                globals.SetArray(header.nameID, kind, block + sizeof(header), header.count);
            break;
        }
        case kRenderCommandSetShaderKeyword:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetShaderKeywordData>(block);
            // The range check comes first because the index goes straight into the keyword bit
            // set: 319 is accepted, 320 and -1 are ignored.
            if (command.keyword < 0 || command.keyword >= kGlobalKeywordBits)
                break;
            if (command.enable != 0)
                context.m_Keywords.Enable(command.keyword);
            else
                context.m_Keywords.Disable(command.keyword);
            break;
        }
        case kRenderCommandSetViewProjectionMatrices:
            SetViewProjection(execution, ReadRenderCommandBlock<RenderCommandSetViewProjectionData>(block));
            break;
        case kRenderCommandSetGlobalDepthBias:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetDepthBiasData>(block);
            device.SetGlobalDepthBias(command.bias, command.slopeBias);
            break;
        }
        case kRenderCommandSetShadowSamplingMode:
            SetShadowSampling(execution, ReadRenderCommandBlock<RenderCommandSetShadowSamplingData>(block));
            break;
        case kRenderCommandIssuePluginEvent:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandPluginEventData>(block);
            // Plain events pass a null data pointer; kRenderCommandIssuePluginEventAndData uses
            // the same device call with the recorded pointer.
            device.InsertCustomMarkerCallback(command.callback, int(command.eventID), nullptr);
            break;
        }
        // Listed explicitly so that sample markers count as known commands, though they do nothing
        // in this function.
        case kRenderCommandBeginSample:
        case kRenderCommandEndSample:
            break;
        case kRenderCommandCreateGPUFence:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandFenceData>(block);
            if (command.fence != nullptr)
                device.InsertGPUFence(command.fence);
            break;
        }
        case kRenderCommandWaitOnGPUFence:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandFenceData>(block);
            if (command.fence != nullptr)
                device.WaitOnGPUFence(command.fence);
            break;
        }
        case kRenderCommandGenerateMips:
            // The texture is found again by ID, so the command does nothing if the ID no longer
            // names a render texture.
            if (RenderTexture* texture = dynamic_cast<RenderTexture*>(Object::IDToPointer(ReadRenderCommandBlock<RenderCommandInstanceIDData>(block).instanceID)))
                texture->GenerateMips();
            break;
        case kRenderCommandResolveAntiAliasedSurface:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandResolveData>(block);
            RenderTexture* source = dynamic_cast<RenderTexture*>(Object::IDToPointer(command.sourceID));
            RenderTexture* target = command.targetID != 0 ? dynamic_cast<RenderTexture*>(Object::IDToPointer(command.targetID)) : nullptr;
            if (source == nullptr)
                break;
            // Target ID 0 means the source resolves its own surface with no separate target. A
            // non-zero ID that no longer names a render texture does nothing, so a lost target
            // isn't mistaken for that form.
            if (target != nullptr)
                source->ResolveAntiAliasedSurface(*target);
            else if (command.targetID == 0)
                source->ResolveAntiAliasedSurface();
            break;
        }
        case kRenderCommandIssuePluginEventAndData:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandPluginEventAndDataData>(block);
            device.InsertCustomMarkerCallback(command.callback, int(command.eventID), command.data);
            break;
        }
        case kRenderCommandIssuePluginCustomBlit:
            PluginCustomBlit(execution, ReadRenderCommandBlock<RenderCommandPluginCustomBlitData>(block));
            break;
        case kRenderCommandIssuePluginTextureUpdate:
            PluginTextureUpdate(execution, ReadRenderCommandBlock<RenderCommandPluginTextureUpdateData>(block));
            break;
        case kRenderCommandSetInvertCulling:
            // The payload is read as a bare byte without a struct; any non-zero value turns
            // inverted culling on.
            device.SetInvertCulling(block[0] != 0);
            break;
        case kRenderCommandRequestBufferAsyncReadback:
            RequestReadback(ReadRenderCommandBlock<RenderCommandBufferReadbackData>(block));
            break;
        case kRenderCommandRequestTextureAsyncReadback:
            RequestReadback(ReadRenderCommandBlock<RenderCommandTextureReadbackData>(block));
            break;
        case kRenderCommandSetGlobalConstantBuffer:
        {
            const auto command = ReadRenderCommandBlock<RenderCommandSetConstantBufferData>(block);
            globals.SetConstantBuffer(command.nameID, command.bufferHandle, command.offset, command.size, 0);
            break;
        }
        // Types without a case here are ignored, with no error and no state changed.
        default:
            break;
    }
}
