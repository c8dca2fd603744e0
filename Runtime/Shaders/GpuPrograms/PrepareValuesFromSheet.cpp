/*
 * Adapts one or two property sheets to the value source interface that FillParameterBuffer reads
 * while it writes a program's parameter stream. Lookups go through the sheets in order, and the
 * first one that has the property under the wanted kind supplies it. Whether a second sheet is
 * present also changes the rules for textures and constant buffers. Nothing is cached between
 * calls, so the sheets must stay alive and unchanged while the stream is being filled.
 */
#include "Runtime/Shaders/GpuPrograms/PrepareValuesFromSheet.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureRecord.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTextureProperty.h"

#include <cstring>

namespace PrepareValuesDetail
{
    // One sheet, or a local sheet looked up before a global one.
    class SheetValueSource : public GpuProgramValueSource
    {
    public:
        // Keeps pointers to the sheets, not copies. A null second sheet selects the single-sheet
        // rules.
        SheetValueSource(const ShaderPropertySheet& first, const ShaderPropertySheet* second)
            : m_Sheets{&first, second} {}

        bool GetValues(int32_t nameID, Kind kind, const uint8_t*& data, int& count) const override
        {
            // Indexed by Kind, so the order here must match that enumeration.
            static const int kKinds[3] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix};
            const ShaderPropertySheet* sheet = nullptr;
            const int32_t entry = Find(nameID, kKinds[kind], sheet);
            if (entry == -1)
                return false;
            const uint32_t desc = sheet->GetDesc(entry);
            const int32_t arraySize = ShaderPropertySheet::GetArraySize(desc);
            // A size of 0 marks a plain value, reported as one element.
            count = arraySize > 0 ? arraySize : 1;
            // Points into the sheet's own storage, so a change to the sheet can invalidate it.
            data = sheet->GetValueBytes() + ShaderPropertySheet::GetOffset(desc);
            return true;
        }

        bool GetTexture(const GpuTextureParameter& parameter, int32_t& textureID) const override
        {
            if (m_Sheets[1] != nullptr)
            {
                // Material, then global, then the declared built-in default, then the default
                // texture of the parameter's dimension: every parameter gets a texture.
                const ShaderLookupResult found = LookupTextureProperty(m_Sheets[0], m_Sheets[1], parameter.nameID, parameter.dimension, false);
                const ShaderTextureRecord& record = *static_cast<const ShaderTextureRecord*>(found.value);
                textureID = ShaderTextureProperty::ResolveBinding(record, parameter.index, parameter.samplerIndex, parameter.multisampled != 0).textureID;
                return true;
            }
            const ShaderPropertySheet* sheet = nullptr;
            const int32_t entry = Find(parameter.nameID, kShaderPropTexture, sheet);
            if (entry == -1)
                return false;
            const ShaderTextureValue* value = sheet->GetTextureValue(int32_t(ShaderPropertySheet::GetOffset(sheet->GetDesc(entry))));
            // A parameter of dimension 3 whose sheet texture has dimension 2 gets false here,
            // while a parameter of dimension 1 takes either.
            if (parameter.dimension != 1 && value->dimension != parameter.dimension)
                return false;
            textureID = value->textureID;
            return true;
        }

        bool GetBuffer(int32_t nameID, int32_t& handle) const override
        {
            return ReadWords(nameID, kShaderPropBuffer, &handle, 1);
        }

        bool GetConstantBuffer(int32_t nameID, int32_t values[3]) const override
        {
            // With a single sheet, a first word of 0 counts as no buffer. With two sheets, finding
            // the property is enough. The words may have been written to values even when the
            // result is false.
            return ReadWords(nameID, kShaderPropConstantBuffer, values, 3) && (m_Sheets[1] != nullptr || values[0] != 0);
        }

        // The first sheet that holds the property served it: refreshed when that is the
        // global one.
        bool IsRefreshed(int32_t nameID, int kind) const override
        {
            static const int kKinds[5] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix, kShaderPropTexture, kShaderPropBuffer};
            if (m_Sheets[1] == nullptr || kind < 0 || kind >= 5)
                return false;
            const ShaderPropertySheet* sheet = nullptr;
            // Compares addresses: if the same sheet is passed as both, the hit in the first slot
            // still equals the second, and the property counts as refreshed.
            return Find(nameID, kKinds[kind], sheet) != -1 && sheet == m_Sheets[1];
        }

    private:
        // Sets sheet on a hit alone; after -1 it keeps what the caller put there. The returned
        // entry is meaningful just for that sheet.
        int32_t Find(int32_t nameID, int kind, const ShaderPropertySheet*& sheet) const
        {
            for (const ShaderPropertySheet* candidate : m_Sheets)
            {
                if (candidate == nullptr)
                    continue;
                const int32_t entry = candidate->FindEntry(nameID, kind);
                if (entry != -1)
                {
                    sheet = candidate;
                    return entry;
                }
            }
            return -1;
        }

        bool ReadWords(int32_t nameID, int kind, int32_t* words, size_t count) const
        {
            const ShaderPropertySheet* sheet = nullptr;
            const int32_t entry = Find(nameID, kind, sheet);
            if (entry == -1)
                return false;
            // The copy length comes from the caller, so the kind must store at least that many
            // words: one for a buffer, three for a constant buffer.
            std::memcpy(words, sheet->GetValueBytes() + ShaderPropertySheet::GetOffset(sheet->GetDesc(entry)), count * sizeof(int32_t));
            return true;
        }

        // In order of precedence; the second may be null.
        const ShaderPropertySheet* m_Sheets[2];
    };
}

void PrepareValuesFromSheet(const GpuProgramParameters& params, const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& stream)
{
    FillParameterBuffer(params, PrepareValuesDetail::SheetValueSource(sheet, nullptr), stream);
}

void PrepareValues(const GpuProgramParameters& params, const ShaderPropertySheet& local, const ShaderPropertySheet& global, dynamic_array<uint8_t>& stream,
                   GfxDisplayListPatches* patches)
{
    // The source is a temporary that lives until the call returns, long enough for the fill.
    FillParameterBuffer(params, PrepareValuesDetail::SheetValueSource(local, &global), stream, patches);
}
