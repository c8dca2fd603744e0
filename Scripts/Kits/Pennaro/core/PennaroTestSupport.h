#pragma once
// The sprite kit's tests: the binding tests' engine (whose main registers the kit into the game
// image) with a resource table of the test's own, the kit's class-wide state cleared around each
// test, and the kit's assets and stand-in render assets made and destroyed by the fixture.
#include "Runtime/TestSupport/Core/TestLogCapture.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"

#include <string>
#include <vector>

class ResourceManager;

namespace TrelmEngine
{
class TextAsset;
}

namespace Pennaro
{
class pnroResourceHolder;
class pnroSpriteCollectionData;
class pnroSystem;
} // namespace Pennaro

namespace PennaroTest
{
namespace TE = TrelmEngine;

class PennaroFixture : public EngineObjectsTest::Fixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A script-data asset of the class, destroyed at the end.
    template<class T>
    T* NewAsset() { return static_cast<T*>(TrackAsset(TE::ScriptableObject::CreateInstance<T>())); }
    TE::Object* TrackAsset(TE::Object* asset);
    // A text asset of that name: the engine object the tests use where the kit holds a material
    // or a texture (the script API has neither class yet).
    TE::TextAsset* NewStandIn(const char* name);
    // The object as a resource at the path (the resource table keys lower-case paths).
    void AddResource(const std::string& path, TE::Object* object);
    // A holder of the asset under the kit's key prefix + key.
    Pennaro::pnroResourceHolder* AddHeld(const std::string& key, TE::Object* asset);
    // A collection component on a new object of that name.
    Pennaro::pnroSpriteCollectionData* NewCollection(const char* name);
    // The captured error texts.
    std::vector<std::string> Errors() const;

    ResourceManager* resources = nullptr;
    TestLogCapture* log = nullptr;
    std::vector<int32_t> assets;
};

bool Alive(TE::Object* object);
} // namespace PennaroTest
