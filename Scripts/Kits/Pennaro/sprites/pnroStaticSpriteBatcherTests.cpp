// The static sprite batcher on a test scene: the merged mesh and its material runs, the sort by
// render queue, flattened depth, the upgrade of older stored data, parent placement, options
// that rebuild only on a change, text entries with their tints, and entries without a material.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/BatcherTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace PennaroStaticSpriteBatcherTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Tarnix::Collector;
using TE::Vector3;

// Builds batchers on a test scene and checks the entries, mesh, sub-meshes, renderer materials and
// logged errors that come out. The function given to NewBatcher fills in the stored data, and the
// first build has run by the time NewBatcher returns, so the results can be read straight away.
// The sprites are quads of four vertices and six indices, which makes vertex totals and index
// bases easy to work out by hand. KitErrors is compared with an empty list where a build should
// log nothing.
class pnroStaticSpriteBatcherTests : public BatcherFixture
{
};

// Nothing is counted and no run opens, yet the batcher still owns a mesh and the filter shows that
// same one.
TEST_F(pnroStaticSpriteBatcherTests, AllEmptyEntriesGiveAnEmptyMesh)
{
    pnroStaticSpriteBatcher* batcher = NewBatcher("empty", [&](pnroStaticSpriteBatcher* made) {
        AddEntry(made, pnroBatchKind::Empty, nullptr);
        AddEntry(made, pnroBatchKind::Empty, nullptr);
    });
    TE::Mesh* mesh = FilterMesh(batcher);
    ASSERT_EQ(batcher->renderMesh, mesh);
    EXPECT_EQ(TE::HideFlags::DontSave, mesh->GetHideFlags());
    EXPECT_EQ(0, mesh->GetVertexCount());
    EXPECT_EQ(0, mesh->GetSubMeshCount());
    EXPECT_TRUE(RendererMaterials(batcher).empty());
    EXPECT_EQ(std::vector<std::string>{}, KitErrors());
}

// Three quads with the materials one, two, one: the third does not rejoin the first run, as that
// would draw it ahead of the second.
TEST_F(pnroStaticSpriteBatcherTests, ConsecutiveEntriesOfAMaterialShareASubMesh)
{
    // Sprite c is 4 by 2, so it has a corner at (-2, -1), and a meshScale.x of 2 moves that to
    // (-4, -1).
    pnroSpriteCollectionData* one = Collection("one", {QuadEntry("a"), QuadEntry("c", 4, 2)});
    pnroSpriteCollectionData* two = Collection("two", {QuadEntry("b")});
    pnroStaticSpriteBatcher* batcher = NewBatcher("runs", [&](pnroStaticSpriteBatcher* made) {
        AddEntry(made, pnroBatchKind::Plain, one, 0);
        AddEntry(made, pnroBatchKind::Plain, two, 0)->localToBatch = TE::Matrix4x4::TRS({10, 0, 0}, TE::Quaternion::GetIdentity(), {1, 1, 1});
        AddEntry(made, pnroBatchKind::Plain, one, 1)->meshScale = {2, 1, 1};
    });
    TE::Mesh* mesh = FilterMesh(batcher);
    EXPECT_EQ(12, mesh->GetVertexCount());
    ASSERT_EQ(3, mesh->GetSubMeshCount()) << "runs are consecutive, not grouped by material";
    EXPECT_EQ((std::vector<TE::Material*>{MaterialOf(one), MaterialOf(two), MaterialOf(one)}), RendererMaterials(batcher));
    // The quad's own indices 0, 3, 1, 2, 3, 0 with the base 4 of the four vertices before it.
    EXPECT_EQ((std::vector<int32_t>{4, 7, 5, 6, 7, 4}), SubMesh(batcher, 1)) << "the second quad's indices after the first's vertices";
    const std::vector<Vector3> vertices = Vertices(batcher);
    // The default quad has a corner at (-1, -1); moved by 10 along x it is at (9, -1).
    EXPECT_EQ((Vector3{9, -1, 0}), vertices[4]) << "placed by its localToBatch";
    EXPECT_EQ((Vector3{-4, -1, 0}), vertices[8]) << "scaled by meshScale before placement";
    EXPECT_EQ(std::vector<std::string>{}, KitErrors());
}

// Entries are added as empty, late, opaque, late and come out as opaque, late, late, empty.
TEST_F(pnroStaticSpriteBatcherTests, TheOpaqueQueueComesFirstAndUndrawnEntriesLast)
{
    pnroSpriteCollectionData* late = Collection("late", {QuadEntry("late")});
    pnroSpriteCollectionData* opaque = Collection("opaque", {QuadEntry("opaque")});
    MaterialOf(late)->SetRenderQueue(3000);
    MaterialOf(opaque)->SetRenderQueue(2000);
    pnroBatchEntry* child = nullptr;
    pnroStaticSpriteBatcher* batcher = NewBatcher("queues", [&](pnroStaticSpriteBatcher* made) {
        AddEntry(made, pnroBatchKind::Empty, nullptr);
        AddEntry(made, pnroBatchKind::Plain, late);
        AddEntry(made, pnroBatchKind::Plain, opaque);
        child = AddEntry(made, pnroBatchKind::Plain, late);
        // Index 2 is the opaque entry as added; the sort moves it to 0 and the child's index has
        // to be rewritten with it.
        child->parentIndex = 2;
    });
    EXPECT_EQ(opaque, (*batcher->entries)[0]->collection) << "queue 2000 first";
    EXPECT_EQ(pnroBatchKind::Empty, (*batcher->entries)[3]->kind) << "undrawn last";
    EXPECT_EQ(0, child->parentIndex) << "the parent index follows its entry";
    // Two late entries end up side by side and share one run, hence two materials for three drawn
    // quads.
    EXPECT_EQ((std::vector<TE::Material*>{MaterialOf(opaque), MaterialOf(late)}), RendererMaterials(batcher));
}

TEST_F(pnroStaticSpriteBatcherTests, FlattenDepthPutsEveryVertexAtZeroAndOptionsRebuildOnChange)
{
    pnroSpriteCollectionData* collection = Collection("deep", {QuadEntry("deep")});
    pnroBatchEntry* entry = nullptr;
    pnroStaticSpriteBatcher* batcher = NewBatcher("deep", [&](pnroStaticSpriteBatcher* made) {
        entry = AddEntry(made, pnroBatchKind::Plain, collection);
        entry->localToBatch = TE::Matrix4x4::TRS({0, 0, 5}, TE::Quaternion::GetIdentity(), {1, 1, 1});
    });
    EXPECT_FLOAT_EQ(5.0f, Vertices(batcher)[0].z);

    // The tint is changed on the entry alone, so it reaches the mesh only at the next build and
    // tells whether one has run.
    entry->tint = {1, 0, 0, 1};
    batcher->SetOption(pnroBatcherOption::GenerateCollider, true);
    EXPECT_EQ(0xFFFFFFFFu, Colours(batcher)[0]) << "the option's state as it is: no rebuild";
    batcher->SetOption(pnroBatcherOption::FlattenDepth, true);
    // Colours read as red, green, blue, alpha from the high byte down: opaque red is 0xFF0000FF.
    EXPECT_EQ(0xFF0000FFu, Colours(batcher)[0]) << "a change rebuilds";
    for (const Vector3& vertex : Vertices(batcher))
        EXPECT_EQ(0.0f, vertex.z);
    EXPECT_TRUE(batcher->HasOption(pnroBatcherOption::FlattenDepth));
}

TEST_F(pnroStaticSpriteBatcherTests, OlderDataIsUpgradedOnTheFirstBuild)
{
    pnroSpriteCollectionData* shared = Collection("shared", {QuadEntry("a"), QuadEntry("b")});
    std::vector<pnroBatchEntry*> made;
    pnroStaticSpriteBatcher* batcher = NewBatcher("old", [&](pnroStaticSpriteBatcher* old) {
        old->dataVersion = 1;
        Collector::StoreReference(&old->legacyCollection, shared);
        old->batchScale = {0, 0, 0};
        // Each old entry carries the kind Text and a parent index; the upgrade has to replace the
        // kind by what the sprite index says, -1 meaning no sprite, and drop the parent.
        for (int32_t index : {1, -1, 0})
        {
            pnroBatchEntry* entry = AddEntry(old, pnroBatchKind::Text, nullptr, index);
            entry->parentIndex = 2;
            entry->localPosition = {float(index), 2, 0};
            entry->localScale = {2, 2, 1};
            made.push_back(entry);
        }
    });
    EXPECT_EQ(3, batcher->dataVersion);
    EXPECT_EQ(nullptr, batcher->legacyCollection);
    EXPECT_EQ((Vector3{1, 1, 1}), batcher->batchScale) << "a zero scale of old data is one";
    EXPECT_EQ(pnroBatchKind::Plain, made[0]->kind);
    EXPECT_EQ(pnroBatchKind::Empty, made[1]->kind) << "no sprite";
    EXPECT_EQ(pnroBatchKind::Plain, made[2]->kind);
    for (pnroBatchEntry* entry : {made[0], made[2]})
    {
        EXPECT_EQ(shared, entry->collection);
        EXPECT_EQ(-1, entry->parentIndex);
        EXPECT_TRUE(entry->localToBatch == TE::Matrix4x4::TRS(entry->localPosition, entry->localRotation, entry->localScale));
    }
    EXPECT_EQ(8, FilterMesh(batcher)->GetVertexCount());
    EXPECT_TRUE(batcher->UsesCollection(shared)) << "its entries draw from it";
    EXPECT_FALSE(batcher->UsesCollection(Collection("other", {})));

    // The same zero scale under version 3 is a stored value, not a missing one, so it must stay;
    // UpgradeData then returns false, having nothing to do.
    pnroStaticSpriteBatcher* current = NewBatcher("current", [&](pnroStaticSpriteBatcher* stored) {
        stored->dataVersion = 3;
        stored->batchScale = {0, 0, 0};
        AddEntry(stored, pnroBatchKind::Plain, shared);
    });
    EXPECT_EQ((Vector3{0, 0, 0}), current->batchScale) << "current data keeps its scale";
    EXPECT_FALSE(current->UpgradeData());
    EXPECT_EQ(std::vector<std::string>{}, KitErrors());
}

// The data is given as version 2, with local positions and parent indices, and localToBatch is
// expected to be worked out from them.
TEST_F(pnroStaticSpriteBatcherTests, ParentsArePlacedBeforeTheirChildren)
{
    pnroSpriteCollectionData* collection = Collection("tree", {QuadEntry("node")});
    std::vector<pnroBatchEntry*> nodes;
    NewBatcher("chain", [&](pnroStaticSpriteBatcher* made) {
        made->dataVersion = 2;
        for (int32_t i = 0; i < 6; ++i)
            nodes.push_back(AddEntry(made, pnroBatchKind::Plain, collection));
        // 3 under 1 under 5: the child's parent has the larger parent index.
        nodes[5]->localPosition = {10, 0, 0};
        // Neither the order of the entries nor that of their parent indices works here: by entry,
        // 1 comes before its parent 5; by parent index, 3 (parent 1) comes before 1 (parent 5).
        nodes[1]->parentIndex = 5;
        nodes[1]->localPosition = {1, 0, 0};
        nodes[3]->parentIndex = 1;
        nodes[3]->localPosition = {0, 1, 0};
    });
    // Node 3 gathers the offsets of the chain: x 10 + 1 + 0 = 11, y 0 + 0 + 1 = 1.
    EXPECT_FLOAT_EQ(11.0f, nodes[3]->localToBatch.m03) << "placed by its parent's final matrix";
    EXPECT_FLOAT_EQ(1.0f, nodes[3]->localToBatch.m13);
    EXPECT_FLOAT_EQ(11.0f, nodes[1]->localToBatch.m03);
    EXPECT_EQ(std::vector<std::string>{}, KitErrors());

    std::vector<pnroBatchEntry*> loop;
    NewBatcher("loop", [&](pnroStaticSpriteBatcher* made) {
        made->dataVersion = 2;
        for (int32_t i = 0; i < 4; ++i)
            loop.push_back(AddEntry(made, pnroBatchKind::Plain, collection));
        // Entries 1 and 2 are each other's parent and 3 names an index past the four entries, so
        // none of them reaches a root.
        loop[1]->parentIndex = 2;
        loop[1]->localPosition = {1, 0, 0};
        loop[2]->parentIndex = 1;
        loop[2]->localPosition = {2, 0, 0};
        loop[3]->parentIndex = 9;
        loop[3]->localPosition = {3, 0, 0};
    });
    for (int32_t i : {1, 2, 3})
    {
        EXPECT_EQ(-1, loop[size_t(i)]->parentIndex) << i;
        // Each sits at its own local x, which equals its index, so a leftover parent offset would
        // show.
        EXPECT_FLOAT_EQ(float(i), loop[size_t(i)]->localToBatch.m03) << i << " as a root";
    }
    const std::vector<std::string> errors = KitErrors();
    // One message for the batcher that lists all three entries, not one per entry.
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("'loop'")) << errors[0];
    EXPECT_NE(std::string::npos, errors[0].find("1, 2, 3")) << errors[0];
}

TEST_F(pnroStaticSpriteBatcherTests, TextEntriesTakeTheirRecordsTints)
{
    pnroFontData* font = NewFont("batched font");
    pnroTextRecord* record = pnroTextRecord::New();
    Collector::StoreReference(&record->fontAsset, font);
    record->tintTop = {1, 0, 0, 1};
    record->tintBottom = {0, 0, 1, 1};
    record->tintGradient = true;
    record->characterLimit = 2;
    pnroStaticSpriteBatcher* batcher = NewBatcher("texts", [&](pnroStaticSpriteBatcher* made) {
        Collector::StoreReference(&made->textRecords, Tarnix::List<pnroTextRecord*>::New());
        made->textRecords->Add(record);
        pnroBatchEntry* entry = AddEntry(made, pnroBatchKind::Text, nullptr);
        entry->textIndex = 0;
        entry->set_text(Text("AB"));
    });
    const std::vector<uint32_t> colours = Colours(batcher);
    const std::vector<Vector3> vertices = Vertices(batcher);
    ASSERT_EQ(8u, colours.size()) << "two glyphs of four vertices";
    ASSERT_EQ(8u, vertices.size());
    for (size_t l = 0; l < colours.size(); ++l)
    {
        // Placed, not by index: the lower pair of each glyph's quad.
        const size_t first = l - l % 4;
        // The lowest y of the quad marks its lower pair, so the check rests on position and not on
        // the l & 2 rule of TintText; vertex 6 is compared with vertices 4 to 7.
        const float bottom = std::min({vertices[first].y, vertices[first + 1].y, vertices[first + 2].y, vertices[first + 3].y});
        const bool lower = vertices[l].y == bottom;
        EXPECT_EQ(lower ? 0x0000FFFFu : 0xFF0000FFu, colours[l]) << "vertex " << l << " at y " << vertices[l].y << ": the lower pair takes tintBottom";
    }
    // Vertex 0 is in the upper pair and vertex 2 in the lower, the order TintText counts on.
    EXPECT_LT(vertices[2].y, vertices[0].y) << "a glyph's quad has height";
    EXPECT_EQ((std::vector<TE::Material*>{font->GetEffective()->liveMaterial}), RendererMaterials(batcher));
    EXPECT_EQ(12u, SubMesh(batcher, 0).size());
}

TEST_F(pnroStaticSpriteBatcherTests, EntriesWithoutAMaterialDrawNoTriangles)
{
    pnroSpriteCollectionData* drawn = Collection("drawn", {QuadEntry("drawn")});
    pnroSpriteCollectionData* bare = Collection("bare", {QuadEntry("bare")});
    Collector::StoreReference(&(*bare->GetEffective()->entries)[0]->liveMaterial, static_cast<TE::Material*>(nullptr));
    MaterialOf(drawn)->SetRenderQueue(2000);
    pnroStaticSpriteBatcher* batcher = NewBatcher("holes", [&](pnroStaticSpriteBatcher* made) {
        // The bare entry in the middle resets the current material, so the two drawn quads get
        // separate runs of the same material.
        for (pnroSpriteCollectionData* collection : {bare, drawn, bare, drawn, bare})
            AddEntry(made, pnroBatchKind::Plain, collection);
    });
    TE::Mesh* mesh = FilterMesh(batcher);
    // All five quads keep their four vertices, bare or not, which puts the drawn ones at bases 4
    // and 12.
    EXPECT_EQ(20, mesh->GetVertexCount());
    ASSERT_EQ(2, mesh->GetSubMeshCount()) << "at the start, in the middle and at the end alike: no run";
    EXPECT_EQ((std::vector<TE::Material*>{MaterialOf(drawn), MaterialOf(drawn)}), RendererMaterials(batcher));
    EXPECT_EQ((std::vector<int32_t>{4, 7, 5, 6, 7, 4}), SubMesh(batcher, 0));
    EXPECT_EQ((std::vector<int32_t>{12, 15, 13, 14, 15, 12}), SubMesh(batcher, 1));
    const std::vector<std::string> errors = KitErrors();
    // Three entries lack a material, but BuildRenderMesh logs once, after its loop.
    ASSERT_EQ(1u, errors.size()) << "one error a build";
    EXPECT_NE(std::string::npos, errors[0].find("'holes'")) << errors[0];
}
} // namespace PennaroStaticSpriteBatcherTest
