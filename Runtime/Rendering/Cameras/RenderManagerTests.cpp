// The render manager's camera lists: depth order with equal depths in the order added, the
// pending lists of a pass, target textures moving cameras between the lists, the current camera
// and the script API's fill of all cameras.
#include "Runtime/Rendering/Cameras/RenderManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraTestFixture.h"
#include "Runtime/Rendering/Environment/HaloManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Turns the manager's lists into plain pointer vectors, so a test can compare a whole order at
    // once. A stale entry shows up as null and makes the comparison fail.
    class RenderManagerTests : public CameraTestFixture
    {
    protected:
        std::vector<Camera*> List(const RenderManager::CameraContainer& list)
        {
            std::vector<Camera*> cameras;
            for (const PPtr<Camera>& entry : list)
                cameras.push_back(entry.Get());
            return cameras;
        }
        std::vector<Camera*> Onscreen() { return List(GetRenderManager().GetOnscreenCameras()); }
        std::vector<Camera*> Offscreen() { return List(GetRenderManager().GetOffscreenCameras()); }
    };
}

TEST_F(RenderManagerTests, CamerasAreOrderedByDepthAndEqualDepthsKeepTheirOrder)
{
    ASSERT_NE(nullptr, GetRenderManagerPtr());
    // RenderManager::InitializeClass creates the halo manager too, so both must exist here.
    EXPECT_NE(nullptr, GetHaloManagerPtr());
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    Camera& c = MakeCamera("C");
    c.SetDepth(-1.0f);
    Camera& d = MakeCamera("D");
    d.SetDepth(5.0f);
    // A and B share a depth and keep their creation order. C was made after them, but its -1 puts
    // it in front; D's 5 puts it last.
    EXPECT_EQ((std::vector<Camera*>{ &c, &a, &b, &d }), Onscreen());
    // A re-enabled camera of equal depth goes behind the others.
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_EQ((std::vector<Camera*>{ &c, &b, &a, &d }), Onscreen());
    // The camera component stays enabled; deactivating its game object is enough to take it off
    // the list.
    a.GetGameObject().Deactivate(0);
    EXPECT_EQ((std::vector<Camera*>{ &c, &b, &d }), Onscreen());
}

TEST_F(RenderManagerTests, ChangesDuringAPassWaitUntilItEnds)
{
    RenderManager& manager = GetRenderManager();
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    // Set by hand to stand for a running pass; nothing is rendered.
    manager.SetInsideRenderOrCull(true);
    a.SetEnabled(false);
    Camera& late = MakeCamera("Late");
    // A is already disabled and Late already exists, yet the sorted list must not show either
    // change.
    EXPECT_EQ((std::vector<Camera*>{ &a, &b }), Onscreen());
    EXPECT_EQ(1u, manager.GetCamerasToRemove().size());
    EXPECT_EQ(1u, manager.GetCamerasToAdd().size());
    // Disabled and enabled again inside the pass: one pending addition, no removal.
    b.SetEnabled(false);
    b.SetEnabled(true);
    // The remaining removal is A's: enabling B erased B's own. The additions are now Late, then B.
    EXPECT_EQ(1u, manager.GetCamerasToRemove().size());
    EXPECT_EQ(2u, manager.GetCamerasToAdd().size());
    manager.SetInsideRenderOrCull(false);
    // Removing A leaves B. Late then goes behind B, and B's addition takes B out and puts it back
    // behind Late.
    manager.AddRemovePendingCameras();
    // The additions apply in the order they were queued, each behind the cameras of its depth.
    EXPECT_EQ((std::vector<Camera*>{ &late, &b }), Onscreen());
    EXPECT_TRUE(manager.GetCamerasToAdd().empty());
    EXPECT_TRUE(manager.GetCamerasToRemove().empty());
    // With both pending lists empty, a second replay must change nothing.
    manager.AddRemovePendingCameras();
    EXPECT_EQ((std::vector<Camera*>{ &late, &b }), Onscreen());
}

TEST_F(RenderManagerTests, ACameraDestroyedDuringAPassLeavesTheListsWhenItEnds)
{
    RenderManager& manager = GetRenderManager();
    Camera& doomed = MakeCamera("Doomed");
    Camera& kept = MakeCamera("Kept");
    manager.SetInsideRenderOrCull(true);
    // The pass flag is set, so destruction can only queue the removal. By the replay the ID no
    // longer resolves, so the entry has to be found by its number. The reference must not be used
    // after this line.
    Destroy(doomed);
    manager.SetInsideRenderOrCull(false);
    manager.AddRemovePendingCameras();
    EXPECT_EQ((std::vector<Camera*>{ &kept }), Onscreen());
    // The count is of entries, resolved or not, so a stale entry would make it 2.
    EXPECT_EQ(1, CameraScripting::GetAllCamerasCount());
}

TEST_F(RenderManagerTests, ATargetTextureMovesACameraOffScreenAndBack)
{
    Camera& camera = MakeCamera("Target");
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    // No manager call follows: setting the target must by itself re-add the camera, which is what
    // moves it between the lists.
    camera.SetTargetTexture(texture);
    EXPECT_TRUE(Onscreen().empty());
    EXPECT_EQ((std::vector<Camera*>{ &camera }), Offscreen());
    camera.SetTargetTexture(nullptr);
    EXPECT_EQ((std::vector<Camera*>{ &camera }), Onscreen());
    EXPECT_TRUE(Offscreen().empty());
    // A destroyed texture no longer resolves: the camera goes on screen when re-added.
    camera.SetTargetTexture(texture);
    Object::DestroyObject(texture);
    // Changing the depth supplies the re-add; AddCamera then finds no target texture and picks the
    // on-screen list.
    camera.SetDepth(1.0f);
    EXPECT_EQ((std::vector<Camera*>{ &camera }), Onscreen());
}

TEST_F(RenderManagerTests, RemovingTheCurrentCameraMovesToTheFirstOnscreenCamera)
{
    RenderManager& manager = GetRenderManager();
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    // B is not the front entry, so the later switch to A is a visible change.
    manager.SetCurrentCamera(&b);
    EXPECT_EQ(&b, manager.GetCurrentCamera());
    b.SetEnabled(false);
    EXPECT_EQ(&a, manager.GetCurrentCamera());
    // No on-screen camera is left, so the current ID becomes 0 and resolves to null.
    a.SetEnabled(false);
    EXPECT_EQ(nullptr, manager.GetCurrentCamera());
    manager.SetCurrentCamera(nullptr);
}

TEST_F(RenderManagerTests, TheScriptFillStopsAtTheArraysLength)
{
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    Camera& off = MakeCamera("Off");
    off.SetTargetTexture(texture);
    ASSERT_EQ(3, CameraScripting::GetAllCamerasCount());
    // One slot more than there are cameras, to show that the result is the number written and not
    // the capacity.
    Camera* all[4] = {};
    EXPECT_EQ(3, CameraScripting::GetAllCameras(all, 4));
    EXPECT_EQ(&a, all[0]);
    EXPECT_EQ(&b, all[1]);
    EXPECT_EQ(&off, all[2]);
    // The last slot holds a marker value that is compared but not dereferenced. With capacity 2 it
    // must survive, although a third camera is waiting to be written.
    Camera* two[3] = { nullptr, nullptr, reinterpret_cast<Camera*>(0x1) };
    EXPECT_EQ(2, CameraScripting::GetAllCameras(two, 2));
    EXPECT_EQ(reinterpret_cast<Camera*>(0x1), two[2]);
    // Detached first, so the camera is not left with a target that has been destroyed.
    off.SetTargetTexture(nullptr);
    Object::DestroyObject(texture);
}
