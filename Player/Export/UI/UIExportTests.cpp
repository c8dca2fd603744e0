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
#include "Player/Export/TextRendering/TextRenderingTestScripts.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using ExportTest::RaisedBy;
using ExportTest::Resolve;

namespace
{
// A script-side object reference as the bound calls take and return it; component wrappers and
// script lists both pass through it.
typedef Tarnix::Object* Ref;

// Adds canvas creation to the shared export fixture. Each test resolves its calls by their
// signature text, builds native objects, then drives them through script wrappers and checks
// either the values read back or the text of the raised exception.
struct UIExportTests : ExportTest::Fixture
{
    // An active canvas of the mode on a game object with a rect transform, under parent.
    UI::Canvas& NewCanvas(int32_t mode, UI::Canvas* parent = nullptr)
    {
        // The object is created inactive and activated last, so the canvas already has its parent
        // and render mode when activation happens. Activating earlier would let it start up with
        // settings that change afterwards.
        GameObject& object = GameObjectUtility::CreateGameObject("Canvas", false, "RectTransform", nullptr);
        Track(&object);
        // Parenting comes before the canvas component is added, so a nested canvas sits under its
        // parent from the start. A null parent leaves the object at the top level, which makes its
        // canvas a root.
        if (parent != nullptr)
            object.GetTransformPtr()->SetParent(parent->GetGameObject().GetTransformPtr());
        UI::Canvas& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(object, UI::Canvas::GetTypeStatic()));
        canvas.SetStoredRenderMode(mode);
        object.Activate();
        return canvas;
    }
};
} // namespace

// Uses one root and one canvas nested under it, mostly writing through one and reading through the
// other. That shows which values belong to the root and which calls treat the two differently.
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
    // Checks every resolved pointer before any is called. A signature that doesn't resolve gives
    // null, and the assertion ends the test here instead of letting a later line call through a
    // null pointer.
    for (const void* call : { (const void*)setScale, (const void*)getScale, (const void*)setPixels, (const void*)getPixels, (const void*)setOrder,
                              (const void*)getOrder, (const void*)setOverride, (const void*)getOverride, (const void*)isRoot, (const void*)rootCanvas,
                              (const void*)renderOrder, (const void*)renderMode, (const void*)worldCamera })
        ASSERT_NE(nullptr, call);
    Ref rootRef = WrapperOf(&root), nestedRef = WrapperOf(&nested);

    // The scale is written through the nested canvas and read through the root, so the setter has
    // to reach the root's value. Zero is raised to the floor of 0.0001.
    setScale(nestedRef, 0);
    EXPECT_EQ(0.0001f, getScale(rootRef)) << "the root's, floored";
    // NaN compares unequal to everything, itself included, so the check below would fail if it had
    // been stored. The earlier 0.0001 must survive.
    setScale(rootRef, std::nanf(""));
    EXPECT_EQ(0.0001f, getScale(nestedRef)) << "NaN is ignored";
    // The valid 50 goes in first so that the ignored NaN has a known value to leave behind, which
    // is then read through the nested canvas.
    setPixels(rootRef, 50);
    setPixels(rootRef, std::nanf(""));
    EXPECT_EQ(50.0f, getPixels(nestedRef)) << "NaN is ignored here too";

    // The override switch has meaning only for a canvas below another one, so setting it on the
    // root reads back as 0.
    setOverride(rootRef, 1);
    EXPECT_EQ(0, getOverride(rootRef)) << "a root never overrides";
    // 70000 doesn't fit in 16 signed bits: 70000 - 65536 = 4464, which is what the getter returns.
    // The call itself takes a full 32-bit integer, so the narrowing happens behind it.
    setOrder(rootRef, 70000);
    EXPECT_EQ(int16_t(70000), getOrder(rootRef)) << "truncated to 16 bits";
    // The nested canvas doesn't override sorting, so the 9 has no visible effect and its getter
    // still returns the root's 4464.
    setOrder(nestedRef, 9);
    EXPECT_EQ(int16_t(70000), getOrder(nestedRef)) << "a nested canvas reads and keeps its sorting canvas's order";

    EXPECT_EQ(0, isRoot(nestedRef));
    // Compares wrapper references and not just native objects: the call must hand back the same
    // script object that the test already holds for the root.
    EXPECT_EQ(rootRef, rootCanvas(nestedRef));
    // A root's render order is its position in the canvas manager's list, so the expected value is
    // looked up there and doesn't depend on other canvases that may be listed.
    EXPECT_EQ(int32_t(UI::GetCanvasManagerPtr()->IndexOfCanvas(root)), renderOrder(rootRef));
    // With n canvases listed the valid positions are 0 to n - 1, so a result of n means that the
    // canvas was not found.
    EXPECT_EQ(int32_t(UI::GetCanvasManagerPtr()->GetCanvases().size()), renderOrder(nestedRef)) << "not listed: the list's length";
    EXPECT_EQ(UI::kScreenSpaceOverlay, renderMode(nestedRef));
    EXPECT_EQ(nullptr, worldCamera(rootRef));
}

// A destroyed canvas and a null reference must look the same to script code: both raise a
// null-reference exception with an empty message, from getters and setters alike.
TEST_F(UIExportTests, ANullOrDestroyedCanvasRaises)
{
    UI::Canvas& canvas = NewCanvas(UI::kWorldSpace);
    // The wrapper is fetched while the canvas still exists. After the destruction below the native
    // reference is no longer valid, but the script object remains and can still be passed to the
    // calls.
    Ref destroyed = WrapperOf(&canvas);
    GameObjectUtility::DestroyObjectFully(&canvas.GetGameObject());
    auto getScale = Resolve<float(Ref)>("TrelmEngine.Canvas::get_scaleFactor()");
    auto setLayer = Resolve<void(Ref, int32_t)>("TrelmEngine.Canvas::set_sortingLayerID(System.Int32)");
    auto rootCanvas = Resolve<Ref(Ref)>("TrelmEngine.Canvas::get_rootCanvas()");
    for (Ref self : { destroyed, static_cast<Ref>(nullptr) })
    {
        // The expected text is the exception type, a colon and a space, then the message, which is
        // empty here.
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { getScale(self); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { setLayer(self, 3); }));
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { rootCanvas(self); }));
    }
}

// Alpha is limited to the range 0 to 1 when set through script, so 1.5 reads back as 1 and -2 as
// 0. The switches are stored natively and only read through the calls.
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
    // Only the first switch is false, and interactable must be the one that reads 0. A getter
    // wired to the wrong switch would therefore show up in one of the two checks below.
    group.SetStoredSwitches(false, true, true);
    EXPECT_EQ(0, interactable(self));
    // A script boolean counts as true for any nonzero value, so the check is against 0 and not for
    // equality with 1.
    EXPECT_NE(0, ignoreParents(self));
    GameObjectUtility::DestroyObjectFully(&object);
    // The wrapper of the destroyed group is still a valid script reference, but its native object
    // is gone, so even an in-range alpha raises.
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { setAlpha(self, 0.5f); }));
}

TEST_F(UIExportTests, TheUIProfilerCallsTakeAnyArgumentsWithoutEffect)
{
    // The slash in the signature names the nested enum type. The enum itself arrives as a plain
    // 32-bit integer, so values outside it, such as -7, can be passed.
    auto begin = Resolve<void(int32_t)>("TrelmEngine.UISystemProfilerApi::BeginSample(TrelmEngine.UISystemProfilerApi/SampleType)");
    auto end = Resolve<void(int32_t)>("TrelmEngine.UISystemProfilerApi::EndSample(TrelmEngine.UISystemProfilerApi/SampleType)");
    auto marker = Resolve<void(Tarnix::String*, Ref)>("TrelmEngine.UISystemProfilerApi::AddMarker(System.String,TrelmEngine.Object)");
    ASSERT_NE(nullptr, begin);
    ASSERT_NE(nullptr, end);
    ASSERT_NE(nullptr, marker);
    // An empty string from RaisedBy means that nothing was raised. The begin and end use different
    // sample types and the marker has neither name nor object, so no pairing or null check may
    // apply.
    EXPECT_EQ("", RaisedBy([&] {
        begin(-7);
        end(12345);
        marker(nullptr, nullptr);
    }));
}

// Covers the count setters' range check, the colour passed by address, and the order in which a
// bad receiver and a bad count are reported.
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
    // A valid count comes first, so the refused -1 has something to damage: the count must still
    // be 3 afterwards. The pop count is never set validly and must stay at 0.
    setCount(self, 3);
    EXPECT_EQ("System.ArgumentOutOfRangeException: The material count must not be negative (-1).", RaisedBy([&] { setCount(self, -1); }));
    EXPECT_EQ("System.ArgumentOutOfRangeException: The pop material count must not be negative (-7).", RaisedBy([&] { setPopCount(self, -7); }));
    EXPECT_EQ(3, getCount(self));
    EXPECT_EQ(0, renderer.GetPopMaterialCount());

    const ColorRGBAf red(1, 0, 0, 0.5f);
    setColor(self, &red);
    // Starts with all components at zero, which differs from red, so a getter that wrote nothing
    // would fail the comparison. Both colour calls take an address because the value type is
    // passed by reference.
    ColorRGBAf read(0, 0, 0, 0);
    getColor(self, &read);
    EXPECT_EQ(red, read);
    EXPECT_EQ(-1, depth(self)) << "outside any canvas";

    GameObjectUtility::DestroyObjectFully(&object);
    // Both the receiver and the count are bad here. Getting the null-reference exception and not
    // the range one shows which check runs first.
    EXPECT_EQ("System.NullReferenceException: ", RaisedBy([&] { setCount(self, -1); })) << "the receiver is checked first";
}

// --- the canvas renderer's vertex streams over script lists --------------------------------

namespace
{
using ScriptUIVertex = TextRenderingTest::UIVertex;
namespace TE = TrelmEngine;

// Signatures are matched as text, so the parameter list must be exact. The lists are declared as
// plain objects, which means the signature says nothing about their element types.
const char* const kSplitIndices = "TrelmEngine.CanvasRenderer::SplitIndicesStreamsInternal(System.Object,System.Object)";
// Nine objects: the vertex list, then the eight channel lists in the order of ChannelLists.
const char* const kSplitStreams = "TrelmEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
                                  "System.Object,System.Object,System.Object,System.Object)";
// Ten objects: the vertex list to fill, the eight channel lists, and the index list last.
const char* const kCreateStream = "TrelmEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,System.Object,"
                                  "System.Object,System.Object,System.Object,System.Object,System.Object)";

// The eight channel lists in the calls' order.
struct ChannelLists
{
    // Each list starts with no elements and no capacity, so a split has to grow its array unless a
    // test reserves room first.
    Tarnix::List<TE::Vector3>* positions = Tarnix::List<TE::Vector3>::New(0);
    Tarnix::List<TE::Color32>* colors = Tarnix::List<TE::Color32>::New(0);
    Tarnix::List<TE::Vector2>* uv[4] = { Tarnix::List<TE::Vector2>::New(0), Tarnix::List<TE::Vector2>::New(0), Tarnix::List<TE::Vector2>::New(0),
                                         Tarnix::List<TE::Vector2>::New(0) };
    Tarnix::List<TE::Vector3>* normals = Tarnix::List<TE::Vector3>::New(0);
    Tarnix::List<TE::Vector4>* tangents = Tarnix::List<TE::Vector4>::New(0);
};

// Builds a record whose fields all depend on k in different ways, so swapped channels or vertices
// are noticed. For k = 2 the position is (2, 3, 4), the normal (0, 0, -2), uv0 (2, 0), uv1 (0, 2),
// uv2 (2, 2) and uv3 (-2, 2). The colour's red is k as a byte, so k must stay within 0 to 255.
ScriptUIVertex Vertex(float k)
{
    ScriptUIVertex v{};
    v.position = TE::Vector3{ k, k + 1, k + 2 };
    v.normal = TE::Vector3{ 0, 0, -k };
    v.tangent = TE::Vector4{ k, 0, 0, -1 };
    v.color = TE::Color32{ uint8_t(k), 2, 3, 4 };
    v.uv0 = TE::Vector2{ k, 0 };
    v.uv1 = TE::Vector2{ 0, k };
    v.uv2 = TE::Vector2{ k, k };
    v.uv3 = TE::Vector2{ -k, k };
    return v;
}
} // namespace

TEST_F(UIExportTests, VertexStreamsSplitIntoChannelListsAndBuildBackByIndex)
{
    auto split = Resolve<void(Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref)>(kSplitStreams);
    auto splitIndices = Resolve<void(Ref, Ref)>(kSplitIndices);
    auto create = Resolve<void(Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref)>(kCreateStream);
    auto* vertices = Tarnix::List<ScriptUIVertex>::New(0);
    for (int i = 0; i < 3; ++i)
        vertices->Add(Vertex(float(i + 1)));
    ChannelLists lists;
    // Only the positions get spare room, 10 for 3 vertices, so one split shows both cases: an
    // array that is reused and arrays that must grow. The array pointer is taken after this call,
    // since changing the capacity replaces the array.
    lists.positions->SetCapacity(10);
    auto* reused = lists.positions->m_Items;
    split(vertices, lists.positions, lists.colors, lists.uv[0], lists.uv[1], lists.uv[2], lists.uv[3], lists.normals, lists.tangents);
    ASSERT_EQ(3, lists.positions->Count());
    EXPECT_EQ(reused, lists.positions->m_Items) << "a long enough array is kept";
    EXPECT_EQ(3, lists.tangents->Capacity()) << "a short one grown to exactly the size";
    // Element 1 comes from k = 2 and element 2 from k = 3, which gives a red of 2, a normal z of
    // -3 and a uv3 x of -2.
    EXPECT_EQ(2, (*lists.colors)[1].r);
    EXPECT_EQ(-3, (*lists.normals)[2].z);
    EXPECT_EQ(-2, (*lists.uv[3])[1].x);

    auto* indices = Tarnix::List<int32_t>::New(0);
    splitIndices(vertices, indices);
    EXPECT_EQ((std::vector<int32_t>{ 0, 1, 2 }), std::vector<int32_t>(indices->m_Items->Data(), indices->m_Items->Data() + indices->Count()));

    // Appends to the 0, 1, 2 from the split, giving 0, 1, 2, 2, 1, 0. Three source vertices are
    // thus used twice and the rebuilt list has six records.
    for (int32_t index : { 2, 1, 0 })
        indices->Add(index);
    auto* rebuilt = Tarnix::List<ScriptUIVertex>::New(0);
    create(rebuilt, lists.positions, lists.colors, lists.uv[0], lists.uv[1], lists.uv[2], lists.uv[3], lists.normals, lists.tangents, indices);
    ASSERT_EQ(6, rebuilt->Count());
    for (int k = 0; k < 3; ++k)
    {
        // Comparing whole records byte by byte covers every field at once, so a channel that the
        // rebuild missed would show.
        EXPECT_EQ(0, std::memcmp(&(*vertices)[k], &(*rebuilt)[k], sizeof(ScriptUIVertex))) << k;
        // Entries 3, 4 and 5 hold the indices 2, 1 and 0, so rebuilt record 3 + k must equal
        // source vertex 2 - k.
        EXPECT_EQ(0, std::memcmp(&(*vertices)[2 - k], &(*rebuilt)[3 + k], sizeof(ScriptUIVertex))) << "mirrored " << k;
    }

    // An empty vertex list empties the outputs and still counts a change.
    auto* none = Tarnix::List<ScriptUIVertex>::New(0);
    // Read just before the call, so the difference of one belongs to this call alone. Script
    // enumerators rely on the version to notice that a list changed while they walk it.
    const int32_t version = indices->m_Version;
    splitIndices(none, indices);
    EXPECT_EQ(0, indices->Count());
    EXPECT_EQ(version + 1, indices->m_Version);
}

// Script code may pass null lists or indices past a list: refused before anything is written.
TEST_F(UIExportTests, VertexStreamCallsRefuseNullListsAndIndicesOutsideTheLists)
{
    auto split = Resolve<void(Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref)>(kSplitStreams);
    auto splitIndices = Resolve<void(Ref, Ref)>(kSplitIndices);
    auto create = Resolve<void(Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref, Ref)>(kCreateStream);
    auto* vertices = Tarnix::List<ScriptUIVertex>::New(0);
    vertices->Add(Vertex(1));
    ChannelLists lists;
    EXPECT_NE(std::string::npos, RaisedBy([&] { splitIndices(vertices, nullptr); }).find("ArgumentNullException"));
    // The null is in the middle: positions, colours and uv0 before it are valid. Had the call
    // written each list as soon as it was checked, positions would hold one element by now.
    const std::string raised = RaisedBy([&] { split(vertices, lists.positions, lists.colors, lists.uv[0], nullptr, lists.uv[2], lists.uv[3], lists.normals, lists.tangents); });
    EXPECT_NE(std::string::npos, raised.find("ArgumentNullException")) << raised;
    EXPECT_NE(std::string::npos, raised.find("uv1S")) << "names the parameter: " << raised;
    EXPECT_EQ(0, lists.positions->Count()) << "nothing written before the check";

    // A complete split gives each channel list exactly one element, so 0 is the only valid index
    // for the rebuild below.
    split(vertices, lists.positions, lists.colors, lists.uv[0], lists.uv[1], lists.uv[2], lists.uv[3], lists.normals, lists.tangents);
    auto* indices = Tarnix::List<int32_t>::New(0);
    indices->Add(0);
    // Entry 0 is valid and entry 1 is one past the end, so a rebuild that wrote records while
    // checking would already have stored one before raising.
    indices->Add(1);
    auto* out = Tarnix::List<ScriptUIVertex>::New(0);
    const int32_t version = out->m_Version;
    const std::string outside = RaisedBy(
        [&] { create(out, lists.positions, lists.colors, lists.uv[0], lists.uv[1], lists.uv[2], lists.uv[3], lists.normals, lists.tangents, indices); });
    EXPECT_NE(std::string::npos, outside.find("ArgumentOutOfRangeException")) << outside;
    EXPECT_EQ(0, out->Count());
    EXPECT_EQ(version, out->m_Version) << "the output untouched";
}

// --- the rect-transform utility's calls ----------------------------------------------------

TEST_F(UIExportTests, TheRectTransformUtilityCallsTakeNullObjects)
{
    auto pointIn = Resolve<Marshalling::ScriptingBool(const Vector2f*, Ref, Ref)>(
        "TrelmEngine.RectTransformUtility::PointInRectangle_Injected(TrelmEngine.Vector2&,TrelmEngine.RectTransform,TrelmEngine.Camera)");
    auto adjustPoint = Resolve<void(const Vector2f*, Ref, Ref, Vector2f*)>(
        "TrelmEngine.RectTransformUtility::PixelAdjustPoint_Injected(TrelmEngine.Vector2&,TrelmEngine.Transform,TrelmEngine.Canvas,TrelmEngine.Vector2&)");
    auto adjustRect = Resolve<void(Ref, Ref, Rectf*)>("TrelmEngine.RectTransformUtility::PixelAdjustRect_Injected(TrelmEngine.RectTransform,TrelmEngine.Canvas,TrelmEngine.Rect&)");
    const Vector2f point(3.3f, 1.5f);
    // With no rectangle, no point can be inside.
    EXPECT_EQ(0, pointIn(&point, nullptr, nullptr));
    Vector2f adjusted;
    adjustPoint(&point, nullptr, nullptr, &adjusted);
    // Without a transform and canvas there is no pixel grid to adjust to, so the point comes back
    // unchanged, fractions included.
    EXPECT_EQ(point, adjusted);
    // The rectangle starts with a width of 3, so reading 0 afterwards proves that the call wrote
    // its result even though both objects were null.
    Rectf rect(1, 2, 3, 4);
    adjustRect(nullptr, nullptr, &rect);
    EXPECT_EQ(0, rect.width);

    GameObject& object = GameObjectUtility::CreateGameObject("Rect", true, "RectTransform", nullptr);
    Track(&object);
    UI::RectTransform* rectTransform = static_cast<UI::RectTransform*>(object.GetTransformPtr());
    // A 10 by 10 rectangle around the origin contains the centre point, so the null camera alone
    // must not make the test answer false.
    rectTransform->SetSizeDelta(Vector2f(10, 10));
    const Vector2f centre(0, 0);
    EXPECT_NE(0, pointIn(&centre, Scripting::ScriptingWrapperFor(rectTransform), nullptr));
}
