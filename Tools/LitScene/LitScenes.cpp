/*
 * Holds a fixed table of test scenes, each pairing a function that writes the scene into player
 * data with one that computes the pixels its captures should show. Most rows are thin variants:
 * their writers call WriteLitScene with other arguments, and their probes start from the same
 * predicted forward picture and change it as the variant's effect would. The frame lists at the
 * top are shared by both phases of such probes, with the sun and after a behaviour turns it off.
 * Looking a scene up by name yields its row, whose function pointers are then called to write and
 * to probe, so a writer and its probe function must describe the same picture.
 */
#include "Tools/LitScene/LitScenes.h"

#include "Tools/LitScene/LitSceneGI.h"
#include "Tools/LitScene/LitSceneHalo.h"
#include "Tools/LitScene/LitSceneLOD.h"
#include "Tools/LitScene/LitSceneLines.h"
#include "Tools/LitScene/LitSceneLayout.h"
#include "Tools/LitScene/LitSceneLightmapped.h"
#include "Tools/LitScene/LitSceneProbeRoom.h"
#include "Tools/LitScene/LitSceneProbes.h"
#include "Tools/LitScene/LitSceneWriter.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitScenes.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace
{
// Captured frame k shows frame count k + 1 (the start-up's frame comes before the first
// capture): with the sun the first capture and frame count 9; without it the dimmer's frame
// count 10, frame count 11 and the last capture.
constexpr int CaptureOf(int frameCount) { return frameCount - 1; }
// The captures with the sun still on. With the dimmer at frame 10, the frame kOutput names,
// CaptureOf(9) gives 8, so the list is 1 and 8: the first capture and the last one before the
// switch.
const std::vector<int> kLitFrames = { 1, CaptureOf(kLitDimFrame - 1) };
// The captures after the switch. CaptureOf(10) is 9, the very frame the dimmer acts in,
// CaptureOf(11) is 10, and the last capture shows that the sun stays off.
const std::vector<int> kDimmedFrames = { CaptureOf(kLitDimFrame), CaptureOf(kLitDimFrame + 1), kLitSceneFrames };

// The writers from here on fix the arguments of WriteLitScene, so that each has the plain
// signature a scene row's function pointer takes. The two flags are vertexLit, then shadows.
bool WriteForward(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error); }
bool WriteVertexLit(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, true, false, error); }
bool WriteShadows(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, true, error); }
// Both flags stay false for the effect variants, so their shapes are the forward scene's and the
// forward probes can serve as the starting point of their own.
bool WriteImageEffect(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error, LitSceneEffects::InvertThenHalve); }
bool WriteStack(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error, LitSceneEffects::InvertUnderOverlay); }
bool WriteCommandBuffer(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error, LitSceneEffects::CommandBuffers); }
bool WriteHalo(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error, LitSceneEffects::Halo); }
bool WriteDepth(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error, LitSceneEffects::ShowDepth); }
bool WriteMotion(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error, LitSceneEffects::ShowMotion); }
// The depth: the same at every capture (the sun's dimming does not touch it).
std::vector<KitProbe> DepthProbes() { return LitSceneDepthProbes({ 1, 8, kLitSceneFrames }); }
// Capture 5 shows frame count 6, whose Update moved the cube the sixth time.
constexpr int kMotionCapture = 5;
// The second argument is the number of moves made by the capture, 5 + 1 = 6. The cube has moved
// once per frame by then, so the capture and the count must change together.
std::vector<KitProbe> MotionProbes() { return LitSceneMotionProbes(kMotionCapture, kMotionCapture + 1); }
// LitSceneEffects::None is the default, but it has to be written out because the sky argument
// comes after it.
bool WriteSkybox(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error, LitSceneEffects::None, LitSceneSky::SixSided); }
bool WriteParticleLights(KitSceneBuilder& builder, std::string& error)
{
    // Effects and sky keep their defaults here; they are spelled out to reach particleLights, the
    // last argument given.
    return WriteLitScene(builder, false, false, error, LitSceneEffects::None, LitSceneSky::None, true);
}
// The particle is born in the first frame's update: from the second capture on.
std::vector<KitProbe> ParticleLightProbes() { return LitSceneProbes(false, false, { 2, CaptureOf(kLitDimFrame - 1) }, kDimmedFrames, nullptr, true); }
// Differs from WriteSkybox in the sky alone. SkySphereProbes passes the matching false to
// SkyProbes.
bool WriteSkySphere(KitSceneBuilder& builder, std::string& error) { return WriteLitScene(builder, false, false, error, LitSceneEffects::None, LitSceneSky::Sphere); }
// The base prediction. The image effect, command buffer, halo and stack probes below all call this
// and then alter or drop entries, so a change here reaches them too.
std::vector<KitProbe> ForwardProbes() { return LitSceneProbes(false, false, kLitFrames, kDimmedFrames); }
// The leading true matches WriteVertexLit. Writer and probes must agree on both flags, since the
// expected colours are worked out from them.
std::vector<KitProbe> VertexLitProbes() { return LitSceneProbes(true, false, kLitFrames, kDimmedFrames); }
std::vector<KitProbe> ShadowProbes() { return LitSceneProbes(false, true, kLitFrames, kDimmedFrames); }
// The forward picture inverted, then halved: (255 - c) / 2 in colour, alpha kept.
std::vector<KitProbe> ImageEffectProbes()
{
    // A copy owned by this call, so changing the colours in place leaves the other variants'
    // probes as they are.
    std::vector<KitProbe> probes = ForwardProbes();
    for (KitProbe& probe : probes)
    {
        // The list holds pointers to the three colour channels, so the loop writes back into the
        // probe, and alpha is left out. The division drops the remainder: 200 becomes 55, then 27.
        for (uint8_t* c : {&probe.r, &probe.g, &probe.b})
            *c = uint8_t((255 - int(*c)) / 2);
        probe.what += ", inverted and halved";
    }
    return probes;
}
// The forward picture inverted (255 - c), the overlay camera's cube drawn over its centre: the
// probes there give way to three of the cube's colour.
// The forward picture inverted (255 - c) with the command buffer's yellow quad, inverted as
// well, over the background in the upper left: the quad's corners through the camera's
// projection (the view's x right, y up) give its pixel square, probed at its centre and half way
// to its corners; forward probes under it are left out.
std::vector<KitProbe> CommandBufferProbes()
{
    // The quad is placed in view space at a distance in front of the camera, so its pixel square
    // has to be derived from the field of view and the picture's size.
    const LitSceneCommandBufferQuad& quad = GetLitSceneCommandBufferQuad();
    // Half the height of the view at distance 1, from the vertical field of view turned from
    // degrees into radians. For 60 degrees it is tan(30 degrees), about 0.577.
    const double tanHalf = std::tan(double(GetLitSceneCamera().fieldOfView) * 0.5 * 3.14159265358979323846 / 180.0);
    const double aspect = double(kLitSceneWidth) / double(kLitSceneHeight);
    // Dividing by the distance and by half the view's width at distance 1 gives -1 to 1 across the
    // picture, which is then scaled to pixels. An x of 0 lands at half the width, and an x of
    // distance * tanHalf * aspect at the right edge.
    const auto pixelX = [&](double x) { return kLitSceneWidth * 0.5 * (1.0 + x / quad.distance / (tanHalf * aspect)); };
    // As for x but without the aspect, because the field of view is vertical. A larger y gives a
    // larger row, so probe rows count from the bottom.
    const auto pixelY = [&](double y) { return kLitSceneHeight * 0.5 * (1.0 + y / quad.distance / tanHalf); };
    const double left = pixelX(quad.x - quad.size * 0.5), right = pixelX(quad.x + quad.size * 0.5);
    const double bottom = pixelY(quad.y - quad.size * 0.5), top = pixelY(quad.y + quad.size * 0.5);
    std::vector<KitProbe> probes;
    // Taken by value, since the colours and the text are changed before the probe is kept.
    for (KitProbe probe : ForwardProbes())
    {
        // Four pixels more than the quad on each side are left out, so rounding at its edges
        // cannot put a background probe on the quad.
        if (probe.x >= left - 4 && probe.x <= right + 4 && probe.y >= bottom - 4 && probe.y <= top + 4)
            continue;
        for (uint8_t* c : {&probe.r, &probe.g, &probe.b})
            *c = uint8_t(255 - int(*c));
        probe.what += ", inverted";
        probes.push_back(probe);
    }
    // Rounds to a byte first and inverts afterwards, the order in which a stored picture is
    // inverted. A value of 0.5 gives 128 and then 127.
    const auto inverted = [](float v) { return uint8_t(255 - int(v * 255.0f + 0.5f)); };
    const double cx = (left + right) * 0.5, cy = (bottom + top) * 0.5;
    // The expected colour does not depend on the frame: the quad is checked at the same points
    // before and after the sun goes off. Its offsets are fractions of the half size, so 0.5 is
    // half way from the centre to an edge.
    for (int frame : {1, 8, kLitSceneFrames})
        for (const std::array<double, 2>& at : {std::array<double, 2>{0.0, 0.0}, std::array<double, 2>{-0.5, -0.5}, std::array<double, 2>{0.5, -0.5},
                                                 std::array<double, 2>{-0.5, 0.5}, std::array<double, 2>{0.5, 0.5}})
        {
            // Finds the pixel that contains the point. For a quad from 20 to 60 the centre is 40
            // and the offsets of -0.5 and 0.5 give pixels 30 and 50.
            const int x = int(std::floor(cx + at[0] * (right - left) * 0.5));
            const int y = int(std::floor(cy + at[1] * (top - bottom) * 0.5));
            // The colour is the quad's own, inverted, with no lighting in it. The position goes
            // into the text because five probes share each frame.
            probes.push_back(KitProbe{frame, x, y, inverted(quad.color.r), inverted(quad.color.g), inverted(quad.color.b), 255, 2,
                                      "the command buffer's quad at pixel " + std::to_string(x) + ", " + std::to_string(y) + ", inverted"});
        }
    return probes;
}

// The forward probes away from the halo, and the halo's own while its light is on and after the
// switch.
std::vector<KitProbe> HaloProbes()
{
    // Unlike the other effect variants this one leaves the kept forward colours unchanged, because
    // the halo's light adds nothing to the shapes.
    std::vector<KitProbe> probes;
    // A forward probe under the halo would expect the bare background there, so it is dropped in
    // every frame, including those after the switch.
    for (const KitProbe& probe : ForwardProbes())
        if (!IsUnderLitSceneHalo(probe.x, probe.y))
            probes.push_back(probe);
    // These bring both phases themselves: the same two frame lists tell which captures have the
    // halo's light on and which have it off.
    for (const KitProbe& probe : LitSceneHaloProbes(kLitFrames, kDimmedFrames))
        probes.push_back(probe);
    return probes;
}

// Predicts the two-camera stack: the first camera's picture is inverted, while the cube of the
// second camera, drawn later, keeps its own colour in the middle of the picture.
std::vector<KitProbe> StackProbes()
{
    const LitSceneOverlay& overlay = GetLitSceneOverlay();
    // Half the cube's edge in pixels. The orthographic size is half the view's height in units and
    // so spans half the picture's height: an edge of 2 at size 5 and a height of 100 gives 1 / 5 *
    // 50 = 10. Adding 0.5 rounds to the nearest pixel.
    const int half = int(overlay.cubeEdge * 0.5f / overlay.orthographicSize * (kLitSceneHeight * 0.5f) + 0.5f);
    // The cube sits in the middle of the overlay camera's view, so its square is measured from the
    // centre of the picture and needs no projection of a position.
    const int cx = kLitSceneWidth / 2, cy = kLitSceneHeight / 2;
    std::vector<KitProbe> probes;
    for (KitProbe probe : ForwardProbes())
    {
        // The distance is tested on both axes, which leaves out a square four pixels larger than
        // the cube on each side. Probes beyond it still see the first camera's picture.
        if (std::abs(probe.x - cx) <= half + 4 && std::abs(probe.y - cy) <= half + 4)
            continue;
        // Applied to the kept probes alone; the cube's probes are added further down with their
        // colour as it is.
        for (uint8_t* c : {&probe.r, &probe.g, &probe.b})
            *c = uint8_t(255 - int(*c));
        probe.what += ", inverted";
        probes.push_back(probe);
    }
    // Rounds to the nearest byte without inverting, since the inverting effect belongs to the
    // camera below and has run before the cube is drawn.
    const auto channel = [](float v) { return uint8_t(v * 255.0f + 0.5f); };
    // The cube is unlit, so one capture with the sun and one without are enough. The points are
    // its centre and two on a diagonal half way to the corners, well inside its edges.
    for (int frame : {1, kLitSceneFrames})
        for (const std::array<int, 2>& offset : {std::array<int, 2>{0, 0}, std::array<int, 2>{-half / 2, -half / 2}, std::array<int, 2>{half / 2, half / 2}})
            probes.push_back(KitProbe{frame, cx + offset[0], cy + offset[1], channel(overlay.color.r), channel(overlay.color.g), channel(overlay.color.b), 255, 1,
                                      "the overlay camera's cube"});
    return probes;
}

// The forward scene's shapes through the sky camera, and the sky around them (unlit: the same
// with and without the sun).
std::vector<KitProbe> SkyProbes(bool sixSided)
{
    // Passing the sky camera makes the shapes' probes use its position and field of view. Without
    // it they would be projected through the forward scene's camera and miss the shapes.
    std::vector<KitProbe> probes = LitSceneProbes(false, false, kLitFrames, kDimmedFrames, &GetLitSkyCamera());
    for (const KitProbe& probe : LitSkyProbes(sixSided, {1, CaptureOf(kLitDimFrame - 1), kLitSceneFrames}))
        probes.push_back(probe);
    return probes;
}
// The flag picks the expected sky: true for the six coloured faces, false for the colour of each
// direction. It must match the sky that the row's writer asks for.
std::vector<KitProbe> SkyboxProbes() { return SkyProbes(true); }
std::vector<KitProbe> SkySphereProbes() { return SkyProbes(false); }

// The line expected in the player's log from the dimmer. It has to stand above the rows: objects
// in one source file are initialized in the order of their definitions, and the rows read it while
// being built.
const std::vector<std::string> kOutput = { "lit: frame 10 Sun intensity 0" };

// The fields are filled by position: name, summary, number of frames, size, writer, probes and
// expected output, followed by the settings this scene does not use. Reordering the fields of
// KitScene would shift the values in every row.
const KitScene kForward = {
    "forward",
    "a perspective camera over a ground plane, a red cube and a white sphere lit forward by a directional light, two point lights and a spot light (one per-pixel light a draw), the directional light turned off by a behaviour at frame 10",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteForward, &ForwardProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// Uses the same frames and expected output as the forward row, because the dimmer runs whichever
// way the shapes are lit.
const KitScene kVertexLit = {
    "vertex-lit",
    "the same scene drawn by the lit shader's vertex-lit fallback: all four lights per vertex",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteVertexLit, &VertexLitProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// Builds the row in a function so that a setting can be assigned by name after the positional
// part, while the finished row is still a constant.
KitScene MakeShadows()
{
    KitScene scene = {
        "shadows",
        "the forward scene with the directional light behind the shapes casting hard shadows towards the camera through its four cascades collected into the camera's screen-space shadow mask, the directional light turned off at frame 10",
        kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteShadows, &ShadowProbes, kOutput,
        nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
    };
    // The writer only makes the light cast shadows; this is the setting of the run that goes with
    // it. ShadowProbes expects the shadows in the picture.
    scene.shadows = true;
    return scene;
}
const KitScene kShadows = MakeShadows();

// The order of the effects matters to the expected values: a channel of 200 inverted and then
// halved is 27, whereas halved first it would end at 155.
const KitScene kImageEffect = {
    "image-effect",
    "the forward scene through two image effects on its camera: the picture inverted, then halved",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteImageEffect, &ImageEffectProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// Covers the hand-over between two cameras: the effect has to be finished on the first camera's
// picture before the second draws over it, or the cube would come out inverted.
const KitScene kStack = {
    "stack",
    "the forward scene's camera with an inverting image effect and a depth-only orthographic camera over it drawing an unlit cube: one camera stack through an intermediate",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteStack, &StackProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// The quad is drawn before the inversion at the end of the camera's rendering, so both it and the
// scene are expected inverted. This is the reverse of the stack row, whose cube keeps its colour.
const KitScene kCommandBuffer = {
    "command-buffer",
    "the forward scene's camera with two command buffers of a behaviour's: a yellow quad drawn after the opaque objects, and the picture copied into a temporary render texture and blitted back inverted at the end of the camera's rendering",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteCommandBuffer, &CommandBufferProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// Has its own output list, because a second dimmer reports the halo lamp in the same frame as the
// sun. A change to the dimmer's text must be made here as well as in kOutput.
const KitScene kHalo = {
    "halo",
    "the forward scene with a point light lighting nothing that draws a halo over the background in the upper left, switched off by a behaviour at frame 10, and a flare layer on the camera",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteHalo, &HaloProbes, { "lit: frame 10 Sun intensity 0", "lit: frame 10 Halo Lamp enabled 0" },
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// The camera differs from the forward scene's, so the positions of the forward probes do not fit
// this picture; SkyProbes recomputes them.
const KitScene kSkybox = {
    "skybox",
    "the forward scene seen from further back with a wider view, its camera clearing to a six-sided skybox of six colours drawn around it after the shapes",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteSkybox, &SkyboxProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// Shares the camera and the shapes' probes with the skybox row. What differs is the sky and the
// way its colour is predicted for each probe.
const KitScene kSkySphere = {
    "sky-sphere",
    "the skybox scene with a one-pass sky drawn over the sky sphere, each pixel the colour of its direction from the camera",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteSkySphere, &SkySphereProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// One row per variant; a new one adds its row here and its name to lit_scenes in
// CMakeLists.txt.
const KitScene kDepth = {
    "depth",
    "the forward scene's camera asking for its depth and depth-normals textures (far plane 20), shown through an image effect as linear depth in grey",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteDepth, &DepthProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// A pixel at rest shows 0.5, about 128. The scale of 8 makes small motions visible but limits the
// range: 0.5 + 8 * 0.0625 is already 1, so a larger motion would be cut off.
const KitScene kMotion = {
    "motion",
    "the forward scene's camera asking for depth and motion vectors, its cube moved 0.25 units along -x each frame, shown through an image effect as 0.5 + 8 x the motion in red and green",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteMotion, &MotionProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// Its probes start at capture 2 where the forward ones start at 1, as the particle and its light
// are missing from the first picture.
const KitScene kParticleLights = {
    "particle-lights",
    "the forward scene with one particle at rest in front of the cube carrying a real-time point light of its lights module (the template light disabled), in the particle's magenta, lighting the ground about it",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteParticleLights, &ParticleLightProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// The number is the probe's time slicing mode: 2 refreshes the whole probe every frame, 1 one face
// a frame. The matching probe function has to be given the same number.
bool WriteProbe(KitSceneBuilder& builder, std::string& error) { return WriteProbeRoom(builder, 2, error); }
bool WriteProbeFaces(KitSceneBuilder& builder, std::string& error) { return WriteProbeRoom(builder, 1, error); }
// The last argument turns on deferred shading. The mode stays 2, so the room can be checked with
// the same probes as the forward one.
bool WriteDeferredProbe(KitSceneBuilder& builder, std::string& error) { return WriteProbeRoom(builder, 2, error, true); }
// Serves both the forward and the deferred probe rows, which are thereby held to the same expected
// colours.
std::vector<KitProbe> ProbeProbes() { return ProbeRoomProbes(2); }
std::vector<KitProbe> ProbeFacesProbes() { return ProbeRoomProbes(1); }

// Makes the rows of the probe room, which share their frame count, picture size and empty output
// list. The room has no dimmer, so no log line is expected.
KitScene MakeProbeScene(const char* name, const char* summary, bool (*write)(KitSceneBuilder&, std::string&), std::vector<KitProbe> (*probes)())
{
    KitScene scene = {
        name, summary, kProbeRoomFrames, kLitSceneWidth, kLitSceneHeight, write, probes, {},
        nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
    };
    // Set for all the probe room's rows. The mirror sphere's expected colours come from a probe
    // that is refreshed while the scene runs.
    scene.realtimeReflectionProbes = true;
    return scene;
}
const KitScene kProbe = MakeProbeScene("probe",
    "a closed room of six coloured walls and a mirror sphere reflecting them through a realtime reflection probe at its centre, refreshed every frame without time slicing",
    &WriteProbe, &ProbeProbes);
// Shares ProbeProbes with the row above, so the deferred reflections pass has to give what the
// forward drawing gives.
const KitScene kDeferredProbe = MakeProbeScene("deferred-probe",
    "the probe room drawn by deferred shading: the mirror sphere's G-buffer holds its colour as specular, and the deferred reflections pass draws the probe into it",
    &WriteDeferredProbe, &ProbeProbes);
// With one face a frame the six faces take several frames to fill, which is why this row has
// probes of its own.
const KitScene kProbeFaces = MakeProbeScene("probe-faces", "the probe room with its probe refreshed one face a frame (time slicing mode 1)", &WriteProbeFaces,
    &ProbeFacesProbes);

// The false before the path is particleLights. The writers for the other paths differ from this
// one in the last argument, and the shadowed ones in the second flag too.
bool WriteForwardAll(KitSceneBuilder& builder, std::string& error)
{
    return WriteLitScene(builder, false, false, error, LitSceneEffects::None, LitSceneSky::None, false, LitScenePath::ForwardAllPixel);
}
bool WriteDeferred(KitSceneBuilder& builder, std::string& error)
{
    return WriteLitScene(builder, false, false, error, LitSceneEffects::None, LitSceneSky::None, false, LitScenePath::Deferred);
}
// Needs no probe function of its own: the row reuses DeferredProbes, since both paths light the
// same scene with the same lights.
bool WritePrePass(KitSceneBuilder& builder, std::string& error)
{
    return WriteLitScene(builder, false, false, error, LitSceneEffects::None, LitSceneSky::None, false, LitScenePath::PrePass);
}
// The forward frame's own formula within 2; the deferred paths' light buffers and G-buffer
// targets round more: within 3.
std::vector<KitProbe> ForwardAllProbes() { return LitScenePixelLightProbes(kLitFrames, kDimmedFrames, 2); }
// Used by the deferred and pre-pass rows and by both HDR rows, so a change to the tolerance
// loosens or tightens all four.
std::vector<KitProbe> DeferredProbes() { return LitScenePixelLightProbes(kLitFrames, kDimmedFrames, 3); }
// The second flag adds the shadows. It goes with the trailing true in the probe functions below.
bool WriteShadowsAll(KitSceneBuilder& builder, std::string& error)
{
    return WriteLitScene(builder, false, true, error, LitSceneEffects::None, LitSceneSky::None, false, LitScenePath::ForwardAllPixel);
}
bool WriteDeferredShadows(KitSceneBuilder& builder, std::string& error)
{
    return WriteLitScene(builder, false, true, error, LitSceneEffects::None, LitSceneSky::None, false, LitScenePath::Deferred);
}
// Keeps the tolerance of 2 that the unshadowed forward reference has; the deferred one below keeps
// its 3.
std::vector<KitProbe> ShadowsAllProbes() { return LitScenePixelLightProbes(kLitFrames, kDimmedFrames, 2, true); }
std::vector<KitProbe> DeferredShadowsProbes() { return LitScenePixelLightProbes(kLitFrames, kDimmedFrames, 3, true); }

// The reference for the deferred rows: the same lights and shapes through the forward path. If
// this row fails along with them, the scene or its formula is the likelier cause than a deferred
// pass.
const KitScene kForwardAll = {
    "forward-all",
    "the forward scene with every light per pixel and a fifth, a point light beside the sphere that leaves the sphere's layer out: the deferred variants' reference",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteForwardAll, &ForwardAllProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// The light that leaves out the sphere's layer matters most here, since lights are drawn into a
// buffer after the shapes and the layer has to be respected there as well.
const KitScene kDeferred = {
    "deferred",
    "the forward-all scene drawn by deferred shading: the G-buffer, each light into the light buffer, the final copy",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteDeferred, &DeferredProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

const KitScene kPrePass = {
    "prepass",
    "the forward-all scene drawn by the light pre-pass: normals, each light into the light buffer, the shapes again reading it",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WritePrePass, &DeferredProbes, kOutput,
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// Makes the HDR twin of a row. Writer and probes are those of the ordinary row, so the scene data
// is the same and the floating-point light buffer must give the same picture within the same
// tolerance.
KitScene MakeHDR(const char* name, const char* summary, bool (*write)(KitSceneBuilder&, std::string&))
{
    KitScene scene = {
        name, summary, kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, write, &DeferredProbes, kOutput,
        nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
    };
    // The one difference from the ordinary rows, and a setting of the run, not of the written
    // scene.
    scene.hdr = true;
    return scene;
}
const KitScene kDeferredHDR = MakeHDR("deferred-hdr",
    "the deferred scene on HDR tiers: the camera's floating-point target is the light buffer, lights add into it and no final copy runs", &WriteDeferred);
const KitScene kPrePassHDR = MakeHDR("prepass-hdr", "the prepass scene on HDR tiers: a floating-point light buffer the lights add into", &WritePrePass);

// Makes the rows that have every light per pixel and shadows as well. The writer has to be one
// that passes true for shadows, since this function sets up the run alone.
KitScene MakeShadowed(const char* name, const char* summary, bool (*write)(KitSceneBuilder&, std::string&), std::vector<KitProbe> (*probes)())
{
    KitScene scene = {
        name, summary, kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, write, probes, kOutput,
        nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
    };
    scene.shadows = true;
    return scene;
}
const KitScene kShadowsAll = MakeShadowed("shadows-all",
    "the forward-all scene with the shadows scene's directional light casting hard shadows through its cascades' screen-space mask: deferred-shadows' reference",
    &WriteShadowsAll, &ShadowsAllProbes);
// Compared with shadows-all it changes where the shadow mask is read: in the directional light's
// own pass instead of while the shapes are drawn.
const KitScene kDeferredShadows = MakeShadowed("deferred-shadows",
    "the shadows-all scene drawn by deferred shading: the directional light's cascades collected against the deferred depth copy and read by its light pass",
    &WriteDeferredShadows, &DeferredShadowsProbes);

// The lod variant is checked by its count probes alone.
std::vector<KitProbe> NoPixelProbes() { return {}; }
// The pixel probe function returns an empty list, so the row's check rests on the count probes set
// below.
KitScene MakeLOD()
{
    KitScene scene = {
        "lod",
        "a LOD group of a red sphere and a green cube cross-fading by dither while a behaviour moves the camera back a step each frame: the sphere, the cross-fade, the cube, then nothing",
        kLitLODFrames, kLitSceneWidth, kLitSceneHeight, &WriteLitLODScene, &NoPixelProbes, {},
        nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
    };
    // Set in this row alone. The bias scales the size at which a level is chosen, so another value
    // would move the switches to other frames than the count probes expect.
    scene.lodBias = 1.0f;
    scene.countProbes = &LitLODCountProbes;
    return scene;
}
const KitScene kLOD = MakeLOD();

// Checked in two ways, by single pixels and by counts. The expected output is empty, because its
// behaviour is not the dimmer.
KitScene MakeLines()
{
    KitScene scene = {
        "lines",
        "an orthographic camera over line renderers (an open line with rounded corners and caps coloured red to green, a looped square, a line in local space under a turned transform) and a trail behind an object a behaviour turns round a circle",
        kLitLinesFrames, kLitSceneWidth, kLitSceneHeight, &WriteLitLinesScene, &LitLinesProbes, {},
        nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
    };
    scene.countProbes = &LitLinesCountProbes;
    return scene;
}
const KitScene kLines = MakeLines();

// Its writer and probes come from the lightmapped scene's own code, and its output list is empty:
// the forward scene's dimmer line is not expected here.
const KitScene kLightmapped = {
    "lightmapped",
    "the ground and the cube lit from a baked lightmap (the ambient and a baked point light) and by a mixed directional light through the lightmap's baked shadow mask, the sphere lit by a grid of baked light probes while a behaviour moves it along the grid",
    kLitSceneFrames, kLitSceneWidth, kLitSceneHeight, &WriteLitLightmappedScene, &LitLightmappedProbes, {},
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// Uses its own frame count, shared with the gi-off row, so the two can be compared capture by
// capture.
const KitScene kGI = {
    "gi",
    "a room of a white floor, a white back wall and a red side wall lit by realtime GI: a directional light on the red wall, its bounce reddening the floor beside it, the flat ambient as the environment, and a sphere lit by the realtime light probes",
    kLitGIFrames, kLitSceneWidth, kLitSceneHeight, &WriteLitGIScene, &LitGIProbes, {},
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// The counterpart of the gi row: the same room without the bounce. Its probes follow the forward
// formula, so red on the floor beside the wall would fail here and is required there.
const KitScene kGIOff = {
    "gi-off",
    "a room of a white floor, a white back wall and a red side wall baked for realtime GI, with realtime lightmaps off: every surface and the sphere lit by the forward formula over the flat ambient, without bounce",
    kLitGIFrames, kLitSceneWidth, kLitSceneHeight, &WriteLitGIOffScene, &LitGIOffProbes, {},
    nullptr, false, false, nullptr, nullptr, nullptr, nullptr, {}, 1,
};

// The one list that lookup and naming use: a row defined above but left out here cannot be found.
// Its order is the order of the printed names and need not follow the definitions.
const KitScene* const kScenes[] = {
    &kForward,
    &kVertexLit,
    &kShadows,
    &kImageEffect,
    &kStack,
    &kCommandBuffer,
    &kHalo,
    &kDepth,
    &kMotion,
    &kSkybox,
    &kSkySphere,
    &kParticleLights,
    &kProbe,
    &kProbeFaces,
    &kLOD,
    &kForwardAll,
    &kDeferred,
    &kPrePass,
    &kShadowsAll,
    &kDeferredShadows,
    &kDeferredHDR,
    &kPrePassHDR,
    &kDeferredProbe,
    &kLines,
    &kLightmapped,
    &kGI,
    &kGIOff,
};
} // namespace

// The row is a constant that lives as long as the program, so the caller does not own it and must
// not free it.
const KitScene* FindLitScene(const char* name)
{
    return FindSceneIn(kScenes, std::size(kScenes), name);
}

// Reads the same table as the lookup, so every name listed can be found.
std::string LitSceneNames()
{
    return SceneNamesIn(kScenes, std::size(kScenes));
}
