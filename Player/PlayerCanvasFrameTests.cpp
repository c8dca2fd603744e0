// One player frame over canvases as the player loop runs it, on the recording device: the two
// rect-transform cells, the canvas update (camera canvases placed, then the script side's
// will-render event, then each listed canvas updated), the emission into the cameras, then per
// display its cameras, its overlay pass and its GUI repaint. The module's own cells and hooks run
// inside notes that say what they found done; the device's calls show the draws between them.
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/UI/CanvasSceneTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // What happened, in order: notes and the device's calls (by their index in its record).
    struct Note
    {
        size_t deviceCall;
        std::string text;
    };
    std::vector<Note> s_Notes;
    const NullGfxDevice* s_Device = nullptr;
    void Write(std::string text) { s_Notes.push_back(Note{ s_Device->Calls().size(), std::move(text) }); }

    UI::Canvas* s_CameraCanvas = nullptr;
    UI::Canvas* s_OverlayCanvas = nullptr;
    Camera* s_Camera = nullptr;

    // Canvases whose renderers' changes wait for their update.
    int WaitingCanvases()
    {
        UI::CanvasManager& manager = *UI::GetCanvasManagerPtr();
        int waiting = 0;
        for (UI::Canvas* canvas : manager.GetCanvases())
            waiting += manager.GetPendingRenderers(*canvas).empty() ? 0 : 1;
        return waiting;
    }

    // The script side of the UI module: its will-render event, which the canvas update raises.
    class CanvasScript : public Tarnix::Object
    {
        TARNIX_CLASS(CanvasScript, Tarnix::Object)

    public:
        static void SendWillRenderCanvases() { Write("will render: " + std::to_string(WaitingCanvases()) + " canvases waiting"); }
    };

    // The installed cells and hooks, each run inside a note of what it left.
    PlayerLoopFunctionTable s_Installed;
    int s_EarlyRectCell = -1, s_LateRectCell = -1;

    std::string OverlaySize()
    {
        const Vector2f size = static_cast<UI::RectTransform*>(s_OverlayCanvas->GetGameObject().GetTransformPtr())->GetSizeDelta();
        return std::to_string(int(size.x)) + " x " + std::to_string(int(size.y));
    }
    void EarlyRectTransforms()
    {
        s_Installed.systems[s_EarlyRectCell]();
        Write("early rect transforms: overlay " + OverlaySize());
    }
    void LateRectTransforms()
    {
        s_Installed.systems[s_LateRectCell]();
        Write("late rect transforms: overlay " + OverlaySize());
    }
    void PlaceCameraCanvases()
    {
        s_Installed.canvasUpdateA();
        Write("camera canvases placed: z " + std::to_string(int(s_CameraCanvas->GetGameObject().GetTransformPtr()->GetPosition().z)));
    }
    void UpdateCanvases()
    {
        s_Installed.canvasUpdateB();
        Write("canvases updated: " + std::to_string(WaitingCanvases()) + " waiting");
    }
    size_t EmittedIntoCamera()
    {
        const IntermediateRenderers* list = IntermediateRendererManager::Get().FindCameraRenderers(s_Camera->GetInstanceID());
        return list != nullptr ? list->GetCount() : 0;
    }
    void EmitOffscreen()
    {
        s_Installed.canvasGeometryA();
        Write("off-screen emission: " + std::to_string(EmittedIntoCamera()) + " in the camera");
    }
    void EmitOnscreen()
    {
        s_Installed.canvasGeometryB();
        Write("on-screen emission: " + std::to_string(EmittedIntoCamera()) + " in the camera");
    }
    void RenderOverlays(int display)
    {
        Write("overlays " + std::to_string(display));
        s_Installed.displayRender(display);
    }

    class RecordingGUI : public IIMGUI
    {
    public:
        bool DoOnGUI(int, ControlIDList&, int, int, ScriptingMethodPtr, int32_t) override { return false; }
        void LinkBehaviour(ListNode<MonoBehaviour>&) override {}
        ScriptingClassPtr GetGUIStyleClass() override { return nullptr; }
        uint32_t GetDisplayMask(ScriptingClassPtr) override { return 1; }
        ControlIDListHandle CreateControlIDList() override { return ControlIDListHandle{ nullptr, nullptr }; }
        void RepaintDisplay(int display) override { Write("GUI repaint " + std::to_string(display)); }
    };

    class PlayerCanvasFrameTests : public CanvasSceneFixture
    {
    protected:
        void SetUp() override
        {
            CanvasSceneFixture::SetUp();
            s_Device = &m_Device;
            m_SavedTable = GetPlayerLoopFunctionTable();
            m_SavedGUI = GetIIMGUI();
            SetIIMGUI(&m_GUI);
            PlayerLoopFunctionTable& table = GetPlayerLoopFunctionTable();
            table = PlayerLoopFunctionTable{};
            InstallPlayerLoopSystems();
            s_Installed = table;
            // Only the canvas cells and the frame's rendering run, the canvas ones noted.
            table = PlayerLoopFunctionTable{};
            s_EarlyRectCell = GetPlayerLoopCellIndex("EarlyUpdate/UpdateCanvasRectTransform");
            s_LateRectCell = GetPlayerLoopCellIndex("PostLateUpdate/UpdateCanvasRectTransform");
            table.systems[s_EarlyRectCell] = &EarlyRectTransforms;
            table.systems[s_LateRectCell] = &LateRectTransforms;
            for (const char* name : { "PostLateUpdate/PlayerUpdateCanvases", "PostLateUpdate/PlayerEmitCanvasGeometry", "PostLateUpdate/FinishFrameRendering" })
            {
                const int cell = GetPlayerLoopCellIndex(name);
                table.systems[cell] = s_Installed.systems[cell];
            }
            table.canvasUpdateA = &PlaceCameraCanvases;
            table.canvasUpdateB = &UpdateCanvases;
            table.canvasGeometryA = &EmitOffscreen;
            table.canvasGeometryB = &EmitOnscreen;
            table.displayRender = &RenderOverlays;
            s_Notes.clear();
        }
        void TearDown() override
        {
            IntermediateRendererManager::Get().ClearAll();
            GetPlayerLoopFunctionTable() = m_SavedTable;
            PlayerLoop::Cleanup();
            SetIIMGUI(m_SavedGUI);
            CanvasSceneFixture::TearDown();
            s_Device = nullptr;
        }

        // The notes with the device's camera renders, stencil clears and draws in their places.
        std::vector<std::string> Frame() const
        {
            std::vector<std::string> frame;
            size_t note = 0;
            const std::vector<std::string>& calls = m_Device.Calls();
            for (size_t call = 0; call <= calls.size(); ++call)
            {
                for (; note < s_Notes.size() && s_Notes[note].deviceCall == call; ++note)
                    frame.push_back(s_Notes[note].text);
                if (call == calls.size())
                    break;
                if (calls[call] == "BeginProfileEvent Camera.Render")
                    frame.push_back("camera renders");
                else if (calls[call].rfind("Clear 4 ", 0) == 0)
                    frame.push_back("stencil cleared");
                else if (calls[call].rfind("DrawBuffers ", 0) == 0)
                    frame.push_back("draw");
            }
            return frame;
        }

        PlayerLoopFunctionTable m_SavedTable;
        IIMGUI* m_SavedGUI = nullptr;
        RecordingGUI m_GUI;
    };
}

TEST_F(PlayerCanvasFrameTests, OneFrameRunsTheCanvasStepsInTheirOrder)
{
    GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
    m_Objects.push_back(cameraObject.GetInstanceID());
    s_Camera = static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    cameraObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, -100));
    UI::Canvas& world = MakeCanvas(nullptr, UI::kWorldSpace);
    MakeRenderer(world.GetGameObject());
    s_CameraCanvas = &MakeCanvas(nullptr, UI::kScreenSpaceCamera);
    s_CameraCanvas->SetCamera(s_Camera);
    s_CameraCanvas->SetPlaneDistance(10);
    // At the canvas's centre (made as an overlay of the 640 x 480 screen, it kept its world place).
    MakeRenderer(s_CameraCanvas->GetGameObject(), &MakeMaterial()).GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(0, 0, 0));
    s_OverlayCanvas = &MakeCanvas();
    MakeRenderer(s_OverlayCanvas->GetGameObject());
    // What the frame changes: the camera moved, the screen resized, two displays.
    cameraObject.GetTransformPtr()->SetPosition(Vector3f(0, 0, -50));
    m_Platform.screenWidth = 320;
    m_Platform.screenHeight = 240;
    m_Platform.displayCount = 2;
    m_Device.ClearCalls();

    TestLogCapture log;
    PlayerLoop();
    EXPECT_EQ(0u, log.Count()) << "nothing logged";
    const std::vector<std::string> expected = {
        "early rect transforms: overlay 320 x 240",
        "late rect transforms: overlay 320 x 240",
        "camera canvases placed: z -40",
        "will render: 3 canvases waiting",
        "canvases updated: 0 waiting",
        "off-screen emission: 0 in the camera",
        "on-screen emission: 2 in the camera",
        "camera renders", "draw", "draw",
        "overlays 0", "stencil cleared", "draw",
        "GUI repaint 0",
        "overlays 1",
        "GUI repaint 1",
    };
    EXPECT_EQ(expected, Frame());
}

void RegisterCanvasFrameScriptClasses()
{
    Tarnix::ClassBuilder<CanvasScript>(Tarnix::Image::Create("TrelmEngine.UIModule.dll"), "TrelmEngine", "Canvas")
        .Method("SendWillRenderCanvases", &CanvasScript::SendWillRenderCanvases);
}
