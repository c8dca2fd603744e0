/*
 * Walks the variants of a built shader and works out whether the batcher can draw it.
 * BuildBatcherLayouts clears the layout, then gives each sub-shader its own SubShaderWalk, which
 * visits the variants pass by pass and stage by stage. The walk writes texture and buffer slots
 * into each variant, adds textures and material members to the layout shared by the sub-shaders,
 * and feeds per-draw values to a PerDrawLayoutValidator. A broken rule only changes the walk's
 * code, so the walk goes on and fills slots even for a sub-shader that fails. The member list is
 * sorted once the sub-shaders are done.
 */
#include "Runtime/Shaders/ShaderBatcherLayout.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/BuiltinPerDrawLayout.h"
#include "Runtime/Shaders/InstancingPerDrawBuffer.h"
#include "Runtime/Shaders/GpuPrograms/ShaderStageProgram.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPass.h"

#include <algorithm>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Shaders/Shader"

namespace
{
    // The position in this table is the slot number in a variant's builtinTextures, so reordering
    // it moves the slots: "trelm_Lightmap" is slot 2.
    const char* const kBuiltinTextures[kShaderBuiltinTextureSlots] = {
        "trelm_DynamicLightmap", "trelm_DynamicDirectionality", "trelm_Lightmap", "trelm_LightmapInd",
        "trelm_ProbeVolumeSH", "trelm_SpecCube0", "trelm_SpecCube1", "trelm_ShadowMask",
    };

    const char* NameOf(int32_t id)
    {
        FastPropertyName name;
        name.index = id;
        return name.GetName();
    }

    int BuiltinTextureSlot(const char* name)
    {
        // Names without the prefix leave here, before the comparisons with the table. A prefixed
        // name that is not in the table gives -1 too and is then treated as a possible material
        // texture.
        if (std::strncmp(name, "trelm_", 6) != 0)
            return -1;
        for (int slot = 0; slot < kShaderBuiltinTextureSlots; ++slot)
            if (std::strcmp(name, kBuiltinTextures[slot]) == 0)
                return slot;
        return -1;
    }

    // Bytes of one component by the stored type number; a type not listed counts as 4 bytes.
    int32_t ElementSize(int32_t type)
    {
        switch (type)
        {
            case 2: return 1;
            case 3: case 4: return 2;
            default: return 4;
        }
    }

    // The matrix flag is tested before the columns, since a matrix can have several columns too.
    // The result is stored as the member's kind and also indexes kSheetKinds, so both must keep
    // the order scalar, vector, matrix.
    int KindOf(const GpuValueParameter& value)
    {
        return value.matrixFlag != 0 ? 2 : (value.columns > 1 ? 1 : 0);
    }

    const int kSheetKinds[3] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix};

    // The walk of one sub-shader's variants.
    struct SubShaderWalk
    {
        ShaderBatcherLayout& layout;
        const ShaderPropertySheet& defaults;
        PerDrawLayoutValidator perDraw;
        // Holds the last broken rule met, as later ones overwrite earlier ones; nothing sets it
        // back to ready.
        int32_t code = kBatcherReady;
        int builtinTextureStage = -1;
        bool tooManyTextures = false;

        SubShaderWalk(ShaderBatcherLayout& target, const ShaderPropertySheet& sheet) : layout(target), defaults(sheet) {}

        // Finds or adds the texture's row in the shader's table. Programs that bind the same name
        // share a row, which keeps the dimension of the first. -1 means the table is full and the
        // name is new; names already in it are still found.
        int32_t MaterialTextureIndex(const GpuTextureParameter& texture)
        {
            for (int32_t i = 0; i < layout.textureCount; ++i)
                if (layout.textures[i].nameID == texture.nameID)
                    return i;
            if (layout.textureCount >= kShaderMaterialTextureTableSize)
                return -1;
            layout.textures[layout.textureCount].nameID = texture.nameID;
            layout.textures[layout.textureCount].dimension = texture.dimension;
            return layout.textureCount++;
        }

        void Textures(ShaderSubProgram& variant, const GpuProgramParameters& params, int stage)
        {
            for (const GpuTextureParameter& texture : params.GetTextures())
            {
                const int slot = BuiltinTextureSlot(NameOf(texture.nameID));
                if (slot != -1)
                {
                    variant.builtinTextures[slot].unit = texture.index;
                    variant.builtinTextures[slot].sampler = texture.samplerIndex;
                    ++variant.builtinTextureCount;
                    // The first built-in texture fixes the stage. One bound by another stage, in
                    // whichever pass or variant of the sub-shader, breaks the rule.
                    if (builtinTextureStage == -1)
                        builtinTextureStage = stage;
                    else if (builtinTextureStage != stage)
                        code = kBatcherBuiltinTexturesTwoStages;
                    continue;
                }
                // A texture that the shader's properties do not declare is no material texture and
                // takes no slot.
                if (defaults.FindEntry(texture.nameID, kShaderPropTexture) == -1)
                    continue;
                const int32_t index = MaterialTextureIndex(texture);
                if (index == -1 || variant.materialTextureCount >= kShaderMaxMaterialTextures)
                {
                    // A flag rather than a code, because a rule checked later in the walk could
                    // overwrite the code.
                    tooManyTextures = true;
                    continue;
                }
                ShaderMaterialTextureSlot& entry = variant.materialTextures[variant.materialTextureCount++];
                entry.tableIndex = index;
                entry.unit = texture.index;
                entry.sampler = texture.samplerIndex;
            }
        }

        void MaterialBuffer(ShaderSubProgram& variant, const GpuConstantBuffer& buffer)
        {
            // -1 means no material buffer has been met yet. The first size is kept across
            // sub-shaders: with 64 and then 80 bytes it stays 64, and the second gives code 15.
            if (layout.materialBufferSize == -1)
                layout.materialBufferSize = buffer.size;
            else if (layout.materialBufferSize != buffer.size)
                code = kBatcherMaterialSizesDiffer;
            if (variant.perMaterialBufferSlot == -1)
                variant.perMaterialBufferSlot = buffer.binding;
            for (const GpuValueParameter& value : buffer.values)
            {
                bool known = false;
                for (const ShaderMaterialBufferMember& member : layout.materialBuffer)
                    known = known || member.nameID == value.nameID;
                // Members are joined over the variants by name; the first one met supplies the
                // offset, size and type.
                if (known)
                    continue;
                const int kind = KindOf(value);
                // Each row of an array element takes four components whatever its columns: a
                // one-row scalar array of 3 has 1 * 3 * 4 = 12 elements, 48 bytes with a 4-byte
                // type. A single one-row vector of 3 columns has 3 elements and 12 bytes.
                const int32_t elements = value.arraySize > 0 ? value.rows * value.arraySize * 4 : value.rows * value.columns;
                layout.materialBuffer.push_back({value.nameID, kind, value.index, elements, elements * ElementSize(value.type), value.type});
                // A member that is no property passes. A property must be in the sheet under the
                // member's own kind, so a vector member over a float property fails.
                if (defaults.HasProperty(value.nameID) && defaults.FindEntry(value.nameID, kSheetKinds[kind]) == -1)
                    code = kBatcherMaterialKindDiffers;
            }
        }

        void PerDrawBuffer(ShaderSubProgram& variant, const GpuConstantBuffer& buffer)
        {
            perDraw.BeginBuffer(buffer.size);
            for (const GpuValueParameter& value : buffer.values)
                perDraw.AddParam({value.nameID, value.index, value.type, value.columns});
            if (variant.perDrawBufferSlot == -1)
                variant.perDrawBufferSlot = buffer.binding;
        }

        void InstancingBuffer(ShaderSubProgram& variant, const GpuConstantBuffer& buffer)
        {
            int32_t stride = 0;
            const uint32_t kinds = CheckInstancingPerDrawBuffer(buffer, stride);
            // Not an instancing buffer. Leaving here keeps what an earlier buffer of the variant
            // recorded.
            if (kinds == 0)
                return;
            if (variant.instancingBufferSlot == -1)
                variant.instancingBufferSlot = buffer.binding;
            variant.instancingKindMask = int32_t(kinds);
            variant.instanceStructureSize = stride;
            // Joined over the variants: masks 3 and 5 give 7.
            layout.perDrawBufferKinds |= int32_t(kinds);
        }

        // Checks where values are stored. Material properties belong in "TrelmPerMaterial" and
        // per-renderer values in "TrelmPerDraw"; one found in another buffer, or a material
        // property outside the buffers, sets a code.
        void Buffers(ShaderSubProgram& variant, const GpuProgramParameters& params)
        {
            for (const GpuConstantBuffer& buffer : params.GetConstantBuffers())
            {
                const char* name = NameOf(buffer.nameID);
                const bool material = std::strcmp(name, "TrelmPerMaterial") == 0;
                const bool perDrawBuffer = std::strcmp(name, "TrelmPerDraw") == 0;
                if (material)
                    MaterialBuffer(variant, buffer);
                else
                {
                    for (const GpuValueParameter& value : buffer.values)
                        if (defaults.HasProperty(value.nameID))
                        {
                            code = kBatcherMaterialInOtherBuffer;
                            break;
                        }
                }
                if (!perDrawBuffer)
                {
                    for (const GpuValueParameter& value : buffer.values)
                        if (IsBuiltinPerRendererParamName(NameOf(value.nameID)))
                            code = kBatcherPerDrawOutsideBuffer;
                }
                else
                    PerDrawBuffer(variant, buffer);
                InstancingBuffer(variant, buffer);
            }
            // The two object matrices are kept apart from the buffers' values, so they are checked
            // here and handed to the validator as further per-draw members.
            for (int which : {int(kGpuBuiltinObjectToWorld), int(kGpuBuiltinWorldToObject)})
            {
                const GpuBuiltinMatrixParameter& matrix = params.GetBuiltin(which);
                if (matrix.index < 0)
                    continue;
                // The low 32 bits hold the name ID of the buffer.
                const int32_t bufferName = int32_t(uint32_t(matrix.constantBuffer & 0xFFFFFFFFu));
                if (matrix.constantBufferPosition < 0 || std::strcmp(NameOf(bufferName), "TrelmPerDraw") != 0)
                {
                    code = kBatcherPerDrawOutsideBuffer;
                    continue;
                }
                FastPropertyName name;
                name.Init(which == kGpuBuiltinObjectToWorld ? "trelm_ObjectToWorld" : "trelm_WorldToObject");
                perDraw.AddParam({name.index, matrix.index, 0, matrix.columns});
            }
            for (const GpuValueParameter& value : params.GetValues())
                if (defaults.HasProperty(value.nameID))
                {
                    code = kBatcherMaterialOutsideBuffer;
                    break;
                }
        }

        void Variant(ShaderSubProgram& variant, int stage)
        {
            // Clears what an earlier build left, as the buffer slots are only written while they
            // are -1. The material texture entries need no clearing, since the count says how many
            // are valid.
            for (ShaderTextureSlot& slot : variant.builtinTextures)
                slot = ShaderTextureSlot();
            variant.builtinTextureCount = 0;
            variant.materialTextureCount = 0;
            variant.perMaterialBufferSlot = -1;
            variant.perDrawBufferSlot = -1;
            variant.instancingBufferSlot = -1;
            variant.instancingKindMask = 0;
            variant.instanceStructureSize = 0;
            const GpuProgramParameters& params = variant.GetParameters();
            Textures(variant, params, stage);
            Buffers(variant, params);
        }
    };
}

bool BuildBatcherLayouts(ShaderImpl* impl, ShaderBatcherLayout& layout, const char* shaderName, int32_t instanceID)
{
    if (impl == nullptr)
        return false;
    layout.materialBuffer.clear();
    layout.textureCount = 0;
    for (ShaderMaterialTexture& texture : layout.textures)
        texture = ShaderMaterialTexture();
    layout.materialBufferSize = -1;
    layout.perDrawBufferKinds = 0;
    layout.batcherReady = false;
    bool warnedTextures = false;
    for (SubShader* subShader : impl->subShaders)
    {
        // A new walk keeps one sub-shader's broken rule from the next. The layout is shared,
        // though: textures of earlier sub-shaders stay in the table and count toward its limit.
        SubShaderWalk walk(layout, impl->defaultProperties);
        subShader->batcherStatus = kBatcherNoVariants;
        bool anyVariant = false;
        for (ShaderPass* pass : subShader->passes)
            for (int slot = 0; slot < kShaderStageCount; ++slot)
                if (ShaderStageProgram* program = pass->state.GetProgram(slot))
                    for (int i = 0; i < program->GetVariantCount(); ++i)
                        if (ShaderSubProgram* variant = program->GetVariant(i))
                        {
                            anyVariant = true;
                            walk.Variant(*variant, slot);
                        }
        if (!anyVariant)
            walk.code = kBatcherNoVariants;
        // The checks from here on replace the walk's code in turn: too many textures overrides a
        // rule broken in the walk, and a per-draw layout error overrides both.
        if (walk.tooManyTextures)
        {
            walk.code = kBatcherTooManyTextures;
            if (!warnedTextures)
                TRELM_WARNING_OBJECT(instanceID,
                    "Shader '%s' binds more than %d material textures; the batcher will not draw it.", shaderName, kShaderMaterialTextureTableSize);
            warnedTextures = true;
        }
        walk.perDraw.Finish();
        if (walk.perDraw.GetError() != kPerDrawOK)
            walk.code = walk.perDraw.GetError();
        if (walk.code == kBatcherReady)
        {
            // The per-draw layout is copied only for a sub-shader that passes, and one such
            // sub-shader is enough to make the whole layout batcherReady.
            walk.perDraw.CopyResult(subShader->perDrawLayout);
            subShader->batcherStatus = kBatcherReady;
            layout.batcherReady = true;
        }
        else
            subShader->batcherStatus = walk.code;
    }
    // Members were added in the order the walks met them. Sorting puts them in buffer order, and a
    // stable sort keeps the first order for equal offsets.
    if (layout.materialBuffer.size() > 1)
        std::stable_sort(layout.materialBuffer.begin(), layout.materialBuffer.end(),
            [](const ShaderMaterialBufferMember& a, const ShaderMaterialBufferMember& b) { return a.offset < b.offset; });
    return true;
}
