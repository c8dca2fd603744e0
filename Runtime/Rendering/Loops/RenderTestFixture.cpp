/*
 * Builds small hand-made scenes for render loop tests: shaders with chosen pass tags, materials,
 * and render nodes whose draw callback records an index instead of drawing. The constructor
 * installs the fixture's device and, if needed, a global pass context; the destructor takes
 * everything down in dependency order. Nodes go to whichever queue m_NodeQueue points at, the
 * fixture's own or one inside the cull results' snapshot, so that choice comes before adding
 * nodes. InitContext then hands the same queue and cull results to the loop under test.
 */
#include "Runtime/Rendering/Loops/RenderTestFixture.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/RenderNodes/RenderSceneSnapshot.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SharedMaterialData.h"

#include <cstring>

// Static because the draw callback is a plain function pointer with no fixture to reach. The
// constructor empties it, so indices from an earlier test don't carry over.
std::vector<uint32_t> RenderTestFixture::s_Draws;

RenderTestFixture::RenderTestFixture()
    : m_Queue(kMemTempJobAlloc)
{
    SetGfxDevice(&m_Device);
    // A context that already exists is used as it is, and m_OwnsPassContext makes the destructor
    // destroy only one created here.
    if (GetDefaultPassContextIfAny() == nullptr)
    {
        ShaderPassContext::CreateGlobal();
        m_OwnsPassContext = true;
    }
    s_Draws.clear();
    m_Results.sceneCullingParameters.cullLights = 1;
}

RenderTestFixture::~RenderTestFixture()
{
    ReleaseSnapshotQueue();
    // Nodes hold raw pointers to the material entries deleted below, so the queue is emptied
    // first.
    m_Queue.SetNodeCount(0);
    m_Queue.SetProjectorNodeCount(0);
    m_Queue.GetNodes().clear();
    // Pays back the one reference AddNode acquired for each node with a material.
    for (SharedMaterialData* data : m_Acquired)
        SharedObject::Release(data);
    for (RenderNodeMaterial* materials : m_NodeMaterials)
        delete materials;
    // Instance IDs are kept rather than pointers, so an object the test has already destroyed is
    // looked up as null and skipped.
    for (int id : m_ObjectIDs)
        if (Object* object = Object::IDToPointer(id))
            Object::DestroyObject(object);
    if (m_OwnsPassContext)
        ShaderPassContext::DestroyGlobal();
    // The cameras give their persistent shadow maps back to the pool, then the pool's textures,
    // which hold this device's surfaces, go with it: a later test's device must not free them.
    for (int id : m_MadeIDs)
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
    m_MadeIDs.clear();
    GetRenderBufferManager().GetTextures().Cleanup();
    SetGfxDevice(nullptr);
}

// Fills one subshader with one pass per light mode, in the given order, so a pass index equals its
// index in lightModes. An empty mode leaves the pass without a light mode tag. passFlags may be
// shorter or hold nulls: with two modes and one flag, the second pass gets no flag tag.
Shader& RenderTestFixture::MakeShader(const std::vector<const char*>& lightModes, const char* queue, const std::vector<const char*>& passFlags,
                                      bool shadowSupport)
{
    Shader& shader = *CreateObjectFromCode<Shader>();
    m_ObjectIDs.push_back(shader.GetInstanceID());
    SerializedShader& parsed = *shader.GetParsedForm();
    parsed.m_Name = "Test/Render";
    SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
    if (queue != nullptr)
        subShader.m_Tags.tags[kTagQueue] = ShaderTags::FindTagID(queue);
    for (size_t i = 0; i < lightModes.size(); ++i)
    {
        const char* mode = lightModes[i];
        SerializedPass& pass = subShader.m_Passes.emplace_back();
        pass.m_State.m_Name = mode;
        if (*mode != 0)
            pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::FindTagID(mode);
        if (i < passFlags.size() && passFlags[i] != nullptr)
            pass.m_State.m_Tags.tags[kTagPassFlags] = ShaderTags::FindTagID(passFlags[i]);
        // The comparison is case-sensitive, so the mode must be spelled in capitals for the tag to
        // be set.
        if (shadowSupport && std::strcmp(mode, "FORWARDADD") == 0)
            pass.m_State.m_Tags.tags[kTagShadowSupport] = ShaderTags::FindTagID("true");
        // Bits 1 and 2 of the mask match the two program slots that get a subprogram below.
        pass.m_ProgramMask = 0x6;
        pass.m_Programs[1].m_SubPrograms.emplace_back();
        pass.m_Programs[2].m_SubPrograms.emplace_back();
    }
    shader.EnsureBuilt();
    return shader;
}

Material& RenderTestFixture::MakeMaterial(Shader& shader)
{
    Material& material = *Material::CreateMaterial(shader, 0);
    m_ObjectIDs.push_back(material.GetInstanceID());
    return material;
}

void RenderTestFixture::RecordDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
{
    s_Draws.push_back(nodeIndex);
}

// The returned reference holds only until the next node is added, since growing the array may move
// it. A null material leaves the node with no materials and a count of zero.
RenderNode& RenderTestFixture::AddNode(Material* material, const Vector3f& position, uint32_t sortKey)
{
    dynamic_array<RenderNode>& nodes = m_NodeQueue->GetNodes();
    nodes.resize_uninitialized(nodes.size() + 1);
    RenderNode& node = nodes.back();
    // The resize leaves the new element uninitialized, so fields not set below would otherwise
    // hold garbage.
    std::memset(static_cast<void*>(&node), 0, sizeof(node));
    node.worldMatrix.SetIdentity();
    node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
    node.sortKey = sortKey;
    node.sortingGroupWord = kNoSortingGroup;
    node.lightmapIndex = 0xFFFF;
    node.lightmapIndexDynamic = 0xFFFF;
    node.draw = &RecordDraw;
    if (material != nullptr)
    {
        // The node only borrows this entry. It lives on the heap, so its address stays good when
        // the node array grows, and the two lists let the destructor release the data and delete
        // the entry.
        RenderNodeMaterial* entry = new RenderNodeMaterial{ material->AcquireSharedMaterialData(), -1 };
        m_Acquired.push_back(entry->sharedData);
        m_NodeMaterials.push_back(entry);
        node.materials = entry;
        node.materialCount = 1;
    }
    // The count becomes the whole array size, custom nodes included, so ordinary nodes must all be
    // added before the first custom one.
    m_NodeQueue->SetNodeCount(uint32_t(nodes.size()));
    return node;
}

// Custom nodes sit behind the ordinary ones and are counted apart. With two ordinary nodes,
// AddNode raises the count to 3, then it is put back to 2 and the projector count becomes 1.
RenderNode& RenderTestFixture::AddCustomNode(int32_t queue)
{
    const uint32_t count = m_NodeQueue->GetNodeCount();
    RenderNode& node = AddNode(nullptr, Vector3f(0, 0, 0));
    m_NodeQueue->SetNodeCount(count);
    m_NodeQueue->SetProjectorNodeCount(m_NodeQueue->GetProjectorNodeCount() + 1);
    node.nodeKind = kRenderNodeProjector;
    node.layer = uint32_t(queue);
    return node;
}

// The context keeps pointers to the camera, results and current queue, so a later switch of queue
// does not reach it.
void RenderTestFixture::InitContext(RenderLoopContext& context, Camera& camera)
{
    context.camera = &camera;
    context.cullResults = &m_Results;
    context.queue = m_NodeQueue;
    SetupRenderLoopCameraParams(context, false);
}

// Nodes added earlier stay behind in the fixture's own queue.
void RenderTestFixture::UseSnapshotQueue()
{
    m_NodeQueue = &m_Results.GetOrCreateRenderSceneSnapshot()->queues[0];
}

// Does nothing while the fixture's own queue is in use, so the destructor can call it
// unconditionally.
void RenderTestFixture::ReleaseSnapshotQueue()
{
    if (m_NodeQueue == &m_Queue)
        return;
    m_NodeQueue->SetNodeCount(0);
    m_NodeQueue->SetProjectorNodeCount(0);
    m_NodeQueue->GetNodes().clear();
    // Repointed before the snapshot is released, so m_NodeQueue is not left aimed at a queue
    // inside it.
    m_NodeQueue = &m_Queue;
    m_Results.ReleaseRenderSceneSnapshot();
}
