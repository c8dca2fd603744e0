// The canvas calls and the UI profiler's, resolved by signature as script code resolves them,
// over canvases of the UI module.
#include "Player/Export/UI/UIExport.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/Math/Color.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

using ExportTest::RaisedBy;
using ExportTest::Resolve;

namespace
{
typedef Tarnix::Object* Ref;

struct UIExportTests : ExportTest::Fixture
{
    // An active canvas of the mode on a game object with a rect transform, under parent.
    UI::Canvas& NewCanvas(int32_t mode, UI::Canvas* parent = nullptr)
    {
        GameObject& object = GameObjectUtility::CreateGameObject("Canvas", false, "RectTransform", nullptr);
        Track(&object);
        if (parent != nullptr)
            object.GetTransformPtr()->SetParent(parent->GetGameObject().GetTransformPtr());
        UI::Canvas& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(object, UI::Canvas::GetTypeStatic()));
        canvas.SetStoredRenderMode(mode);
        object.Activate();
        return canvas;
    }
};
} // namespace

TEST_F(UIExportTests, TheSettersKeepTheirRulesAndTheGettersReadTheRightCanvas)
{
    UI::Canvas& root = NewCanvas(UI::kScreenSpaceOverlay);
    UI::Canvas& nested = NewCanvas(UI::kScreenSpaceOverlay, &root);
    auto setScale = Resolve<void(Ref, float)>("TrelmEngine.Canvas::set_scaleFactor(System.Single)");
    auto getScale = Resolve<float(Ref)>("TrelmEngine.Canvas::get_scaleFactor()");
    auto setPixels = Resolve<void(Ref, float)>("TrelmEngine.Canvas::set_referencePixelsPerUnit(System.Single)");
    auto getPixels = Resolve<float(Ref)>("TrelmEngine.Canvas::get_referencePixelsPerUnit()");
    auto setOrder = Resolve<void(Ref, int32_t)>("TrelmEngine.Canvas::set_sortingOrder(System.Int32)");
    auto getOrder = Resolve<int32_t(Ref)>("TrelmEngine.Canvas::get_sortingOrder()");
    auto setOverride = Resolve<void(Ref, Marshalling::ScriptingBool)>("TrelmEngine.Canvas::set_overrideSorting(System.Boolean)");
    auto getOverride = Resolve<Marshalling::ScriptingBool(Ref)>("TrelmEngine.Canvas::get_overrideSorting()");
    auto isRoot = Resolve<Marshalling::ScriptingBool(Ref)>("TrelmEngine.Canvas::get_isRootCanvas()");
    auto rootCanvas = Resolve<Ref(Ref)>("TrelmEngine.Canvas::get_rootCanvas()");
    auto renderOrder = Resolve<int32_t(Ref)>("TrelmEngine.Canvas::get_renderOrder()");
    auto renderMode = Resolve<int32_t(Ref)>("TrelmEngine.Canvas::get_renderMode()");
    auto worldCamera = Resolve<Ref(Ref)>("TrelmEngine.Canvas::get_worldCamera()");
    for (const void* call : { (const void*)setScale, (const void*)getScale, (const void*)setPixels, (const void*)getPixels, (const void*)setOrder,
                              (const void*)getOrder, (const void*)setOverride, (const void*)getOverride, (const void*)isRoot, (const void*)rootCanvas,
                              (const void*)renderOrder, (const void*)renderMode, (const void*)worldCamera })
        ASSERT_NE(nullptr, call);
    Ref rootRef = WrapperOf(&root), nestedRef = WrapperOf(&nested);

    setScale(nestedRef, 0);
    EXPECT_EQ(0.0001f, getScale(rootRef)) << "the root's, floored";
    setScale(rootRef, std::nanf(""));
    EXPECT_EQ(0.0001f, getScale(nestedRef)) << "NaN is ignored";
    setPixels(rootRef, 50);
    setPixels(rootRef, std::nanf(""));
    EXPECT_EQ(50.0f, getPixels(nestedRef)) << "NaN is ignored here too";

    setOverride(rootRef, 1);
    EXPECT_EQ(0, getOverride(rootRef)) << "a root never overrides";
    setOrder(rootRef, 70000);
    EXPECT_EQ(int16_t(70000), getOrder(rootRef)) << "truncated to 16 bits";
    setOrder(nestedRef, 9);
    EXPECT_EQ(int16_t(70000), getOrder(nestedRef)) << "a nested canvas reads and keeps its sorting canvas's order";

    EXPECT_EQ(0, isRoot(nestedRef));
    EXPECT_EQ(rootRef, rootCanvas(nestedRef));
    EXPECT_EQ(int32_t(UI::GetCanvasManagerPtr()->IndexOfCanvas(root)), renderOrder(rootRef));
    EXPECT_EQ(int32_t(UI::GetCanvasManagerPtr()->GetCanvases().size()), renderOrder(nestedRef)) << "not listed: the list's length";
    EXPECT_EQ(UI::kScreenSpaceOverlay, renderMode(nestedRef));
    EXPECT_EQ(nullptr, worldCamera(rootRef));
}

TEST_F(UIExportTests, ANullOrDestroyedCanvasRaises)
{
    UI::Canvas& canvas = NewCanvas(UI::kWorldSpace);
    Ref destroyed = WrapperOf(&canvas);
    GameObjectUtility::DestroyObjectFully(&canvas.GetGameObject());
    auto getScale = Resolve<float(Ref)>("TrelmEngine.Canvas::get_scaleFactor()");
    auto setLayer = Resolve<void(Ref, int32_t)>("TrelmEngine.Canvas::set_sortingLayerID(System.Int32)");
    auto rootCanvas = Resolve<Ref(Ref)>("TrelmEngine.Canvas::get_rootCanvas()");
    for (Ref self : { destroyed, static_cast<Ref>(nullptr) })
    {
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { getScale(self); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { setLayer(self, 3); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { rootCanvas(self); }));
    }
}

TEST_F(UIExportTests, AGroupsAlphaIsClampedAndItsSwitchesRead)
{
    GameObject& object = NewGameObject("Group");
    UI::CanvasGroup& group = *static_cast<UI::CanvasGroup*>(GameObjectUtility::AddComponent(object, UI::CanvasGroup::GetTypeStatic()));
    Ref self = WrapperOf(&group);
    auto setAlpha = Resolve<void(Ref, float)>("TrelmEngine.CanvasGroup::set_alpha(System.Single)");
    auto getAlpha = Resolve<float(Ref)>("TrelmEngine.CanvasGroup::get_alpha()");
    auto ignoreParents = Resolve<Marshalling::ScriptingBool(Ref)>("TrelmEngine.CanvasGroup::get_ignoreParentGroups()");
    auto interactable = Resolve<Marshalling::ScriptingBool(Ref)>("TrelmEngine.CanvasGroup::get_interactable()");
    ASSERT_NE(nullptr, setAlpha);
    ASSERT_NE(nullptr, getAlpha);
    ASSERT_NE(nullptr, ignoreParents);
    ASSERT_NE(nullptr, interactable);
    setAlpha(self, 1.5f);
    EXPECT_EQ(1.0f, getAlpha(self));
    setAlpha(self, -2);
    EXPECT_EQ(0.0f, getAlpha(self));
    group.SetStoredSwitches(false, true, true);
    EXPECT_EQ(0, interactable(self));
    EXPECT_NE(0, ignoreParents(self));
    GameObjectUtility::DestroyObjectFully(&object);
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { setAlpha(self, 0.5f); }));
}

TEST_F(UIExportTests, TheUIProfilerCallsTakeAnyArgumentsWithoutEffect)
{
    auto begin = Resolve<void(int32_t)>("TrelmEngine.UISystemProfilerApi::BeginSample(TrelmEngine.UISystemProfilerApi/SampleType)");
    auto end = Resolve<void(int32_t)>("TrelmEngine.UISystemProfilerApi::EndSample(TrelmEngine.UISystemProfilerApi/SampleType)");
    auto marker = Resolve<void(Tarnix::String*, Ref)>("TrelmEngine.UISystemProfilerApi::AddMarker(System.String,TrelmEngine.Object)");
    ASSERT_NE(nullptr, begin);
    ASSERT_NE(nullptr, end);
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ("", RaisedBy([&] {
        begin(-7);
        end(12345);
        marker(nullptr, nullptr);
    }));
}

TEST_F(UIExportTests, ANegativeMaterialCountRaisesAndChangesNothing)
{
    GameObject& object = NewGameObject("Image");
    UI::CanvasRenderer& renderer = *static_cast<UI::CanvasRenderer*>(GameObjectUtility::AddComponent(object, UI::CanvasRenderer::GetTypeStatic()));
    Ref self = WrapperOf(&renderer);
    auto setCount = Resolve<void(Ref, int32_t)>("TrelmEngine.CanvasRenderer::set_materialCount(System.Int32)");
    auto setPopCount = Resolve<void(Ref, int32_t)>("TrelmEngine.CanvasRenderer::set_popMaterialCount(System.Int32)");
    auto getCount = Resolve<int32_t(Ref)>("TrelmEngine.CanvasRenderer::get_materialCount()");
    auto setColor = Resolve<void(Ref, const ColorRGBAf*)>("TrelmEngine.CanvasRenderer::SetColor_Injected(TrelmEngine.Color&)");
    auto getColor = Resolve<void(Ref, ColorRGBAf*)>("TrelmEngine.CanvasRenderer::GetColor_Injected(TrelmEngine.Color&)");
    auto depth = Resolve<int32_t(Ref)>("TrelmEngine.CanvasRenderer::get_absoluteDepth()");
    for (const void* call : { (const void*)setCount, (const void*)setPopCount, (const void*)getCount, (const void*)setColor, (const void*)getColor, (const void*)depth })
        ASSERT_NE(nullptr, call);
    setCount(self, 3);
    EXPECT_EQ("System.ArgumentOutOfRangeException: The material count must not be negative (-1).", RaisedBy([&] { setCount(self, -1); }));
    EXPECT_EQ("System.ArgumentOutOfRangeException: The pop material count must not be negative (-7).", RaisedBy([&] { setPopCount(self, -7); }));
    EXPECT_EQ(3, getCount(self));
    EXPECT_EQ(0, renderer.GetPopMaterialCount());

    const ColorRGBAf red(1, 0, 0, 0.5f);
    setColor(self, &red);
    ColorRGBAf read(0, 0, 0, 0);
    getColor(self, &read);
    EXPECT_EQ(red, read);
    EXPECT_EQ(-1, depth(self)) << "outside any canvas";

    GameObjectUtility::DestroyObjectFully(&object);
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { setCount(self, -1); })) << "the receiver is checked first";
}
