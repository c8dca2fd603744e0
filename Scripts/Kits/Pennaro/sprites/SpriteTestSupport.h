#pragma once
// The sprite tests' fixture and doubles: quad entries and collections made in code, sprites set
// up before they wake, a plain sprite that counts its rebuilds, a listener of the
// geometry-changed event, and 3-D collider doubles installed as the sprite collider calls.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Kits/Pennaro/camera/KitCameraTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSprite.h"

#include <functional>
#include <initializer_list>
#include <type_traits>

class Physics2DSettings;
class TimeManager;

namespace PennaroTest
{
// A plain sprite counting its rebuilds by kind.
class CountingSprite : public Pennaro::pnroSprite
{
    TARNIX_CLASS(CountingSprite, Pennaro::pnroSprite)
public:
    void RefreshVertices() override;
    void RefreshGeometry() override;
    void RefreshColors() override;

    int32_t vertexRefreshes;
    int32_t geometryRefreshes;
    int32_t colourRefreshes;
};

// A plain sprite that destroys itself as it wakes.
class DoomedSprite : public Pennaro::pnroSprite
{
    TARNIX_CLASS(DoomedSprite, Pennaro::pnroSprite)
public:
    void Awake();
};

// The target of GeometryChanged delegates: counts the calls; with destroyOnCall set, destroys
// the sprite it is told of.
class SpriteListener : public Tarnix::Object
{
    TARNIX_CLASS(SpriteListener, Tarnix::Object)
public:
    void Changed(Pennaro::pnroBaseSprite* sprite);
    int32_t calls;
    bool destroyOnCall;
};

// 3-D stand-ins: the box's last shape, the mesh collider's mesh, convex flag and material, the
// body's centre of mass.
class SolidBoxDouble : public TE::MonoBehaviour
{
    TARNIX_CLASS(SolidBoxDouble, TE::MonoBehaviour)
public:
    TE::Vector3 centre;
    TE::Vector3 size;
};
class SolidMeshDouble : public TE::MonoBehaviour
{
    TARNIX_CLASS(SolidMeshDouble, TE::MonoBehaviour)
public:
    TE::Mesh* mesh;
    bool convex;
    TE::Object* material;
};
class BodyDouble : public TE::MonoBehaviour
{
    TARNIX_CLASS(BodyDouble, TE::MonoBehaviour)
public:
    TE::Vector3 centreOfMass;
    bool centreSet;
};

void RegisterSpriteTestScripts(Tarnix::Image* game);

class SpriteFixture : public KitCameraFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A quad entry of that size centred on its origin, texel scale 1.
    Pennaro::pnroSpriteEntry* QuadEntry(const char* name, float width = 2.0f, float height = 2.0f);
    // An entry of n vertices on a line (n != 4 makes its vertex count differ from a quad's).
    Pennaro::pnroSpriteEntry* LineEntry(const char* name, int32_t vertices);
    // A collection of those entries sharing one material.
    Pennaro::pnroSpriteCollectionData* Collection(const char* name, std::initializer_list<Pennaro::pnroSpriteEntry*> entries);
    // Quad entries "s0" ... of that count.
    Pennaro::pnroSpriteCollectionData* Quads(const char* name, int32_t count);
    // A sprite of class T on an object with a mesh filter and renderer, configured before it wakes.
    template<class T = Pennaro::pnroSprite>
    T* NewSprite(const char* name, Pennaro::pnroSpriteCollectionData* collection, int32_t index = 0,
                 const std::type_identity_t<std::function<void(T*)>>& configure = {})
    {
        TE::GameObject* object = NewSleepingObject(name);
        T* sprite = object->AddComponent<T>();
        Tarnix::Collector::StoreReference(&sprite->spriteCollection, collection);
        sprite->spriteIndex = index;
        if (configure)
            configure(sprite);
        object->SetActive(true);
        return sprite;
    }
    // An inactive object with a mesh filter and a mesh renderer.
    TE::GameObject* NewSleepingObject(const char* name);
    // A listener subscribed to the sprite's GeometryChanged.
    SpriteListener* Listen(Pennaro::pnroBaseSprite* sprite);
    // The sprite's mesh, read through the script Mesh.
    std::vector<TE::Vector3> MeshVertices(Pennaro::pnroSprite* sprite);

    Physics2DSettings* physicsSettings = nullptr;
};

// Installs the 3-D doubles as the sprite collider calls for its lifetime.
struct SolidColliderDoubles
{
    SolidColliderDoubles();
    ~SolidColliderDoubles();
};

// No 3-D physics while it lives (the seam's not-installed answers); then the kit's calls again.
struct WithoutSolidColliders
{
    WithoutSolidColliders();
    ~WithoutSolidColliders();
};
} // namespace PennaroTest
