#include "Player/Export/TextRendering/TextRenderingTestScripts.h"

#include "Modules/TextRendering/Public/CharacterInfo.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace TextRenderingTest
{
void Fixture::SetUp()
{
    ExportTest::Fixture::SetUp();
    m_Caps = GetGraphicsCaps();
    GetGraphicsCaps().maxTextureSize = 4096;
    SetGfxDevice(&m_Device);
}

void Fixture::TearDown()
{
    for (int32_t id : m_Owned)
        if (::Object* object = ::Object::IDToPointer(id))
            ::Object::DestroyObject(object);
    SetGfxDevice(nullptr);
    GetGraphicsCaps() = m_Caps;
    ExportTest::Fixture::TearDown();
}

void Fixture::Own(::Object* object)
{
    m_Owned.push_back(object->GetInstanceID());
}

TextRendering::Font& Fixture::StaticFont()
{
    auto* font = CreateObjectFromCode<TextRendering::Font>();
    Own(font);
    font->SetFontSize(10);
    font->SetLineSpacing(12);
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_Ascent = 8;
    impl.m_Descent = -2;
    for (const auto& [c, advance] : std::initializer_list<std::pair<char16_t, float>>{{u'a', 6}, {u'b', 7}, {u' ', 4}})
    {
        ::CharacterInfo info;
        info.index = c;
        info.uv = Rectf(0.25f, 0.5f, 0.125f, 0.25f);
        info.vert = Rectf(0, 8, advance, -10);
        info.advance = advance;
        impl.m_CharacterRects.push_back(info);
    }
    font->AwakeFromLoad(1);
    return *font;
}

TextRendering::Font& Fixture::DynamicFont()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    Own(texture);
    auto* font = CreateObjectFromCode<TextRendering::Font>(1);
    Own(font);
    font->SetFontSize(16);
    font->SetTexture(texture->GetInstanceID());
    TextRendering::FontImpl& impl = font->GetImpl();
    impl.m_ConvertCase = TextRendering::kDynamicFontConvertCase;
    std::ifstream file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", std::ios::binary);
    for (auto byte = std::istreambuf_iterator<char>(file); byte != std::istreambuf_iterator<char>(); ++byte)
        impl.m_FontData.push_back(uint8_t(*byte));
    impl.m_FontNames.push_back(core::string("Liberation Sans"));
    font->AwakeFromLoad(1);
    return *font;
}
ScriptingStringPtr Utf8String(const char* text)
{
    return Scripting::NewStringWithLength(text, strlen(text));
}
} // namespace TextRenderingTest
