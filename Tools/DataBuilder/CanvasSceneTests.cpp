// Canvases in a scene end to end: the data builder writes an overlay canvas with a nested
// overriding canvas, a camera canvas and its camera, and an image's canvas renderer and group;
// the persistent manager loads the file, and the canvas manager's list and the rect transforms
// are what the player computes.
#include "Tools/DataBuilder/CanvasWriter.h"

#include "Modules/UI/CanvasManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{
    // Keeps the loaded objects of a scene test by instance ID, in the order they were written, so
    // that the test can fetch them by position and the teardown can destroy them even after a
    // failed assertion.
    class CanvasSceneTests : public PersistentFileTest
    {
    protected:
        // Looks up each ID again instead of holding pointers, because destroying a parent takes
        // its children with it: once the overlay is gone, the IDs of the nested canvas and the
        // image find nothing and are passed over. Component IDs fail the cast to GameObject, since
        // components go with their game object.
        void TearDown() override
        {
            for (int32_t id : m_Loaded)
                if (Object* object = Object::IDToPointer(id))
                    if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
                        GameObjectUtility::DestroyObjectFully(gameObject);
            PersistentFileTest::TearDown();
        }

        // The index is a position in the written order and isn't range-checked. The result is null
        // when the object is gone or is of another type than T, so a shifted index shows up as a
        // null.
        template<class T>
        T* Loaded(int32_t index)
        {
            return dynamic_cast<T*>(Object::IDToPointer(m_Loaded[size_t(index)]));
        }

        std::vector<int32_t> m_Loaded;
    };
}

TEST_F(CanvasSceneTests, AWrittenSceneLoadsIntoTheComputedCanvasOrderAndRects)
{
    TestPlatformCalls platform;
    platform.screenWidth = 800;
    platform.screenHeight = 600;

    // The camera stands at z -10 and its canvas has plane distance 10, which puts that canvas at z
    // 0 in the checks below.
    GameObject& cameraObject = GameObjectUtility::CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    cameraObject.GetTransformPtr()->SetPosition(Vector3f(1, 2, -10));
    Camera& camera = *static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    // The canvas objects start with a plain Transform. Once AddCanvas has run, their transform is
    // used as a RectTransform, so a transform pointer should be fetched after that call, not kept
    // from before it.
    GameObject& overlayObject = GameObjectUtility::CreateGameObjectWithComponents("Overlay", "Transform", nullptr);
    GameObject& nestedObject = GameObjectUtility::CreateGameObjectWithComponents("Nested", "Transform", nullptr);
    GameObject& cameraCanvasObject = GameObjectUtility::CreateGameObjectWithComponents("CameraCanvas", "Transform", nullptr);
    nestedObject.GetTransformPtr()->SetParent(overlayObject.GetTransformPtr());
    UI::CanvasStoredValues overlay;
    overlay.renderMode = UI::kScreenSpaceOverlay;
    overlay.sortingOrder = 4;
    UI::CanvasStoredValues nested;
    nested.overrideSorting = true;
    nested.sortingOrder = -2;
    UI::CanvasStoredValues cameraCanvas;
    cameraCanvas.renderMode = UI::kScreenSpaceCamera;
    cameraCanvas.cameraInstanceID = camera.GetInstanceID();
    cameraCanvas.planeDistance = 10;
    ASSERT_NE(nullptr, AddCanvas(overlayObject, overlay));
    ASSERT_NE(nullptr, AddCanvas(nestedObject, nested));
    ASSERT_NE(nullptr, AddCanvas(cameraCanvasObject, cameraCanvas));
    GameObject& imageObject = GameObjectUtility::CreateGameObjectWithComponents("Image", "RectTransform", nullptr);
    imageObject.GetTransformPtr()->SetParent(nestedObject.GetTransformPtr());
    ASSERT_NE(nullptr, AddCanvasRenderer(imageObject, true));
    CanvasGroupStoredValues group;
    group.alpha = 0.5f;
    group.interactable = false;
    group.ignoreParentGroups = true;
    ASSERT_NE(nullptr, AddCanvasGroup(imageObject, group));
    UI::RectTransform& writtenNested = *static_cast<UI::RectTransform*>(nestedObject.GetTransformPtr());
    writtenNested.SetSizeDelta(Vector2f(30, 40));
    // Read back through the getter, so the loaded rect is compared with the value actually held
    // before writing.
    const Vector2f nestedSize = writtenNested.GetSizeDelta();

    // Every object in one level file; the order of loading is the order written.
    std::vector<Object*> objects;
    for (GameObject* object : { &cameraObject, &overlayObject, &nestedObject, &cameraCanvasObject, &imageObject })
    {
        // Each game object is followed directly by its components, which fixes the indices used
        // after loading: the game objects land at 0, 3, 6, 9 and 12, and the image's four entries
        // end at 15. Adding a component or reordering the list shifts every later index.
        objects.push_back(object);
        for (int i = 0; i < object->GetComponentCount(); ++i)
            objects.push_back(object->GetComponentPtrAtIndex(i));
    }
    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    // All objects get their place in the file before the first one is written, because references
    // also point forward, such as from the overlay to its nested child.
    for (Object* object : objects)
        remapper.Assign(object->GetInstanceID(), level);
    SerializedFileWriter writer(m_Scratch.Path().c_str());
    {
        WriteReferenceScope scope(remapper, level, writer);
        for (Object* object : objects)
            ASSERT_NE(0, writer.AddObject(*object));
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    // The string is built from an iterator range, so zero bytes in the binary data don't cut it
    // short.
    m_Scratch.Write("level0", std::string(bytes.begin(), bytes.end()));
    // The originals go only after the bytes are written. Destroying the overlay also removes the
    // nested canvas and the image, and the empty canvas list then proves that later entries come
    // from the file.
    GameObjectUtility::DestroyObjectFully(&cameraObject);
    GameObjectUtility::DestroyObjectFully(&overlayObject);
    GameObjectUtility::DestroyObjectFully(&cameraCanvasObject);
    ASSERT_TRUE(UI::GetCanvasManagerPtr()->GetCanvases().empty());

    TestLogCapture log;
    // The loader fills this array through a raw pointer, so it needs a slot for each written
    // object.
    std::vector<int32_t> ids(objects.size());
    const std::string path = (m_Scratch / "level0").c_str();
    // Loading runs on its own thread, and integration follows on the test's thread. The join keeps
    // the captured locals alive for the loader and makes the IDs complete before they are read.
    std::thread loader([&] { m_Manager.LoadFileCompletely(path.c_str(), nullptr, ids.data(), -1, PathNamePersistentManager::kLoadReserveInstanceIDs, 0); });
    loader.join();
    m_Manager.IntegrateAllQueuedObjects();
    // Stored before the next assertion, so that a failure from here on still leaves the teardown
    // something to clean up.
    m_Loaded = ids;
    // As a scene load wakes what it loaded (read as scene objects, not assets): the roots in
    // file order.
    for (int32_t object : { 0, 3, 6, 9, 12 })
    {
        ASSERT_NE(nullptr, Loaded<GameObject>(object));
        // All five game objects are reset before any root is activated, children included.
        Loaded<GameObject>(object)->ResetActiveCache();
    }
    // The nested canvas (6) and the image (12) aren't listed, as the recursive activation reaches
    // them through the overlay (3).
    for (int32_t root : { 0, 3, 9 })
        Loaded<GameObject>(root)->ActivateAwakeRecursively(0);
    ExpectNothingLogged(log);

    // Objects as written: camera (game object, transform, camera), overlay (game object, rect,
    // canvas), nested (the same), camera canvas (the same), image (game object, rect, renderer,
    // group).
    Camera* loadedCamera = Loaded<Camera>(2);
    UI::Canvas* loadedOverlay = Loaded<UI::Canvas>(5);
    UI::Canvas* loadedNested = Loaded<UI::Canvas>(8);
    UI::Canvas* loadedCameraCanvas = Loaded<UI::Canvas>(11);
    ASSERT_NE(nullptr, loadedCamera);
    ASSERT_NE(nullptr, loadedOverlay);
    ASSERT_NE(nullptr, loadedNested);
    ASSERT_NE(nullptr, loadedCameraCanvas);
    EXPECT_EQ(loadedOverlay, loadedNested->GetParentCanvas());
    // The stored ID belonged to the destroyed camera, so this match shows that the reference was
    // remapped to the loaded one.
    EXPECT_EQ(loadedCamera, loadedCameraCanvas->GetRootWorldCamera());
    // The nested canvas overrides its sorting with -2 and so comes before its own parent, which
    // has order 4.
    EXPECT_EQ((std::vector<UI::Canvas*>{ loadedNested, loadedOverlay, loadedCameraCanvas }), UI::GetCanvasManagerPtr()->GetCanvases())
        << "overlays by order, then the camera canvas";

    UI::RectTransform& overlayRect = *Loaded<UI::RectTransform>(4);
    EXPECT_EQ(Vector2f(800, 600), overlayRect.GetSizeDelta());
    // Half of the 800 x 600 screen, which places the overlay's rect at the screen's centre.
    EXPECT_EQ(Vector3f(400, 300, 0), overlayRect.GetLocalPosition());
    EXPECT_EQ(Vector3f(1, 1, 1), overlayRect.GetLocalScale());
    EXPECT_EQ(nestedSize, Loaded<UI::RectTransform>(7)->GetSizeDelta()) << "a nested canvas's rect is its own";

    // The camera's view is sized by the frame's rect-transform pass, as the first frame draws it.
    UI::GetCanvasManagerPtr()->UpdateCanvasRectTransforms();
    UI::RectTransform& cameraRect = *Loaded<UI::RectTransform>(10);
    const Vector3f position = cameraRect.GetPosition();
    EXPECT_NEAR(1, position.x, 1e-4f);
    EXPECT_NEAR(2, position.y, 1e-4f);
    EXPECT_NEAR(0, position.z, 1e-4f) << "the plane distance in front of the camera";
    const Vector2f view = loadedCamera->CalculateFrustumSizeAtDistance(10);
    // World units per pixel at the plane distance. If the view were 16 x 12 units, the unit would
    // be 12 / 600 = 0.02 and the expected width 16 / 0.02 = 800 pixels; the canvas is scaled by
    // the same unit to fill the view.
    const float unit = view.y / 600.0f;
    EXPECT_NEAR(600, cameraRect.GetSizeDelta().y, 1e-2f) << "the camera's pixel height";
    EXPECT_NEAR(view.x / unit, cameraRect.GetSizeDelta().x, 1e-2f);
    EXPECT_NEAR(unit, cameraRect.GetLocalScale().x, 1e-6f);

    const UI::CanvasRenderer* renderer = Loaded<UI::CanvasRenderer>(14);
    const UI::CanvasGroup* loadedGroup = Loaded<UI::CanvasGroup>(15);
    ASSERT_NE(nullptr, renderer);
    ASSERT_NE(nullptr, loadedGroup);
    EXPECT_TRUE(renderer->GetCullTransparentMesh());
    EXPECT_EQ(0.5f, loadedGroup->GetAlpha());
    EXPECT_FALSE(loadedGroup->GetInteractable());
    // The test never set this value on the group, so the default is what has to survive the round
    // trip.
    EXPECT_TRUE(loadedGroup->GetBlocksRaycasts());
    EXPECT_TRUE(loadedGroup->GetIgnoreParentGroups());
}
