/*
 * Builds batchers, batch entries and fonts for the static batcher tests and reads back what was
 * drawn. A test sets up its batcher in the configure callback, usually through AddEntry, before
 * the object is activated, then compares the renderer's materials and the mesh's indices with what
 * it expects. Errors are narrowed to the kit's own.
 */
#include "Scripts/Kits/Pennaro/sprites/BatcherTestSupport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/text/TextFontsTestSupport.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"

namespace PennaroTest
{
using Pennaro::pnroBatchEntry;
using Pennaro::pnroStaticSpriteBatcher;
using Tarnix::Collector;

pnroStaticSpriteBatcher* BatcherFixture::NewBatcher(const char* name, const std::function<void(pnroStaticSpriteBatcher*)>& configure)
{
    TE::GameObject* object = NewSleepingObject(name);
    auto* batcher = object->AddComponent<pnroStaticSpriteBatcher>();
    // Set before configure runs, so a test can still put another version in its place.
    batcher->dataVersion = pnroStaticSpriteBatcher::currentDataVersion;
    if (configure)
        configure(batcher);
    // The object sleeps until here, so the batcher wakes with its entries and settings already
    // complete.
    object->SetActive(true);
    return batcher;
}

pnroBatchEntry* BatcherFixture::AddEntry(pnroStaticSpriteBatcher* batcher, Pennaro::pnroBatchKind kind, Pennaro::pnroSpriteCollectionData* collection,
                                         int32_t spriteIndex)
{
    // The list is made with the first entry, so a batcher given no entries keeps whatever it
    // started with.
    if (batcher->entries == nullptr)
        Collector::StoreReference(&batcher->entries, Tarnix::List<pnroBatchEntry*>::New());
    pnroBatchEntry* entry = pnroBatchEntry::New();
    entry->kind = kind;
    Collector::StoreReference(&entry->collection, collection);
    entry->spriteIndex = spriteIndex;
    batcher->entries->Add(entry);
    // Returned so that the test can fill in the fields not set here.
    return entry;
}

TE::Material* BatcherFixture::MaterialOf(Pennaro::pnroSpriteCollectionData* collection)
{
    // Takes the first atlas material, so the collection must have at least one.
    return (*collection->atlasMaterials)[0];
}

std::vector<TE::Material*> BatcherFixture::RendererMaterials(TE::Component* drawn)
{
    auto* renderer = static_cast<::Renderer*>(drawn->GetComponent<TE::Renderer>()->GetNativePointer());
    std::vector<TE::Material*> materials;
    for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        ::Material* material = renderer->GetMaterial(i);
        // Native materials are turned back into their script objects, so they can be compared by
        // pointer with MaterialOf. An empty slot stays in the result as null, which keeps each
        // position equal to its slot number.
        materials.push_back(material != nullptr ? static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material)) : nullptr);
    }
    return materials;
}

std::vector<int32_t> BatcherFixture::SubMesh(TE::Component* drawn, int32_t subMesh)
{
    Tarnix::ArrayOf<int32_t>* indices = FilterMesh(drawn)->GetIndices(subMesh);
    return std::vector<int32_t>(indices->begin(), indices->end());
}

std::vector<std::string> BatcherFixture::KitErrors() const
{
    std::vector<std::string> kit;
    // Searching backwards from position 0 can match only at the start, so a message that mentions
    // pnro further on is left out.
    for (const std::string& error : Errors())
        if (error.rfind("pnro", 0) == 0)
            kit.push_back(error);
    return kit;
}

Pennaro::pnroFontData* BatcherFixture::NewFont(const char* name)
{
    auto* font = NewWrapped(name)->AddComponent<Pennaro::pnroFontData>();
    font->lineStep = 3.0f;
    font->fontVersion = 1;
    font->texelScale = {1.0f, 1.0f};
    Collector::StoreReference(&font->fontMaterial, NewMaterial(name));
    PennaroTextTest::GiveGlyphMap(font, PennaroTextTest::kMapCodes);
    return font;
}
} // namespace PennaroTest
