// The VR cube scene: one eye image per eye, mirrored into the game view. Kit-free: a perspective
// camera at the origin looking down +z over a red unit cube 2 units ahead, level with the eyes,
// on grey, a small white square on its front face's upper left so that a picture upside down
// shows (the cube alone looks the same either way up). Played
// with the fake VR device (WritePlayerData --vr-fake; RunVRCubeScene.cmake) each eye sees the
// cube from its own offset, 0.064 apart, through the same symmetric frustum (90 degrees high,
// 640 x 720): the fake XR display's passes, or the legacy device's with the camera's separation
// 0.064 and convergence 0 (no off-axis shift). The probes are computed for each mirror from
// those eyes: the legacy device mirrors both eyes side by side (each 640 x 720 image into one
// 160 x 180 half), the XR display the first eye alone (its middle half, cropped to the 16:9
// screen) after the display's splash of 4.5 seconds, the engine's logo on a quad 2 units ahead of
// the head. The two rows, "vr-cube" and "vr-cube-legacy", write the scene for each path (the
// cube at the eyes' height) with the probes of each. Three more rows probe other devices on the
// same scene, each from that device's own figures: "vr-head" the moving headset along its head
// path (RunVRHeadScene.cmake), "vr-cube-vuforia" and "vr-cube-cardboard" the built-in back ends
// over the bundle's stand-ins for their plug-ins (RunVRBackEndScenes.cmake). Without a VR device
// the camera draws the cube from the centre; that run has no test.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/TrelmPropertySheet.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Tools/DataBuilder/PrimitiveMeshes.h"
#include "Tools/FakeXRPlugin/FakeHMDHeadPath.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
namespace TE = TrelmEngine;

constexpr int kWidth = 320, kHeight = 180;
constexpr int kLegacyFrames = 4;
// The display's splash stands for 4.5 s (270 frames of the headless run's 60 a second), then the
// first scene comes in.
constexpr int kDisplayFrames = 300;
constexpr int kSplashFrame = 3;
constexpr KitTexel kBackground = {128, 128, 128, 255};
constexpr KitTexel kRed = {255, 0, 0, 255};
constexpr KitTexel kWhite = {255, 255, 255, 255};
constexpr float kCubeDistance = 2.0f, kCubeSize = 1.0f;
constexpr float kFaceDepth = kCubeDistance - kCubeSize * 0.5f;
// The mark: a square 0.2 wide, its middle 0.25 left of and above the face's, just before it.
constexpr float kMarkSize = 0.2f, kMarkOffset = 0.25f, kMarkDepth = kFaceDepth - 0.01f;
// The fake device's eyes: 0.064 apart, 640 x 720, 90 degrees high.
constexpr float kEyeSeparation = 0.064f;
constexpr int kEyeWidth = 640, kEyeHeight = 720;
constexpr float kHalfHeightSlope = 1.0f;
constexpr float kHalfWidthSlope = float(kEyeWidth) / float(kEyeHeight);

KitTexel White(int, int)
{
    return {255, 255, 255, 255};
}

ColorRGBAf ColourOf(KitTexel texel)
{
    return ColorRGBAf(texel.r / 255.0f, texel.g / 255.0f, texel.b / 255.0f, texel.a / 255.0f);
}

template<class T>
T* ComponentOf(TE::GameObject* object)
{
    return object != nullptr ? static_cast<T*>(static_cast<::GameObject*>(object->GetNativePointer())->FindComponentByExactType(T::GetTypeStatic())) : nullptr;
}

// height: the cube's, level with the eyes. The XR display's eyes stand relative to the tracked
// centre eye, which the fake plug-in's head device holds 1.6 above the camera's origin; the
// legacy device's stand at the camera.
bool WriteAt(KitSceneBuilder& builder, float height, std::string& error)
{
    ::Camera* camera = ComponentOf<::Camera>(builder.AddGameObject("Camera", Vector3f(0.0f, 0.0f, 0.0f), {"Camera"}));
    if (camera == nullptr)
    {
        error = "the camera could not be made";
        return false;
    }
    camera->SetOrthographic(false);
    camera->SetFieldOfView(90.0f);
    camera->SetClearFlags(2);
    camera->SetBackgroundColor(ColourOf(kBackground));
    // The legacy device's eyes then stand where the XR display's do.
    camera->SetStereoSeparation(kEyeSeparation);
    camera->SetStereoConvergence(0.0f);

    Texture2D* white = builder.AddAtlasPage("white", 4, 4, &White, error);
    Material* material = white != nullptr ? builder.AddMaterial("red", *white, KitShader::UnlitTexture, error) : nullptr;
    if (material == nullptr)
        return false;
    FastPropertyName color;
    color.Init("_Color");
    material->GetSavedProperties().m_Colors[color.index] = ColourOf(kRed);
    Mesh* mesh = MakePrimitiveMesh("cube", MakeCubeGeometry(kCubeSize));
    builder.AddAsset(*mesh);
    TE::GameObject* cube = builder.AddGameObject("Cube", Vector3f(0.0f, height, kCubeDistance), {"MeshFilter", "MeshRenderer"});
    MeshFilter* filter = ComponentOf<MeshFilter>(cube);
    MeshRenderer* renderer = ComponentOf<MeshRenderer>(cube);
    if (filter == nullptr || renderer == nullptr)
    {
        error = "the cube could not be made";
        return false;
    }
    filter->SetSharedMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(PPtr<Material>(material), 0);

    Material* markMaterial = builder.AddMaterial("mark", *white, KitShader::UnlitTexture, error);
    if (markMaterial == nullptr)
        return false;
    Mesh* markMesh = MakePrimitiveMesh("mark", MakeQuadGeometry(kMarkSize));
    builder.AddAsset(*markMesh);
    TE::GameObject* mark = builder.AddGameObject("Mark", Vector3f(-kMarkOffset, height + kMarkOffset, kMarkDepth), {"MeshFilter", "MeshRenderer"});
    MeshFilter* markFilter = ComponentOf<MeshFilter>(mark);
    MeshRenderer* markRenderer = ComponentOf<MeshRenderer>(mark);
    if (markFilter == nullptr || markRenderer == nullptr)
    {
        error = "the mark could not be made";
        return false;
    }
    markFilter->SetSharedMesh(markMesh->GetInstanceID());
    markRenderer->SetMaterialCount(1);
    markRenderer->SetMaterial(PPtr<Material>(markMaterial), 0);
    return true;
}

constexpr float kFakeHeadHeight = 1.6f;

bool WriteForDisplay(KitSceneBuilder& builder, std::string& error)
{
    return WriteAt(builder, kFakeHeadHeight, error);
}

bool WriteForLegacyDevice(KitSceneBuilder& builder, std::string& error)
{
    return WriteAt(builder, 0.0f, error);
}

// Where an eye (0 left, 1 right) sees a point at x, y (from the middle between the eyes) and a
// depth ahead of them, in its image's pixels from the lower left, through the eye's frustum.
// The eyes a device gives: their distance, and each eye's frustum slopes left and right of its
// axis (tangents of the angles), its image kEyeWidth wide.
struct EyeModel
{
    float separation;
    float left[2], right[2];
};
constexpr EyeModel kFakeHMDEyes = {kEyeSeparation, {kHalfWidthSlope, kHalfWidthSlope}, {kHalfWidthSlope, kHalfWidthSlope}};
float EyeColumn(int eye, float x, float depth, const EyeModel& model = kFakeHMDEyes)
{
    const float eyeX = (eye == 0 ? -0.5f : 0.5f) * model.separation;
    return ((x - eyeX) / depth + model.left[eye]) / (model.left[eye] + model.right[eye]) * float(kEyeWidth);
}
float EyeRow(float y, float depth)
{
    return (y / depth / kHalfHeightSlope + 1.0f) * 0.5f * float(kEyeHeight);
}

// The cube's front face in an eye's image: its x and y edges.
struct EyeRect
{
    float left, right, bottom, top;
};
EyeRect CubeInEye(int eye, const EyeModel& model)
{
    const float half = kCubeSize * 0.5f;
    return {EyeColumn(eye, -half, kFaceDepth, model), EyeColumn(eye, half, kFaceDepth, model), EyeRow(-half, kFaceDepth), EyeRow(half, kFaceDepth)};
}

// The eye image's rectangle (pixels, from the lower left) shown in the screen's rectangle.
struct Mapping
{
    float sourceX, sourceY, sourceWidth, sourceHeight;
    float screenX, screenY, screenWidth, screenHeight;
    float X(float eyeX) const { return screenX + (eyeX - sourceX) * screenWidth / sourceWidth; }
    float Y(float eyeY) const { return screenY + (eyeY - sourceY) * screenHeight / sourceHeight; }
};

// Each edge of the cube as the mapping shows it: the pixels one beyond the blended one on
// either side, red inside and grey outside, on the middle row and column of the face.
void AddCubeEdges(std::vector<KitProbe>& probes, int frame, const std::string& what, int eye, const Mapping& map, const EyeModel& model = kFakeHMDEyes)
{
    const EyeRect cube = CubeInEye(eye, model);
    const float left = map.X(cube.left), right = map.X(cube.right), bottom = map.Y(cube.bottom), top = map.Y(cube.top);
    const int midX = int((left + right) * 0.5f), midY = int((bottom + top) * 0.5f);
    auto add = [&](int x, int y, KitTexel c, const std::string& where) {
        probes.push_back(KitProbe{frame, x, y, c.r, c.g, c.b, c.a, 2, what + " " + where});
    };
    add(int(std::floor(left)) - 1, midY, kBackground, "left of the cube");
    add(int(std::floor(left)) + 1, midY, kRed, "the cube's left edge");
    add(int(std::floor(right)) - 1, midY, kRed, "the cube's right edge");
    add(int(std::floor(right)) + 1, midY, kBackground, "right of the cube");
    add(midX, int(std::floor(bottom)) - 1, kBackground, "below the cube");
    add(midX, int(std::floor(bottom)) + 1, kRed, "the cube's bottom edge");
    add(midX, int(std::floor(top)) - 1, kRed, "the cube's top edge");
    add(midX, int(std::floor(top)) + 1, kBackground, "above the cube");
    // The mark at the face's upper left, and red where it would show upside down.
    auto at = [&](float x, float y, float depth, KitTexel c, const std::string& where) {
        add(int(std::floor(map.X(EyeColumn(eye, x, depth, model)))), int(std::floor(map.Y(EyeRow(y, depth)))), c, where);
    };
    at(-kMarkOffset, kMarkOffset, kMarkDepth, kWhite, "the white mark at the face's upper left");
    at(-kMarkOffset, -kMarkOffset, kFaceDepth, kRed, "the face's lower left red (the mark there: upside down)");
}


// Mirror eye 4: each eye's whole image fitted into its half of the screen (the halves have the
// images' aspect, so nothing is cropped or letterboxed).
std::vector<KitProbe> LegacyMirrorProbes()
{
    std::vector<KitProbe> probes;
    for (int eye = 0; eye < 2; ++eye)
    {
        const Mapping map = {0.0f, 0.0f, float(kEyeWidth), float(kEyeHeight), eye * kWidth * 0.5f, 0.0f, kWidth * 0.5f, float(kHeight)};
        AddCubeEdges(probes, kLegacyFrames, eye == 0 ? "left eye:" : "right eye:", eye, map);
    }
    return probes;
}

// The XR display's mirror: the first render pass's texture (the left eye), its middle part of
// the screen's aspect over the whole screen.
std::vector<KitProbe> DisplayMirrorProbes()
{
    const float k = (float(kEyeWidth) / float(kEyeHeight)) / (float(kWidth) / float(kHeight));
    const float sourceWidth = k > 1.0f ? kEyeWidth / k : float(kEyeWidth);
    const float sourceHeight = k > 1.0f ? float(kEyeHeight) : kEyeHeight * k;
    const Mapping map = {(kEyeWidth - sourceWidth) * 0.5f, (kEyeHeight - sourceHeight) * 0.5f, sourceWidth, sourceHeight, 0.0f, 0.0f, float(kWidth), float(kHeight)};
    // Before it the splash: the engine's logo (a cube seen corner-on: its top face white, its
    // left 205 and its right 150 grey) on a unit quad whose root stands 1 ahead of the head and
    // the quad 1 ahead of its root, level with the eyes; the splash camera's clear around it.
    std::vector<KitProbe> probes = {KitProbe{kSplashFrame, 4, 4, 0, 0, 0, 0, 0, "the splash's clear colour around its quad"}};
    constexpr float kSplashDepth = 2.0f, kLogoHalf = 0.5f;
    const struct
    {
        float x, y;
        uint8_t grey;
        const char* what;
    } logo[] = {
        {0.0f, 0.45f, 255, "the logo's top face"},
        {-0.4f, -0.2f, 205, "the logo's left face"},
        {0.4f, -0.2f, 150, "the logo's right face"},
    };
    for (const auto& point : logo)
    {
        const int x = int(std::floor(map.X(EyeColumn(0, point.x * kLogoHalf, kSplashDepth))));
        const int y = int(std::floor(map.Y(EyeRow(point.y * kLogoHalf, kSplashDepth))));
        probes.push_back(KitProbe{kSplashFrame, x, y, point.grey, point.grey, point.grey, 255, 2, std::string("splash: ") + point.what});
    }
    AddCubeEdges(probes, kDisplayFrames, "left eye:", 0, map);
    return probes;
}
// The built-in "Vuforia" device over the bundle's stand-in for its plug-in
// (Tools/FakeVRBackEnds/FakeVuforiaWrapper.cpp), whose figures these are: eyes 0.3 apart (not the
// camera's 0.064: the eye poses are the plug-in's), 640 x 720 eye textures 90 degrees high, and a
// lens mesh that shows each eye's whole image over the middle three quarters of its half of the
// screen each way (mirror eye 5), the mirror's clear colour around it.
constexpr EyeModel kVuforiaEyes = {0.3f, {kHalfWidthSlope, kHalfWidthSlope}, {kHalfWidthSlope, kHalfWidthSlope}};
constexpr float kVuforiaLensScale = 0.75f;
std::vector<KitProbe> VuforiaMirrorProbes()
{
    std::vector<KitProbe> probes;
    const float halfWidth = kWidth * 0.5f;
    for (int eye = 0; eye < 2; ++eye)
    {
        const float width = halfWidth * kVuforiaLensScale, height = kHeight * kVuforiaLensScale;
        const Mapping map = {0.0f, 0.0f, float(kEyeWidth), float(kEyeHeight), eye * halfWidth + (halfWidth - width) * 0.5f, (kHeight - height) * 0.5f, width, height};
        const std::string what = eye == 0 ? "left eye:" : "right eye:";
        AddCubeEdges(probes, kLegacyFrames, what, eye, map, kVuforiaEyes);
        // Beyond the lens: the corners of the eye's half.
        const int left = int(eye * halfWidth) + 2, right = int((eye + 1) * halfWidth) - 3;
        for (const int x : {left, right})
            for (const int y : {2, kHeight - 3})
                probes.push_back(KitProbe{kLegacyFrames, x, y, 0, 0, 0, 0, 0, what + " the mirror's clear (transparent black) beyond the lens"});
    }
    return probes;
}

// The built-in "cardboard" device over the bundle's stand-in for its SDK
// (Tools/FakeVRBackEnds/FakeGoogleVRSdk.cpp), whose figures these are: eyes 0.2 apart, each
// eye's field wider outwards (the left eye 45 degrees left and 40 right, the right eye the other
// way; 45 up and down). On OpenGL ES the eye render textures are the SDK's swap-chain buffers,
// and the device neither mirrors nor owns the present: the SDK's compositor draws the buffers
// side by side over the screen with a white divider.
const EyeModel kCardboardEyes = {0.2f, {1.0f, std::tan(40.0f * 3.14159265f / 180.0f)}, {std::tan(40.0f * 3.14159265f / 180.0f), 1.0f}};
std::vector<KitProbe> CardboardCompositorProbes()
{
    std::vector<KitProbe> probes;
    const int half = kWidth / 2;
    for (int eye = 0; eye < 2; ++eye)
    {
        const Mapping map = {0.0f, 0.0f, float(kEyeWidth), float(kEyeHeight), float(eye * half), 0.0f, float(half), float(kHeight)};
        AddCubeEdges(probes, kLegacyFrames, eye == 0 ? "left eye:" : "right eye:", eye, map, kCardboardEyes);
    }
    for (const int x : {half - 1, half})
        probes.push_back(KitProbe{kLegacyFrames, x, kHeight / 2, 255, 255, 255, 255, 0, "the compositor's divider"});
    return probes;
}

// The moving headset (FakeHMDMoving): the camera posed from its tracked centre eye, each eye from
// the eye's pose, both eyes mirrored side by side. Each eye's view of the cube follows the head
// path: captured frame k shows the path at frame k (the device's frame count, which its first
// frame's poses read as 1).
constexpr int kHeadFrames = 120;
constexpr int kHeadProbeFrames[] = {1, 15, 30, 45, 60, 75, 90, 105, 120};

// Where an eye on the path sees a world point, in its image's pixels from the lower left: the
// point in the eye's frame (its position off, then its yaw undone), through the eye's frustum.
struct EyePoint
{
    float column, row;
};
EyePoint SeenFromPath(int frame, int eye, float x, float y, float z)
{
    const FakeHMDHeadPath::Pose pose = FakeHMDHeadPath::At(uint64_t(frame), eye);
    const double yaw = 2.0 * std::atan2(double(pose.rotation[1]), double(pose.rotation[3]));
    const double dx = double(x) - pose.position[0], dy = double(y) - pose.position[1], dz = double(z) - pose.position[2];
    // The eye's x axis is (cos yaw, 0, -sin yaw), its forward (sin yaw, 0, cos yaw).
    const double vx = dx * std::cos(yaw) - dz * std::sin(yaw);
    const double vz = dx * std::sin(yaw) + dz * std::cos(yaw);
    return {float((vx / vz / double(kHalfWidthSlope) + 1.0) * 0.5 * kEyeWidth), float((dy / vz / double(kHalfHeightSlope) + 1.0) * 0.5 * kEyeHeight)};
}

std::vector<KitProbe> MovingHeadProbes()
{
    std::vector<KitProbe> probes;
    const float half = kCubeSize * 0.5f;
    const float height = FakeHMDHeadPath::kHeight;
    for (int frame : kHeadProbeFrames)
        for (int eye = 0; eye < 2; ++eye)
        {
            const Mapping map = {0.0f, 0.0f, float(kEyeWidth), float(kEyeHeight), eye * kWidth * 0.5f, 0.0f, kWidth * 0.5f, float(kHeight)};
            const std::string what = std::string(eye == 0 ? "left" : "right") + " eye at frame " + std::to_string(frame) + ":";
            // The cube at eye level: on the screen's middle row its outline spans the columns of
            // its four upright edges, the turned head seeing a side face beside the front one.
            float left = 1e9f, right = -1e9f;
            for (float x : {-half, half})
                for (float z : {kCubeDistance - half, kCubeDistance + half})
                {
                    const float column = map.X(SeenFromPath(frame, eye, x, height, z).column);
                    left = std::min(left, column);
                    right = std::max(right, column);
                }
            const int middle = kHeight / 2;
            auto add = [&](int x, int y, KitTexel c, const std::string& where) {
                probes.push_back(KitProbe{frame, x, y, c.r, c.g, c.b, c.a, 2, what + " " + where});
            };
            add(int(std::floor(left)) - 1, middle, kBackground, "left of the cube");
            add(int(std::floor(left)) + 1, middle, kRed, "the cube's left edge");
            add(int(std::floor(right)) - 1, middle, kRed, "the cube's right edge");
            add(int(std::floor(right)) + 1, middle, kBackground, "right of the cube");
            const EyePoint mark = SeenFromPath(frame, eye, -kMarkOffset, height + kMarkOffset, kMarkDepth);
            add(int(std::floor(map.X(mark.column))), int(std::floor(map.Y(mark.row))), kWhite, "the white mark");
        }
    return probes;
}
} // namespace

// The same scene twice, with the probes of each mirror.
extern const KitScene kVRCubeScene = {
    "vr-cube",
    "a red cube 2 units before a camera on grey, probed as the fake XR display mirrors its first eye (RunVRCubeScene.cmake)",
    kDisplayFrames, kWidth, kHeight, &WriteForDisplay, &DisplayMirrorProbes, {}, nullptr,
};
extern const KitScene kVRCubeLegacyScene = {
    "vr-cube-legacy",
    "the vr-cube scene probed as the fake legacy VR device mirrors both eyes side by side (RunVRCubeScene.cmake)",
    kLegacyFrames, kWidth, kHeight, &WriteForLegacyDevice, &LegacyMirrorProbes, {}, nullptr,
};
extern const KitScene kVRCubeVuforiaScene = {
    "vr-cube-vuforia",
    "the vr-cube-legacy scene probed as the built-in Vuforia device (-vrmode Vuforia) mirrors both eyes through its plug-in's lens (RunVRBackEndScenes.cmake)",
    kLegacyFrames, kWidth, kHeight, &WriteForLegacyDevice, &VuforiaMirrorProbes, {}, nullptr,
};
extern const KitScene kVRCubeCardboardScene = {
    "vr-cube-cardboard",
    "the vr-cube-legacy scene probed as the built-in cardboard device (-vrmode cardboard) draws both eyes into its SDK's swap chain, which its compositor shows (RunVRBackEndScenes.cmake)",
    kLegacyFrames, kWidth, kHeight, &WriteForLegacyDevice, &CardboardCompositorProbes, {}, nullptr,
};
extern const KitScene kVRHeadScene = {
    "vr-head",
    "the vr-cube scene probed as the moving fake headset (-vrmode FakeHMDMoving) mirrors both eyes along its head path (RunVRHeadScene.cmake)",
    kHeadFrames, kWidth, kHeight, &WriteForDisplay, &MovingHeadProbes, {}, nullptr,
};
