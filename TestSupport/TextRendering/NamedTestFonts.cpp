/*
 * Creates fonts that carry only a family name and a size, and keeps a pointer to each so that the
 * destructor can destroy them; a returned reference must not outlive the holder.
 */
#include "TestSupport/TextRendering/NamedTestFonts.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

NamedTestFonts::~NamedTestFonts()
{
    for (TextRendering::Font* font : m_Fonts)
        Object::DestroyObject(font);
}

TextRendering::Font& NamedTestFonts::Named(const char* family)
{
    TextRendering::Font& font = *CreateObjectFromCode<TextRendering::Font>(1);
    m_Fonts.push_back(&font);
    font.SetFontSize(16);
    font.GetImpl().m_ConvertCase = TextRendering::kDynamicFontConvertCase;
    font.GetImpl().m_FontNames.push_back(core::string(family));
    return font;
}
