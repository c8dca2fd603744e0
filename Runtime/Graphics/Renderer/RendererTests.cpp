/*
 * Checks a renderer's state without drawing anything: bounds, sort keys, packed flags, the stored
 * form, material slots and property sheets. The tests work on a TestRenderer, mostly one made with
 * its own game object, and drive it through its public setters and getters. The storage tests turn
 * a renderer into bytes, change or keep those bytes, and read them back along two paths, the
 * binary stream read and the checked read, which must agree. Tests that fill render node entries
 * also release them, because the entries hold references of their own. Objects are destroyed at
 * the end of the test that made them.
 */
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"

#include "Runtime/Graphics/Renderer/RendererTestTypes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// The expected corners follow from centre minus and plus extent: on y, 2 - 1 = 1 and 2 + 1 = 3; on
// z, 3 - 2 = 1 and 3 + 2 = 5. The extent is thus half the size of the box.
TEST(RendererTests, WorldBoundsComeFromTheRendererAndAreZeroForNull)
{
    const AABB none = GetRendererWorldBounds(nullptr);
    EXPECT_EQ(Vector3f::zero, none.GetCenter());
    EXPECT_EQ(Vector3f::zero, none.GetExtent());

    GameObject& gameObject = *CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
    GameObjectUtility::AddComponent(gameObject, TestRenderer::GetTypeStatic());
    // The renderer type range finds the derived class.
    Renderer* renderer = static_cast<Renderer*>(gameObject.FindComponentByTypeIndex(Renderer::GetTypeStatic()));
    ASSERT_NE(nullptr, renderer);
    EXPECT_TRUE(renderer->IsDerivedFrom(TestRenderer::GetTypeStatic()));
    // The world box is written straight into the transform info, so the test needs no bounds
    // update to have run.
    static_cast<TestRenderer*>(renderer)->GetWritableTransformInfo().worldAABB = AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));

    const AABB bounds = GetRendererWorldBounds(renderer);
    EXPECT_EQ(Vector3f(1, 2, 3), bounds.GetCenter());
    EXPECT_EQ(Vector3f(0.5f, 1, 2), bounds.GetExtent());
    EXPECT_EQ(Vector3f(0.5f, 1, 1), bounds.GetMin());
    EXPECT_EQ(Vector3f(1.5f, 3, 5), bounds.GetMax());
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

TEST(RendererTests, LocalBoundsAreInTheSpaceOfTheRenderersTransform)
{
    GameObject& gameObject = *CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
    // The box starts out with nonzero values, so the zeros expected below prove that a failed call
    // still overwrites its output.
    AABB bounds(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    // No renderer yet: the zero box.
    EXPECT_FALSE(GetRendererLocalBounds(gameObject, bounds));
    EXPECT_EQ(Vector3f::zero, bounds.GetCenter());
    EXPECT_EQ(Vector3f::zero, bounds.GetExtent());

    GameObjectUtility::AddComponent(gameObject, TestRenderer::GetTypeStatic());
    TestRenderer& renderer = *static_cast<TestRenderer*>(gameObject.FindComponentByTypeIndex(TestRenderer::GetTypeStatic()));
    // A renderer whose local box is empty has no bounds either.
    renderer.GetWritableTransformInfo().localAABB = AABB(Vector3f(1, 0, 0), Vector3f::zero);
    // The extent decides whether a box is empty: the centre at x = 1 does not make this one count.
    EXPECT_FALSE(GetRendererLocalBounds(gameObject, bounds));

    // The renderer draws its box 5 units along x in world space; the transform sits at x = 2.
    renderer.GetWritableTransformInfo().localAABB = AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    renderer.GetWritableTransformInfo().worldMatrix.SetTranslate(Vector3f(5, 0, 0));
    // The box goes from the renderer's space to the world and from there into the transform's
    // space. Its centre at x = 1 lands at 1 + 5 = 6 in the world, and 6 - 2 = 4 is what the
    // transform sees. Both steps are pure moves, so the extent stays (1, 2, 3).
    gameObject.GetTransformPtr()->SetPosition(Vector3f(2, 0, 0));
    ASSERT_TRUE(GetRendererLocalBounds(gameObject, bounds));
    EXPECT_EQ(Vector3f(4, 0, 0), bounds.GetCenter());
    EXPECT_EQ(Vector3f(1, 2, 3), bounds.GetExtent());
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

namespace RendererTestsDetail
{
    // Reads the bytes over an existing object with the binary stream reader. It neither checks
    // consistency nor awakes the object, so a test that needs those steps calls them itself. The
    // source and reader live on this stack, so the read has to be complete when the function
    // returns.
    void StreamReadInto(Object& object, Stored& stored)
    {
        MemoryCacheReader source(stored.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, stored.bytes.size());
        object.TransferStreamRead(reader);
        EXPECT_FALSE(reader.GetCachedReader().HasFailed());
        reader.GetCachedReader().End();
    }

    // The offset of the one byte that differs between two stored forms.
    size_t DifferingByte(const Stored& a, const Stored& b)
    {
        EXPECT_EQ(a.bytes.size(), b.bytes.size());
        // The size stands for "no difference yet". It is also what comes back for two equal forms,
        // so callers must check the result against the size before using it as an index.
        size_t found = a.bytes.size();
        for (size_t i = 0; i < a.bytes.size() && i < b.bytes.size(); ++i)
        {
            if (a.bytes[i] != b.bytes[i])
            {
                EXPECT_EQ(found, a.bytes.size()) << "more than one byte differs";
                found = i;
            }
        }
        return found;
    }

    // A stored form holding only the two probe and shadow fields, as damaged data might.
    struct StoredFlagBytes
    {
        uint8_t castShadows = 7;
        uint8_t lightProbeUsage = 9;
        static const char* GetTypeString() { return "Renderer"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The checked read picks these two up by name, so the names must be those the renderer
            // stores its own fields under. The type string above likewise names the renderer's
            // type.
            transfer.Transfer(castShadows, "m_CastShadows");
            transfer.Transfer(lightProbeUsage, "m_LightProbeUsage");
        }
    };
}

// The defaults matter to stored data and to the tests below, which set values away from them. The
// sort key is that of layer 0 and order 0: each is shifted up by 32768, which gives 0x8000 in both
// halves.
TEST(RendererTests, NewRendererHasOneSlotTheMiddleSortKeyNoLightmapAndDefaultFlags)
{
    TestRenderer& renderer = MakeTestRenderer();
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(0, renderer.GetMaterialID(0));
    EXPECT_EQ(0x80008000u, renderer.GetSortKey());
    EXPECT_EQ(0xFFFF, renderer.GetLightmapIndex());
    EXPECT_EQ(0xFFFF, renderer.GetLightmapIndexDynamic());
    EXPECT_EQ(Vector4f(1, 1, 0, 0), renderer.GetLightmapTilingOffset());
    EXPECT_EQ(Vector4f(1, 1, 0, 0), renderer.GetLightmapTilingOffsetDynamic());
    EXPECT_EQ(kRendererUnknown, renderer.GetRendererType());
    EXPECT_EQ(1u, renderer.GetShadowCastingMode());
    EXPECT_TRUE(renderer.GetReceiveShadows());
    EXPECT_EQ(1u, renderer.GetMotionVectors());
    EXPECT_EQ(1u, renderer.GetReflectionProbeUsage());
    EXPECT_EQ(1u, renderer.GetLightProbeUsage());
    EXPECT_TRUE(renderer.GetDynamicOccludee());
    EXPECT_FALSE(renderer.IsVisibleInScene());
    EXPECT_EQ(1u, renderer.GetRenderingLayerMask());
    EXPECT_EQ(BaseRenderer::kNoSortingGroup, renderer.GetSortingGroupID());
    EXPECT_EQ(0u, renderer.GetSortingGroupOrder());
    DestroyTestRenderer(renderer);
}

// The layer fills the upper 16 bits and the order the lower 16, each raised by 32768 so that
// negative values compare below positive ones as unsigned numbers. Layer -1 becomes 0x7FFF and
// order 1 becomes 0x8001, giving 0x7FFF8001. That lies below the key of layer 1 with order -1,
// 0x80017FFF, so the order never outweighs the layer.
TEST(RendererTests, SortKeyOrdersByLayerValueThenOrder)
{
    struct Case { int16_t layer; int16_t order; uint32_t key; };
    const Case cases[] = {
        { 0, 0, 0x80008000u },
        { -32768, -32768, 0u },
        { 32767, 32767, 0xFFFFFFFFu },
        { -1, 1, 0x7FFF8001u },
        { 1, -1, 0x80017FFFu },
    };
    TestRenderer& renderer = MakeTestRenderer();
    for (const Case& c : cases)
    {
        renderer.SetSortingLayer(c.layer);
        renderer.SetSortingOrder(c.order);
        EXPECT_EQ(c.key, renderer.GetSortKey()) << c.layer << " " << c.order;
        EXPECT_EQ(uint32_t((int32_t(c.layer) + 32768) << 16) + uint32_t(int32_t(c.order) + 32768), renderer.GetSortKey());
    }
    DestroyTestRenderer(renderer);
}

TEST(RendererTests, UnknownSortingLayerIDIsRefused)
{
    TestRenderer& renderer = MakeTestRenderer();
    // A layer other than the default 0 is set first. A refused ID that reset the layer would
    // otherwise look the same as one that left it alone.
    renderer.SetSortingLayer(3);
    const uint32_t key = renderer.GetSortKey();
    {
        TestLogCapture log;
        renderer.SetSortingLayerID(0x7777);
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).", log.Messages()[0]);
    }
    EXPECT_EQ(3, renderer.GetSortingLayer());
    EXPECT_EQ(key, renderer.GetSortKey());
    DestroyTestRenderer(renderer);
}

TEST(RendererTests, StoredFlagBytesKeepOnlyTheirFieldsBits)
{
    using namespace RendererTestsDetail;
    TestRenderer& renderer = MakeTestRenderer();
    // The place of the mode in the stored form is found by experiment: two forms that differ in
    // the mode alone are compared, so the test does not depend on the field layout.
    renderer.SetShadowCastingMode(0);
    Stored zero = StoreObject(renderer);
    renderer.SetShadowCastingMode(1);
    Stored one = StoreObject(renderer);
    const size_t castShadows = DifferingByte(zero, one);
    ASSERT_LT(castShadows, one.bytes.size());

    // The stream read: a 7 where the mode lies keeps 3; the other flags stay.
    one.bytes[castShadows] = 7;
    // 7 is binary 111 and the mode keeps its two low bits, which gives 3. Were the third bit not
    // cut off, it would run into the neighbouring flags, which the checks below would show.
    StreamReadInto(renderer, one);
    EXPECT_EQ(3u, renderer.GetShadowCastingMode());
    EXPECT_EQ(1u, renderer.GetLightProbeUsage());
    EXPECT_TRUE(renderer.GetReceiveShadows());
    // The renderer type shares the flags word with the stored settings, so a read must leave its
    // bits alone.
    EXPECT_EQ(uint32_t(kRendererUnknown), renderer.GetFlags() & BaseRenderer::kTypeMask);

    // The checked read of damaged bytes: 7 keeps 3, 9 keeps 1; missing fields stay.
    renderer.SetShadowCastingMode(0);
    // Both fields are set to 0 first, so the values found afterwards can come from the damaged
    // bytes alone. 9 is binary 1001: the light probe field drops the fourth bit and keeps 1. It
    // holds three bits, as the value 4 in the round-trip test needs.
    renderer.SetLightProbeUsage(0);
    StoredFlagBytes damaged;
    Stored stored = Store(damaged);
    CheckedReadInto(renderer, stored);
    EXPECT_EQ(3u, renderer.GetShadowCastingMode());
    EXPECT_EQ(1u, renderer.GetLightProbeUsage());
    // The damaged form names no materials, so the slot the renderer already had must survive the
    // read.
    EXPECT_EQ(1, renderer.GetMaterialCount());
    DestroyTestRenderer(renderer);
}

// Stores one renderer and reads it into two fresh ones, first by the stream read and then by the
// checked read. The values differ from a new renderer's wherever possible, because a field that
// was not read would otherwise pass with its default.
TEST(RendererTests, StoredFormRoundTripsEveryField)
{
    using namespace RendererTestsDetail;
    // Detached renderers: the stored game object reference is null.
    TestRenderer& source = *CreateObjectFromCode<TestRenderer>();
    source.SetMaterialCount(3);
    source.SetMaterial(PPtr<Material>(1234), 2);
    source.SetShadowCastingMode(2);
    source.SetReceiveShadows(false);
    source.SetMotionVectors(2);
    source.SetLightProbeUsage(4);
    source.SetReflectionProbeUsage(3);
    source.SetDynamicOccludee(false);
    source.SetLightmapIndex(7);
    // A baked offset with a negative zero; the realtime one left at the identity.
    source.SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, -0.0f, 0.75f));
    source.SetRenderingLayerMask(0x30);
    source.SetRendererPriority(-5);
    // The batch range must fit the three slots set above: it starts at 1 and covers 2, so it ends
    // exactly at the last slot.
    source.SetStaticBatchInfo(1, 2);
    source.SetSortingLayer(4);
    source.SetSortingOrder(-9);
    Stored stored = StoreObject(source);

    for (int checked = 0; checked < 2; ++checked)
    {
        TestRenderer& target = *CreateObjectFromCode<TestRenderer>();
        if (checked)
            CheckedReadInto(target, stored);
        else
            StreamReadInto(target, stored);
        // Reading fills the fields; the consistency check and the awake call follow in that order,
        // as in a load, before the getters are asked.
        target.CheckConsistency();
        target.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(3, target.GetMaterialCount());
        EXPECT_EQ(1234, target.GetMaterialID(2));
        // The same slots seen through the base interface culling and the render loops use.
        const BaseRenderer& base = target;
        EXPECT_EQ(3, base.GetMaterialCount());
        EXPECT_EQ(1234, base.GetMaterialID(2));
        EXPECT_EQ(2u, target.GetShadowCastingMode());
        EXPECT_FALSE(target.GetReceiveShadows());
        EXPECT_EQ(2u, target.GetMotionVectors());
        EXPECT_EQ(4u, target.GetLightProbeUsage());
        EXPECT_EQ(3u, target.GetReflectionProbeUsage());
        EXPECT_FALSE(target.GetDynamicOccludee());
        EXPECT_EQ(7, target.GetLightmapIndex());
        EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.0f, 0.75f), target.GetLightmapTilingOffset());
        // Negative zero compares equal to zero, so the comparison above cannot tell them apart.
        // The sign bit has to be asked for separately.
        EXPECT_TRUE(std::signbit(target.GetLightmapTilingOffset().z));
        EXPECT_EQ(Vector4f(1, 1, 0, 0), target.GetLightmapTilingOffsetDynamic());
        const Stored again = StoreObject(target);
        // Storing the target again must give the same bytes, which also covers fields that have no
        // getter check here.
        EXPECT_TRUE(again.bytes.size() == stored.bytes.size() && std::memcmp(again.bytes.data(), stored.bytes.data(), stored.bytes.size()) == 0);
        EXPECT_EQ(0x30u, target.GetRenderingLayerMask());
        EXPECT_EQ(-5, target.GetRendererPriority());
        EXPECT_EQ(1, target.GetFirstSubMesh());
        EXPECT_EQ(2, target.GetSubMeshCount());
        EXPECT_EQ(4, target.GetSortingLayer());
        EXPECT_EQ(-9, target.GetSortingOrder());
        // The key is derived from layer and order and has to match them after loading. Here 4 +
        // 32768 is 0x8004 and -9 + 32768 is 0x7FF7, so the key is 0x80047FF7.
        EXPECT_EQ(BaseRenderer::ComputeSortKey(4, -9), target.GetSortKey());
        // These renderers have no game object, so DestroyTestRenderer, which destroys through the
        // game object, does not fit them.
        DestroyFuzzedObject(target);
    }
    DestroyFuzzedObject(source);
}

TEST(RendererTests, SetMaterialCountResizesSlotsSheetsAndClampsTheBatchRange)
{
    TestRenderer& renderer = MakeTestRenderer();
    renderer.SetMaterialCount(4);
    renderer.SetStaticBatchInfo(0, 4);
    ShaderPropertySheet block(kMemTempAlloc);
    block.SetFloat(1, 0, 2.0f);
    // The hash is computed after the last property is set, because it describes the sheet's
    // contents at that moment.
    block.ComputeHash();
    renderer.SetCustomPropertiesAt(3, &block);
    ASSERT_NE(nullptr, renderer.GetCustomPropertiesAt(3));

    // Shrinking from 4 to 2 slots cuts the batch range from 4 to 2 and drops the sheet of slot 3.
    // Growing to 5 afterwards brings neither back: the range stays at 2.
    renderer.SetMaterialCount(2);
    EXPECT_EQ(2, renderer.GetMaterialCount());
    EXPECT_EQ(2, renderer.GetSubMeshCount());
    EXPECT_EQ(nullptr, renderer.GetCustomPropertiesAt(3));
    renderer.SetMaterialCount(5);
    EXPECT_EQ(nullptr, renderer.GetCustomPropertiesAt(4));
    EXPECT_EQ(2, renderer.GetSubMeshCount());
    DestroyTestRenderer(renderer);
}

// A slot past the list (a count the label could not grow it to, or a caller's bad index) is
// refused with one warning and leaves every slot as it was.
TEST(RendererTests, SetMaterialOutsideTheSlotsIsRefusedWithAWarning)
{
    TestRenderer& renderer = MakeTestRenderer();
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(PPtr<Material>(1234), 1);
    // The indices are the first one past the end, one below zero, and one so large that using it
    // as an offset would reach far outside the list.
    for (const int32_t index : { 2, -1, 1 << 30 })
    {
        // A new capture for each index makes the count below the number of warnings from a single
        // call.
        TestLogCapture log;
        renderer.SetMaterial(PPtr<Material>(5678), index);
        ASSERT_EQ(1u, log.Warnings().size()) << index;
        EXPECT_NE(std::string::npos, log.Warnings()[0].find("outside its 2 slots")) << log.Warnings()[0];
    }
    EXPECT_EQ(2, renderer.GetMaterialCount());
    EXPECT_EQ(0, renderer.GetMaterialID(0));
    EXPECT_EQ(1234, renderer.GetMaterialID(1));
    DestroyTestRenderer(renderer);
}

// One slot lives in the renderer: growing to two makes the slots' first heap block, and the
// materials go along both ways (3 slots, then 1, then 2 again).
TEST(RendererTests, OneMaterialSlotIsNoHeapBlockAndSlotsKeepTheirMaterialsAsTheyGrow)
{
    TestRenderer& renderer = MakeTestRenderer();
    renderer.SetMaterial(PPtr<Material>(1234), 0);
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(renderer.GetMemoryLabel());
    // The count is taken after slot 0 has its material and just before growing, so the difference
    // belongs to SetMaterialCount alone.
    const int before = allocator->GetNumberOfAllocations();
    renderer.SetMaterialCount(3);
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before + 1) << "the slots move to a heap block of their own";
    renderer.SetMaterial(PPtr<Material>(5678), 2);
    EXPECT_EQ(1234, renderer.GetMaterialID(0));
    EXPECT_EQ(0, renderer.GetMaterialID(1));
    EXPECT_EQ(5678, renderer.GetMaterialID(2));
    renderer.SetMaterialCount(1);
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(1234, renderer.GetMaterialID(0));
    // Growing again after the shrink keeps 1234 in slot 0 and gives the new slot no material.
    renderer.SetMaterialCount(2);
    EXPECT_EQ(1234, renderer.GetMaterialID(0));
    EXPECT_EQ(0, renderer.GetMaterialID(1));
    DestroyTestRenderer(renderer);
}

TEST(RendererTests, CustomPropertyEntriesTakeTheSlotsSheetElseTheRenderersElseNone)
{
    TestRenderer& renderer = MakeTestRenderer();
    const int32_t slots = 300;
    renderer.SetMaterialCount(slots);
    std::vector<RenderNodeCustomProperties> entries(slots);
    // With no sheet set, the entries come back with null sheets and so hold no references. That is
    // why the second fill below may overwrite them without a release in between.
    renderer.FillCustomPropertiesEntries(entries.data());
    for (const RenderNodeCustomProperties& entry : entries)
        EXPECT_EQ(nullptr, entry.sheet);

    ShaderPropertySheet block(kMemTempAlloc);
    block.SetFloat(1, 0, 2.0f);
    block.ComputeHash();
    renderer.SetCustomProperties(&block);
    ShaderPropertySheet other(kMemTempAlloc);
    other.SetFloat(2, 0, 3.0f);
    other.ComputeHash();
    // The last slot gets a sheet of its own, so one fill shows both cases: slots 0 to 298 fall
    // back to the renderer's sheet, while slot 299 takes its own.
    renderer.SetCustomPropertiesAt(299, &other);

    renderer.FillCustomPropertiesEntries(entries.data());
    ShaderPropertySheet* shared = renderer.GetCustomProperties();
    ShaderPropertySheet* own = renderer.GetCustomPropertiesAt(299);
    EXPECT_EQ(shared, entries[0].sheet);
    EXPECT_EQ(shared, entries[298].sheet);
    EXPECT_EQ(own, entries[299].sheet);
    // An entry's hash is the sheet's hash moved up by one bit, which leaves the lowest bit clear;
    // the layout hash is taken over unchanged.
    EXPECT_EQ(block.GetHash() << 1, entries[0].hash);
    EXPECT_EQ(block.GetLayoutHash(), entries[0].layoutHash);
    EXPECT_EQ(other.GetHash() << 1, entries[299].hash);
    // Each entry holds a reference of its own.
    EXPECT_EQ(1 + 299, shared->GetRefCount());
    EXPECT_EQ(2, own->GetRefCount());
    // The release must cover the same number of entries as the fill. Afterwards just the
    // renderer's reference is left, and a count above 1 would mean a leaked entry.
    BaseRenderer::ReleaseCustomPropertiesEntries(entries.data(), slots);
    EXPECT_EQ(1, shared->GetRefCount());

    renderer.SetCustomProperties(nullptr);
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
    DestroyTestRenderer(renderer);
}

TEST(RendererTests, EmptySlotsTakeTheFallbackMaterialWithTheShadersQueue)
{
    TestRenderer& renderer = MakeTestRenderer();
    renderer.SetMaterialCount(2);
    // Empty slots count as loaded, since there is nothing to wait for.
    EXPECT_TRUE(renderer.AreMaterialsLoaded());
    // A slot naming a material that is not in memory is not ready for the job filler.
    renderer.SetMaterial(PPtr<Material>(987654), 1);
    EXPECT_FALSE(renderer.AreMaterialsLoaded());
    RenderNodeMaterial entries[2];
    // One slot is empty and the other names a material that is not in memory; both must still
    // yield a usable entry. The queue of -1 means that no custom queue replaces the shader's.
    renderer.FillRenderNodeMaterials(entries);
    for (const RenderNodeMaterial& entry : entries)
        EXPECT_EQ(-1, entry.customRenderQueue);
    BaseRenderer::ReleaseRenderNodeMaterials(entries, 2);
    DestroyTestRenderer(renderer);
}
