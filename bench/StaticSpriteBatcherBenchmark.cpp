// The sprite kit's static batcher: one Build of 500 plain sprites (eight quads of one atlas
// material) and 50 texts of 16 glyphs (one font material), merged into one mesh of two material
// runs, beside the same sprites and texts each rebuilt into a mesh of its own on its own object
// (a plain sprite's and a text mesh's full rebuild), which is what an unbatched scene does.
// Both sides run inside the engine with the script runtime started as the player starts it.
// Compared (tools/bench-ratios):
//   StaticBatcherBuild ... 500 sprites and 50 texts.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlayerAssemblies.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Kits/Pennaro/PennaroScripts.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroStaticSpriteBatcher.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMesh.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;
using namespace Pennaro;
using Tarnix::Collector;

constexpr int32_t kSprites = 500;
constexpr int32_t kTexts = 50;
constexpr int32_t kSpriteKinds = 8;
// Used as the character limit of the texts and as the length of a label, so the format in Label
// has to produce exactly this many characters.
constexpr int32_t kGlyphs = 16;
constexpr int32_t kColumns = 25;

// Aborts, because StartKit runs before the benchmark library is initialised and there is no
// benchmark state yet to report an error through.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "StaticSpriteBatcherBenchmark: %s\n", what);
    std::abort();
}

// The kit's test program's start-up order: every binding bound, the engine's script images and a
// game image with the kit, a script manager over both, and the managers the kit reaches.
void StartKit()
{
    // The types are registered in this callback, ahead of the CreateObjectFromCode calls further
    // down that make instances of some of them.
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterMonoBehaviourType();
        RegisterMiscTypes();
        RegisterRendererTypes();
        RegisterShaderTypes();
        ::Texture2D::RegisterClass();
        ::Mesh::RegisterClass();
        ::MeshFilter::RegisterClass();
        RegisterPhysics2DTypes();
        InitializePhysics2DModule();
    });
    // The order of the operands matters: the runtime is started only if the bindings succeeded.
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data/Managed", 0, nullptr))
        Fail("the script runtime did not start");
    RegisterEngineScriptImages();
    RegisterPennaroScripts(Tarnix::Image::Create(Tarnix::kGameImageFileName));
    // Checked after the engine's and the kit's images are registered, so that both are in place
    // when the metadata is verified.
    if (!Tarnix::VerifyMetadata())
        Fail("the kit's image failed the metadata check");
    MonoManager* manager = TRELM_NEW(MonoManager, kMemScriptManager)(kMemScriptManager);
    // The manager gets its assembly list before AwakeFromLoad, and readiness is asked only after
    // that call.
    SetPlayerAssemblies(*manager);
    manager->AwakeFromLoad(0);
    if (!manager->IsScriptingReady())
        Fail("scripting is not ready");
    // Objects are created and components added only after StartKit returns, so these slots are
    // filled by then.
    SetManagerBySlot(ManagerContext::kTagManager, CreateObjectFromCode<TagManager>());
    SetManagerBySlot(ManagerContext::kDelayedCallManager, CreateObjectFromCode<DelayedCallManager>());
    SetManagerBySlot(ManagerContext::kResourceManager, CreateObjectFromCode<ResourceManager>());
}

// An inactive object with a mesh filter and renderer, or with a transform only.
TE::GameObject* NewObject(const std::string& name, bool drawn)
{
    // The component names are a variadic list that the null pointer ends; a name added after it
    // would not be read.
    GameObject& object = drawn ? GameObjectUtility::CreateGameObject(name.c_str(), false, "Transform", "MeshFilter", "MeshRenderer", nullptr)
                               : GameObjectUtility::CreateGameObject(name.c_str(), false, "Transform", nullptr);
    // The factory returns the engine's own object, while the kit's components are added through
    // its script wrapper, so callers get the wrapper.
    return static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object));
}

// The global Material is the engine's object and TE::Material its script wrapper. The names differ
// only in their namespace, so keep the qualifiers.
TE::Material* NewMaterial(const char* name)
{
    ::Material* material = CreateObjectFromCode<::Material>();
    material->SetName(name);
    return static_cast<TE::Material*>(Scripting::ScriptingWrapperFor(material));
}

template<class T>
Tarnix::ArrayOf<T>* ArrayOf(std::initializer_list<T> values)
{
    // The elements are assigned plainly, which suits the vectors passed in here. Arrays of
    // references are filled through Collector::StoreReference instead, as NewCollection does.
    auto* array = Tarnix::ArrayOf<T>::New(int32_t(values.size()));
    int32_t i = 0;
    for (const T& value : values)
        (*array)[i++] = value;
    return array;
}

// Quads 1 + k / 4 units wide and 1 high, centred, texel scale 1, all of one material.
pnroSpriteCollectionData* NewCollection()
{
    TE::GameObject* object = NewObject("atlas", false);
    object->SetActive(true);
    auto* collection = object->AddComponent<pnroSpriteCollectionData>();
    TE::Material* material = NewMaterial("atlas");
    auto* materials = Tarnix::ArrayOf<TE::Material*>::New(1);
    // References to collected objects are written to fields and array slots through
    // Collector::StoreReference, while numbers and vectors are assigned directly. Keep to that
    // split when adding a field.
    Collector::StoreReference(&(*materials)[0], material);
    Collector::StoreReference(&collection->atlasMaterials, materials);
    auto* entries = Tarnix::ArrayOf<pnroSpriteEntry*>::New(kSpriteKinds);
    for (int32_t k = 0; k < kSpriteKinds; ++k)
    {
        pnroSpriteEntry* entry = pnroSpriteEntry::New();
        // Half the width and half the height. Kind 0 has x = 0.5 and is 1 unit wide; kind 7 has x
        // = 1.375 and is 2.75 wide.
        const float x = 0.5f + 0.125f * float(k), y = 0.5f;
        Collector::StoreReference(&entry->spriteName, Tarnix::String::New(std::string("s").append(std::to_string(k)).c_str()));
        // Lower left, lower right, upper left, upper right; the texture coordinates on the next
        // line use the same order.
        Collector::StoreReference(&entry->vertexPositions, ArrayOf<TE::Vector3>({{-x, -y, 0}, {x, -y, 0}, {-x, y, 0}, {x, y, 0}}));
        Collector::StoreReference(&entry->vertexUvs, ArrayOf<TE::Vector2>({{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
        // Normals and tangents are empty arrays, not null, which marks the sprite as having
        // neither.
        Collector::StoreReference(&entry->vertexNormals, Tarnix::ArrayOf<TE::Vector3>::New(0));
        Collector::StoreReference(&entry->vertexTangents, Tarnix::ArrayOf<TE::Vector4>::New(0));
        // Centre, then size. The corners lie at plus and minus x and y, so the centre is 0 and the
        // size twice the half extents.
        Collector::StoreReference(&entry->trimmedBounds, ArrayOf<TE::Vector3>({{0, 0, 0}, {2 * x, 2 * y, 0}}));
        Collector::StoreReference(&entry->fullBounds, ArrayOf<TE::Vector3>({{0, 0, 0}, {2 * x, 2 * y, 0}}));
        entry->texelScale = {1.0f, 1.0f};
        // All eight kinds share this one material, which is why the batch can merge every sprite
        // into a single material run.
        Collector::StoreReference(&entry->atlasMaterial, material);
        Collector::StoreReference(&(*entries)[k], entry);
    }
    Collector::StoreReference(&collection->entries, entries);
    collection->dataVersion = 3;
    collection->inverseOrthoSize = 1.0f;
    collection->halfReferenceHeight = 1.0f;
    return collection;
}

// Every code below 128 a glyph 0.5 wide and 1 high.
pnroFontData* NewFont()
{
    TE::GameObject* object = NewObject("font", false);
    object->SetActive(true);
    auto* font = object->AddComponent<pnroFontData>();
    font->lineStep = 1.0f;
    font->fontVersion = 1;
    font->texelScale = {1.0f, 1.0f};
    Collector::StoreReference(&font->fontMaterial, NewMaterial("font"));
    // The table is indexed by character code. The labels hold only ASCII letters, digits and
    // spaces, so each of their characters has an entry.
    auto* table = Tarnix::ArrayOf<pnroGlyph*>::New(128);
    for (int32_t code = 0; code < 128; ++code)
    {
        auto* glyph = static_cast<pnroGlyph*>(pnroGlyph::StaticClass()->NewObject());
        // The two corners are opposite ones, upper left and lower right.
        glyph->cornerA = {0.0f, 1.0f, 0.0f};
        glyph->cornerB = {0.5f, 0.0f, 0.0f};
        // The codes fill a sheet of 16 columns by 8 rows. Code 83, the letter S, is in column 3 of
        // row 5, so its cell runs from (0.1875, 0.625) to (0.25, 0.75).
        glyph->texA = {float(code % 16) / 16.0f, float(code / 16) / 8.0f, 0.0f};
        glyph->texB = {float(code % 16 + 1) / 16.0f, float(code / 16 + 1) / 8.0f, 0.0f};
        // Equal to the glyph's width, so neighbouring glyphs touch without overlapping and 16 of
        // them span 8 units.
        glyph->stepX = 0.5f;
        Collector::StoreReference(&(*table)[code], glyph);
    }
    Collector::StoreReference(&font->glyphTable, table);
    return font;
}

TE::Vector3 SpritePlace(int32_t i)
{
    // Integer division picks the row and the remainder the column: sprite 30 is in column 5 of row
    // 1, at (10, 1.5). The 500 sprites fill 20 rows.
    return {float(i % kColumns) * 2.0f, float(i / kColumns) * 1.5f, 0.0f};
}

TE::Vector3 TextPlace(int32_t i)
{
    // Five texts to a row, with rows going down from -2 while the sprites go up from 0. Text 7 is
    // in column 2 of row 1, at (20, -3.5). The 10 unit spacing leaves room for a label 8 units
    // wide.
    return {float(i % 5) * 10.0f, -2.0f - float(i / 5) * 1.5f, 0.0f};
}

// Sixteen glyphs, different on every label.
Tarnix::String* Label(int32_t i)
{
    // One more than the glyph count, for the terminating null.
    char text[kGlyphs + 1];
    // Six characters of prefix and ten zero-padded digits make 16. The largest number, for i = 49,
    // is 61,728,350, which fits both int32_t and the ten digits.
    std::snprintf(text, sizeof(text), "Score %010d", 1234567 * (i + 1));
    return Tarnix::String::New(text);
}

// The scene both sides draw, made once: the batch, and the same sprites and texts unbatched.
struct Scene
{
    pnroStaticSpriteBatcher* batcher = nullptr;
    std::vector<pnroSprite*> sprites;
    std::vector<pnroTextMesh*> texts;
};

Scene& TheScene()
{
    // Built on the first call and kept for the rest of the process. Either benchmark may run first
    // or alone, and both call this before their timed loop, so the set-up isn't measured.
    static Scene* made = nullptr;
    if (made != nullptr)
        return *made;
    made = new Scene();
    pnroSpriteCollectionData* collection = NewCollection();
    pnroFontData* font = NewFont();

    TE::GameObject* batchObject = NewObject("batch", true);
    auto* batcher = batchObject->AddComponent<pnroStaticSpriteBatcher>();
    batcher->dataVersion = pnroStaticSpriteBatcher::currentDataVersion;
    // The lists have to exist before the loops below add to them.
    Collector::StoreReference(&batcher->entries, Tarnix::List<pnroBatchEntry*>::New());
    Collector::StoreReference(&batcher->textRecords, Tarnix::List<pnroTextRecord*>::New());
    for (int32_t i = 0; i < kSprites; ++i)
    {
        pnroBatchEntry* entry = pnroBatchEntry::New();
        entry->kind = pnroBatchKind::Plain;
        Collector::StoreReference(&entry->collection, collection);
        entry->spriteIndex = i % kSpriteKinds;
        // The matrix holds the same place that the separate object gets through its transform, and
        // the sprite index is the same too, so both sides draw the same picture.
        entry->localToBatch = TE::Matrix4x4::TRS(SpritePlace(i), TE::Quaternion::GetIdentity(), {1, 1, 1});
        batcher->entries->Add(entry);

        TE::GameObject* object = NewObject("sprite", true);
        object->GetTransform()->SetPosition(SpritePlace(i));
        auto* sprite = object->AddComponent<pnroSprite>();
        Collector::StoreReference(&sprite->spriteCollection, collection);
        sprite->spriteIndex = i % kSpriteKinds;
        // Activated only after the collection and index are set. No code here calls ForceRebuild
        // on a sprite before UnbatchedBuild first checks its mesh, so that mesh has to come from
        // this activation.
        object->SetActive(true);
        made->sprites.push_back(sprite);
    }
    for (int32_t i = 0; i < kTexts; ++i)
    {
        pnroTextRecord* record = pnroTextRecord::New();
        Collector::StoreReference(&record->fontAsset, font);
        record->characterLimit = kGlyphs;
        batcher->textRecords->Add(record);
        pnroBatchEntry* entry = pnroBatchEntry::New();
        entry->kind = pnroBatchKind::Text;
        // The entry finds its record by position in textRecords. One record is added per pass, so
        // record i belongs to text i; adding another record in between would break the link.
        entry->textIndex = i;
        entry->set_text(Label(i));
        entry->localToBatch = TE::Matrix4x4::TRS(TextPlace(i), TE::Quaternion::GetIdentity(), {1, 1, 1});
        batcher->entries->Add(entry);

        TE::GameObject* object = NewObject("text", true);
        object->GetTransform()->SetPosition(TextPlace(i));
        // Unlike the sprites, a text's object is active before its component is added. The font,
        // limit and content are therefore set on a live component, and ForceRebuild then builds
        // the mesh from them.
        object->SetActive(true);
        auto* text = object->AddComponent<pnroTextMesh>();
        text->set_fontAsset(font);
        text->set_characterLimit(kGlyphs);
        text->set_content(Label(i));
        text->ForceRebuild();
        made->texts.push_back(text);
    }
    // Activated last, when the entries and text records are complete, so the batcher doesn't wake
    // to a half-filled list.
    batchObject->SetActive(true);
    made->batcher = batcher;
    return *made;
}

// What both sides must have built, checked once before timing.
bool Drawn(benchmark::State& state, TE::Mesh* mesh, int32_t vertices, int32_t subMeshes)
{
    // The null test comes first, so a mesh that was never made counts as a failure and is not
    // dereferenced.
    if (mesh != nullptr && mesh->GetVertexCount() == vertices && mesh->GetSubMeshCount() == subMeshes)
        return true;
    // SkipWithError doesn't leave the calling function, so callers must return when they get
    // false.
    state.SkipWithError("the scene was not built as set up");
    return false;
}

void BatchedBuild(benchmark::State& state)
{
    Scene& scene = TheScene();
    // An untimed build first, so there is a mesh to check and the loop measures repeated builds.
    scene.batcher->Build();
    // 500 sprites and 50 * 16 = 800 glyphs at four vertices each are 5,200 vertices. The two
    // sub-meshes are the atlas material's run and the font material's.
    if (!Drawn(state, scene.batcher->renderMesh, 4 * (kSprites + kGlyphs * kTexts), 2))
        return;
    for (auto _ : state)
    {
        scene.batcher->Build();
        benchmark::DoNotOptimize(scene.batcher->renderMesh);
    }
    // Both benchmarks count 550 items an iteration, sprites and texts alike, so their rates can be
    // compared directly.
    state.SetItemsProcessed(state.iterations() * (kSprites + kTexts));
}

void UnbatchedBuild(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Takes the last sprite and the last text as samples: one quad of 4 vertices, and 16 glyphs
    // with 64.
    if (!Drawn(state, scene.sprites.back()->GetComponent<TE::MeshFilter>()->GetSharedMesh(), 4, 1) ||
        !Drawn(state, scene.texts.back()->GetComponent<TE::MeshFilter>()->GetSharedMesh(), 4 * kGlyphs, 1))
        return;
    for (auto _ : state)
    {
        // The same work as one batched Build, split into 550 separate mesh rebuilds.
        for (pnroSprite* sprite : scene.sprites)
            sprite->ForceRebuild();
        for (pnroTextMesh* text : scene.texts)
            text->ForceRebuild();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (kSprites + kTexts));
}
} // namespace

BENCHMARK(BatchedBuild)->Name("StaticBatcherBuild/project")->Unit(benchmark::kMicrosecond);
BENCHMARK(UnbatchedBuild)->Name("StaticBatcherBuild/peer-unbatched")->Unit(benchmark::kMicrosecond);

// The kit needs the engine up before any benchmark; a benchmark process never shuts it down.
int main(int argc, char** argv)
{
    // The address of a local in main lies beyond the frames of the functions main goes on to call,
    // so it can mark the top of this thread's stack. It is set before StartKit brings up the
    // script runtime.
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    StartKit();
    // Initialize takes the flags it knows out of argv, so what remains after the program name is
    // reported as unrecognised.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
