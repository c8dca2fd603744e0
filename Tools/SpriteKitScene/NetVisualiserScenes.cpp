// The networked visualiser scenes: a kit camera of 16 pixels a unit and the session behaviour,
// host or client (Scripts/Game/NetVisualiserSession.h). The client's capture shows the lines of its
// copy's transform visualiser: white from the copy's spawn point to the received target, yellow
// along the copy's right direction, green along the received rotation (NetVisualiserShapes.h),
// each probed inside its ends, beside it and past its far end. The host's shows none of them:
// nothing reaches its visualiser's target.

#include "Tools/SpriteKitScene/NetVisualiserScenes.h"

#include "Scripts/Game/NetVisualiserSession.h"
#include "Scripts/Game/NetVisualiserShapes.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Tools/SpriteKitScene/KitProbes.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace GameNames;

constexpr int kWidth = 96, kHeight = 64;
constexpr KitTexel kBackground = {30, 30, 40, 255};
const KitView kView = {kWidth, kHeight, kNetVisualiserCameraX, kNetVisualiserCameraY, kNetVisualiserPixelsPerUnit};
constexpr int kHostFrames = 34;
constexpr int kClientFrames = 24;
// Between the client's target frame and its leaving.
constexpr int kProbedFrame = 12;

int32_t s_HostPort = 0;

bool WriteSide(KitSceneBuilder& builder, bool host, std::string& error)
{
    Pennaro::pnroCamera* camera =
        builder.AddKitCamera("Camera", kView.x, kView.y, kNetVisualiserPixelsPerUnit, kBackground, kWidth, kHeight);
    auto* session = camera != nullptr ? builder.AddScript<Game::NetVisualiserSession>(builder.AddGameObject("Session", Vector3f(0.0f, 0.0f, 0.0f)))
                                      : nullptr;
    if (session == nullptr)
    {
        error = "the session behaviour could not be added";
        return false;
    }
    session->isHost = host;
    session->hostPort = s_HostPort;
    return true;
}

bool WriteHost(KitSceneBuilder& builder, std::string& error)
{
    return WriteSide(builder, true, error);
}

bool WriteClient(KitSceneBuilder& builder, std::string& error)
{
    return WriteSide(builder, false, error);
}

uint8_t Byte(float channel)
{
    return uint8_t(std::lround(channel * 255.0f));
}

struct Line
{
    float x0, y0, x1, y1;
    KitTexel colour;
    const char* name;
};

// Spawn point, target and the two rotation lines' ends, as the visualiser draws them.
std::vector<Line> Lines()
{
    const float x = kNetVisualiserSpawnX, y = kNetVisualiserSpawnY;
    const float radians = kNetVisualiserTargetAngle * 3.14159265f / 180.0f;
    return {
        {x, y, kNetVisualiserTargetX, kNetVisualiserTargetY, {255, 255, 255, 255}, "the target line"},
        {x, y, x + 1.0f, y, {255, Byte(0.92156863f), Byte(0.015686275f), 255}, "the copy's right direction"},
        {x, y, x + std::cos(radians), y + std::sin(radians), {0, 255, 0, 255}, "the received rotation"},
    };
}

// The pixel a world point lies in (the scene's points lie on pixel centres).
int PixelX(float x)
{
    return int(std::floor(kWidth * 0.5f + (x - kView.x) * kView.pixelsPerUnit));
}

int PixelY(float y)
{
    return int(std::floor(kHeight * 0.5f + (y - kView.y) * kView.pixelsPerUnit));
}

// Along each line (horizontal or vertical): inside its ends in its colour (or the background),
// beside it and past its far end the background.
std::vector<KitProbe> ProbesOf(bool drawn)
{
    std::vector<KitProbe> probes;
    auto add = [&](int px, int py, KitTexel colour, const std::string& what) {
        probes.push_back({kProbedFrame, px, py, colour.r, colour.g, colour.b, colour.a, 0, what});
    };
    for (const Line& line : Lines())
    {
        const int x0 = PixelX(line.x0), y0 = PixelY(line.y0);
        const int x1 = PixelX(line.x1), y1 = PixelY(line.y1);
        const int dx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, dy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
        const int length = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        const KitTexel inside = drawn ? line.colour : kBackground;
        for (int at : {2, length / 2, length - 2})
            add(x0 + dx * at, y0 + dy * at, inside, std::string(line.name) + " at " + std::to_string(at) + " pixels");
        const int mx = x0 + dx * (length / 2), my = y0 + dy * (length / 2);
        add(mx + dy * 2, my + dx * 2, kBackground, std::string("beside ") + line.name);
        add(mx - dy * 2, my - dx * 2, kBackground, std::string("beside ") + line.name + " (other side)");
        add(x0 + dx * (length + 3), y0 + dy * (length + 3), kBackground, std::string("past ") + line.name);
    }
    return probes;
}

std::vector<KitProbe> HostProbes()
{
    return ProbesOf(false);
}

std::vector<KitProbe> ClientProbes()
{
    return ProbesOf(true);
}
} // namespace

void SetNetVisualiserHostPort(int32_t port)
{
    s_HostPort = port;
}

extern const KitScene kNetVisualiserHostScene = {
    "net-visualiser-host",
    "the host of a networked game (on --net-port): its synchronised body with the transform visualiser, moved once the client is ready",
    kHostFrames, kWidth, kHeight, &WriteHost, &HostProbes, {}, nullptr,
};

extern const KitScene kNetVisualiserClientScene = {
    "net-visualiser-client",
    "the client of a networked game: its copy's transform visualiser draws its lines",
    kClientFrames, kWidth, kHeight, &WriteClient, &ClientProbes, {}, nullptr,
};
