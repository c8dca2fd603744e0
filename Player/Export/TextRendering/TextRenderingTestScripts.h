#pragma once
// The text module's script classes for the binding tests, of the layouts the internal calls read
// and write, added to the engine's "TrelmEngine.TextRenderingModule.dll" (which holds only the
// engine's UIVertex so far): Font (an engine object wrapper), CharacterInfo, UICharInfo and
// UILineInfo. A text generator's script object is ExportTest::NativeHandle. And
// the fixture with the fonts the tests call on.

#include "Platform/Tarnix/List.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/TextRendering/CharacterInfo.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/TextRendering/TextRecords.h"
#include "Scripts/Engine/TextRendering/UIVertex.h"

#include <cstdint>
#include <vector>

namespace TextRendering
{
class Font;
}

namespace TextRenderingTest
{
using Font = TrelmEngine::Font;
using CharacterInfo = TrelmEngine::CharacterInfo;
using UIVertex = TrelmEngine::UIVertex;
using UICharInfo = TrelmEngine::UICharInfo;
using UILineInfo = TrelmEngine::UILineInfo;

// A script string of the UTF-8 text.
ScriptingStringPtr Utf8String(const char* text);

// A recording device (dynamic fonts upload their glyphs) and fonts destroyed after the test.
class Fixture : public ExportTest::Fixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Size 10, ascent 8, descent -2, line spacing 12; 'a' (advance 6), 'b' (7) and ' ' (4), each
    // quad from x 0 over its advance, all at uv (0.25, 0.5, 0.125, 0.25).
    TextRendering::Font& StaticFont();
    // Liberation Sans (fonts-liberation2) at size 16 with its own texture, named "Liberation Sans".
    TextRendering::Font& DynamicFont();
    // Destroyed after the test.
    void Own(::Object* object);

    RecordingGfxDevice m_Device;
    GraphicsCaps m_Caps;
    std::vector<int32_t> m_Owned;
};
} // namespace TextRenderingTest
