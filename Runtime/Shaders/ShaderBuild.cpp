/*
 * Turns a shader's parsed form into its runtime form. CreateShaderImpl goes through
 * BuildShaderImpl, which converts the default properties, then the sub-shaders with their passes,
 * states and programs, then appends the fallback's sub-shaders and removes those that cannot run.
 * Shaders named by use passes, fallbacks and dependencies are looked up through
 * FindShaderForReference, which has them built first, so one build can start others. The keep flag
 * picks where lookups go: the given list as it stands, or the script mapper, with the list cleared
 * and refilled by what is found.
 */
#include "Runtime/Shaders/ShaderBuild.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/DeferredShadingSupport.h"
#include "Runtime/Shaders/GpuPrograms/CreateShaderSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr uint32_t kPropertyFlagGamma = 16;
    constexpr uint32_t kPropertyFlagHDR = 32;
    // IDs from here up are not recorded in a pass's property names.
    constexpr int32_t kFirstBuiltinID = 0x40000000;
    constexpr size_t kMaxShaderNameLength = 255;

    // A stored value is either a number or the name of a property. With a name index of -1 the
    // number counts, so 4 stays 4. With a name, say index 37, the stored number is dropped and the
    // value is 0.
    ShaderBoundValue Convert(const SerializedShaderFloatValue& value)
    {
        ShaderBoundValue bound;
        bound.nameID = value.name.index;
        bound.value = value.name.index == -1 ? value.val : 0.0f;
        return bound;
    }

    ShaderStencilOpValues Convert(const SerializedStencilOp& op)
    {
        ShaderStencilOpValues values;
        values.pass = Convert(op.pass);
        values.fail = Convert(op.fail);
        values.zFail = Convert(op.zFail);
        values.comp = Convert(op.comp);
        return values;
    }

    // 0 stands for a missing tag, so callers cannot tell it from a tag stored with the value 0.
    int32_t FindTag(const SerializedTagMap& map, int32_t tag)
    {
        auto found = map.tags.find(tag);
        return found != map.tags.end() ? found->second : 0;
    }

    void ConvertPassState(const SerializedShaderState& source, ShaderPassState& state, dynamic_array<int32_t>& names)
    {
        state.zClip = Convert(source.zClip);
        state.zTest = Convert(source.zTest);
        state.zWrite = Convert(source.zWrite);
        state.culling = Convert(source.culling);
        state.offsetFactor = Convert(source.offsetFactor);
        state.offsetUnits = Convert(source.offsetUnits);
        state.alphaToMask = Convert(source.alphaToMask);
        state.separateBlend = source.rtSeparateBlend;
        // Without separate blending only entry 0 is converted; the other targets keep what they
        // were created with.
        const int targets = source.rtSeparateBlend ? kShaderRenderTargetCount : 1;
        for (int i = 0; i < targets; ++i)
        {
            const SerializedShaderRTBlendState& blend = source.rtBlend[i];
            ShaderBlendTargetValues& target = state.blendTargets[i];
            target.srcBlend = Convert(blend.srcBlend);
            target.destBlend = Convert(blend.destBlend);
            target.srcBlendAlpha = Convert(blend.srcBlendAlpha);
            target.destBlendAlpha = Convert(blend.destBlendAlpha);
            target.blendOp = Convert(blend.blendOp);
            target.blendOpAlpha = Convert(blend.blendOpAlpha);
            target.colMask = Convert(blend.colMask);
        }
        state.stencilOp = Convert(source.stencilOp);
        state.stencilOpFront = Convert(source.stencilOpFront);
        state.stencilOpBack = Convert(source.stencilOpBack);
        state.stencilReadMask = Convert(source.stencilReadMask);
        state.stencilWriteMask = Convert(source.stencilWriteMask);
        state.stencilRef = Convert(source.stencilRef);
        state.gpuProgramID = source.gpuProgramID;
        // Shadow casters drop the unit depth offset the parser gives every pass.
        if (state.offsetFactor.nameID == -1 && state.offsetUnits.nameID == -1 && state.offsetFactor.value == 1.0f && state.offsetUnits.value == 1.0f
            && FindTag(source.m_Tags, kTagLightMode) == kLightModeValueIDs[8])
        {
            // Reached only when both offsets are plain numbers equal to 1. A pair such as 1 and 2,
            // or an offset taken from a property, stays as stored.
            state.offsetFactor.value = 0.0f;
            state.offsetUnits.value = 0.0f;
        }
        // A stencil reference taken from a property is recorded among the pass's property names. A
        // plain number (-1) or a built-in ID is not.
        if (state.stencilRef.nameID >= 0 && state.stencilRef.nameID < kFirstBuiltinID)
            names.push_back(state.stencilRef.nameID);
        const ShaderPassContext* context = GetDefaultPassContextIfAny();
        // Comes last, when the values are final, the shadow-caster offsets included. Without a
        // default pass context the entry is added with null properties.
        state.AddCacheEntry(0, context != nullptr ? &context->m_Properties : nullptr, nullptr);
    }

    // Variants keep their stored order, and creating them is given names, the pass's list of
    // property names, to add to. The caller receives a reference and must release it once the
    // program is installed.
    ShaderStageProgram* BuildStageProgram(const SerializedProgram& source, int stage, int32_t gpuProgramID, dynamic_array<int32_t>& names, Shader* shader)
    {
        ShaderStageProgram* program = TRELM_NEW(ShaderStageProgram, kMemShader)(kMemShader, int(source.m_SubPrograms.size()), stage);
        program->gpuProgramID = gpuProgramID;
        for (const SerializedSubProgram& record : source.m_SubPrograms)
            program->AddVariant(CreateShaderSubProgram(record, &names, shader));
        return program;
    }

    ShaderPass* BuildNormalPass(const SerializedPass& source, Shader* shader)
    {
        // A pass of this light mode is left out on a device without deferred shading. Null drops
        // just this pass; the sub-shader goes on without it.
        if (FindTag(source.m_State.m_Tags, kTagLightMode) == kLightModeValueIDs[10] && !DeviceSupportsDeferredShading())
            return nullptr;
        ShaderPass* pass = TRELM_NEW(ShaderPass, kMemShader)(kPassNormal);
        ConvertPassState(source.m_State, pass->state, pass->propertyNames);
        for (const auto& tag : source.m_State.m_Tags.tags)
            pass->tags.push_back(tag);
        // A lit pass that stores no light mode gets the vertex one. It must have the tag before
        // BuildSubShader makes the light mode table.
        if (source.m_State.lighting && FindTag(source.m_State.m_Tags, kTagLightMode) == 0)
            pass->tags.push_back({kTagLightMode, kTagVertex});
        pass->hasInstancingVariant = source.m_HasInstancingVariant;
        pass->hasProceduralInstancingVariant = source.m_HasProceduralInstancingVariant;
        pass->name = source.m_State.m_Name;
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            // One bit per stage: a mask of 6 (binary 110) builds stages 1 and 2.
            if ((source.m_ProgramMask & (1u << stage)) == 0)
                continue;
            ShaderStageProgram* program = BuildStageProgram(source.m_Programs[stage], stage, source.m_State.gpuProgramID, pass->propertyNames, shader);
            pass->state.InstallStageProgram(stage, program);
            // From here the pass state alone keeps the program alive.
            program->Release();
        }
        // Takes no arguments and works from the pass itself, so it follows the tags, the state and
        // the programs.
        pass->ComputeOptions();
        return pass;
    }

    ShaderPass* BuildGrabPass(const SerializedPass& source)
    {
        ShaderPass* pass = TRELM_NEW(ShaderPass, kMemShader)(kPassGrab);
        pass->name = source.m_Name;
        for (const auto& tag : source.m_Tags.tags)
            pass->tags.push_back(tag);
        // A grab pass without a texture name keeps the default grabTexture.
        if (!source.m_TextureName.empty())
        {
            FastPropertyName texture;
            texture.Init(source.m_TextureName.c_str());
            pass->grabTexture = texture.index;
        }
        return pass;
    }

    // False when the use pass names nothing (the sub-shader goes).
    bool AddUsePasses(const core::string& useName, SubShader& subShader, ShaderReferenceList& shaders, bool keep)
    {
        // The part after the last slash is the pass and the rest is the shader: "Test/Lit/FORWARD"
        // gives shader "Test/Lit" and pass "FORWARD". With no slash, or a single one at the start,
        // there is no shader name and the call fails.
        const char* text = useName.c_str();
        const char* slash = std::strrchr(text, '/');
        if (slash == nullptr || slash == text)
            return false;
        size_t length = size_t(slash - text);
        // Longer names are cut, so a shader name of 300 characters is looked up by its first 255.
        length = length > kMaxShaderNameLength ? kMaxShaderNameLength : length;
        const core::string shaderName(text, length);
        Shader* found = FindShaderForReference(shaderName.c_str(), shaders, keep);
        if (found == nullptr || found->GetShaderImpl() == nullptr || found->GetShaderImpl()->subShaders.empty())
            return false;
        const size_t before = subShader.passes.size();
        // Only the other shader's first sub-shader is searched. Matches are appended to the passes
        // built so far, so success is judged by the growth of the list.
        found->GetShaderImpl()->subShaders[0]->FindPassesByName(slash + 1, subShader.passes);
        return subShader.passes.size() > before;
    }

    SubShader* BuildSubShader(const SerializedSubShader& source, ShaderReferenceList& shaders, bool keep, Shader* shader)
    {
        SubShader* subShader = TRELM_NEW(SubShader, kMemShader)();
        // Only an estimate: a stored pass can also add nothing, as a deferred one does on a device
        // without support.
        subShader->passes.reserve(source.m_Passes.size());
        for (const SerializedPass& pass : source.m_Passes)
        {
            if (pass.m_Type == kPassNormal)
            {
                if (ShaderPass* built = BuildNormalPass(pass, shader))
                    subShader->passes.push_back(built);
            }
            else if (pass.m_Type == kPassGrab)
            {
                subShader->passes.push_back(BuildGrabPass(pass));
            }
            else if (pass.m_Type == kPassUse && !AddUsePasses(pass.m_UseName, *subShader, shaders, keep))
            {
                // One unresolved use pass discards the whole sub-shader, whatever was built before
                // it; the caller then leaves it out.
                TRELM_DELETE(subShader, kMemShader);
                return nullptr;
            }
        }
        for (const auto& tag : source.m_Tags.tags)
            subShader->tags.push_back(tag);
        subShader->lod = source.m_LOD;
        // The table is made from the passes, so it must follow the last one added.
        subShader->BuildLightModeTable();
        return subShader;
    }

    void BuildDefaultProperties(const SerializedProperties& properties, ShaderPropertySheet& sheet)
    {
        for (const SerializedProperty& property : properties.m_Props)
        {
            FastPropertyName name;
            name.Init(property.m_Name.c_str());
            const bool hdr = (property.m_Flags & kPropertyFlagHDR) != 0;
            const Vector4f value(property.m_DefValue[0], property.m_DefValue[1], property.m_DefValue[2], property.m_DefValue[3]);
            switch (property.m_Type)
            {
                case 2:
                case 3:
                    sheet.SetFloat(name.index, hdr ? 1u : 0u, property.m_DefValue[0]);
                    break;
                case 4:
                {
                    ShaderTexturePropertyName texture;
                    texture.name = name.index;
                    sheet.GetOrAddTextureProperty(texture, &property.m_DefTexture);
                    break;
                }
                case 0:
                    // Flags of 0 give 1, 16 (gamma) gives 0, and 48 (gamma and HDR) gives 1 again.
                    sheet.SetVector(name.index, value, (hdr || (property.m_Flags & kPropertyFlagGamma) == 0) ? 1u : 0u);
                    break;
                case 1:
                    sheet.SetVector(name.index, value, hdr ? 1u : 0u);
                    break;
                // A property of another type gets no default entry.
                default:
                    break;
            }
        }
    }

    // Appends the fallback's sub-shaders behind the shader's own, so its own come first. A
    // fallback that is not found or has no runtime form is logged, and the build goes on with what
    // the shader has.
    void ResolveFallback(ShaderImpl& impl, const SerializedShader& parsed, ShaderReferenceList& shaders, bool keep)
    {
        if (impl.fallbackName.empty())
            return;
        Shader* fallback = FindShaderForReference(impl.fallbackName.c_str(), shaders, keep);
        if (fallback == nullptr)
        {
            printf_console("Shader '%s': fallback shader '%s' not found\n", parsed.m_Name.c_str(), impl.fallbackName.c_str());
            return;
        }
        const ShaderImpl* source = fallback->GetShaderImpl();
        if (source == nullptr)
        {
            printf_console("Shader '%s': failed to set fallback shader '%s'\n", parsed.m_Name.c_str(), impl.fallbackName.c_str());
            return;
        }
        for (const SubShader* subShader : source->subShaders)
        {
            // A copy, so that removing a sub-shader from this form leaves the fallback's form as
            // it was.
            SubShader* copy = subShader->Copy();
            copy->fromFallback = true;
            impl.subShaders.push_back(copy);
        }
    }

    void ResolveDependencies(ShaderImpl& impl, const SerializedShader& parsed, ShaderReferenceList& shaders, bool keep)
    {
        // The lookup matters even though its result is only tested: without keep it adds the found
        // shader to the list. A missing dependency is logged and does not fail the build.
        for (const auto& dependency : impl.dependencies)
            if (FindShaderForReference(dependency.second.c_str(), shaders, keep) == nullptr)
                printf_console("Shader '%s': dependency '%s' shader '%s' not found\n", parsed.m_Name.c_str(), dependency.first.c_str(), dependency.second.c_str());
        // Runs after the fallback's copies are in, so they are checked too. Properties are
        // gathered only afterwards, from the passes that remain.
        impl.RemoveUnsupportedSubShaders();
        impl.DestroyRemovedSubShaders();
        for (SubShader* subShader : impl.subShaders)
            for (ShaderPass* pass : subShader->passes)
                pass->state.GatherProperties(impl.defaultProperties, impl.statePropertyList);
    }

    ShaderImpl* BuildShaderImpl(const SerializedShader& parsed, ShaderReferenceList& shaders, bool keep, Shader* shader)
    {
        if (!keep)
            shaders.clear();
        ShaderImpl* impl = TRELM_NEW(ShaderImpl, kMemShader)();
        // A shader that names itself as its fallback gets none, so it does not look itself up
        // while it is being built.
        if (parsed.m_FallbackName != parsed.m_Name)
            impl->fallbackName = parsed.m_FallbackName;
        impl->name = parsed.m_Name;
        impl->customEditorName = parsed.m_CustomEditorName;
        impl->dependencies.reserve(parsed.m_Dependencies.size());
        for (const SerializedShaderDependency& dependency : parsed.m_Dependencies)
            impl->dependencies.push_back({dependency.from, dependency.to});
        BuildDefaultProperties(parsed.m_PropInfo, impl->defaultProperties);
        for (const SerializedSubShader& subShader : parsed.m_SubShaders)
            if (SubShader* built = BuildSubShader(subShader, shaders, keep, shader))
                impl->subShaders.push_back(built);
        ResolveFallback(*impl, parsed, shaders, keep);
        ResolveDependencies(*impl, parsed, shaders, keep);
        return impl;
    }
}

Shader* FindShaderForReference(const char* name, ShaderReferenceList& shaders, bool keep)
{
    if (keep)
    {
        // Only the kept list, by the name or by the current name of an old built-in one.
        const char* current = LookupLegacyShaderName(name);
        for (const PPtr<Shader>& reference : shaders)
        {
            // An ID that does not lead to a loaded shader is skipped.
            Shader* candidate = dynamic_cast<Shader*>(Object::IDToPointer(reference.GetInstanceID()));
            if (candidate == nullptr)
                continue;
            // Comes before the names are compared, so each candidate up to the match is built, not
            // just the one wanted.
            candidate->EnsureBuilt();
            if (std::strcmp(candidate->GetShaderName(), name) == 0 || (current != nullptr && std::strcmp(candidate->GetShaderName(), current) == 0))
                return candidate;
        }
        return nullptr;
    }
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* found = mapper != nullptr ? mapper->FindShader(core::string(name)) : nullptr;
    if (found == nullptr)
        return nullptr;
    // Callers read the runtime form next, so it is built now. A shader already being built is left
    // as it is, which ends a loop of fallbacks.
    found->EnsureBuilt();
    const int32_t id = found->GetInstanceID();
    // One entry per shader: a fallback and a use pass that name the same one add it once.
    if (std::none_of(shaders.begin(), shaders.end(), [id](const PPtr<Shader>& reference) { return reference.GetInstanceID() == id; }))
        shaders.push_back(PPtr<Shader>(found));
    return found;
}

// The caller owns the returned form. Null means that neither the shader's own sub-shaders nor the
// fallback's can be used here.
ShaderImpl* CreateShaderImpl(const SerializedShader& parsed, ShaderReferenceList& shaders, bool keep, Shader* shader)
{
    ShaderImpl* impl = BuildShaderImpl(parsed, shaders, keep, shader);
    if (!impl->subShaders.empty())
        return impl;
    // The parsed form can silence the message; the result is null either way.
    if (!parsed.m_DisableNoSubshadersMessage)
    {
        printf_console("ERROR: Shader ");
        printf_console("Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
    }
    TRELM_DELETE(impl, kMemShader);
    return nullptr;
}
