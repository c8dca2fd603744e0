// libFuzzer target: a font read from stored bytes, the plain way and the type-tree-checked way,
// then awoken as the loader does. No array may hold more than the bytes could carry. Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
TypeTree* s_Tree = nullptr;

void CheckFont(TextRendering::Font& font, size_t size)
{
    const TextRendering::FontImpl& impl = font.GetImpl();
    if (impl.m_CharacterRects.size() * 44 > size + 65536u * sizeof(CharacterInfo) || impl.m_FontData.size() > size
        || impl.m_FontNames.size() * 4 > size || impl.m_KerningValues.size() * 8 > size || impl.m_FallbackFonts.size() * 12 > size)
        __builtin_trap();
    font.AwakeFromLoad(1);
    for (const CharacterInfo& info : impl.m_CharacterRects)
        (void)font.HasCharacter(int32_t(info.index));
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterMiscTypes();
        Texture2D::RegisterClass();
        RegisterShaderTypes();
        RegisterTextRenderingTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<TextRendering::Font>(1); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<TextRendering::Font>(1); },
        [&](TextRendering::Font& font) { CheckFont(font, size); });
    return 0;
}
