/*
 * Keeps one process-wide converter pointer, null until set; each call to the setter replaces it.
 */
#include "Runtime/GfxDevice/TextureLevelConverter.h"

namespace
{
    TextureLevelConverter s_Converter = nullptr;
}

void SetTextureLevelConverter(TextureLevelConverter converter)
{
    s_Converter = converter;
}

TextureLevelConverter GetTextureLevelConverter()
{
    return s_Converter;
}
