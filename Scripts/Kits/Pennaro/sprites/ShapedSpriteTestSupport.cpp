/*
 * Supplies sliced, clipped and tiled sprites that count their rebuild steps, plus helpers that
 * make entries and read meshes back. Each counting override bumps its counter and then runs the
 * base version, so the sprite behaves as usual while a test compares counts. The script classes
 * must be registered through RegisterShapedSpriteTestScripts before objects of them are made. The
 * mesh readers all go through FilterMesh and return copies, so a result taken before a change can
 * be compared with one taken after it.
 */
#include "Scripts/Kits/Pennaro/sprites/ShapedSpriteTestSupport.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"

namespace PennaroTest
{
using Pennaro::pnroClippedSprite;
using Pennaro::pnroSlicedSprite;
using Pennaro::pnroTiledSprite;
using Tarnix::Collector;

// Counts on entry, so the call is counted however the base version ends. Calls that base code
// makes through the virtual method are counted as well.
void CountingSlicedSprite::RefreshVertices()
{
    ++vertexRefreshes;
    pnroSlicedSprite::RefreshVertices();
}

void CountingSlicedSprite::RefreshGeometry()
{
    ++geometryRefreshes;
    pnroSlicedSprite::RefreshGeometry();
}

// Counts full builds apart from the refreshes, so a test can tell a cheap update from a complete
// rebuild.
void CountingSlicedSprite::BuildMesh()
{
    ++builds;
    pnroSlicedSprite::BuildMesh();
}

void CountingSlicedSprite::RefreshCollider()
{
    ++colliderRefreshes;
    pnroSlicedSprite::RefreshCollider();
}

void CountingClippedSprite::RefreshVertices()
{
    ++vertexRefreshes;
    pnroClippedSprite::RefreshVertices();
}

void CountingClippedSprite::RefreshGeometry()
{
    ++geometryRefreshes;
    pnroClippedSprite::RefreshGeometry();
}

void CountingClippedSprite::BuildMesh()
{
    ++builds;
    pnroClippedSprite::BuildMesh();
}

void CountingClippedSprite::RefreshCollider()
{
    ++colliderRefreshes;
    pnroClippedSprite::RefreshCollider();
}

void CountingTiledSprite::RefreshVertices()
{
    ++vertexRefreshes;
    pnroTiledSprite::RefreshVertices();
}

void CountingTiledSprite::RefreshGeometry()
{
    ++geometryRefreshes;
    pnroTiledSprite::RefreshGeometry();
}

void CountingTiledSprite::BuildMesh()
{
    ++builds;
    pnroTiledSprite::BuildMesh();
}

void CountingTiledSprite::RefreshCollider()
{
    ++colliderRefreshes;
    pnroTiledSprite::RefreshCollider();
}

// Reads the current size each time, so it adds to changes made elsewhere: 30 x 20 becomes 31 x 20,
// then 32 x 20. Writing through the setter gives the sprite its normal chance to react. The panel
// must be set before the first update.
void AreaTweener::Update()
{
    const TE::Vector2 area = panel->get_areaSize();
    panel->set_areaSize({area.x + 1.0f, area.y});
}

namespace
{
// The counting classes share no base that holds the counters, so this template relies on each
// declaring the same four fields and four methods.
template<class T>
void RegisterCounting(Tarnix::Image* game, const char* name)
{
    using namespace Tarnix;
    // The methods override virtual ones in C++, and the script class records them as virtual too.
    const uint16_t kSlot = MethodAttributes::Public | MethodAttributes::Virtual;
    ClassBuilder<T>(game, "", name)
        .Field("vertexRefreshes", &T::vertexRefreshes)
        .Field("geometryRefreshes", &T::geometryRefreshes)
        .Field("builds", &T::builds)
        .Field("colliderRefreshes", &T::colliderRefreshes)
        .Method("RefreshVertices", &T::RefreshVertices, kSlot)
        .Method("RefreshGeometry", &T::RefreshGeometry, kSlot)
        .Method("BuildMesh", &T::BuildMesh, kSlot)
        .Method("RefreshCollider", &T::RefreshCollider, kSlot);
}
} // namespace

void RegisterShapedSpriteTestScripts(Tarnix::Image* game)
{
    RegisterCounting<CountingSlicedSprite>(game, "CountingSlicedSprite");
    RegisterCounting<CountingClippedSprite>(game, "CountingClippedSprite");
    RegisterCounting<CountingTiledSprite>(game, "CountingTiledSprite");
    Tarnix::ClassBuilder<AreaTweener>(game, "", "AreaTweener").Field("panel", &AreaTweener::panel).Method("Update", &AreaTweener::Update);
}

// Only the texel scale changes, equally on both axes; the positions QuadEntry made keep their
// width and height.
Pennaro::pnroSpriteEntry* ShapedSpriteFixture::TexelQuad(const char* name, float width, float height, float texel)
{
    Pennaro::pnroSpriteEntry* entry = QuadEntry(name, width, height);
    entry->texelScale = {texel, texel};
    return entry;
}

// Makes one normal per vertex position, so the positions must exist first: a four-vertex quad gets
// four. Without tangents asked for, the entry's present tangents stay as they are.
void ShapedSpriteFixture::GiveNormals(Pennaro::pnroSpriteEntry* entry, TE::Vector3 normal, bool tangents)
{
    const int32_t count = int32_t(entry->vertexPositions->GetLength());
    auto* normals = Tarnix::ArrayOf<TE::Vector3>::New(count);
    for (TE::Vector3& n : *normals)
        n = normal;
    Collector::StoreReference(&entry->vertexNormals, normals);
    if (!tangents)
        return;
    auto* made = Tarnix::ArrayOf<TE::Vector4>::New(count);
    // The tangent points along +x; the fourth component is the sign that fixes the bitangent's
    // direction.
    for (TE::Vector4& t : *made)
        t = {1, 0, 0, -1};
    Collector::StoreReference(&entry->vertexTangents, made);
}

// Nothing is checked on the way: the component's object needs a MeshFilter that already has a
// mesh.
TE::Mesh* ShapedSpriteFixture::FilterMesh(TE::Component* drawn)
{
    return drawn->GetComponent<TE::MeshFilter>()->GetSharedMesh();
}

std::vector<TE::Vector3> ShapedSpriteFixture::Vertices(TE::Component* drawn)
{
    Tarnix::ArrayOf<TE::Vector3>* vertices = FilterMesh(drawn)->GetVertices();
    // Copied out of the script array, so the result stays unchanged through later rebuilds and
    // collections.
    return std::vector<TE::Vector3>(vertices->begin(), vertices->end());
}

std::vector<int32_t> ShapedSpriteFixture::Indices(TE::Component* drawn)
{
    Tarnix::ArrayOf<int32_t>* indices = FilterMesh(drawn)->GetIndices(0);
    return std::vector<int32_t>(indices->begin(), indices->end());
}

std::vector<uint32_t> ShapedSpriteFixture::Colours(TE::Component* drawn)
{
    std::vector<uint32_t> packed;
    // Widened before shifting, so a red of 128 or more does not run into the sign bit of an int.
    // The colour (255, 128, 0, 255) packs to 0xFF8000FF.
    for (const TE::Color32& c : *FilterMesh(drawn)->GetColors32())
        packed.push_back(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | uint32_t(c.a));
    return packed;
}

// Asks for the base type, so derived objects are included, the fixture's own among them. The
// number is useful as a difference between two calls around an action.
size_t ShapedSpriteFixture::ObjectCount()
{
    dynamic_array<::Object*> objects;
    ::Object::FindObjectsOfType(::Object::GetTypeStatic(), objects);
    return objects.size();
}
} // namespace PennaroTest
