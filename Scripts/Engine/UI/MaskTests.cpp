// Stencil masks and rectangular clipping over real canvases: the stencil settings of nested
// masks read from the materials they acquire, the depth limit and the clamp of deeper graphics
// to the eight bits the masks write, the shared reference-counted stencil materials, graphics
// that are not maskable; rect masks handing their intersected rectangles to their targets only
// when something changed, culling what they miss, and override-sorting canvases between a rect
// mask and a graphic.
#include "Modules/UI/Canvas.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/ClippingRegistry.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/GraphicTestScripts.h"
#include "Scripts/Engine/UI/Mask.h"
#include "Scripts/Engine/UI/MaskUtility.h"
#include "Scripts/Engine/UI/RectMask2D.h"
#include "Scripts/Engine/UI/StencilMaterialCache.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"

#include <gtest/gtest.h>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using CanvasUITest::ClipTargetRecorder;
using CanvasUITest::TestMaskedGraphic;
using Strings = std::vector<std::string>;

// A material's stencil setting: reference, comparison, operation, read and write masks, colours.
struct Stencil
{
    // The tables and Of() fill these by position, so {7, 3, 2, 3, 7, 15} is reference 7,
    // comparison 3, operation 2, read mask 3, write mask 7 and colours 15. Reordering the fields
    // would change the meaning of each row without a compile error.
    int32_t ref, comp, op, read, write, color;
    bool operator==(const Stencil&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints the named settings when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Stencil& s)
{
    return out << "ref " << s.ref << " comp " << s.comp << " op " << s.op << " read " << s.read << " write " << s.write << " color " << s.color;
}

class MaskTests : public CanvasUITest::GraphicFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the canvas and the shared caches
        // are handled while it is in place.
        GraphicFixture::SetUp();
        canvas = NewCanvas();
        // World space: the canvas keeps its rect transform as made.
        static_cast<UI::Canvas*>(canvas->GetNativePointer())->SetStoredRenderMode(UI::kWorldSpace);
        base = UIMaterial();
    }
    void TearDown() override
    {
        // The material cache and the provider registry are static, so entries left here would be
        // seen by the next test.
        StencilMaterialCache::ClearAll();
        ClippingRegistry::Providers()->Clear();
        GraphicFixture::TearDown();
    }
    // A masked graphic of the size at the position (its centre), drawn with the base material.
    TestMaskedGraphic* Masked(TE::GameObject* parent, float width = 100.0f, float height = 100.0f, float x = 0.0f, float y = 0.0f)
    {
        TE::GameObject* object = RectObject("Masked", parent, "CanvasRenderer");
        auto* rect = static_cast<TE::RectTransform*>(object->GetTransform());
        rect->SetSizeDelta({width, height});
        rect->SetAnchoredPosition({x, y});
        auto* graphic = object->AddComponent<TestMaskedGraphic>();
        graphic->SetMaterial(base);
        return graphic;
    }
    // A chain of masks, each under the one before, the first under the canvas.
    std::vector<Mask*> MaskChain(int32_t count)
    {
        std::vector<Mask*> masks;
        TE::GameObject* parent = canvas->GetGameObject();
        for (int32_t i = 0; i < count; ++i)
        {
            // The graphic comes before the Mask because a mask counts only with a live graphic.
            // Its object then becomes the next parent, so masks[i] has exactly i masks above it.
            TestMaskedGraphic* graphic = Masked(parent);
            masks.push_back(graphic->GetGameObject()->AddComponent<Mask>());
            parent = graphic->GetGameObject();
        }
        return masks;
    }
    static float Read(TE::Material* material, const char* property) { return material->GetFloat(Tarnix::String::New(property)); }
    // The settings are stored as float properties, so each is read as a float and cast back to
    // compare exactly.
    static Stencil Of(TE::Material* material)
    {
        return {int32_t(Read(material, kStencilRefProperty)),      int32_t(Read(material, kStencilCompProperty)),
                int32_t(Read(material, kStencilOpProperty)),       int32_t(Read(material, kStencilReadMaskProperty)),
                int32_t(Read(material, kStencilWriteMaskProperty)), int32_t(Read(material, kColorMaskProperty))};
    }
    // Asks the graphic rather than the mask, so the material passes through the object's material
    // modifiers. The first test calls this before it reads m_UnmaskMaterial.
    static TE::Material* Rendered(Mask* mask) { return mask->GetGraphic()->GetMaterialForRendering(); }
    // The x is the centre relative to the parent: x 0 and width 100 span -50 to 50.
    RectMask2D* RectMaskAt(TE::GameObject* parent, float x, float width)
    {
        TE::GameObject* object = RectObject("RectMask", parent);
        auto* rect = static_cast<TE::RectTransform*>(object->GetTransform());
        rect->SetSizeDelta({width, 100.0f});
        rect->SetAnchoredPosition({x, 0.0f});
        return object->AddComponent<RectMask2D>();
    }
    static void Subscribe(TestMaskedGraphic* graphic)
    {
        using Action = TE::Events::TrelmAction<bool>;
        // The null target goes with a static method, found by its name and its one argument. What
        // it logs, "culled" or "shown", is read back with Take().
        graphic->GetOnCullStateChanged()->Subscribe(static_cast<Action*>(
            Tarnix::Delegate::Create(Action::StaticClass(), nullptr, TestMaskedGraphic::StaticClass()->FindOwnMethod("RecordCull", 1))));
    }

    TE::Canvas* canvas = nullptr;
    // Compared by pointer: getting this very material back shows that no stencil variant was put
    // in its place.
    TE::Material* base = nullptr;
};

// A mask at depth d adds bit 1 << d to the bits of the masks above it. At depth 2 it has reference
// 7, read mask 3 and write mask 7: it draws where the two outer bits are set and leaves all three.
// Its pop material has reference 3 with the same masks, which takes the third bit away and keeps
// the outer two. Only the outermost row differs in kind, as no outer bits exist to be tested.
TEST_F(MaskTests, NestedMasksWriteOneMoreBitEachAndTheirPopMaterialsClearIt)
{
    const struct
    {
        Stencil mask, unmask;
    } kTable[] = {
        {{1, 8, 2, 255, 255, 15}, {1, 8, 1, 255, 255, 0}},  {{3, 3, 2, 1, 3, 15}, {1, 3, 2, 1, 3, 0}},
        {{7, 3, 2, 3, 7, 15}, {3, 3, 2, 3, 7, 0}},          {{15, 3, 2, 7, 15, 15}, {7, 3, 2, 7, 15, 0}},
        {{31, 3, 2, 15, 31, 15}, {15, 3, 2, 15, 31, 0}},    {{63, 3, 2, 31, 63, 15}, {31, 3, 2, 31, 63, 0}},
        {{127, 3, 2, 63, 127, 15}, {63, 3, 2, 63, 127, 0}}, {{255, 3, 2, 127, 255, 15}, {127, 3, 2, 127, 255, 0}},
    };
    // One more than the limit, so masks[8] is the only one that finds eight masks above it.
    std::vector<Mask*> masks = MaskChain(9);
    for (int32_t depth = 0; depth < 8; ++depth)
    {
        TE::Material* material = Rendered(masks[depth]);
        ASSERT_NE(base, material) << depth;
        EXPECT_EQ(kTable[depth].mask, Of(material)) << "mask at depth " << depth;
        EXPECT_EQ(kTable[depth].unmask, Of(masks[depth]->m_UnmaskMaterial)) << "pop material at depth " << depth;
    }
    // Checked before the ninth mask is rendered, which ties the single warning below to that mask.
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(base, Rendered(masks[8])) << "a ninth mask draws unmasked";
    EXPECT_EQ((std::vector<std::string>{kMaskTooDeep}), Warnings());

    // Hiding the graphic changes the colour mask alone; the reference stays 1, so children are
    // still masked.
    masks[0]->SetShowGraphic(false);
    EXPECT_EQ(0, Of(Rendered(masks[0])).color) << "the stencil without colour";
    EXPECT_EQ(1, Of(Rendered(masks[0])).ref);
}

// A graphic reads the bits of the masks above it; under nine or more only the eight the masks
// write (the depth clamped to 8), never a reference the 8-bit stencil cannot match.
TEST_F(MaskTests, AMaskedGraphicTestsTheBitsOfTheMasksAboveItUpToEight)
{
    // Reference and read mask are both (1 << depth) - 1: two masks give 3 and eight give 255. Nine
    // and twelve also give 255, because the depth is held at 8. The write mask is 0, as a masked
    // graphic only tests the stencil.
    const struct
    {
        int32_t masks;
        Stencil expected;
    } kCases[] = {
        {1, {1, 3, 0, 1, 0, 15}},
        {2, {3, 3, 0, 3, 0, 15}},
        {8, {255, 3, 0, 255, 0, 15}},
        {9, {255, 3, 0, 255, 0, 15}},
        {12, {255, 3, 0, 255, 0, 15}},
    };
    for (const auto& c : kCases)
    {
        // Each case adds a new chain beside the earlier ones under the same canvas. They don't
        // disturb each other, because only masks on a graphic's own ancestors count.
        std::vector<Mask*> masks = MaskChain(c.masks);
        TestMaskedGraphic* graphic = Masked(masks.back()->GetGameObject());
        EXPECT_EQ(c.expected, Of(graphic->GetMaterialForRendering())) << c.masks << " masks";
        // The depth is worked out while the material is requested, so it is read after that call.
        EXPECT_EQ(std::min(c.masks, 8), graphic->m_StencilValue);
    }
    TestMaskedGraphic* free = Masked(canvas->GetGameObject());
    EXPECT_EQ(base, free->GetMaterialForRendering()) << "no mask above: the base";
}

TEST_F(MaskTests, AMaskWithoutAnActiveGraphicAndAGraphicThatIsNotMaskableTakeNoPart)
{
    std::vector<Mask*> masks = MaskChain(1);
    TestMaskedGraphic* graphic = Masked(masks[0]->GetGameObject());
    TestMaskedGraphic* unmaskable = Masked(masks[0]->GetGameObject());
    // A graphic that is not maskable has its depth forced to 0, so it gets the base back although
    // an active mask lies above it.
    unmaskable->SetMaskable(false);
    EXPECT_EQ(base, unmaskable->GetMaterialForRendering());
    EXPECT_EQ(0, unmaskable->m_StencilValue);
    EXPECT_EQ(1, Of(graphic->GetMaterialForRendering()).ref);

    // The child has cached depth 1 by now. Disabling the graphic that shares an object with the
    // Mask notifies the mask targets below, and the child counts again on its next request.
    masks[0]->GetGraphic()->SetEnabled(false);
    EXPECT_EQ(base, graphic->GetMaterialForRendering()) << "the mask's graphic is off: no mask counts";
    EXPECT_EQ(0, graphic->m_StencilValue);
}

TEST_F(MaskTests, EqualRequestsShareOneCountedMaterialUntilTheLastRelease)
{
    std::vector<Mask*> masks = MaskChain(1);
    TestMaskedGraphic* a = Masked(masks[0]->GetGameObject());
    TestMaskedGraphic* b = Masked(masks[0]->GetGameObject());
    TE::Material* shared = a->GetMaterialForRendering();
    EXPECT_EQ(shared, b->GetMaterialForRendering());
    Tarnix::List<StencilMaterialEntry*>* entries = StencilMaterialCache::Entries();
    // Returns 0 for a material without an entry, which is how a dropped entry shows up below.
    auto countOf = [&](TE::Material* material) {
        for (int32_t i = 0; i < entries->Count(); ++i)
            if ((*entries)[i]->customMaterial == material)
                return (*entries)[i]->count;
        return 0;
    };
    // One count for each of the two graphics. The mask's own material has other settings, so it
    // does not add to this entry.
    EXPECT_EQ(2, countOf(shared));
    // The graphic acquires the material again before it releases the one it holds, so the count
    // goes from 2 to 3 and back to 2.
    EXPECT_EQ(shared, a->GetMaterialForRendering()) << "an unchanged setting keeps its material";
    EXPECT_EQ(2, countOf(shared));
    // Disabling a graphic gives its reference back at once, without waiting for another material
    // request.
    a->SetEnabled(false);
    EXPECT_EQ(1, countOf(shared));
    b->SetEnabled(false);
    EXPECT_EQ(0, countOf(shared)) << "the last release drops the entry";

    const int32_t before = entries->Count();
    EXPECT_EQ(base, StencilMaterialCache::Acquire(base, 0, 2, 8, 15)) << "a setting that changes nothing";
    TE::Material* plain = PlainMaterial();
    // This material lacks the stencil property, so it comes back unchanged, with one warning that
    // names it and the property, and gets no entry.
    EXPECT_EQ(plain, StencilMaterialCache::Acquire(plain, 1, 2, 8, 15));
    EXPECT_EQ(before, entries->Count());
    ASSERT_EQ(1u, Warnings().size());
    EXPECT_EQ(std::string(kStencilMaterialWarning) + "plain" + kStencilMaterialLacks + kStencilRefProperty, Warnings()[0]);
    // Neither the plain material nor null has an entry to drop; the test asks only that both calls
    // return.
    StencilMaterialCache::Release(plain);
    StencilMaterialCache::Release(nullptr);
}

// Rect masks: the inner one's targets get the intersection, the outer one's its own rectangle;
// an unchanged rectangle touches nobody until a target joins; touching rectangles are invalid.
TEST_F(MaskTests, RectMasksHandOutTheirIntersectionWhenItChanges)
{
    // The outer mask spans -50 to 50 and the inner one 0 to 100, so they share 0 to 50. The log
    // gives x and width: "-50 100" for the outer target and "0 50" for the inner.
    RectMask2D* outer = RectMaskAt(canvas->GetGameObject(), 0.0f, 100.0f);
    RectMask2D* inner = RectMaskAt(outer->GetGameObject(), 50.0f, 100.0f);
    auto* outerTarget = NewWrapped("outer target")->AddComponent<ClipTargetRecorder>();
    auto* innerTarget = NewWrapped("inner target")->AddComponent<ClipTargetRecorder>();
    outer->AddClipTarget(outerTarget);
    inner->AddClipTarget(innerTarget);
    ClippingRegistry::Cull();
    EXPECT_EQ((Strings{"clip valid -50 100", "clip valid 0 50"}), ScriptKitTest::Take());
    ClippingRegistry::Cull();
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "unchanged: nobody touched";

    auto* late = NewWrapped("late")->AddComponent<ClipTargetRecorder>();
    // The inner rectangle is the same as before, yet the newcomer makes its mask hand it to both
    // targets, while the outer target hears nothing.
    inner->AddClipTarget(late);
    ClippingRegistry::Cull();
    EXPECT_EQ((Strings{"clip valid 0 50", "clip valid 0 50"}), ScriptKitTest::Take()) << "a new target: all of them";
    inner->RemoveClipTarget(late);
    // No Cull() runs between the removal and this check, so the removal itself has to switch the
    // clipping off.
    EXPECT_EQ((Strings{"clip invalid 0 0"}), ScriptKitTest::Take()) << "switched off at once";

    // The inner mask now spans 50 to 150 and meets the outer one only at x 50. A shared edge has
    // no area, so the result counts as invalid.
    static_cast<TE::RectTransform*>(inner->GetTransform())->SetAnchoredPosition({100.0f, 0.0f});
    ClippingRegistry::Cull();
    EXPECT_EQ((Strings{"clip invalid 0 0"}), ScriptKitTest::Take()) << "touching rectangles";
    ClippingRegistry::Cull();
    ScriptKitTest::Take();
}

TEST_F(MaskTests, AGraphicOutsideItsRectMaskIsCulledOnceAndUnculledWhenItLeaves)
{
    // The mask spans -50 to 50. The first graphic covers -10 to 10 and the second 190 to 210, so
    // only the second is culled.
    RectMask2D* mask = RectMaskAt(canvas->GetGameObject(), 0.0f, 100.0f);
    TestMaskedGraphic* inside = Masked(mask->GetGameObject(), 20.0f, 20.0f);
    TestMaskedGraphic* outside = Masked(mask->GetGameObject(), 20.0f, 20.0f, 200.0f, 0.0f);
    EXPECT_EQ(mask, inside->m_ParentMask) << "a masked graphic chooses its rect mask itself";
    Subscribe(outside);
    ClippingRegistry::Cull();
    EXPECT_FALSE(inside->GetCanvasRenderer()->GetCull());
    EXPECT_TRUE(outside->GetCanvasRenderer()->GetCull());
    EXPECT_EQ((Strings{"culled"}), ScriptKitTest::Take());
    ClippingRegistry::Cull();
    EXPECT_TRUE(ScriptKitTest::Take().empty()) << "raised once";

    // With its mask off, the graphic finds no parent, leaves the old mask and is shown again, all
    // without another Cull().
    mask->SetEnabled(false);
    EXPECT_EQ(nullptr, outside->m_ParentMask) << "re-chosen: none";
    EXPECT_FALSE(outside->GetCanvasRenderer()->GetCull());
    EXPECT_EQ((Strings{"shown"}), ScriptKitTest::Take());
}

TEST_F(MaskTests, AnOverrideSortingCanvasBetweenARectMaskAndAGraphicKeepsItUnclipped)
{
    RectMask2D* mask = RectMaskAt(canvas->GetGameObject(), 0.0f, 100.0f);
    TE::Canvas* nested = NewCanvas("Nested", mask->GetGameObject());
    // The nested canvas sorts on its own and is not an ancestor of the rect mask, so it cuts the
    // graphic off from that mask.
    nested->SetOverrideSorting(true);
    TestMaskedGraphic* sorted = Masked(nested->GetGameObject());
    // The explicit call makes the graphic choose again, so the test does not rely on the canvas
    // announcing its change of sorting.
    sorted->RecalculateClipping();
    EXPECT_EQ(nullptr, sorted->m_ParentMask);
    nested->SetOverrideSorting(false);
    sorted->RecalculateClipping();
    EXPECT_EQ(mask, sorted->m_ParentMask);
    sorted->SetMaskable(false);
    sorted->RecalculateClipping();
    EXPECT_EQ(nullptr, sorted->m_ParentMask) << "not maskable: no rect mask either";
}
// A cull-state listener that destroys its own graphic and the next target of the same rect mask:
// the clipping goes on with the target left and touches none that is gone (the first graphic,
// leaving its rect mask as it goes, is shown again on its way out).
TEST_F(MaskTests, ACullListenerDestroyingTargetsMidClippingEndsNothingElse)
{
    RectMask2D* mask = RectMaskAt(canvas->GetGameObject(), 0.0f, 100.0f);
    TestMaskedGraphic* first = Masked(mask->GetGameObject(), 20.0f, 20.0f, 200.0f, 0.0f);
    TestMaskedGraphic* second = Masked(mask->GetGameObject(), 20.0f, 20.0f, 300.0f, 0.0f);
    TestMaskedGraphic* third = Masked(mask->GetGameObject(), 20.0f, 20.0f, 400.0f, 0.0f);
    for (TestMaskedGraphic* graphic : {first, second, third})
        Subscribe(graphic);
    // Both objects are destroyed from within the first graphic's cull notification, while the mask
    // is still going through its targets.
    TestMaskedGraphic::s_Destroy = {first->GetGameObject(), second->GetGameObject()};
    ClippingRegistry::Cull();
    // The first graphic logs "culled", then "shown" as it leaves the mask. The second is gone
    // before its turn and logs nothing, and the third logs the last "culled".
    EXPECT_EQ((Strings{"culled", "shown", "culled"}), ScriptKitTest::Take());
    EXPECT_TRUE(third->GetCanvasRenderer()->GetCull());
    // Only the third graphic remains, so both destroyed ones have left the target list.
    EXPECT_EQ(1, mask->m_MaskableTargets->Count());
    EXPECT_EQ(Strings{}, Errors());
    EXPECT_TRUE(Exceptions().empty());
}
} // namespace
