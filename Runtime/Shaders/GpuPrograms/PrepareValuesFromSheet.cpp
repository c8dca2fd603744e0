#include "Runtime/Shaders/GpuPrograms/PrepareValuesFromSheet.h"

#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>

namespace
{
    class SheetValueSource : public GpuProgramValueSource
    {
    public:
        explicit SheetValueSource(const ShaderPropertySheet& sheet) : m_Sheet(sheet) {}

        bool GetValues(int32_t nameID, Kind kind, const uint8_t*& data, int& count) const override
        {
            static const int kKinds[3] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix};
            const int32_t entry = m_Sheet.FindEntry(nameID, kKinds[kind]);
            if (entry == -1)
                return false;
            const uint32_t desc = m_Sheet.GetDesc(entry);
            const int32_t arraySize = ShaderPropertySheet::GetArraySize(desc);
            count = arraySize > 0 ? arraySize : 1;
            data = m_Sheet.GetValueBytes() + ShaderPropertySheet::GetOffset(desc);
            return true;
        }

        bool GetTexture(int32_t nameID, int32_t dimension, int32_t& textureID) const override
        {
            const int32_t entry = m_Sheet.FindEntry(nameID, kShaderPropTexture);
            if (entry == -1)
                return false;
            const ShaderTextureValue* value = m_Sheet.GetTextureValue(int32_t(ShaderPropertySheet::GetOffset(m_Sheet.GetDesc(entry))));
            if (dimension != 1 && value->dimension != dimension)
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
            return ReadWords(nameID, kShaderPropConstantBuffer, values, 3) && values[0] != 0;
        }

    private:
        bool ReadWords(int32_t nameID, int kind, int32_t* words, size_t count) const
        {
            const int32_t entry = m_Sheet.FindEntry(nameID, kind);
            if (entry == -1)
                return false;
            std::memcpy(words, m_Sheet.GetValueBytes() + ShaderPropertySheet::GetOffset(m_Sheet.GetDesc(entry)), count * sizeof(int32_t));
            return true;
        }

        const ShaderPropertySheet& m_Sheet;
    };
}

void PrepareValuesFromSheet(const GpuProgramParameters& params, const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& stream)
{
    FillParameterBuffer(params, SheetValueSource(sheet), stream);
}
