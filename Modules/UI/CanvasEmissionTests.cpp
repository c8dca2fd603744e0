// World and camera canvases emitted into cameras: one batch renderer per batch in the camera's
// one-frame list (sorted by the sorting canvas, numbered in emission order, bounded by the
// canvas), nothing for a disabled camera unless asked for it or for a canvas without geometry,
// and the renderers' nodes drawing their sub-batches from references of their own.
#include "Modules/UI/Canvas.h"

#include "Modules/UI/CanvasBatchIntermediateRenderer.h"
#include "Modules/UI/CanvasGeometryBuffers.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasOverlayPass.h"
#include "Modules/UI/CanvasRenderer.h"
#include "TestSupport/UI/CanvasSceneTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

#include <vector>

namespace
{
    // Emitted renderers live in the global IntermediateRendererManager, keyed by camera instance
    // ID and outside the scene's objects, so each test has to leave it empty for the next one.
    class CanvasEmissionTests : public CanvasSceneFixture
    {
    protected:
        void TearDown() override
        {
            // The renderers hold counted geometry buffers, and the last release of those calls
            // into the device. They are dropped before the base fixture takes its own state down.
            IntermediateRendererManager::Get().ClearAll();
            CanvasSceneFixture::TearDown();
        }

        // The instance ID is recorded, not the pointer, because one of the tests destroys its
        // camera before teardown runs.
        Camera& MakeCamera(const Vector3f& position)
        {
            GameObject& object = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
            m_Objects.push_back(object.GetInstanceID());
            object.GetTransformPtr()->SetPosition(position);
            return *static_cast<Camera*>(object.FindComponentByExactType(Camera::GetTypeStatic()));
        }

        static float GUIZTestMode()
        {
            FastPropertyName name;
            name.Init("trelm_GUIZTestMode");
            const ShaderPropertySheet& sheet = GetDefaultPassContext().m_Properties;
            // A property nobody has set has no entry and reads as -1, so the tests that expect 4
            // cannot pass on a missing value.
            const int32_t entry = sheet.FindEntry(name.index, kShaderPropFloat);
            return entry < 0 ? -1.0f : sheet.GetFloat(entry);
        }

        // The batch renderers in the camera's list, in order.
        std::vector<UI::CanvasBatchIntermediateRenderer*> Emitted(Camera& camera)
        {
            std::vector<UI::CanvasBatchIntermediateRenderer*> renderers;
            // A camera without a list gives an empty vector. A renderer of another type comes out
            // as a null element, so it still counts towards the size and the order.
            if (const IntermediateRenderers* list = IntermediateRendererManager::Get().FindCameraRenderers(camera.GetInstanceID()))
                for (size_t i = 0; i < list->GetCount(); ++i)
                    renderers.push_back(dynamic_cast<UI::CanvasBatchIntermediateRenderer*>(list->GetNodes()[i].renderer));
            return renderers;
        }

        // A world canvas at the origin with two quads of two materials.
        UI::Canvas& MakeWorldCanvas()
        {
            // The second quad gets a material of its own, which keeps it out of the first one's
            // batch, and sits 20 units to the right. The update at the end builds the two batches
            // that the emission calls read, so a renderer added after this call is not batched
            // yet.
            UI::Canvas& canvas = MakeCanvas(nullptr, UI::kWorldSpace);
            MakeRenderer(canvas.GetGameObject());
            MakeRenderer(canvas.GetGameObject(), &MakeMaterial()).GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(20, 0, 0));
            UI::GetCanvasManagerPtr()->UpdateCanvases();
            return canvas;
        }
    };
}

// The low 32 bits hold the layer value above the order, each shifted by 32768 so that signed
// values compare correctly as unsigned ones. Layer -1 becomes 0x7FFF and order 5 becomes 0x8005,
// giving 0x7FFF8005, which sorts below the 0x80008000 of layer 0 and order 0.
TEST_F(CanvasEmissionTests, TheSortingWordPacksTheLayerValueAndOrder)
{
    const struct
    {
        int16_t layer, order;
        uint64_t word;
    } cases[] = {
        { 0, -32768, 0xFFFFF00000000000ull | 0x80000000ull },
        { 0, 0, 0xFFFFF00000000000ull | 0x80008000ull },
        { -1, 5, 0xFFFFF00000000000ull | 0x7FFF8005ull },
        { 32767, 32767, 0xFFFFF00000000000ull | 0xFFFFFFFFull },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.word, UI::CanvasSortingWord(row.layer, row.order)) << row.layer << " " << row.order;
}

TEST_F(CanvasEmissionTests, EachBatchBecomesOneRendererOfTheCamerasList)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -100));
    UI::Canvas& canvas = MakeWorldCanvas();
    UI::EmitCanvasesForCameras(*UI::GetCanvasManagerPtr(), 1, -1);
    const std::vector<UI::CanvasBatchIntermediateRenderer*> renderers = Emitted(camera);
    ASSERT_EQ(2u, renderers.size());
    // The renderers are compared with the batches by index, so this also checks that the list
    // keeps the batch order.
    const auto& batches = canvas.GetBatchData().batches;
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        ASSERT_NE(nullptr, renderers[i]);
        EXPECT_EQ(batches[i].materialID, renderers[i]->GetMaterialID(0));
        // The emission order starts at 1: the first batch gets 1 and the second gets 2.
        EXPECT_EQ(uint16_t(i + 1), renderers[i]->GetEmissionOrder()) << "numbered through the pass";
        EXPECT_EQ(size_t(batches[i].subBatchCount), renderers[i]->GetSubBatches().size());
        EXPECT_EQ(UI::CanvasSortingWord(0, 0), renderers[i]->GetSortingPair());
    }
    // Bounded by the canvas: both quads, 0..30 wide.
    const AABB& box = renderers[0]->GetTransformInfo().worldAABB;
    // The second quad starts 20 units to the right of the first, so a box from 0 to 30 on the
    // first renderer shows that it covers the whole canvas and not just its own quad. Centre and
    // extent are then both 15.
    EXPECT_FLOAT_EQ(15, box.GetCenter().x);
    EXPECT_FLOAT_EQ(15, box.GetExtent().x);
    EXPECT_EQ(4.0f, GUIZTestMode()) << "less or equal inside cameras";
}

TEST_F(CanvasEmissionTests, ADisabledCameraGetsNothingUnlessAskedForAndEmptyCanvasesNothingAtAll)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -100));
    MakeWorldCanvas();
    // This canvas has no renderer below it, so it must not add to the count of two expected at the
    // end.
    UI::Canvas& empty = MakeCanvas(nullptr, UI::kWorldSpace);
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    camera.SetEnabled(false);
    // The counter is handed to each canvas in turn, as a pass over several canvases would do. The
    // last argument is the force switch: with false, the disabled camera must be left alone.
    uint16_t counter = 0;
    for (UI::Canvas* canvas : UI::GetCanvasManagerPtr()->GetCanvases())
        canvas->EmitWorldCanvas(&camera, counter, false);
    EXPECT_TRUE(Emitted(camera).empty());
    UI::EmitCanvasesForCamera(*UI::GetCanvasManagerPtr(), camera);
    EXPECT_EQ(2u, Emitted(camera).size()) << "the per-camera pass forces it; the empty canvas adds nothing";
    (void)empty;
}

// The node holds its own references: a rebuild, even the canvas going, changes nothing it draws.
TEST_F(CanvasEmissionTests, ANodeDrawsItsSubBatchesFromReferencesOfItsOwn)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -100));
    UI::Canvas& canvas = MakeWorldCanvas();
    UI::EmitCanvasesForCamera(*UI::GetCanvasManagerPtr(), camera);
    ASSERT_EQ(2u, Emitted(camera).size());
    CullResults results;
    camera.Cull(results);
    // Culling may still be running in jobs when Cull returns, so they are waited for before the
    // snapshot's queue is read.
    results.SyncJobs();
    RenderNodeQueue& queue = results.GetOrCreateRenderSceneSnapshot()->queues[0];
    ASSERT_EQ(2u, queue.GetNodeCount());

    // The canvas and then the camera's renderer list are dropped, which leaves the queue's nodes
    // as the remaining users of the geometry and materials they draw.
    GameObjectUtility::DestroyObjectFully(&canvas.GetGameObject());
    IntermediateRendererManager::Get().ClearAll();
    // Calls recorded while culling and destroying are dropped, so the count below comes from the
    // nodes alone.
    m_Device.ClearCalls();
    for (uint32_t n = 0; n < queue.GetNodeCount(); ++n)
    {
        const RenderNode& node = queue.GetNode(n);
        ASSERT_NE(nullptr, node.draw);
        node.draw(queue, n, 0, 0);
    }
    EXPECT_EQ(2u, m_Device.GetDraws().size()) << "one sub-batch each, after the canvas went";
    // The queue belongs to the snapshot, so it is released after the last node has been drawn.
    results.ReleaseRenderSceneSnapshot();
}

// Script `Camera.Render()`: the canvases are brought up to date and emitted into the camera it
// renders, drawn once, and gone from its list afterwards.
TEST_F(CanvasEmissionTests, ACameraRenderedAloneDrawsItsCanvasesUpdatedForIt)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -100));
    camera.SetEnabled(false);
    UI::Canvas& canvas = MakeWorldCanvas();
    // Not batched yet: the engine render hooks update the canvas first.
    MakeRenderer(canvas.GetGameObject(), &MakeMaterial()).GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(40, 0, 0));
    std::vector<Camera*> told;
    // The callback gets its user pointer as const void, so the cast restores the vector it was
    // registered with. It notes the camera of each call.
    const auto tell = [](const void* user, Camera* a, Camera*) { static_cast<std::vector<Camera*>*>(const_cast<void*>(user))->push_back(a); };
    UI::GetCanvasManagerPtr()->GetCameraCallbacks().Register(tell, &told);
    m_Device.ClearCalls();
    camera.StandaloneRenderWithDefaults(0, nullptr, nullptr);
    // Unregistering takes the same function and user pointer as registering. It has to happen
    // before the test ends, because the manager would otherwise keep a pointer to a local vector.
    UI::GetCanvasManagerPtr()->GetCameraCallbacks().Unregister(tell, &told);
    EXPECT_EQ(3u, m_Device.GetDraws().size()) << "three batches, the disabled camera forced";
    // Comparing whole vectors checks the number of calls as well as the camera: a second call
    // would make this fail.
    EXPECT_EQ(std::vector<Camera*>{ &camera }, told);
    EXPECT_TRUE(Emitted(camera).empty());
    EXPECT_EQ(4.0f, GUIZTestMode());
}

// The callback runs inside the camera's own render call, so that call has to notice that its
// camera is gone and stop before it draws.
TEST_F(CanvasEmissionTests, ACameraCallbackMayDestroyTheCameraRenderedAlone)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -100));
    MakeWorldCanvas();
    const auto destroy = [](Camera* a, Camera*) { GameObjectUtility::DestroyObjectFully(&a->GetGameObject()); };
    UI::GetCanvasManagerPtr()->GetCameraCallbacks().Register(destroy);
    // Read before rendering, because the camera reference dangles once the callback has run. After
    // that, only the ID can be used to ask about the object.
    const int32_t id = camera.GetInstanceID();
    m_Device.ClearCalls();
    camera.StandaloneRenderWithDefaults(0, nullptr, nullptr);
    UI::GetCanvasManagerPtr()->GetCameraCallbacks().Unregister(destroy);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    EXPECT_TRUE(m_Device.GetDraws().empty());
}
