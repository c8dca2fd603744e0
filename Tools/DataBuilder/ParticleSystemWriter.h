#pragma once
// A scene's particle system as the data builder writes it: a ParticleSystem (with the
// ParticleSystemRenderer its reset adds) on a game object, made with the stored main settings and
// module switches, its emission, its particles' start values and its emitter shape; the scene
// file then takes them with the game object. Force fields likewise. Settings the system would
// change on load are refused, so what is written is what the player reads. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class GameObject;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class Sprite;
class SpriteRenderer;
class ParticleSystem;
class ParticleSystemForceField;
class Transform;
class Texture2D;
namespace Trelm
{
class Component;
}
template<class T>
struct KeyframeTpl;
typedef KeyframeTpl<float> Keyframe;

// A start value: a constant when both ends are equal, else a random pick between them.
struct ParticleValueRange
{
    float min;
    float max;
};

// A gradient of a colour setting: 2 to 8 colour keys and 2 to 8 alpha keys, times 0 to 1 (stored
// in 1/65535 steps), blended between the keys or held at the next one.
struct ParticleGradientSettings
{
    const GradientColorKey* colorKeys = nullptr;
    int colorKeyCount = 0;
    const GradientAlphaKey* alphaKeys = nullptr;
    int alphaKeyCount = 0;
    bool fixed = false;
};

// A colour setting (MinMaxGradient): mode 0 the max colour, 1 the max gradient over the system's
// cycle, 2 a random pick between the two colours, 3 between the two gradients, 4 a random point
// of the max gradient. A plain colour converts to mode 0.
struct ParticleColorSettings
{
    ParticleColorSettings() = default;
    ParticleColorSettings(const ColorRGBAf& color) : minColor(color), maxColor(color) {}

    int32_t mode = 0;
    ColorRGBAf minColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf maxColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ParticleGradientSettings minGradient;  // mode 3
    ParticleGradientSettings maxGradient;  // modes 1, 3 and 4
};

// A module value over a particle's life (MinMaxCurve). Without keys: the constant max when min
// equals max, else a random pick between them. With keys: that curve over the normalised age
// (times 0 to 1, rising) times max, or with minKeys too a random pick between the two curves,
// each times max.
struct ParticleCurveSettings
{
    ParticleCurveSettings() = default;
    ParticleCurveSettings(float constant) : min(constant), max(constant) {}

    float min = 0.0f;
    float max = 0.0f;
    const Keyframe* keys = nullptr;     // 1 to 8
    int keyCount = 0;
    const Keyframe* minKeys = nullptr;  // 1 to 8, only with keys
    int minKeyCount = 0;
};

// Limit velocity over lifetime ("ClampVelocityModule").
struct ParticleVelocityLimitSettings
{
    bool separateAxis = false;
    bool inWorldSpace = false;                 // the per-axis limits' axes
    ParticleCurveSettings x = 1.0f;            // each limit 0 or above
    ParticleCurveSettings y = 1.0f;
    ParticleCurveSettings z = 1.0f;
    ParticleCurveSettings magnitude = 1.0f;
    float dampen = 0.0f;                       // 0 to 1, of the excess per 1/30 s
    ParticleCurveSettings drag = 0.0f;         // 0 to 100000
    bool multiplyDragByParticleSize = true;
    bool multiplyDragByParticleVelocity = true;
};

// Inherit velocity ("InheritVelocityModule"), in world-space systems only.
struct ParticleInheritVelocitySettings
{
    int32_t mode = 0;                          // 0 the emitter's velocity at birth, 1 its current
    ParticleCurveSettings curve = 0.0f;        // -100000 to 100000
};

// Force over lifetime ("ForceModule").
struct ParticleForceSettings
{
    ParticleCurveSettings x = 0.0f;            // each finite
    ParticleCurveSettings y = 0.0f;
    ParticleCurveSettings z = 0.0f;
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
};

// Velocity over lifetime ("VelocityModule"); every value finite.
struct ParticleVelocitySettings
{
    ParticleCurveSettings x = 0.0f;               // units a second; x, y and z of one kind
    ParticleCurveSettings y = 0.0f;
    ParticleCurveSettings z = 0.0f;
    ParticleCurveSettings orbitalX = 0.0f;        // radians a second about the system's axes
    ParticleCurveSettings orbitalY = 0.0f;
    ParticleCurveSettings orbitalZ = 0.0f;
    ParticleCurveSettings orbitalOffsetX = 0.0f;  // the orbit's centre in the system's space
    ParticleCurveSettings orbitalOffsetY = 0.0f;
    ParticleCurveSettings orbitalOffsetZ = 0.0f;
    ParticleCurveSettings radial = 0.0f;          // units a second away from the centre
    ParticleCurveSettings speedModifier = 1.0f;   // times the particle's whole motion
    bool inWorldSpace = false;                    // the axes of x, y and z
};

// Rotation over lifetime ("RotationModule") or by speed ("RotationBySpeedModule"); every value
// finite.
struct ParticleRotationSettings
{
    bool separateAxes = false;
    ParticleCurveSettings x = 0.0f;           // radians a second about x, with separate axes
    ParticleCurveSettings y = 0.0f;           // about y, with separate axes
    ParticleCurveSettings z = 0.7853982f;     // about z, the one axis without separate axes
    Vector2f range = Vector2f(0.0f, 1.0f);    // by speed only: speeds at curve times 0 and 1, each 0 or above
};

// Size over lifetime ("SizeModule") or by speed ("SizeBySpeedModule"): factors of the start size;
// every value finite.
struct ParticleSizeSettings
{
    bool separateAxes = false;
    ParticleCurveSettings x = 1.0f;           // x, or every axis without separate axes
    ParticleCurveSettings y = 1.0f;
    ParticleCurveSettings z = 1.0f;
    Vector2f range = Vector2f(0.0f, 1.0f);    // by speed only: speeds at curve times 0 and 1, each 0 or above
};

// Texture-sheet animation ("UVModule") over a grid of tiles (the sprite list is not written).
struct ParticleTextureSheetSettings
{
    int32_t timeMode = 0;               // 0 to 2: the age's share of the life, the speed, frames a second
    float fps = 30.0f;                  // frames a second, 0.0001 to 100000
    // The sheet position over the age, 0 to 0.9999; null keeps the module's ramp over the sheet.
    const ParticleCurveSettings* frameOverTime = nullptr;
    ParticleCurveSettings startFrame = 0.0f;  // 0 to 0.9999
    Vector2f speedRange = Vector2f(0.0f, 1.0f);  // speeds at the first and last frame, each 0 or above
    int32_t tilesX = 1;                 // 1 to 1023 each
    int32_t tilesY = 1;
    int32_t animationType = 0;          // 0 the whole sheet, 1 one row
    int32_t rowMode = 1;                // 0 rowIndex, 1 a random row, 2 the mesh's row
    int32_t rowIndex = 0;               // 0 to tilesY - 1
    float cycles = 1.0f;                // 0.0001 to 100000
    int32_t uvChannelMask = -1;         // the texture-coordinate channels animated, a bit each
    // Sprite mode: the frames are these sprites (the file must hold them), drawn from their
    // texture; none keeps the grid of tiles.
    Sprite* const* sprites = nullptr;
    int32_t spriteCount = 0;            // 0 to 256
};

// Noise ("NoiseModule"): a scrolling curl-noise field; the remap curves keep the module's ramp.
struct ParticleNoiseSettings
{
    bool separateAxes = false;
    ParticleCurveSettings strength = 1.0f;    // -100000 to 100000 each; x, or every axis without separate axes
    ParticleCurveSettings strengthY = 1.0f;
    ParticleCurveSettings strengthZ = 1.0f;
    float frequency = 0.5f;                   // lattice cells a unit, 0.0001 to 100000
    bool damping = true;                      // the strength divided by the frequency
    int32_t octaves = 1;                      // 1 to 4
    float octaveMultiplier = 0.5f;            // 0 to 1
    float octaveScale = 2.0f;                 // 1 to 4
    int32_t quality = 2;                      // 0 to 2: one, two or three dimensions
    ParticleCurveSettings scrollSpeed = 0.0f; // units a second, -100000 to 100000
    ParticleCurveSettings positionAmount = 1.0f;  // finite, as the three amounts
    ParticleCurveSettings rotationAmount = 0.0f;
    ParticleCurveSettings sizeAmount = 0.0f;
};

// External forces ("ExternalForcesModule"): wind zones and force fields by layer, the listed
// fields, or both; each force times the multiplier at the particle's age.
struct ParticleExternalForcesSettings
{
    ParticleCurveSettings multiplier = 1.0f;  // finite, 0 or above
    int32_t influenceFilter = 0;              // 0 by layer, 1 the listed fields, 2 both
    uint32_t influenceMask = 0xFFFFFFFFu;     // the layers whose zones and fields act
    // The listed fields (null allowed); the file must hold them too.
    ParticleSystemForceField* const* influenceList = nullptr;
    int influenceCount = 0;
};

// A force field ("ParticleSystemForceField"), placed by its game object's transform; its values
// are read at the particle's place in the range (0 at rangeStart, 1 at rangeEnd). The vector
// field (a 3-D texture) is not written.
struct ParticleForceFieldSettings
{
    int32_t shape = 0;                    // 0 to 3: sphere, hemisphere, cylinder, box
    float rangeStart = 0.0f;              // 0 to rangeEnd
    float rangeEnd = 1.0f;                // finite; 0 acts on nothing
    float cylinderLength = 1.0f;          // finite, 0 or above
    float focusFraction = 0.0f;           // 0 to 1 of the range: inside it gravity pushes out
    Vector2f tiltRandomness = Vector2f(0.0f, 0.0f);  // turns about x and z, each finite
    // Every value finite.
    ParticleCurveSettings linearForceX = 0.0f;    // units a second per second along the field's axes
    ParticleCurveSettings linearForceY = 0.0f;
    ParticleCurveSettings linearForceZ = 0.0f;
    ParticleCurveSettings gravityStrength = 0.0f; // units a second each step, toward the focus
    ParticleCurveSettings spinSpeed = 0.0f;       // units a second about the field's y axis
    ParticleCurveSettings spinAttraction = 0.0f;  // share of the way to that spin each step
    ParticleCurveSettings dragStrength = 0.0f;
    bool dragBySize = false;
    bool dragBySpeed = false;
};

// Collision ("CollisionModule"): with the planes of up to six transforms (type 0; the file must
// hold them too) or with the physics worlds' colliders (type 1).
struct ParticleCollisionWriterSettings
{
    int32_t type = 0;                          // 0 planes, 1 the world
    int32_t collisionMode = 0;                 // the world's: 0 3-D, 1 2-D
    Transform* planes[6] = {};
    ParticleCurveSettings dampen = 0.0f;       // 0 to 1: share of the speed lost a hit
    ParticleCurveSettings bounce = 1.0f;       // 0 to 2: share of the normal motion kept
    ParticleCurveSettings lifetimeLoss = 0.0f; // 0 to 1: share of the lifetime lost a hit
    float minKillSpeed = 0.0f;                 // 0 or above, finite
    float maxKillSpeed = 10000.0f;             // 0 or above, finite
    float radiusScale = 1.0f;                  // at least 0.0001, finite
    float colliderForce = 0.0f;                // 0 or above, finite
    bool multiplyColliderForceByCollisionAngle = true;
    bool multiplyColliderForceByParticleSpeed = false;
    bool multiplyColliderForceByParticleSize = false;
    bool collidesWithDynamic = true;
    int32_t maxCollisionShapes = 256;          // 0 or above
    uint32_t collidesWith = 0xFFFFFFFFu;       // layers
    int32_t quality = 0;                       // 0 to 2
    float voxelSize = 0.5f;                    // at least 0.0001, finite
    bool sendCollisionMessages = false;
};

// Triggers ("TriggerModule"): the particles tested against the first collider on the game
// object of each of up to six components (the file must hold them too), with an action for those
// inside, outside, entering and leaving (0 ignore, 1 kill, 2 a callback, "OnParticleTrigger"),
// their spheres' radius half their size times radiusScale.
struct ParticleTriggerWriterSettings
{
    Trelm::Component* colliders[6] = {};
    int32_t inside = 1;
    int32_t outside = 0;
    int32_t enter = 0;
    int32_t exit = 0;
    float radiusScale = 1.0f;  // at least 0.0001, finite
};

// One sub-emitter ("SubModule"): the child system (the file must hold it too), its event (0
// birth, 1 collision, 2 death, 3 trigger, 4 manual), the inherited-property bits (1 colour, 2
// size, 4 rotation, 8 lifetime, 16 age fraction) and its probability, 0 to 1.
struct ParticleSubEmitterSettings
{
    ParticleSystem* child = nullptr;
    int32_t type = 0;
    int32_t properties = 0;
    float probability = 1.0f;
};

// Trails ("TrailModule"): per-particle trails of recorded points, or ribbons joining the live
// particles oldest first.
struct ParticleTrailWriterSettings
{
    int32_t mode = 0;                          // 0 per particle, 1 ribbons
    float ratio = 1.0f;                        // 0 to 1: the share of particles with a trail
    ParticleCurveSettings lifetime = 1.0f;     // 0 to 1 of the particle's life
    float minVertexDistance = 0.2f;            // not negative, finite
    int32_t textureMode = 0;                   // 0 to 3: stretch, tile, stretch and tile per segment
    int32_t ribbonCount = 1;                   // at least 1
    float shadowBias = 0.5f;                   // not negative, finite
    bool worldSpace = false;
    bool dieWithParticles = true;
    bool sizeAffectsWidth = true;
    bool sizeAffectsLifetime = false;
    bool inheritParticleColor = true;
    bool generateLightingData = false;
    bool splitSubEmitterRibbons = false;
    bool attachRibbonsToTransform = false;
    // Null keeps white.
    const ParticleColorSettings* colorOverLifetime = nullptr;
    const ParticleColorSettings* colorOverTrail = nullptr;
    ParticleCurveSettings widthOverTrail = 1.0f;  // not negative, finite
};

// Lights ("LightsModule"): a share of the particles carries a light of the template's settings
// (the file must hold the light too).
struct ParticleLightsWriterSettings
{
    Light* light = nullptr;
    float ratio = 0.0f;                        // 0 to 1
    bool randomDistribution = true;
    bool useParticleColor = true;
    bool sizeAffectsRange = true;
    bool alphaAffectsIntensity = true;
    ParticleCurveSettings rangeCurve = 1.0f;   // not negative, finite
    ParticleCurveSettings intensityCurve = 1.0f;
    int32_t maxLights = 20;                    // not negative
};

// The custom-data streams the renderer's custom vertex streams carry: per stream off (0), a
// vector (1) of 1 to 4 components, each a finite value over the particle's life, or a colour (2).
struct ParticleCustomDataWriterSettings
{
    int32_t mode[2] = {0, 0};
    int32_t vectorComponentCount[2] = {4, 4};
    ParticleCurveSettings vector[2][4];
    ParticleColorSettings color[2];
};

struct ParticleBurstSettings
{
    float time = 0.0f;                       // seconds into the cycle, at most the duration
    ParticleValueRange count = {30.0f, 30.0f};  // particles per firing, not negative
    int32_t cycleCount = 1;                  // 0 without end
    float repeatInterval = 0.01f;            // seconds, at least 0.01
    float probability = 1.0f;                // 0 to 1
};

// The emitter shape: where new particles start and which way they leave.
struct ParticleShapeSettings
{
    bool enabled = true;
    int32_t type = 4;                 // 0, 2, 4, 5, 8, 10, 12, 15, 16, 17, 18; or 6, 13, 19, 20 with their source
    float radius = 1.0f;              // at least 0.0001
    int32_t radiusMode = 0;           // 0 to 3: random, loop, ping-pong, burst spread (the edge's)
    float radiusSpread = 0.0f;        // 0 to 1
    float radiusSpeed = 1.0f;         // phase speed of the looping modes
    float angle = 25.0f;              // degrees, 0 to 90
    float length = 5.0f;              // not negative
    float radiusThickness = 1.0f;     // 0 to 1
    float donutRadius = 0.2f;         // at least 0.0001
    Vector3f boxThickness = Vector3f(0.0f, 0.0f, 0.0f);  // each 0 to 1
    float arc = 360.0f;               // degrees, 0 to 360
    int32_t arcMode = 0;              // 0 to 3
    float arcSpread = 0.0f;           // 0 to 1
    float arcSpeed = 1.0f;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rotation = Vector3f(0.0f, 0.0f, 0.0f);  // Euler degrees
    Vector3f scale = Vector3f(1.0f, 1.0f, 1.0f);
    float randomDirectionAmount = 0.0f;     // 0 to 1
    float sphericalDirectionAmount = 0.0f;  // 0 to 1
    float randomPositionAmount = 0.0f;      // not negative
    bool alignToDirection = false;
    // Tints and clips each new particle by the texel at its place; the file must hold it too.
    Texture2D* texture = nullptr;
    int32_t textureClipChannel = 3;   // 0 to 3: red, green, blue, alpha
    float textureClipThreshold = 0.0f;  // 0 to 1
    bool textureColorAffectsParticles = true;
    bool textureAlphaAffectsParticles = true;
    bool textureBilinearFiltering = false;
    // The source of the mesh-like types (mesh 6 readable, mesh renderer 13, sprite 19, sprite
    // renderer 20); the file must hold it too.
    Mesh* mesh = nullptr;
    MeshRenderer* meshRenderer = nullptr;
    Sprite* sprite = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    int32_t placementMode = 0;        // 0 to 2: vertices, edges, triangles
    int32_t meshSpawnMode = 0;        // 0 to 3: random, loop, ping-pong, burst spread
    float meshSpawnSpread = 0.0f;     // 0 to 1
    float meshSpawnSpeed = 1.0f;      // phase speed of the looping modes
    bool useMeshMaterialIndex = false;
    int32_t meshMaterialIndex = 0;    // not negative
    bool useMeshColors = true;
    float meshNormalOffset = 0.0f;    // finite
};

// How the particles are drawn: the settings of the renderer the system's reset adds.
struct ParticleRendererWriterSettings
{
    int32_t renderMode = 0;            // 0 to 5: billboard, stretched, horizontal, vertical, mesh, none
    int32_t sortMode = 0;              // 0 to 3: none, by distance, oldest or youngest in front
    float minParticleSize = 0.0f;      // share of the view, not negative
    float maxParticleSize = 0.5f;      // at least the minimum
    float cameraVelocityScale = 0.0f;  // the stretching of mode 1, finite
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;      // 0 to 1
    float shadowBias = 0.0f;
    int32_t renderAlignment = 0;       // 0 to 4: view, world, local, facing, velocity
    Vector3f pivot = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f flip = Vector3f(0.0f, 0.0f, 0.0f);  // each a chance, 0 to 1
    bool enableGPUInstancing = true;
    bool applyActiveColorSpace = true;
    bool allowRoll = true;
    // Custom vertex streams (ids 0 to 45, at most 46); none keeps the built-in layout.
    const uint8_t* vertexStreams = nullptr;
    int vertexStreamCount = 0;
    // The particles' and the trails' materials; the file must hold them too.
    Material* material = nullptr;
    Material* trailMaterial = nullptr;
    // Mesh mode's meshes, readable with one submesh each (others would not load as written).
    Mesh* meshes[4] = {};
    int32_t maskInteraction = 0;       // 0 to 2: none, inside, outside
};

struct ParticleSystemSettings
{
    float lengthInSec = 5.0f;       // seconds, 0.05 to 100000
    float simulationSpeed = 1.0f;   // 0 to 100
    int32_t stopAction = 0;         // 0 to 3
    int32_t cullingMode = 0;        // 0 to 3
    int32_t ringBufferMode = 0;     // 0 to 2
    Vector2f ringBufferLoopRange = Vector2f(0.0f, 1.0f);
    bool looping = true;
    bool prewarm = false;           // only with looping
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    bool autoRandomSeed = true;
    bool useRigidbodyForVelocity = true;
    float startDelay = 0.0f;        // seconds, constant; 0 with prewarm
    int32_t moveWithTransform = 0;  // 0 to 2
    int32_t scalingMode = 1;        // 0 to 2
    uint32_t randomSeed = 0;        // written only without autoRandomSeed
    // The modules switched on, by class name ("ColorModule"); the others as a new system has them.
    const char* const* enabledModules = nullptr;
    int enabledModuleCount = 0;

    // Emission: particles a second and a unit travelled (0 to 10000000), up to eight bursts.
    float rateOverTime = 10.0f;
    float rateOverDistance = 0.0f;
    const ParticleBurstSettings* bursts = nullptr;
    int burstCount = 0;

    // The particles' start values.
    ParticleValueRange startLifetime = {5.0f, 5.0f};  // seconds, at least 0.0001
    ParticleValueRange startSpeed = {5.0f, 5.0f};     // -100000 to 100000
    ParticleValueRange startSize = {1.0f, 1.0f};      // 0 to 100000
    ParticleValueRange startRotation = {0.0f, 0.0f};  // radians, -1745.3292 to 1745.3292
    ParticleColorSettings startColor;
    float gravityModifier = 0.0f;                     // -100000 to 100000
    float randomizeRotationDirection = 0.0f;          // 0 to 1
    int32_t maxNumParticles = 1000;                   // not negative

    ParticleShapeSettings shape;
    // Null keeps the module's ramp from 0 to 1.
    const ParticleSizeSettings* size = nullptr;
    const ParticleSizeSettings* sizeBySpeed = nullptr;
    ParticleRotationSettings rotation;
    ParticleRotationSettings rotationBySpeed;
    // Colour over lifetime ("ColorModule") and by speed ("ColorBySpeedModule"), read over the
    // particle's age or its speed through colorSpeedRange (each 0 or above); null keeps the
    // module's white gradient.
    const ParticleColorSettings* colorOverLifetime = nullptr;
    const ParticleColorSettings* colorBySpeed = nullptr;
    Vector2f colorSpeedRange = Vector2f(0.0f, 1.0f);
    ParticleTextureSheetSettings textureSheet;
    ParticleVelocitySettings velocity;
    ParticleInheritVelocitySettings inheritVelocity;
    ParticleForceSettings force;
    ParticleVelocityLimitSettings velocityLimit;
    ParticleNoiseSettings noise;
    ParticleExternalForcesSettings externalForces;
    ParticleCollisionWriterSettings collision;
    ParticleTriggerWriterSettings trigger;
    ParticleTrailWriterSettings trails;
    ParticleLightsWriterSettings lights;
    ParticleCustomDataWriterSettings customData;
    const ParticleSubEmitterSettings* subEmitters = nullptr;  // at most 32
    int subEmitterCount = 0;
    ParticleRendererWriterSettings renderer;
};

// Empty when the system keeps the settings as they are; else why it would not.
core::string CheckParticleSystemSettings(const ParticleSystemSettings& settings);
// The game object's new particle system with the settings; null (logged, nothing written) when
// they are refused, the game object takes no system, or a callback of the add destroys it.
ParticleSystem* AddParticleSystem(GameObject& gameObject, const ParticleSystemSettings& settings);

// Empty when the field is written as given; else why it is not.
core::string CheckParticleForceFieldSettings(const ParticleForceFieldSettings& settings);
// The game object's new force field with the settings; null (logged, nothing written) when they
// are refused, the game object takes no field, or a callback of the add destroys it.
ParticleSystemForceField* AddParticleSystemForceField(GameObject& gameObject, const ParticleForceFieldSettings& settings);
