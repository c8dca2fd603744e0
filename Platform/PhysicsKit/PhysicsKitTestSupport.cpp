/*
 * Backs the physics kit's tests with callbacks that count allocations and run tasks at once, and
 * with a fixture that builds a scene on them. SetUp makes foundation, physics, material and scene
 * in that order. AddShape records the actors it makes; TearDown releases them first, then goes
 * from scene back to foundation.
 */
#include "Platform/PhysicsKit/PhysicsKitTestSupport.h"

#include <cstdlib>

namespace PhysicsKitTest
{
using namespace PhysicsKit;

void* CountingAllocator::Allocate(size_t size, const char*, const char*, int)
{
    ++live;
    bytes += size;
    // aligned_alloc wants a multiple of the alignment, so 17 bytes become (17 + 15) / 16 * 16 =
    // 32.
    return std::aligned_alloc(16, (size + 15) / 16 * 16);
}

void CountingAllocator::Deallocate(void* pointer)
{
    --live;
    std::free(pointer);
}

void InlineDispatcher::SubmitTask(LightCpuTask& task)
{
    ran.push_back(task.GetName());
    task.Run();
    task.Release();
}

namespace
{
uint16_t PassAll(FilterObjectAttributes, FilterData, FilterObjectAttributes, FilterData, uint16_t&, const void*, uint32_t)
{
    return kFilterDefault;
}
}

void KitFixture::SetUp()
{
    foundation = CreateFoundation(allocator, errors);
    ASSERT_NE(foundation, nullptr);
    physics = CreatePhysics(*foundation, ToleranceScale());
    ASSERT_NE(physics, nullptr);
    material = physics->CreateMaterial(0.6f, 0.6f, 0);
    SceneDesc desc;
    desc.gravity = {0, -9.81f, 0};
    desc.cpuDispatcher = &dispatcher;
    desc.filterShader = PassAll;
    scene = physics->CreateScene(desc);
    ASSERT_NE(scene, nullptr);
}

void KitFixture::TearDown()
{
    for (Actor* actor : actors)
        actor->Release();
    if (scene)
        scene->Release();
    if (physics)
        physics->Release();
    if (foundation)
        foundation->Release();
    // Checked last, since blocks held by anything unreleased still count as live.
    EXPECT_EQ(allocator.live, 0);
}

Shape* KitFixture::AddShape(const Geometry& geometry, const Transform& pose)
{
    Actor* actor = physics->CreateRigidStatic(pose);
    actors.push_back(actor);
    Shape* shape = actor->CreateExclusiveShape(geometry, *material);
    scene->AddActor(*actor);
    return shape;
}

Transform Pose(float x, float y, float z)
{
    Transform pose;
    pose.p = {x, y, z};
    return pose;
}
}
