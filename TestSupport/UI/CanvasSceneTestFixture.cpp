/*
 * Builds small canvas scenes on a recording device and takes them down again. Each object made
 * here leaves its instance ID in m_Objects, which TearDown walks backwards. The shader, the
 * default material and the quad are created on first use and then shared by later calls in the
 * same test.
 */
#include "TestSupport/UI/CanvasSceneTestFixture.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Transform/Transform.h"

void CanvasSceneFixture::SetUp()
{
    SetGfxDevice(&m_Device);
    m_Device.SetRecording(true);
    ShaderPassContext::CreateGlobal();
    m_Platform.screenWidth = 640;
    m_Platform.screenHeight = 480;
}

// Objects go first, while the device and the global pass context still exist. The device is unset
// last because m_Device dies with the fixture and the global pointer would otherwise dangle.
void CanvasSceneFixture::TearDown()
{
    // Newest first, so a material goes before its shader and a child before its parent. Looking up
    // the ID yields null for an object that is already gone, which is then skipped.
    for (size_t i = m_Objects.size(); i-- > 0;)
        if (Object* object = Object::IDToPointer(m_Objects[i]))
        {
            if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
                GameObjectUtility::DestroyObjectFully(gameObject);
            else
                Object::DestroyObject(object);
        }
    ShaderPassContext::DestroyGlobal();
    SetGfxDevice(nullptr);
}

// Does not activate the object: MakeCanvas and MakeRenderer do that once their component is added,
// and a test calling this directly has to do it itself if it needs an active object.
GameObject& CanvasSceneFixture::MakeObject(const char* name, GameObject* parent)
{
    GameObject& object = GameObjectUtility::CreateGameObject(name, false, "RectTransform", nullptr);
    m_Objects.push_back(object.GetInstanceID());
    if (parent != nullptr)
        object.GetTransformPtr()->SetParent(parent->GetTransformPtr());
    return object;
}

UI::Canvas& CanvasSceneFixture::MakeCanvas(GameObject* parent, int32_t mode)
{
    GameObject& object = MakeObject("Canvas", parent);
    UI::Canvas& canvas = *static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(object, UI::Canvas::GetTypeStatic()));
    // The mode is stored before activation, so the canvas already has it when it becomes active.
    canvas.SetStoredRenderMode(mode);
    object.Activate();
    return canvas;
}

UI::CanvasRenderer& CanvasSceneFixture::MakeRenderer(GameObject& parent, Material* material)
{
    GameObject& object = MakeObject("Image", &parent);
    UI::CanvasRenderer& renderer = *static_cast<UI::CanvasRenderer*>(GameObjectUtility::AddComponent(object, UI::CanvasRenderer::GetTypeStatic()));
    object.Activate();
    renderer.SetMesh(&Quad());
    renderer.SetMaterialCount(1);
    if (material == nullptr)
    {
        // The default material is made once and reused, so renderers made without a material share
        // one; pass separate MakeMaterial() results to get different ones.
        if (m_Material == nullptr)
            m_Material = &MakeMaterial();
        material = m_Material;
    }
    renderer.SetMaterial(material, 0);
    return renderer;
}

Material& CanvasSceneFixture::MakeMaterial()
{
    if (m_Shader == nullptr)
    {
        m_Shader = CreateObjectFromCode<Shader>();
        m_Objects.push_back(m_Shader->GetInstanceID());
        SerializedShader& parsed = *m_Shader->GetParsedForm();
        parsed.m_Name = "Test/Canvas";
        SerializedPass& pass = parsed.m_SubShaders.emplace_back().m_Passes.emplace_back();
        // Mask 0x6 has bits 1 and 2 set, matching the two program entries, 1 and 2, that get a
        // subprogram below.
        pass.m_ProgramMask = 0x6;
        // As the shader writer tags a plain pass: drawn by the cameras' forward loop too.
        pass.m_State.m_Tags.tags[kTagLightMode] = kLightModeValueIDs[0];
        pass.m_Programs[1].m_SubPrograms.emplace_back();
        pass.m_Programs[2].m_SubPrograms.emplace_back();
        // Runs after the parsed form is filled in, and before the first material is created from
        // the shader.
        m_Shader->EnsureBuilt();
    }
    Material& material = *Material::CreateMaterial(*m_Shader, 0);
    m_Objects.push_back(material.GetInstanceID());
    return material;
}

Mesh& CanvasSceneFixture::Quad()
{
    if (m_Quad == nullptr)
    {
        m_Quad = CreateObjectFromCode<Mesh>();
        m_Objects.push_back(m_Quad->GetInstanceID());
        const Vector3f positions[4] = { { 0, 0, 0 }, { 10, 0, 0 }, { 0, 10, 0 }, { 10, 10, 0 } };
        m_Quad->SetVertices(positions, 4);
        // Two triangles, 0-1-2 and 2-1-3, share the diagonal from (10, 0) to (0, 10) and wind the
        // same way.
        const uint16_t indices[6] = { 0, 1, 2, 2, 1, 3 };
        EXPECT_TRUE(m_Quad->SetIndices(indices, 6, 0, 0, Mesh::kIndices16Bit, 0));
    }
    return *m_Quad;
}

int32_t CanvasSceneFixture::SlotOf(const CanvasSlotHandle& handle)
{
    // A detached handle gives -1, which no valid index equals, whatever its slotIndex still holds.
    return handle.IsAttached() ? handle.slotIndex : -1;
}
