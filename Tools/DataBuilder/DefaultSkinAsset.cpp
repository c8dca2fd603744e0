#include "Tools/DataBuilder/DefaultSkinAsset.h"

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/GUIStyleReferenceTransfers.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Scripts/Engine/IMGUI/IMGUINames.h"
#include "Tools/DataBuilder/DefaultSkinTextures.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/Texture2DWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <iterator>
#include <string>
#include <vector>

namespace DefaultSkinAsset
{
namespace
{
    using namespace TrelmEngine::IMGUINames;

    // The skin's font field holds any engine object.
    struct FontFieldReference
    {
        static constexpr const char* kTypeName = "PPtr<Object>";
    };
    // A script Boolean field: one byte, flagged, then alignment.
    constexpr uint32_t kScriptBooleanMetaFlags = 0x100;

    // TrelmEngine.GUISettings with its constructor's values.
    struct StoredSettings
    {
        uint8_t wordOnDoubleClick = 1;
        uint8_t lineOnTripleClick = 1;
        ColorRGBAf cursorColor { 1.0f, 1.0f, 1.0f, 1.0f };
        float cursorFlashSpeed = -1.0f;
        ColorRGBAf selectionColor { 0.5f, 0.5f, 1.0f, 1.0f };

        static const char* GetTypeString() { return "GUISettings"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(wordOnDoubleClick, kSettingsWordOnDoubleClickField, kScriptBooleanMetaFlags);
            transfer.Align();
            transfer.Transfer(lineOnTripleClick, kSettingsLineOnTripleClickField, kScriptBooleanMetaFlags);
            transfer.Align();
            transfer.Transfer(cursorColor, kSettingsCursorColorField);
            transfer.Transfer(cursorFlashSpeed, kSettingsCursorFlashSpeedField);
            transfer.Transfer(selectionColor, kSettingsSelectionColorField);
        }
    };

    // TrelmEngine.GUISkin's stored fields, in its field order.
    struct StoredSkinFields
    {
        int32_t font = 0;
        GUIStyle slots[kBuiltInStyleCount];
        dynamic_array<GUIStyle> customStyles { kMemTempAlloc };
        StoredSettings settings;

        template<class T>
        void Transfer(T& transfer)
        {
            GUIStyleReferenceTransfer<T>::template Transfer<FontFieldReference>(transfer, font, kSkinFontField);
            for (int slot = 0; slot < kBuiltInStyleCount; ++slot)
            {
                const std::string name = std::string(kSkinSlotFieldPrefix) + kBuiltInStyleNames[slot];
                transfer.Transfer(slots[slot], name.c_str());
            }
            transfer.Transfer(customStyles, kSkinCustomStylesField);
            transfer.Transfer(settings, kSkinSettingsField);
        }
    };

    constexpr size_t kSkinTextureCount = std::size(DefaultSkinTextures::kTextures);
    static_assert(kSkinTextureCount == 3, "the box, button and window textures, in identifier order");

    // Slot numbers (1-20) of the styles.
    constexpr int kButtonSlot = 2;

    // Each style's background (an index into the skin's textures, -1 none) and text, slot by slot:
    // a field, a toggle, a slider's or a scrollbar's track shows the box; a thumb and a scrollbar's
    // arrows the button; the window its own; a label and a scroll view only their text, over the
    // window they sit in.
    constexpr int kNoTexture = -1, kBoxTexture = 0, kButtonTexture = 1, kWindowTexture = 2;
    struct StyleDress
    {
        int texture;
        const DefaultSkinTextures::Texel* text;
    };
    constexpr const DefaultSkinTextures::Texel* kDark = &DefaultSkinTextures::kDarkText;
    constexpr const DefaultSkinTextures::Texel* kLight = &DefaultSkinTextures::kLightText;
    constexpr StyleDress kDresses[kBuiltInStyleCount] = {
        {kBoxTexture, kDark},    {kButtonTexture, kDark}, {kBoxTexture, kDark},    {kNoTexture, kLight},    {kBoxTexture, kDark},
        {kBoxTexture, kDark},    {kWindowTexture, kLight}, {kBoxTexture, kDark},   {kButtonTexture, kDark}, {kBoxTexture, kDark},
        {kButtonTexture, kDark}, {kBoxTexture, kDark},    {kButtonTexture, kDark}, {kButtonTexture, kDark}, {kButtonTexture, kDark},
        {kBoxTexture, kDark},    {kButtonTexture, kDark}, {kButtonTexture, kDark}, {kButtonTexture, kDark}, {kNoTexture, kLight},
    };

    Texture2D* NewSkinTexture(const DefaultSkinTextures::SkinTexture& skin)
    {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < skin.size; ++y)
            for (int x = 0; x < skin.size; ++x)
            {
                const DefaultSkinTextures::Texel texel = DefaultSkinTextures::TexelOf(skin, x, y);
                pixels.insert(pixels.end(), {texel.r, texel.g, texel.b, texel.a});
            }
        Texture2DDef def;
        def.name = skin.name;
        def.width = def.height = skin.size;
        def.filterMode = 0;
        def.wrapMode = 1;
        return Texture2DWriter::NewInlineTexture(def, pixels);
    }

    // The normal state's background and text; the other states fall back to the normal one's
    // background, and a state drawn is the normal one unless it has a background of its own.
    void Dress(GUIStyle& style, const Texture2D* texture, const DefaultSkinTextures::Texel& text)
    {
        style.m_Normal.m_TextColor = ColorRGBAf(text.r / 255.0f, text.g / 255.0f, text.b / 255.0f, text.a / 255.0f);
        if (texture == nullptr)
            return;
        style.m_Normal.m_Background = texture->GetInstanceID();
        const int32_t border = DefaultSkinTextures::kBorder;
        style.m_Border = RectOffset { border, border, border, border };
    }

    // The host's own fields, then the skin's: the tree and the bytes the player reads.
    bool AddSkin(SerializedFileWriter& writer, MonoBehaviour& host, StoredSkinFields& fields, int16_t scriptType)
    {
        TypeTree tree;
        TypeTreeBuilder builder(SerializedFileWriter::kTypeTreeFlags, tree, nullptr, 0);
        builder.OpenField("Base", host.GetType()->className, nullptr, 0);
        host.TransferTypeTree(builder);
        fields.Transfer(builder);
        builder.CloseField();

        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWrite stream(0x1, -2, 0);
        stream.GetCachedWriter().InitWrite(sink);
        host.TransferStreamWrite(stream);
        fields.Transfer(stream);
        if (!stream.GetCachedWriter().FinishWriting())
            return false;
        const uint32_t type = writer.AddType(host.GetType()->classID, tree, scriptType);
        return writer.SetNextLocalIdentifier(kSkinLocalIdentifier) && writer.AddObject(type, bytes.data(), bytes.size()) == kSkinLocalIdentifier;
    }

    bool AddAll(SerializedFileWriter& writer, const char* referencePath, Texture2D* const (&textures)[kSkinTextureCount], MonoScript& script, MonoBehaviour& host)
    {
        // Every object of the file sits at its table identifier, so references into the file
        // are stored as the table gives them.
        WriteRemapper places;
        bool placed = places.PlaceOutside(host.GetInstanceID(), referencePath, kSkinLocalIdentifier) &&
                      places.PlaceOutside(script.GetInstanceID(), referencePath, kScriptLocalIdentifier);
        for (size_t i = 0; i < kSkinTextureCount; ++i)
            placed = placed && places.PlaceOutside(textures[i]->GetInstanceID(), referencePath, DefaultSkinTextures::kTextures[i]->localIdentifier);
        if (!placed)
            return false;
        WriteReferenceScope scope(places, 0, writer);

        StoredSkinFields fields;
        for (int slot = 0; slot < kBuiltInStyleCount; ++slot)
            Dress(fields.slots[slot], kDresses[slot].texture == kNoTexture ? nullptr : textures[kDresses[slot].texture], *kDresses[slot].text);
        fields.slots[kButtonSlot - 1].m_Alignment = kButtonAlignment;
        if (!AddSkin(writer, host, fields, writer.AddScriptType(0, kScriptLocalIdentifier)))
            return false;
        for (size_t i = 0; i < kSkinTextureCount; ++i)
        {
            const int64_t identifier = DefaultSkinTextures::kTextures[i]->localIdentifier;
            if (!writer.SetNextLocalIdentifier(identifier) || writer.AddObject(*textures[i]) != identifier)
                return false;
        }
        return writer.SetNextLocalIdentifier(kScriptLocalIdentifier) && writer.AddObject(script) == kScriptLocalIdentifier;
    }
}

bool AddSkinWithTextures(SerializedFileWriter& writer, const char* referencePath)
{
    Texture2D* textures[kSkinTextureCount] = {};
    for (size_t i = 0; i < kSkinTextureCount; ++i)
        textures[i] = NewSkinTexture(*DefaultSkinTextures::kTextures[i]);
    MonoScript* script = CreateObjectFromCode<MonoScript>();
    MonoBehaviour* host = CreateObjectFromCode<MonoBehaviour>();
    bool made = script != nullptr && host != nullptr;
    for (Texture2D* texture : textures)
        made = made && texture != nullptr;
    if (made)
    {
        script->SetName(kScriptClass);
        script->SetNames(kScriptAssembly, kScriptNamespace, kScriptClass);
        host->SetName("GameSkin");
        // The builder loads no script classes: stored by name only, bound when the player loads it.
        host->m_Ref.NameScriptUnbound(script->GetInstanceID());
    }
    const bool added = made && AddAll(writer, referencePath, textures, *script, *host);
    if (host != nullptr)
        Object::DestroyObject(host);
    if (script != nullptr)
        Object::DestroyObject(script);
    for (Texture2D* texture : textures)
        if (texture != nullptr)
            Object::DestroyObject(texture);
    return added;
}
} // namespace DefaultSkinAsset
