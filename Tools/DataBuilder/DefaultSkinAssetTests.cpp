// The built-in skin as the player gets it, inside the binding tests' engine (every binding bound,
// the engine's script images, the GUI module loaded): the data builder writes the built-in
// resources, the built-in resource table loads the skin's script asset and then the skin, whose
// stored tree is the tree its class describes (so the plain reader read it), and whose styles
// hold what the builder stored.
#include "Runtime/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferFunctionScriptingTraitsCache.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/IMGUI/GUISkin.h"
#include "Scripts/Engine/IMGUI/GUIStyle.h"
#include "Scripts/Engine/IMGUI/IMGUINames.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"
#include "Tools/DataBuilder/DefaultSkinAsset.h"
#include "Tools/DataBuilder/DefaultSkinTextures.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace
{
class DefaultSkinAssetTests : public ExportTest::Fixture
{
protected:
    void SetUp() override
    {
        ExportTest::Fixture::SetUp();
        // The style rows exist only while the GUI module is loaded: the kinds are built again.
        LoadIMGUIModule();
        RenewKinds();
        CreateFileSystem();
        CreateAsyncReadManager();
        SetPersistentManager(&m_Manager);
    }
    void TearDown() override
    {
        m_Table.DestroyAllLoaded();
        SetPersistentManager(nullptr);
        DestroyAsyncReadManager();
        ReleaseFileSystem();
        UnloadIMGUIModule();
        RenewKinds();
        ExportTest::Fixture::TearDown();
    }
    static void RenewKinds()
    {
        InitializeBuiltinTransferFunctionTraits();
        SerializationCache::Clear();
    }

    // The builder's built-in resources where the table looks for them.
    void WriteResources()
    {
        EXPECT_TRUE(BuildDefaultResources(m_Scratch.Path().c_str(), m_Bytes));
        const std::string path = (m_Scratch / kDefaultResourcesFileName).c_str();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(m_Bytes.data()), std::streamsize(m_Bytes.size()));
        m_Manager.SetPathRemap("library/trelm default resources", path.c_str());
        m_Table.RegisterBuiltinResources();
    }

    static const GUIStyle& NativeOf(TrelmEngine::GUIStyle* style) { return *static_cast<const GUIStyle*>(style->m_Ptr); }

    ScratchFolder m_Scratch;
    dynamic_array<uint8_t> m_Bytes { kMemSerialization };
    PathNamePersistentManager m_Manager;
    BuiltinResourceManager m_Table { kMemResource };
};
} // namespace

// WCAG 2's relative luminance of an sRGB colour, and the contrast ratio of two.
double RelativeLuminance(double r, double g, double b)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Every style's text reads on what it draws over (WCAG 2's 4.5:1 for body text): its own face, or
// for a style without a background (a label, a scroll view's content) the window it sits in; a
// text field and a text area show their box when empty.
TEST_F(DefaultSkinAssetTests, EveryStylesTextIsLegibleOnItsBackground)
{
    WriteResources();
    // The script first, which the skin's host binds to as it loads.
    ASSERT_NE(nullptr, dynamic_cast<MonoScript*>(m_Table.GetResource(MonoScript::GetTypeStatic(), DefaultSkinAsset::kScriptClass)));
    MonoBehaviour* host = dynamic_cast<MonoBehaviour*>(m_Table.GetResource(MonoBehaviour::GetTypeStatic(), DefaultSkinAsset::kSkinName));
    ASSERT_NE(nullptr, host);
    auto* skin = reinterpret_cast<TrelmEngine::GUISkin*>(host->GetLiveInstance());
    ASSERT_NE(nullptr, skin);
    const DefaultSkinTextures::SkinTexture& window = DefaultSkinTextures::kWindow;
    for (int slot = 1; slot <= TrelmEngine::IMGUINames::kBuiltInStyleCount; ++slot)
    {
        const char* name = TrelmEngine::IMGUINames::kBuiltInStyleNames[slot - 1];
        SCOPED_TRACE(name);
        ASSERT_NE(nullptr, skin->GetBuiltInStyle(slot));
        const GUIStyle& style = NativeOf(skin->GetBuiltInStyle(slot));
        const Texture2D* background = PPtr<Texture2D>(style.m_Normal.m_Background).Get();
        const DefaultSkinTextures::SkinTexture* face = &window;
        if (background != nullptr)
            for (const DefaultSkinTextures::SkinTexture* texture : DefaultSkinTextures::kTextures)
                if (std::string(texture->name) == background->GetName())
                    face = texture;
        if (std::string(name) == "TextField" || std::string(name) == "TextArea")
            EXPECT_EQ(&DefaultSkinTextures::kBox, background != nullptr ? face : nullptr) << "an empty field shows its box";
        const ColorRGBAf& text = style.m_Normal.m_TextColor;
        EXPECT_EQ(1.0f, text.a);
        const double ratio = Contrast(RelativeLuminance(text.r, text.g, text.b),
                                      RelativeLuminance(face->face.r / 255.0, face->face.g / 255.0, face->face.b / 255.0));
        EXPECT_GE(ratio, 4.5) << "its text over " << face->name;
    }
}

TEST_F(DefaultSkinAssetTests, TheStoredSkinLoadsWithItsStylesThroughThePlainReader)
{
    WriteResources();
    TestLogCapture log;
    MonoScript* script = dynamic_cast<MonoScript*>(m_Table.GetResource(MonoScript::GetTypeStatic(), DefaultSkinAsset::kScriptClass));
    ASSERT_NE(nullptr, script);
    EXPECT_STREQ(DefaultSkinAsset::kScriptClass, script->GetScriptClassName().c_str());
    MonoBehaviour* host = dynamic_cast<MonoBehaviour*>(m_Table.GetResource(MonoBehaviour::GetTypeStatic(), DefaultSkinAsset::kSkinName));
    ASSERT_NE(nullptr, host);
    auto* skin = reinterpret_cast<TrelmEngine::GUISkin*>(host->GetLiveInstance());
    ASSERT_NE(nullptr, skin);
    ASSERT_EQ(TrelmEngine::GUISkin::StaticClass(), skin->GetClass());
    EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");

    // The box, button and window styles' backgrounds are the skin's textures, framed by the border.
    const struct
    {
        TrelmEngine::GUIStyle* style;
        const DefaultSkinTextures::SkinTexture& texture;
    } dressed[] = { { skin->GetBox(), DefaultSkinTextures::kBox }, { skin->GetButton(), DefaultSkinTextures::kButton },
                    { skin->GetWindow(), DefaultSkinTextures::kWindow } };
    for (const auto& entry : dressed)
    {
        ASSERT_NE(nullptr, entry.style) << entry.texture.name;
        const GUIStyle& style = NativeOf(entry.style);
        const Texture2D* background = PPtr<Texture2D>(style.m_Normal.m_Background).Get();
        ASSERT_NE(nullptr, background) << entry.texture.name;
        EXPECT_STREQ(entry.texture.name, background->GetName());
        EXPECT_EQ(background, m_Table.GetResource(Texture2D::GetTypeStatic(), entry.texture.name));
        EXPECT_EQ(DefaultSkinTextures::kBorder, style.m_Border.m_Left);
        EXPECT_EQ(DefaultSkinTextures::kBorder, style.m_Border.m_Bottom);
        EXPECT_EQ(0, style.m_Hover.m_Background);
    }
    // The label is a default one under its slot's name (the cache named it on enable), dressed
    // with its text colour alone.
    const GUIStyle& label = NativeOf(skin->GetLabel());
    EXPECT_EQ(0, label.m_Normal.m_Background);
    EXPECT_EQ(0, label.m_Border.m_Left);
    EXPECT_TRUE(label.m_RichText);
    EXPECT_STREQ(TrelmEngine::IMGUINames::kBuiltInStyleNames[3], label.m_Name.c_str());
    ASSERT_NE(nullptr, skin->GetCustomStyles());
    EXPECT_EQ(0, skin->GetCustomStyles()->GetLength());
    ASSERT_NE(nullptr, skin->GetSettings());
    EXPECT_TRUE(skin->GetSettings()->GetDoubleClickSelectsWord());
    EXPECT_EQ(-1.0f, skin->GetSettings()->m_CursorFlashSpeed);
    EXPECT_EQ(0.5f, skin->GetSettings()->GetSelectionColor().r);

    // The stored tree is the one the skin's class gives: the player reads it without the checks.
    SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ASSERT_EQ(SerializedFile::kInitSucceeded, file->InitializeRead(TRELM_NEW(MemoryCacheReader, kMemSerialization)(m_Bytes), nullptr, 0));
    const SerializedObjectEntry* entry = file->FindObject(DefaultSkinAsset::kSkinLocalIdentifier);
    const TypeTree* stored = entry != nullptr ? file->GetTypes()[entry->typeIndex].m_TypeTree : nullptr;
    TypeTree described;
    GenerateTypeTree(host, SerializedFileWriter::kTypeTreeFlags, described);
    EXPECT_TRUE(stored != nullptr && TypeTreeEqual(stored->Root(), described.Root()));
    file->Release();
}
