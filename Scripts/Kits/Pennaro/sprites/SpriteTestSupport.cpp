#include "Scripts/Kits/Pennaro/sprites/SpriteTestSupport.h"

#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/ScriptCasts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/PennaroPhysicsBinding.h"

#include <string>

namespace PennaroTest
{
using Pennaro::pnroSpriteCollectionData;
using Pennaro::pnroSpriteEntry;
using Tarnix::Collector;

// Counts first and then runs the real refresh, so a test sees both the number of calls and their
// effect. The other two overrides do the same.
void CountingSprite::RefreshVertices()
{
    ++vertexRefreshes;
    pnroSprite::RefreshVertices();
}

void CountingSprite::RefreshGeometry()
{
    ++geometryRefreshes;
    pnroSprite::RefreshGeometry();
}

void CountingSprite::RefreshColors()
{
    ++colourRefreshes;
    pnroSprite::RefreshColors();
}

void SpriteListener::Changed(Pennaro::pnroBaseSprite* sprite)
{
    // Counted before the destruction, so the call is recorded even when the sprite dies inside its
    // own signal.
    ++calls;
    if (destroyOnCall)
        TE::Object::DestroyImmediate(sprite);
}

namespace
{
template<class T>
TE::Component* Find(TE::GameObject* object)
{
    // A destroyed component is reported as null, so callers of the table need only a null test.
    T* found = object->GetComponent<T>();
    return Alive(found) ? found : nullptr;
}

template<class T>
TE::Component* Add(TE::GameObject* object)
{
    return object->AddComponent<T>();
}

// The first box or mesh double in the object's component order.
TE::Component* FirstSolid(TE::GameObject* object)
{
    // Asks for the common base class so that boxes and meshes come back in one list. The class
    // comparison is exact: a class derived from a double would not match.
    Tarnix::ArrayOf<TE::MonoBehaviour*>* behaviours = object->GetComponents<TE::MonoBehaviour>();
    for (TE::MonoBehaviour* behaviour : *behaviours)
        if (Alive(behaviour) && (behaviour->GetClass() == SolidBoxDouble::StaticClass() || behaviour->GetClass() == SolidMeshDouble::StaticClass()))
            return behaviour;
    return nullptr;
}

// Filled by position, so the order must follow the members of SpriteColliderCalls; an insertion
// there needs one at the same place here.
const Pennaro::SpriteColliderCalls kDoubles{
    &Find<SolidBoxDouble>,
    &Add<SolidBoxDouble>,
    &Find<SolidMeshDouble>,
    &Add<SolidMeshDouble>,
    [](TE::GameObject* object) { return Find<SolidBoxDouble>(object) != nullptr || Find<SolidMeshDouble>(object) != nullptr; },
    [](TE::Component* box, const TE::Vector3& centre, const TE::Vector3& size) {
        static_cast<SolidBoxDouble*>(box)->centre = centre;
        static_cast<SolidBoxDouble*>(box)->size = size;
    },
    [](TE::Component* collider, TE::Mesh* mesh, bool convex) {
        // Object references go through the collector's store, as elsewhere in these helpers, while
        // plain values such as convex are assigned directly.
        Collector::StoreReference(&static_cast<SolidMeshDouble*>(collider)->mesh, mesh);
        static_cast<SolidMeshDouble*>(collider)->convex = convex;
    },
    &Find<BodyDouble>,
    [](TE::Component* body, const TE::Vector3& centre) {
        static_cast<BodyDouble*>(body)->centreOfMass = centre;
        // Tells a centre written as zero from one never written.
        static_cast<BodyDouble*>(body)->centreSet = true;
    },
    [](TE::Component* box, TE::Vector3& centre, TE::Vector3& size) {
        centre = static_cast<SolidBoxDouble*>(box)->centre;
        size = static_cast<SolidBoxDouble*>(box)->size;
    },
    [](TE::Component* collider, TE::Object* material) {
        // The cast yields null for a box double, which has no material field, so the call then
        // does nothing.
        if (auto* mesh = TE::SoftCast<SolidMeshDouble>(collider))
            Collector::StoreReference(&mesh->material, material);
    },
    &FirstSolid,
    [](TE::Component* collider, TE::Mesh* mesh) { Collector::StoreReference(&static_cast<SolidMeshDouble*>(collider)->mesh, mesh); },
};
} // namespace

SolidColliderDoubles::SolidColliderDoubles()
{
    // The table is global: sprites anywhere in the process use the doubles until this guard ends.
    Pennaro::SetSpriteColliderCalls(&kDoubles);
}

SolidColliderDoubles::~SolidColliderDoubles()
{
    // Back to the calls the kit registered.
    Pennaro::InstallPennaroPhysicsBinding();
}

WithoutSolidColliders::WithoutSolidColliders()
{
    // With a null table the sprites run as if no solid collider support had been registered.
    Pennaro::SetSpriteColliderCalls(nullptr);
}

WithoutSolidColliders::~WithoutSolidColliders()
{
    // The kit's own table is installed, not the one that was active before. Nesting this guard
    // inside SolidColliderDoubles would therefore end the doubles early.
    Pennaro::InstallPennaroPhysicsBinding();
}

void DoomedSprite::Awake()
{
    // The normal waking completes first. Destruction must be the last statement, since nothing may
    // touch the object after it.
    pnroSprite::Awake();
    TE::Object::DestroyImmediate(this);
}

void RegisterSpriteTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<DoomedSprite>(game, "", "DoomedSprite").Method("Awake", &DoomedSprite::Awake);
    // The three refreshes are registered as virtual under the base method names, so calls made
    // through the runtime reach the counting versions too.
    ClassBuilder<CountingSprite>(game, "", "CountingSprite")
        .Field("vertexRefreshes", &CountingSprite::vertexRefreshes)
        .Field("geometryRefreshes", &CountingSprite::geometryRefreshes)
        .Field("colourRefreshes", &CountingSprite::colourRefreshes)
        .Method("RefreshVertices", &CountingSprite::RefreshVertices, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("RefreshGeometry", &CountingSprite::RefreshGeometry, MethodAttributes::Public | MethodAttributes::Virtual)
        .Method("RefreshColors", &CountingSprite::RefreshColors, MethodAttributes::Public | MethodAttributes::Virtual);
    // Listen finds the handler by the name "Changed" with one parameter; renaming it here breaks
    // that lookup.
    ClassBuilder<SpriteListener>(game, "", "SpriteListener")
        .Field("calls", &SpriteListener::calls)
        .Field("destroyOnCall", &SpriteListener::destroyOnCall)
        .Method("Changed", &SpriteListener::Changed);
    ClassBuilder<SolidBoxDouble>(game, "", "SolidBoxDouble")
        .Field("centre", &SolidBoxDouble::centre)
        .Field("size", &SolidBoxDouble::size);
    ClassBuilder<SolidMeshDouble>(game, "", "SolidMeshDouble")
        .Field("mesh", &SolidMeshDouble::mesh)
        .Field("convex", &SolidMeshDouble::convex)
        .Field("material", &SolidMeshDouble::material);
    ClassBuilder<BodyDouble>(game, "", "BodyDouble")
        .Field("centreOfMass", &BodyDouble::centreOfMass)
        .Field("centreSet", &BodyDouble::centreSet);
}

void SpriteFixture::SetUp()
{
    // The base fixture is set up before the physics settings are put into their manager slot.
    KitCameraFixture::SetUp();
    physicsSettings = CreateObjectFromCode<Physics2DSettings>();
    SetManagerBySlot(ManagerContext::kPhysics2DSettings, physicsSettings);
}

void SpriteFixture::TearDown()
{
    // The base fixture is torn down while the physics settings are still in place. The slot is
    // then emptied before the object is destroyed, so it never points at a dead manager.
    KitCameraFixture::TearDown();
    SetManagerBySlot(ManagerContext::kPhysics2DSettings, nullptr);
    ::Object::DestroyObject(physicsSettings);
}

pnroSpriteEntry* SpriteFixture::QuadEntry(const char* name, float width, float height)
{
    pnroSpriteEntry* entry = pnroSpriteEntry::New();
    Collector::StoreReference(&entry->spriteName, Text(name));
    // Half sizes centre the quad on the origin: width 2 runs from -1 to 1. Corners follow the
    // order the geometry kernels expect.
    const float x = width * 0.5f, y = height * 0.5f;
    auto* positions = Tarnix::ArrayOf<TE::Vector3>::New(4);
    (*positions)[0] = {-x, -y, 0};
    (*positions)[1] = {x, -y, 0};
    (*positions)[2] = {-x, y, 0};
    (*positions)[3] = {x, y, 0};
    Collector::StoreReference(&entry->vertexPositions, positions);
    auto* uvs = Tarnix::ArrayOf<TE::Vector2>::New(4);
    (*uvs)[0] = {0, 0};
    (*uvs)[1] = {1, 0};
    (*uvs)[2] = {0, 1};
    (*uvs)[3] = {1, 1};
    Collector::StoreReference(&entry->vertexUvs, uvs);
    // Empty arrays rather than null mean the entry has no normals or tangents.
    Collector::StoreReference(&entry->vertexNormals, Tarnix::ArrayOf<TE::Vector3>::New(0));
    Collector::StoreReference(&entry->vertexTangents, Tarnix::ArrayOf<TE::Vector4>::New(0));
    // Each bounds field gets its own array, so a test can trim one without changing the other. A
    // pair holds centre, then size.
    for (Tarnix::ArrayOf<TE::Vector3>** bounds : {&entry->trimmedBounds, &entry->fullBounds})
    {
        auto* pair = Tarnix::ArrayOf<TE::Vector3>::New(2);
        (*pair)[0] = {0, 0, 0};
        (*pair)[1] = {width, height, 0};
        Collector::StoreReference(bounds, pair);
    }
    // One texel equals one unit, so sizes in texels and in units read the same in expectations.
    entry->texelScale = {1.0f, 1.0f};
    return entry;
}

pnroSpriteEntry* SpriteFixture::LineEntry(const char* name, int32_t vertices)
{
    // Starts from a quad and replaces the vertices and indices; both bounds remain those of the
    // quad and do not cover the line.
    pnroSpriteEntry* entry = QuadEntry(name);
    auto* positions = Tarnix::ArrayOf<TE::Vector3>::New(vertices);
    auto* uvs = Tarnix::ArrayOf<TE::Vector2>::New(vertices);
    // Vertex i stands at x = i, which lets a test recognise it in the finished mesh.
    for (int32_t i = 0; i < vertices; ++i)
        (*positions)[i] = {float(i), 0, 0};
    Collector::StoreReference(&entry->vertexPositions, positions);
    Collector::StoreReference(&entry->vertexUvs, uvs);
    // A single triangle over vertices 0, 1 and 2, so vertices should be at least 3.
    auto* indices = Tarnix::ArrayOf<int32_t>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        (*indices)[i] = i;
    Collector::StoreReference(&entry->triangleIndices, indices);
    return entry;
}

pnroSpriteCollectionData* SpriteFixture::Collection(const char* name, std::initializer_list<pnroSpriteEntry*> entries)
{
    pnroSpriteCollectionData* collection = NewCollection(name);
    TE::Material* material = NewMaterial(name);
    auto* materials = Tarnix::ArrayOf<TE::Material*>::New(1);
    Collector::StoreReference(&(*materials)[0], material);
    Collector::StoreReference(&collection->atlasMaterials, materials);
    auto* list = Tarnix::ArrayOf<pnroSpriteEntry*>::New(int32_t(entries.size()));
    int32_t i = 0;
    for (pnroSpriteEntry* entry : entries)
    {
        // Overwrites the entry's material: an entry given to two collections ends up with that of
        // the later one. List order decides the sprite index.
        Collector::StoreReference(&entry->atlasMaterial, material);
        Collector::StoreReference(&(*list)[i++], entry);
    }
    Collector::StoreReference(&collection->entries, list);
    collection->dataVersion = 3;
    collection->inverseOrthoSize = 1.0f;
    collection->halfReferenceHeight = 1.0f;
    return collection;
}

pnroSpriteCollectionData* SpriteFixture::Quads(const char* name, int32_t count)
{
    // An initializer list cannot be built from a run-time count, so an empty collection supplies
    // the material and settings and its entry list is replaced below.
    pnroSpriteCollectionData* collection = Collection(name, {});
    auto* list = Tarnix::ArrayOf<pnroSpriteEntry*>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // The width identifies the index: a count of 3 gives s0, s1 and s2 with widths 2, 3 and 4,
        // all 2 high.
        pnroSpriteEntry* entry = QuadEntry(("s" + std::to_string(i)).c_str(), 2.0f + float(i), 2.0f);
        Collector::StoreReference(&entry->atlasMaterial, (*collection->atlasMaterials)[0]);
        Collector::StoreReference(&(*list)[i], entry);
    }
    Collector::StoreReference(&collection->entries, list);
    return collection;
}

TE::GameObject* SpriteFixture::NewSleepingObject(const char* name)
{
    // The null pointer ends the list of component names. The mesh filter is created up front
    // because sprites put their mesh on it.
    GameObject& gameObject = GameObjectUtility::CreateGameObject(name, false, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    return static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&gameObject));
}

SpriteListener* SpriteFixture::Listen(Pennaro::pnroBaseSprite* sprite)
{
    // The delegate holds the listener as its target, and the returned pointer lets the test read
    // calls or set destroyOnCall.
    auto* listener = static_cast<SpriteListener*>(SpriteListener::StaticClass()->NewObject());
    auto* handler = static_cast<Pennaro::pnroSpriteSignal*>(Tarnix::Delegate::Create(Pennaro::pnroSpriteSignal::StaticClass(), listener,
                                                                                      SpriteListener::StaticClass()->FindOwnMethod("Changed", 1)));
    sprite->add_GeometryChanged(handler);
    return listener;
}

std::vector<TE::Vector3> SpriteFixture::MeshVertices(Pennaro::pnroSprite* sprite)
{
    // Reads through the mesh filter, so the result is what the object shows. The sprite must have
    // built its mesh already. The copy into a vector lets a test compare the shape before and
    // after a rebuild.
    Tarnix::ArrayOf<TE::Vector3>* vertices = sprite->GetComponent<TE::MeshFilter>()->GetSharedMesh()->GetVertices();
    return std::vector<TE::Vector3>(vertices->begin(), vertices->end());
}
} // namespace PennaroTest
