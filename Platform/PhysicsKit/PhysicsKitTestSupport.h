#pragma once
// A foundation and physics object over counting callbacks, for the kit's tests.
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitCooking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace PhysicsKitTest
{
// Cooked bytes kept in memory: written by a cook, read back by a create.
class MemoryStream final : public PhysicsKit::OutputStream, public PhysicsKit::InputStream
{
public:
    uint32_t Write(const void* data, uint32_t size) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return size;
    }
    uint32_t Read(void* data, uint32_t size) override
    {
        const size_t count = std::min<size_t>(size, bytes.size() - at);
        std::memcpy(data, bytes.data() + at, count);
        at += count;
        return uint32_t(count);
    }
    uint64_t Remaining() const override { return bytes.size() - at; }
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

class CountingAllocator final : public PhysicsKit::AllocatorCallback
{
public:
    void* Allocate(size_t size, const char*, const char*, int) override;
    void Deallocate(void* pointer) override;
    int live = 0;
    uint64_t bytes = 0; // every allocation's size, freed or not
};

struct Report
{
    int32_t code;
    std::string message;
};

class RecordingErrors final : public PhysicsKit::ErrorCallback
{
public:
    void ReportError(int32_t code, const char* message, const char*, int) override { reports.push_back({code, message}); }
    std::vector<Report> reports;
};

// Runs each task at once on the submitting thread: no workers.
class InlineDispatcher final : public PhysicsKit::CpuDispatcher
{
public:
    void SubmitTask(PhysicsKit::LightCpuTask& task) override;
    uint32_t GetWorkerCount() const override { return 1; }
    std::vector<std::string> ran;
};

// Each test owns the process's one foundation, physics object, a default material and a scene;
// teardown checks that every kit allocation came back.
class KitFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A static actor with one shape, added to the scene.
    PhysicsKit::Shape* AddShape(const PhysicsKit::Geometry& geometry, const PhysicsKit::Transform& pose = {});

    CountingAllocator allocator;
    RecordingErrors errors;
    InlineDispatcher dispatcher;
    PhysicsKit::Foundation* foundation = nullptr;
    PhysicsKit::Physics* physics = nullptr;
    PhysicsKit::Material* material = nullptr;
    PhysicsKit::Scene* scene = nullptr;
    std::vector<PhysicsKit::Actor*> actors;
};

PhysicsKit::Transform Pose(float x, float y, float z);
}
