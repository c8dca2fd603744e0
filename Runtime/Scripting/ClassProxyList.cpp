/*
 * Turns a constant table of script classes into one static array of proxy objects and hands them
 * out by row index. The table is read at start-up by MakeProxy, which builds each proxy from its
 * row together with a load and a release function made for that index. Those functions, and the
 * lookups in the ClassProxyList namespace, go back through ProxyAt to the same array, so a proxy
 * has one instance and its row number is its identity. The row order, the count in the header and
 * the two named row constants therefore have to change together.
 */
#include "Runtime/Scripting/ClassProxyList.h"

#include "Runtime/Scripting/ScriptingClassProxy.h"

#include <cstdint>
#include <utility>

// Every class proxy of the engine's script assemblies as one table, in registration order: the
// groups of module sources one after another, each module's proxies in the module's own order.
// Each row: assembly, namespace, outer class (nested classes: looked up with the empty
// namespace and their own name), class (a generic one keeps its arity mark), the element size
// of the empty array (8 for reference classes, the value type's own constant otherwise) and
// its field proxies. The proxies lie in one array, so their runtime-initialise nodes (order 0)
// register in row order.
namespace
{
// One class as constant data, before any proxy exists for it. MakeProxy hands the members to the
// proxy constructor, which takes them in another order: the fields and their count come before the
// element size there. The rows use positional initialisers, so moving a member here means
// rewriting each row.
struct ProxyRow
{
    // File name of the assembly, with its .dll ending. It is one of the module constants below,
    // and GetAssembly returns this same pointer, so rows of one module share it.
    const char* assembly;
    // Full dotted namespace. A nested class carries the namespace of its outer class here: the row
    // for Particle says "TrelmEngine", with ParticleSystem as the outer class. A namespace does
    // not identify a module: "TrelmEngine.Playables" occurs in both the core and the director
    // rows.
    const char* nameSpace;
    // Null for a top-level class. It is needed to tell nested classes apart, because their bare
    // names repeat: ClearLines stands under EarlyUpdate in row 199 and under FixedUpdate in row
    // 232, and UpdateVideo stands under PostLateUpdate in row 288 and under PreUpdate in row 313.
    // In the table an outer class has a row of its own ahead of its nested ones.
    const char* outerClass;
    // Name without namespace or outer class. The arity mark is a backtick and the number of type
    // parameters, as in .NET metadata: "TrelmEvent" and "TrelmEvent`1" are two different classes,
    // in rows 180 and 181, and dropping the mark would make the second row name the first class.
    const char* className;
    // One byte, so the largest size a row can give is 255; a bigger constant in the braces does
    // not compile, because narrowing is refused there. The largest in use is 64, for Matrix4x4 and
    // PhysicsJobOptions2D.
    uint8_t elementSize;
    // Points at an array defined above the table, or null when the class has no field proxies. The
    // pointer is not to const and the array is not copied into the row, so whatever is written
    // through it lands in that one static array. Two rows should not name the same array, or their
    // classes would share field state.
    ScriptingFieldProxy* fields;
    // Number of entries in fields, written by hand in the row. It has to match the array: 3 for
    // GUIContent and 1 for Object. Rows with a null array say 0. No assertion compares the two, so
    // adding an entry to an array means raising the number in its row as well.
    uint8_t fieldCount;
};

// Rows 0 to 2. The table lists its modules in the order of these constants, so a module's first
// row is the number of rows in the modules before it. A row added here moves the rows of the other
// modules up by one, including the two that kObjectRow and kGUIStyleRow name.
constexpr const char* kAIModule = "TrelmEngine.AIModule.dll";
// Rows 3 to 15, thirteen classes that all use element size 8. Two of them are special: GUIContent
// in row 5 has field proxies, and GUIStyle in row 10 is reached through kGUIStyleRow. Inserting a
// row ahead of either moves it.
constexpr const char* kIMGUIModule = "TrelmEngine.IMGUIModule.dll";
// Row 16 alone. Its namespace starts with TrelmEngineInternal and not TrelmEngine, so the module
// name does not predict the namespace.
constexpr const char* kInputModule = "TrelmEngine.InputModule.dll";
// Rows 17 to 26. ContactPoint in row 21 and RaycastHit in row 25 have element size 1, while
// ContactPoint2D and RaycastHit2D in the 2D module give 56 and 36, so sizes cannot be carried over
// from one module to the other.
constexpr const char* kPhysicsModule = "TrelmEngine.PhysicsModule.dll";
// Rows 27 to 33, all in the namespace "TrelmEngine.Experimental.VFX" and all with element size 8.
constexpr const char* kVFXModule = "TrelmEngine.VFXModule.dll";
// Rows 34 to 67, the third largest group. Three namespaces alternate in it: rows 35 to 50 are in
// "TrelmEngine.Animations", rows 61 to 63 in "TrelmEngine.Experimental.Animations" and the others
// in "TrelmEngine". A new row needs its namespace checked, not copied from the row above.
constexpr const char* kAnimationModule = "TrelmEngine.AnimationModule.dll";
// Row 68 alone: PoseData, in "TrelmEngine.XR.Tango". The XR module's namespaces are different
// ones, although they also contain XR.
constexpr const char* kARModule = "TrelmEngine.ARModule.dll";
// Rows 69 and 70, both with element size 1. The cloth steps of the player loop, rows 262 and 263,
// are nested classes of the core module and not of this one.
constexpr const char* kClothModule = "TrelmEngine.ClothModule.dll";
// Rows 71 to 74. The first three are in "TrelmEngine.Networking"; WebRequestUtils in row 74 is in
// "TrelmEngineInternal".
constexpr const char* kTrelmWebRequestModule = "TrelmEngine.TrelmWebRequestModule.dll";
// Rows 75 to 88, over three namespaces: row 75 is in "TrelmEngine.Experimental.Video", rows 76 to
// 84 in "TrelmEngine.Video" and rows 85 to 88 in "TrelmEngineInternal.Video". VideoClip,
// VideoPlayer, VideoPlayback and VideoPlaybackMgr use element size 8, the other ten use 1.
constexpr const char* kVideoModule = "TrelmEngine.VideoModule.dll";
// Row 89 alone, VisionUtility.
constexpr const char* kAccessibilityModule = "TrelmEngine.AccessibilityModule.dll";
// Rows 90 to 93. The first three have element size 8 and BuildCompression has 1. CachedRoruzEzizud
// is not among them: it belongs to the core module, in row 155.
constexpr const char* kRoruzEzizudModule = "TrelmEngine.RoruzEzizudModule.dll";
// Rows 94 to 98: GameCenterPlatform with element size 8, then four classes whose names begin with
// Gc, with element size 1.
constexpr const char* kGameCenterModule = "TrelmEngine.GameCenterModule.dll";
// Row 99 alone, GridLayout. The tile classes have a module of their own further on.
constexpr const char* kGridModule = "TrelmEngine.GridModule.dll";
// Rows 100 to 104. Row 102 is the first nested class in the table: Particle, with ParticleSystem
// from row 101 as its outer class. The classes around it are top-level, although their names begin
// with the same words.
constexpr const char* kParticleSystemModule = "TrelmEngine.ParticleSystemModule.dll";
// Rows 105 to 109. The rows do not follow the alphabet: TileBase in row 106 stands ahead of Tile
// in row 107, so look a class up by name and not by its expected place.
constexpr const char* kTilemapModule = "TrelmEngine.TilemapModule.dll";
// Row 110 alone, Canvas. Classes from "TrelmEngine.UIElements.UIR" go under kUIElementsModule
// instead.
constexpr const char* kUIModule = "TrelmEngine.UIModule.dll";
// Rows 111 to 117. WebCamDevice in row 117 belongs to this assembly and not to the video one;
// filed under the video constant, it would be looked for in the wrong file.
constexpr const char* kAudioModule = "TrelmEngine.AudioModule.dll";
// Rows 118 to 432, which is 315 of the 523 rows. Object sits in it at row 146, so a row added to
// the first 28 of this group, or to a module before it, moves kObjectRow. The player loop takes
// rows 196 to 319: seven outer classes, each followed by its nested steps, from EarlyUpdate with
// 33 of them to Update with 4.
constexpr const char* kCoreModule = "TrelmEngine.CoreModule.dll";
// Rows 433 and 434. Their class names, Utility and Native, are so general that the namespace has
// to be read with them.
constexpr const char* kUIElementsModule = "TrelmEngine.UIElementsModule.dll";
// Rows 435 to 439. The first three are in "TrelmEngine.Analytics", while RemoteConfigSettings and
// RemoteSettings are directly in "TrelmEngine".
constexpr const char* kTrelmAnalyticsModule = "TrelmEngine.TrelmAnalyticsModule.dll";
// Row 440 alone: XRDevice. Its namespace "TrelmEngine.XR" is also used by rows 480 to 487 of the
// XR module, so the assembly is what tells these rows apart.
constexpr const char* kVRModule = "TrelmEngine.VRModule.dll";
// Rows 441 to 487, the second largest group with 47. Plain and generic forms stand side by side:
// IntegratedSubsystem and IntegratedSubsystem`1 are rows 441 and 442, and their descriptors are
// rows 443 and 444. From row 459 to row 479 each subsystem is followed by its descriptor, with
// XRRaycastHit in row 473 as the one class outside that pattern.
constexpr const char* kXRModule = "TrelmEngine.XRModule.dll";
// Row 488 alone: PlayableDirector. It shares its namespace with the core module's rows 358 to 365,
// yet comes from this assembly.
constexpr const char* kDirectorModule = "TrelmEngine.DirectorModule.dll";
// Rows 489 to 495. No row here uses size 1: ContactFilter2D gives 28, ContactPoint2D 56,
// PhysicsJobOptions2D 64 and RaycastHit2D 36, and the other three give 8.
constexpr const char* kPhysics2DModule = "TrelmEngine.Physics2DModule.dll";
// Rows 496 to 505. Rows 497 and 498 are in "TrelmEngine.Experimental.TerrainAPI", between classes
// of the plain "TrelmEngine" namespace.
constexpr const char* kTerrainModule = "TrelmEngine.TerrainModule.dll";
// Rows 506 to 511. Font and TextGenerator have element size 8, the other four have 1.
constexpr const char* kTextRenderingModule = "TrelmEngine.TextRenderingModule.dll";
// Rows 512 to 522, the end of the table. Rows added after these move no existing index, so they
// leave kObjectRow and kGUIStyleRow as they are; just the count in the header has to follow.
constexpr const char* kTextCoreModule = "TrelmEngine.TextCoreModule.dll";

// Field proxies of Object, row 146, with the count 1 in that row. The array is static and not
// const, since the row keeps a plain pointer to it. It has to be defined above the table, whose
// initialiser takes its address.
ScriptingFieldProxy s_ObjectFields[] = { { -1, "CachedPtr", "m_CachedPtr", nullptr } };
// Field proxies of GUIContent, row 5. The three entries match the count 3 written there; a fourth
// entry would stay unseen until that number is raised, and a number above the array's length would
// send a reader past its end. An entry's place in the array is the index it is found by through
// the row, so new ones go at the end unless the users of the indices change too.
ScriptingFieldProxy s_GUIContentFields[] = {
    { -1, "Text", "m_Text", nullptr },
    { -1, "Image", "m_Image", nullptr },
    { -1, "Tooltip", "m_Tooltip", nullptr },
};

// The position of a row is the index that ClassProxyList::Get takes: 0 is NavMesh, 152 is Vector3
// and 522, the last, is GlyphValueRecord. Being constexpr, the table is filled before any code
// runs, so it can be read while the proxies are still being built. When a row is added, removed or
// moved, correct kCount for the new total, correct kObjectRow and kGUIStyleRow if their rows
// shifted, and check code that holds a row number of its own.
constexpr ProxyRow kRows[] = {
    // "TrelmEngine.AIModule.dll"
    { kAIModule, "TrelmEngine.AI", nullptr, "NavMesh", 8, nullptr, 0 },
    { kAIModule, "TrelmEngine.AI", nullptr, "NavMeshBuildSource", 1, nullptr, 0 },
    { kAIModule, "TrelmEngine.AI", nullptr, "NavMeshTriangulation", 1, nullptr, 0 },
    // "TrelmEngine.IMGUIModule.dll"
    { kIMGUIModule, "TrelmEngine", nullptr, "Event", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "GUI", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "GUIContent", 8, s_GUIContentFields, 3 },
    { kIMGUIModule, "TrelmEngine", nullptr, "GUILayoutEntry", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "GUILayoutGroup", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "GUIScrollGroup", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "GUISkin", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "GUIStyle", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "GUITargetAttribute", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "GUIUtility", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "ScrollViewState", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "SliderState", 8, nullptr, 0 },
    { kIMGUIModule, "TrelmEngine", nullptr, "TextEditor", 8, nullptr, 0 },
    // "TrelmEngine.InputModule.dll"
    { kInputModule, "TrelmEngineInternal.Input", nullptr, "NativeInputSystem", 8, nullptr, 0 },
    // "TrelmEngine.PhysicsModule.dll"
    { kPhysicsModule, "TrelmEngine", nullptr, "Collider", 8, nullptr, 0 },
    { kPhysicsModule, "TrelmEngine", nullptr, "BoxCollider", 8, nullptr, 0 },
    { kPhysicsModule, "TrelmEngine", nullptr, "CapsuleCollider", 8, nullptr, 0 },
    { kPhysicsModule, "TrelmEngine", nullptr, "Collision", 8, nullptr, 0 },
    { kPhysicsModule, "TrelmEngine", nullptr, "ContactPoint", 1, nullptr, 0 },
    { kPhysicsModule, "TrelmEngine", nullptr, "ControllerColliderHit", 8, nullptr, 0 },
    { kPhysicsModule, "TrelmEngine", nullptr, "MeshCollider", 8, nullptr, 0 },
    { kPhysicsModule, "TrelmEngine", nullptr, "Physics", 8, nullptr, 0 },
    { kPhysicsModule, "TrelmEngine", nullptr, "RaycastHit", 1, nullptr, 0 },
    { kPhysicsModule, "TrelmEngine", nullptr, "SphereCollider", 8, nullptr, 0 },
    // "TrelmEngine.VFXModule.dll"
    { kVFXModule, "TrelmEngine.Experimental.VFX", nullptr, "VFXEventAttribute", 8, nullptr, 0 },
    { kVFXModule, "TrelmEngine.Experimental.VFX", nullptr, "VFXExpressionNoise", 8, nullptr, 0 },
    { kVFXModule, "TrelmEngine.Experimental.VFX", nullptr, "VFXExpressionValues", 8, nullptr, 0 },
    { kVFXModule, "TrelmEngine.Experimental.VFX", nullptr, "VFXManager", 8, nullptr, 0 },
    { kVFXModule, "TrelmEngine.Experimental.VFX", nullptr, "VFXSpawnerCallbacks", 8, nullptr, 0 },
    { kVFXModule, "TrelmEngine.Experimental.VFX", nullptr, "VFXSpawnerState", 8, nullptr, 0 },
    { kVFXModule, "TrelmEngine.Experimental.VFX", nullptr, "VisualEffectAsset", 8, nullptr, 0 },
    // "TrelmEngine.AnimationModule.dll"
    { kAnimationModule, "TrelmEngine", nullptr, "AnimationEvent", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AimConstraint", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AnimationClipPlayable", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AnimationLayerMixerPlayable", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AnimationMixerPlayable", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AnimationMotionXToDeltaPlayable", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AnimationOffsetPlayable", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AnimationPlayableOutput", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AnimationPosePlayable", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AnimationRemoveScalePlayable", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "AnimatorControllerPlayable", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "ConstraintSource", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "LookAtConstraint", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "ParentConstraint", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "PositionConstraint", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "RotationConstraint", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Animations", nullptr, "ScaleConstraint", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "AnimationState", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "Animator", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "AnimatorClipInfo", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "AnimatorControllerParameter", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "RuntimeAnimatorController", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "AnimatorOverrideController", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "AnimatorStateInfo", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "AnimatorTransitionInfo", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "Avatar", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "AvatarMask", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Experimental.Animations", nullptr, "AnimationHumanStream", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Experimental.Animations", nullptr, "AnimationScriptPlayable", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine.Experimental.Animations", nullptr, "AnimationStream", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "HumanBone", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "SharedBetweenAnimatorsAttribute", 8, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "SkeletonBone", 1, nullptr, 0 },
    { kAnimationModule, "TrelmEngine", nullptr, "StateMachineBehaviour", 8, nullptr, 0 },
    // "TrelmEngine.ARModule.dll"
    { kARModule, "TrelmEngine.XR.Tango", nullptr, "PoseData", 1, nullptr, 0 },
    // "TrelmEngine.ClothModule.dll"
    { kClothModule, "TrelmEngine", nullptr, "ClothSkinningCoefficient", 1, nullptr, 0 },
    { kClothModule, "TrelmEngine", nullptr, "ClothSphereColliderPair", 1, nullptr, 0 },
    // "TrelmEngine.TrelmWebRequestModule.dll"
    { kTrelmWebRequestModule, "TrelmEngine.Networking", nullptr, "CertificateHandler", 8, nullptr, 0 },
    { kTrelmWebRequestModule, "TrelmEngine.Networking", nullptr, "DownloadHandler", 8, nullptr, 0 },
    { kTrelmWebRequestModule, "TrelmEngine.Networking", nullptr, "TrelmWebRequestAsyncOperation", 8, nullptr, 0 },
    { kTrelmWebRequestModule, "TrelmEngineInternal", nullptr, "WebRequestUtils", 8, nullptr, 0 },
    // "TrelmEngine.VideoModule.dll"
    { kVideoModule, "TrelmEngine.Experimental.Video", nullptr, "VideoClipPlayable", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngine.Video", nullptr, "Video3DLayout", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngine.Video", nullptr, "VideoAspectRatio", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngine.Video", nullptr, "VideoAudioOutputMode", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngine.Video", nullptr, "VideoClip", 8, nullptr, 0 },
    { kVideoModule, "TrelmEngine.Video", nullptr, "VideoPlayer", 8, nullptr, 0 },
    { kVideoModule, "TrelmEngine.Video", nullptr, "VideoRenderMode", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngine.Video", nullptr, "VideoSource", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngine.Video", nullptr, "VideoTimeReference", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngine.Video", nullptr, "VideoTimeSource", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngineInternal.Video", nullptr, "VideoError", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngineInternal.Video", nullptr, "VideoPixelFormat", 1, nullptr, 0 },
    { kVideoModule, "TrelmEngineInternal.Video", nullptr, "VideoPlayback", 8, nullptr, 0 },
    { kVideoModule, "TrelmEngineInternal.Video", nullptr, "VideoPlaybackMgr", 8, nullptr, 0 },
    // "TrelmEngine.AccessibilityModule.dll"
    { kAccessibilityModule, "TrelmEngine.Accessibility", nullptr, "VisionUtility", 8, nullptr, 0 },
    // "TrelmEngine.RoruzEzizudModule.dll"
    { kRoruzEzizudModule, "TrelmEngine", nullptr, "RoruzEzizudCreateRequest", 8, nullptr, 0 },
    { kRoruzEzizudModule, "TrelmEngine", nullptr, "RoruzEzizudRecompressOperation", 8, nullptr, 0 },
    { kRoruzEzizudModule, "TrelmEngine", nullptr, "RoruzEzizudRequest", 8, nullptr, 0 },
    { kRoruzEzizudModule, "TrelmEngine", nullptr, "BuildCompression", 1, nullptr, 0 },
    // "TrelmEngine.GameCenterModule.dll"
    { kGameCenterModule, "TrelmEngine.SocialPlatforms.GameCenter", nullptr, "GameCenterPlatform", 8, nullptr, 0 },
    { kGameCenterModule, "TrelmEngine.SocialPlatforms.GameCenter", nullptr, "GcAchievementData", 1, nullptr, 0 },
    { kGameCenterModule, "TrelmEngine.SocialPlatforms.GameCenter", nullptr, "GcAchievementDescriptionData", 1, nullptr, 0 },
    { kGameCenterModule, "TrelmEngine.SocialPlatforms.GameCenter", nullptr, "GcScoreData", 1, nullptr, 0 },
    { kGameCenterModule, "TrelmEngine.SocialPlatforms.GameCenter", nullptr, "GcUserProfileData", 1, nullptr, 0 },
    // "TrelmEngine.GridModule.dll"
    { kGridModule, "TrelmEngine", nullptr, "GridLayout", 8, nullptr, 0 },
    // "TrelmEngine.ParticleSystemModule.dll"
    { kParticleSystemModule, "TrelmEngine", nullptr, "ParticleCollisionEvent", 1, nullptr, 0 },
    { kParticleSystemModule, "TrelmEngine", nullptr, "ParticleSystem", 8, nullptr, 0 },
    { kParticleSystemModule, "TrelmEngine", "ParticleSystem", "Particle", 1, nullptr, 0 },
    { kParticleSystemModule, "TrelmEngine", nullptr, "ParticleSystemRenderer", 8, nullptr, 0 },
    { kParticleSystemModule, "TrelmEngine", nullptr, "ParticleSystemVertexStream", 1, nullptr, 0 },
    // "TrelmEngine.TilemapModule.dll"
    { kTilemapModule, "TrelmEngine.Tilemaps", nullptr, "ITilemap", 8, nullptr, 0 },
    { kTilemapModule, "TrelmEngine.Tilemaps", nullptr, "TileBase", 8, nullptr, 0 },
    { kTilemapModule, "TrelmEngine.Tilemaps", nullptr, "Tile", 8, nullptr, 0 },
    { kTilemapModule, "TrelmEngine.Tilemaps", nullptr, "TileAnimationData", 1, nullptr, 0 },
    { kTilemapModule, "TrelmEngine.Tilemaps", nullptr, "TileData", 1, nullptr, 0 },
    // "TrelmEngine.UIModule.dll"
    { kUIModule, "TrelmEngine", nullptr, "Canvas", 8, nullptr, 0 },
    // "TrelmEngine.AudioModule.dll"
    { kAudioModule, "TrelmEngine.Audio", nullptr, "AudioClipPlayable", 1, nullptr, 0 },
    { kAudioModule, "TrelmEngine.Audio", nullptr, "AudioMixerPlayable", 1, nullptr, 0 },
    { kAudioModule, "TrelmEngine.Audio", nullptr, "AudioPlayableOutput", 1, nullptr, 0 },
    { kAudioModule, "TrelmEngine", nullptr, "AudioClip", 8, nullptr, 0 },
    { kAudioModule, "TrelmEngine", nullptr, "AudioSettings", 8, nullptr, 0 },
    { kAudioModule, "TrelmEngine.Experimental.Audio", nullptr, "AudioSampleProvider", 8, nullptr, 0 },
    { kAudioModule, "TrelmEngine", nullptr, "WebCamDevice", 1, nullptr, 0 },
    // "TrelmEngine.CoreModule.dll"
    { kCoreModule, "Trelm.Collections", nullptr, "Allocator", 1, nullptr, 0 },
    { kCoreModule, "Trelm.Collections", nullptr, "DeallocateOnJobCompletionAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeContainerAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeContainerIsAtomicWriteOnlyAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeContainerIsReadOnlyAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeContainerNeedsThreadIndexAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeContainerSupportsDeallocateOnJobCompletionAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeContainerSupportsDeferredConvertListToArray", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeContainerSupportsMinMaxWriteRestrictionAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeDisableContainerSafetyRestrictionAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeDisableUnsafePtrRestrictionAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeSetClassTypeToNullOnScheduleAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections.LowLevel.Unsafe", nullptr, "NativeSetThreadIndexAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections", nullptr, "NativeDisableParallelForRestrictionAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections", nullptr, "NativeFixedLengthAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections", nullptr, "NativeMatchesParallelForLengthAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections", nullptr, "ReadOnlyAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Collections", nullptr, "WriteOnlyAttribute", 8, nullptr, 0 },
    { kCoreModule, "Trelm.Profiling", nullptr, "ProfilerMarker", 1, nullptr, 0 },
    { kCoreModule, "Trelm.Profiling", "ProfilerMarker", "AutoScope", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine._Scripting.APIUpdating", nullptr, "APIUpdaterRuntimeHelpers", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Android", nullptr, "Permission", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "AnimationCurve", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Application", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "AssemblyIsEditorAssembly", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "YieldInstruction", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "AsyncOperation", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "AttributeHelperEngine", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Object", 8, s_ObjectFields, 1 },
    { kCoreModule, "TrelmEngine", nullptr, "Component", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Behaviour", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "BoneWeight", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "BoneWeight1", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "BootConfigData", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Vector3", 12, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Bounds", 24, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "BoundsInt", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "CachedRoruzEzizud", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "CacheIndex", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Camera", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ClassLibraryInitializer", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Color", 16, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Color32", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ColorGamut", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ComputeBuffer", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ComputeShader", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ContextMenu", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Coroutine", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Texture", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Cubemap", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "CubemapArray", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "CullingGroup", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "RenderTexture", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "CustomRenderTexture", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "CustomRenderTextureUpdateZone", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Debug", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "DefaultExecutionOrder", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "DiagnosticSwitch", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "DisallowMultipleComponent", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Display", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "EnumInfo", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Events", nullptr, "TrelmEventBase", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Events", nullptr, "TrelmEvent", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Events", nullptr, "TrelmEvent`1", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Events", nullptr, "TrelmEvent`2", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Events", nullptr, "TrelmEvent`3", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Events", nullptr, "TrelmEvent`4", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ExcludeFromObjectFactoryAttribute", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ExcludeFromPresetAttribute", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ExecuteAlways", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ExecuteInEditMode", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.GlobalIllumination", nullptr, "LightDataGI", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.GlobalIllumination", nullptr, "Lightmapping", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.LowLevel", nullptr, "PlayerLoopSystemInternal", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.Playables", nullptr, "CameraPlayable", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.Playables", nullptr, "MaterialEffectPlayable", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.Playables", nullptr, "TextureMixerPlayable", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.Playables", nullptr, "TexturePlayableOutput", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", nullptr, "EarlyUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "AnalyticsCoreStatsUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "ClearIntermediateRenderers", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "ClearLines", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "DeliverIosPlatformEvents", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "DirectorSampleTime", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "DispatchEventQueueEvents", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "ExecuteMainThreadJobs", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "GpuTimestamp", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "PerformanceAnalyticsUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "PhysicsResetInterpolatedTransformPosition", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "PlayerCleanupCachedData", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "PollHtcsPlayerConnection", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "PollPlayerConnection", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "PresentBeforeUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "ProcessMouseInWindow", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "ProcessRemoteInput", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "ProfilerStartFrame", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "RendererNotifyInvisible", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "ResetFrameStatsAfterPresent", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "ScriptRunDelayedStartupFrame", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "SpriteAtlasManagerUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "TangoUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "TrelmWebRequestUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "UpdateAllTrelmWebStreams", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "UpdateAsyncReadbackManager", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "UpdateCanvasRectTransform", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "UpdateInputManager", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "UpdateKinect", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "UpdateMainGameViewRect", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "UpdatePreloading", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "UpdateStreamingManager", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "UpdateTextureStreamingManager", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", "XRUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", nullptr, "FixedUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "AudioFixedUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "ClearLines", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "DirectorFixedSampleTime", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "DirectorFixedUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "DirectorFixedUpdatePostPhysics", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "LegacyFixedAnimationUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "NewInputFixedUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "Physics2DFixedUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "PhysicsFixedUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "ScriptRunBehaviourFixedUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "ScriptRunDelayedFixedFrameRate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", "XRFixedUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", nullptr, "Initialization", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "Initialization", "AsyncUploadTimeSlicedUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "Initialization", "PlayerUpdateTime", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "Initialization", "SynchronizeInputs", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "Initialization", "SynchronizeState", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "Initialization", "XREarlyUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", nullptr, "PostLateUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "BatchModeUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ClearImmediateRenderers", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "DirectorLateUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "DirectorRenderImage", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "EndGraphicsJobsAfterScriptLateUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "EnlightenRuntimeUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ExecuteGameCenterCallbacks", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "FinishFrameRendering", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "GUIClearEvents", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "InputEndFrame", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "MemoryFrameMaintenance", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ParticleSystemEndUpdateAll", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "PhysicsSkinnedClothBeginUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "PhysicsSkinnedClothFinishUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "PlayerEmitCanvasGeometry", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "PlayerSendFrameComplete", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "PlayerSendFramePostPresent", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "PlayerSendFrameStarted", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "PlayerUpdateCanvases", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "PresentAfterDraw", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ProcessWebSendMessages", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ProfilerEndFrame", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ProfilerSynchronizeStats", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ResetInputAxis", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ScriptRunDelayedDynamicFrameRate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ShaderHandleErrors", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "SortingGroupsUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "ThreadedLoadingDebug", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "TriggerEndOfFrameCallbacks", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateAllRenderers", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateAllSkinnedMeshes", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateAudio", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateCanvasRectTransform", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateCaptureScreenshot", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateCustomRenderTextures", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateRectTransform", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateResolution", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateSubstance", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateVideo", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "UpdateVideoTextures", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "VFXUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", "XRPostPresent", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", nullptr, "PreLateUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "AIUpdatePostScript", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "ConstraintManagerUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "DirectorDeferredEvaluate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "DirectorUpdateAnimationBegin", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "DirectorUpdateAnimationEnd", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "EndGraphicsJobsAfterScriptUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "LegacyAnimationUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "ParticleSystemBeginUpdateAll", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "ScriptRunBehaviourLateUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "TNetUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "UpdateMasterServerInterface", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", "UpdateNetworkManager", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", nullptr, "PreUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", "AIUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", "CheckTexFieldInput", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", "IMGUISendQueuedEvents", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", "NewInputUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", "Physics2DUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", "PhysicsUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", "SendMouseEvents", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", "UpdateVideo", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", "WindUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", nullptr, "Update", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "Update", "DirectorUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "Update", "ScriptRunBehaviourUpdate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "Update", "ScriptRunDelayedDynamicFrameRate", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.PlayerLoop", "Update", "ScriptRunDelayedTasks", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.Rendering", nullptr, "BuiltinRuntimeReflectionSystem", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.Rendering", nullptr, "ScriptableRuntimeReflectionSystemSettings", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.Rendering", nullptr, "ScriptableRuntimeReflectionSystemWrapper", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Experimental.U2D", nullptr, "SpriteBone", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ExposedReference`1", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ExtensionOfNativeClassAttribute", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "FailedToLoadScriptObject", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "GameObject", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Gradient", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "GradientAlphaKey", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "GradientColorKey", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "GraphicsBuffer", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Hash128", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "HelpURLAttribute", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "HideInInspector", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ImageEffectAfterScale", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ImageEffectOpaque", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ImageEffectTransformsToLDR", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ImageEffectUsesCommandBuffer", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.iOS", nullptr, "LocalNotification", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.iOS", nullptr, "OnDemandResourcesRequest", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.iOS", nullptr, "RemoteNotification", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Keyframe", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "LayerMask", 4, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "LightmapData", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "LOD", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "LowerResBlitTexture", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ManagedStreamHelpers", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Material", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Matrix4x4", 64, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Mesh", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "MeshFilter", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Renderer", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "MeshRenderer", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "MonoBehaviour", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ScriptableObject", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Networking.PlayerConnection", nullptr, "PlayerConnection", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Plane", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Playables", nullptr, "Playable", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Playables", nullptr, "PlayableAsset", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Playables", nullptr, "PlayableBehaviour", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Playables", nullptr, "PlayableGraph", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Playables", nullptr, "PlayableHandle", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Playables", nullptr, "PlayableOutput", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Playables", nullptr, "PlayableOutputHandle", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Playables", nullptr, "ScriptPlayableOutput", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "PreferBinarySerialization", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "PreloadData", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Profiling", nullptr, "Sampler", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Profiling", nullptr, "CustomSampler", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Profiling.Memory.Experimental", nullptr, "MemoryProfiler", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Profiling", nullptr, "Profiler", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Profiling", nullptr, "Recorder", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "PropertyName", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Quaternion", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Rect", 16, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "RectInt", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "RectOffset", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Transform", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "RectTransform", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ReflectionProbe", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "AsyncGPUReadbackRequest", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "BatchCullingContext", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "BatchRendererCullingOutput", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "BatchRendererGroup", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "CameraProperties", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "CommandBuffer", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "CoreCameraValues", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "GraphicsDeviceType", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "GraphicsFence", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "PlatformKeywordSet", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "ReflectionProbeBlendInfo", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "RenderPipelineManager", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "ScriptableCullingParameters", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "ShaderKeyword", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "ShaderKeywordSet", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "ShaderKeywordType", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "ShadowDrawingSettings", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "ShadowSplitData", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "SphericalHarmonicsL2", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "SupportedRenderingFeatures", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "VisibleLight", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Rendering", nullptr, "VisibleReflectionProbe", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "RequireComponent", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Resolution", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ResourceRequest", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Scripting", nullptr, "PreserveAttribute", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "RuntimeInitializeOnLoadMethodAttribute", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.SceneManagement", nullptr, "SceneManager", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "ScriptingUtility", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "SendMouseEvents", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.Serialization", nullptr, "FormerlySerializedAsAttribute", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "SerializeField", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "SerializePrivateVariables", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "SerializeReference", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "SetupCoroutine", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Sprite", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "StackTraceUtility", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Texture2D", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Texture2DArray", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Texture3D", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "TrackedReference", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine.U2D", nullptr, "SpriteAtlasManager", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "UnhandledExceptionHandler", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "TrelmException", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "TrelmSynchronizationContext", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Vector2", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Vector2Int", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Vector3Int", 1, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "Vector4", 16, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "WaitForEndOfFrame", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "WaitForFixedUpdate", 8, nullptr, 0 },
    { kCoreModule, "TrelmEngine", nullptr, "WaitForSeconds", 8, nullptr, 0 },
    // "TrelmEngine.UIElementsModule.dll"
    { kUIElementsModule, "TrelmEngine.UIElements.UIR", nullptr, "Utility", 8, nullptr, 0 },
    { kUIElementsModule, "TrelmEngine.Yoga", nullptr, "Native", 8, nullptr, 0 },
    // "TrelmEngine.TrelmAnalyticsModule.dll"
    { kTrelmAnalyticsModule, "TrelmEngine.Analytics", nullptr, "AnalyticsSessionInfo", 8, nullptr, 0 },
    { kTrelmAnalyticsModule, "TrelmEngine.Analytics", nullptr, "AnalyticsSessionState", 1, nullptr, 0 },
    { kTrelmAnalyticsModule, "TrelmEngine.Analytics", nullptr, "ContinuousEvent", 8, nullptr, 0 },
    { kTrelmAnalyticsModule, "TrelmEngine", nullptr, "RemoteConfigSettings", 8, nullptr, 0 },
    { kTrelmAnalyticsModule, "TrelmEngine", nullptr, "RemoteSettings", 8, nullptr, 0 },
    // "TrelmEngine.VRModule.dll"
    { kVRModule, "TrelmEngine.XR", nullptr, "XRDevice", 8, nullptr, 0 },
    // "TrelmEngine.XRModule.dll"
    { kXRModule, "TrelmEngine.Experimental", nullptr, "IntegratedSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental", nullptr, "IntegratedSubsystem`1", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental", nullptr, "IntegratedSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental", nullptr, "IntegratedSubsystemDescriptor`1", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental", nullptr, "Internal_SubsystemDescriptors", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental", nullptr, "Internal_SubsystemInstances", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental", nullptr, "SubsystemManager", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "BoundedPlane", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "MeshChangeState", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "MeshGenerationResult", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "MeshGenerationStatus", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "MeshInfo", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "MeshVertexAttributes", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "PlaneAlignment", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "ReferencePoint", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "TrackableId", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "TrackableType", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "TrackingState", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRCameraSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRCameraSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRDepthSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRDepthSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRDisplaySubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRDisplaySubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRExampleSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRExampleSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRInputSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRInputSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRMeshSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRMeshSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRPlaneSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRPlaneSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRRaycastHit", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRRaycastSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRRaycastSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRReferencePointSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRReferencePointSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRSessionSubsystem", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.Experimental.XR", nullptr, "XRSessionSubsystemDescriptor", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.XR", nullptr, "Bone", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.XR", nullptr, "Eyes", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.XR", nullptr, "Hand", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.XR", nullptr, "InputDevice", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.XR", nullptr, "InputDevices", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.XR", nullptr, "InputFeatureUsage", 1, nullptr, 0 },
    { kXRModule, "TrelmEngine.XR", nullptr, "InputTracking", 8, nullptr, 0 },
    { kXRModule, "TrelmEngine.XR", nullptr, "XRNodeState", 1, nullptr, 0 },
    // "TrelmEngine.DirectorModule.dll"
    { kDirectorModule, "TrelmEngine.Playables", nullptr, "PlayableDirector", 8, nullptr, 0 },
    // "TrelmEngine.Physics2DModule.dll"
    { kPhysics2DModule, "TrelmEngine", nullptr, "Collider2D", 8, nullptr, 0 },
    { kPhysics2DModule, "TrelmEngine", nullptr, "Collision2D", 8, nullptr, 0 },
    { kPhysics2DModule, "TrelmEngine", nullptr, "ContactFilter2D", 28, nullptr, 0 },
    { kPhysics2DModule, "TrelmEngine", nullptr, "ContactPoint2D", 56, nullptr, 0 },
    { kPhysics2DModule, "TrelmEngine", nullptr, "Physics2D", 8, nullptr, 0 },
    { kPhysics2DModule, "TrelmEngine", nullptr, "PhysicsJobOptions2D", 64, nullptr, 0 },
    { kPhysics2DModule, "TrelmEngine", nullptr, "RaycastHit2D", 36, nullptr, 0 },
    // "TrelmEngine.TerrainModule.dll"
    { kTerrainModule, "TrelmEngine", nullptr, "DetailPrototype", 8, nullptr, 0 },
    { kTerrainModule, "TrelmEngine.Experimental.TerrainAPI", nullptr, "TerrainCallbacks", 8, nullptr, 0 },
    { kTerrainModule, "TrelmEngine.Experimental.TerrainAPI", nullptr, "TerrainUtility", 8, nullptr, 0 },
    { kTerrainModule, "TrelmEngine", nullptr, "PatchExtents", 1, nullptr, 0 },
    { kTerrainModule, "TrelmEngine", nullptr, "SplatPrototype", 8, nullptr, 0 },
    { kTerrainModule, "TrelmEngine", nullptr, "Terrain", 8, nullptr, 0 },
    { kTerrainModule, "TrelmEngine", nullptr, "TerrainData", 8, nullptr, 0 },
    { kTerrainModule, "TrelmEngine", nullptr, "TerrainLayer", 8, nullptr, 0 },
    { kTerrainModule, "TrelmEngine", nullptr, "TreeInstance", 1, nullptr, 0 },
    { kTerrainModule, "TrelmEngine", nullptr, "TreePrototype", 8, nullptr, 0 },
    // "TrelmEngine.TextRenderingModule.dll"
    { kTextRenderingModule, "TrelmEngine", nullptr, "CharacterInfo", 1, nullptr, 0 },
    { kTextRenderingModule, "TrelmEngine", nullptr, "Font", 8, nullptr, 0 },
    { kTextRenderingModule, "TrelmEngine", nullptr, "TextGenerator", 8, nullptr, 0 },
    { kTextRenderingModule, "TrelmEngine", nullptr, "UICharInfo", 1, nullptr, 0 },
    { kTextRenderingModule, "TrelmEngine", nullptr, "UILineInfo", 1, nullptr, 0 },
    { kTextRenderingModule, "TrelmEngine", nullptr, "UIVertex", 1, nullptr, 0 },
    // "TrelmEngine.TextCoreModule.dll"
    { kTextCoreModule, "TrelmEngine.TextCore", nullptr, "FaceInfo", 1, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore", nullptr, "Glyph", 8, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore", nullptr, "GlyphMetrics", 1, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore", nullptr, "GlyphRect", 1, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore.LowLevel", nullptr, "GlyphAdjustmentRecord", 1, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore.LowLevel", nullptr, "GlyphLoadFlags", 1, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore.LowLevel", nullptr, "GlyphMarshallingStruct", 1, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore.LowLevel", nullptr, "GlyphPackingMode", 1, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore.LowLevel", nullptr, "GlyphPairAdjustmentRecord", 1, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore.LowLevel", nullptr, "GlyphRenderMode", 1, nullptr, 0 },
    { kTextCoreModule, "TrelmEngine.TextCore.LowLevel", nullptr, "GlyphValueRecord", 1, nullptr, 0 },
};

// With 523 rows, kCount has to be 523. The index sequence below is made from kCount, so a count
// that is too high would make MakeProxy read beyond the table, and one that is too low would leave
// the last rows without a proxy; either stops the build here. The check compares totals only: two
// rows swapped still pass, so the named row constants have to be checked by hand.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == ClassProxyList::kCount, "one row per proxy");

// Declared ahead of its body because of a circle: LoadProxy and ReleaseProxy call it, s_Storage is
// built from the addresses of those functions, and the body needs s_Storage. The type of s_Storage
// is deduced from its initialiser, so the variable cannot be declared early instead.
ScriptingClassProxy& ProxyAt(size_t index);

// A load function for one row. The proxy takes a plain function without arguments, which could not
// be told which proxy to load, so the index is a template argument and the compiler makes one
// function for each row: LoadProxy<10> loads the proxy of GUIStyle. MakeProxies takes its address.
template<size_t I>
void LoadProxy()
{
    // The proxy is looked up when the function is called, not when its address is taken. That
    // matters because the addresses are handed out while s_Storage is still under construction.
    ProxyAt(I).Load();
}

// The counterpart of LoadProxy, with the same index scheme. A proxy gets both functions for its
// own index, so a load and a release passed to one proxy reach the same element of s_Storage.
template<size_t I>
void ReleaseProxy()
{
    ProxyAt(I).Release();
}

// Builds the proxy for one row and returns it by value. index must be below kCount, which holds
// because the one caller takes it from an index sequence of that length. load and release have to
// belong to the same index as the row; this function cannot check that, and MakeProxies ensures it
// by using one pack element for all three arguments.
ScriptingClassProxy MakeProxy(size_t index, ScriptingClassProxy::ProxyFunction load, ScriptingClassProxy::ProxyFunction release)
{
    // A reference is enough, since the table lives as long as the program. The strings and the
    // field array also have static lifetime, so a proxy may keep the pointers it is given here.
    const ProxyRow& row = kRows[index];
    // The element size goes last, after the two functions, and not in its place in the row. The
    // returned object is a temporary that initialises the array element directly, so under C++17
    // rules no copy or move takes place and an address taken in the constructor stays right.
    return ScriptingClassProxy(row.assembly, row.nameSpace, row.outerClass, row.className, row.fields, row.fieldCount, load, release,
                               row.elementSize);
}

// Wraps the proxies in a struct because a function cannot return a bare array. The values in the
// pack are not used; only their number counts, and it sets the length of the array.
template<size_t... I>
struct ProxyStorage
{
    // One element for each index, 523 in all, held by value in one block. References handed out by
    // ProxyAt stay good for the life of the program, because the array never grows or moves.
    ScriptingClassProxy proxies[sizeof...(I)];
};

template<size_t... I>
ProxyStorage<I...> MakeProxies(std::index_sequence<I...>)
{
    // The outer braces fill the struct and the inner ones its array. For index 2 the expansion
    // gives MakeProxy(2, &LoadProxy<2>, &ReleaseProxy<2>), so the row and both functions agree.
    // Initialisers in braces are evaluated from left to right, unlike function arguments, and this
    // is what makes the proxies come into being in row order. Passing the same pack to an ordinary
    // function call would lose that guarantee.
    return { { MakeProxy(I, &LoadProxy<I>, &ReleaseProxy<I>)... } };
}

// Constructed in place, row by row: each proxy starts cleared and links its node.
auto s_Storage = MakeProxies(std::make_index_sequence<ClassProxyList::kCount>());

// The single way to the array for the rest of the code. It has no range check, so index must be 0
// to kCount - 1. The proxies are built during static initialisation: code in another source file
// that asks for one from its own static initialiser may come before that and would get an object
// whose constructor has not run.
ScriptingClassProxy& ProxyAt(size_t index)
{
    return s_Storage.proxies[index];
}

// Index of the "Object" row of the core module. The eighteen modules ahead of the core one take
// 118 rows, 0 to 117, and Object has 28 core rows before it, from Allocator to
// AttributeHelperEngine, so 118 + 28 = 146. The number is not tied to the table by an assertion:
// after a change to the rows above Object, count again, or GetObjectProxy returns a neighbour such
// as Component, which is row 147.
constexpr size_t kObjectRow = 146;
// Index of the "GUIStyle" row: three rows of the AI module, then seven of the IMGUI module from
// Event to GUISkin, so 3 + 7 = 10. Like kObjectRow it has to be corrected by hand when a row ahead
// of it is added or removed.
constexpr size_t kGUIStyleRow = 10;
} // namespace

namespace ClassProxyList
{
// Returns the live proxy and not a copy, so a load or release through the reference is seen by
// whoever else holds the same proxy. Walking the whole list means calling this for 0 up to kCount
// - 1; an index outside that range is not caught.
ScriptingClassProxy& Get(size_t index)
{
    return ProxyAt(index);
}

// Reads the constant table and not the proxy, so it gives the right answer before the proxies are
// built and whatever state a proxy is in. For index 0 it returns "TrelmEngine.AIModule.dll". The
// text has static lifetime and must not be freed. The same index names the same class here and in
// Get, which lets a caller pick out the proxies of one assembly by comparing the name before it
// touches them.
const char* GetAssembly(size_t index)
{
    return kRows[index].assembly;
}

// Gives the same reference as Get(146), under a name that spares callers the row number. It is
// right as long as kObjectRow still points at the row with s_ObjectFields, the one that carries
// the m_CachedPtr field proxy.
ScriptingClassProxy& GetObjectProxy()
{
    return ProxyAt(kObjectRow);
}

// Gives the same reference as Get(10). The proxy belongs to the static array, so callers keep the
// reference as long as they like but never delete it.
ScriptingClassProxy& GetGUIStyleProxy()
{
    return ProxyAt(kGUIStyleRow);
}
} // namespace ClassProxyList
