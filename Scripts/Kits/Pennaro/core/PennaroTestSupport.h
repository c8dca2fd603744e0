#pragma once
// The sprite kit's tests: a fixture over the kit's test program (PennaroTestMain: every binding
// bound, the engine's script images and the game image with the kit), with the managers the
// script API reaches, a resource table of the test's own, the kit's class-wide state cleared
// around each test, and the game objects, assets and stand-in render assets it makes destroyed
// at the end.
#include "TestSupport/ScriptKits/ScriptKitFixture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"
#include "Scripts/Engine/Core/EngineObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Object;

namespace TrelmEngine
{
class Material;
class TextAsset;
class Texture;
} // namespace TrelmEngine

namespace Pennaro
{
class pnroResourceHolder;
class pnroSpriteCollectionData;
} // namespace Pennaro

namespace PennaroTest
{
namespace TE = TrelmEngine;

using ScriptKitTest::Alive;
using ScriptKitTest::Raised;
using ScriptKitTest::Text;

// While it lives the collector's heap grows by at most `bytes` (1 GiB unless given): a size read
// from data that asks for more is seen to be refused before the request, not by the machine.
class HeapCap
{
public:
    explicit HeapCap(size_t bytes = size_t(1) << 30);
    ~HeapCap();
    HeapCap(const HeapCap&) = delete;
    HeapCap& operator=(const HeapCap&) = delete;
};

class PennaroFixture : public ScriptKitTest::ScriptKitFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A script-data asset of the class, destroyed at the end.
    template<class T>
    T* NewAsset() { return static_cast<T*>(TrackAsset(TE::ScriptableObject::CreateInstance<T>())); }
    // A text asset, a material (no shader) and a 2-D texture of that name, destroyed at the end.
    TE::TextAsset* NewTextAsset(const char* name);
    TE::Material* NewMaterial(const char* name);
    // A saved main texture entry, as a shader declaring "_MainTex" gives one.
    void AddMainTextureSlot(TE::Material* material);
    TE::Texture* NewTexture(const char* name);
    // The object as a resource at the path (the resource table keys lower-case paths).
    void AddResource(const std::string& path, TE::Object* object);
    // A holder of the asset under the kit's key prefix + key.
    Pennaro::pnroResourceHolder* AddHeld(const std::string& key, TE::Object* asset);
    // A collection component on a new object of that name.
    Pennaro::pnroSpriteCollectionData* NewCollection(const char* name);
    // Names the asset, tracks it, and answers its wrapper.
    Tarnix::Object* Named(::Object* asset, const char* name);
};
} // namespace PennaroTest
