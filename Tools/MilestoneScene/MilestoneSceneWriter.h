#pragma once
// MilestoneSceneWriter: makes the milestone scene's objects (MilestoneScene.h) and adds them to
// a scene file of a data folder writer: its four shaders (vertex colour, the same blended,
// sprites, the grab's inverse), their materials, the atlas texture (its pixels inline) and its two sprites, the
// quads' meshes, the rewritten mesh with its rewriter, the two sprite renderers and the two
// cameras, the scene's render settings (with fog in the fog variant) and the variant collection of
// its shaders (kVariantCollectionName, with the assets). The objects live until
// the writer object goes (after the data folder is written).

#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>
#include <vector>

class DataFolderWriter;
class GameObject;
class Mesh;
class Object;
class RenderSettings;
class ShaderVariantCollection;
struct ColorRGBA32;

// A new mesh of the quad [x0, x1] x [y0, y1] at z 0 in one vertex colour, facing the cameras.
Mesh* MakeQuadMesh(const char* name, float x0, float y0, float x1, float y1, const ColorRGBA32& color);

class MilestoneSceneWriter
{
public:
    MilestoneSceneWriter() = default;
    MilestoneSceneWriter(const MilestoneSceneWriter&) = delete;
    MilestoneSceneWriter& operator=(const MilestoneSceneWriter&) = delete;
    ~MilestoneSceneWriter();

    struct Options
    {
        // The shaders, materials, texture, sprites and meshes; null: the scene file.
        const char* assetFile = nullptr;
        // The native MilestoneMeshRewriter on the rewritten mesh's object; without it the caller
        // adds its own rewriter to that object (GetRewrittenObject) and to the writer.
        bool nativeRewriter = true;
        // The fog variant (MilestoneScene.h): the opaque quads drawn with the fog shader.
        bool fog = false;
        // The two cameras and the render settings alone: frames of their clears only, which
        // need no shader (a renderer whose shaders have no text for it still presents them).
        bool camerasOnly = false;
    };
    // The game objects and their components go to sceneFile. False with error when an object
    // cannot be made; what was made is still destroyed.
    bool AddTo(DataFolderWriter& writer, const char* sceneFile, std::string& error, const Options& options);
    bool AddTo(DataFolderWriter& writer, const char* sceneFile, std::string& error) { return AddTo(writer, sceneFile, error, Options()); }
    // The game object whose mesh is rewritten each frame (null before AddTo and with
    // camerasOnly).
    GameObject* GetRewrittenObject() const { return m_Rewritten; }
    // The variants the scene draws with, for the graphics settings to warm up (null before
    // AddTo): each shader's plain variant of its "ALWAYS" passes and the vertex colour shader's
    // "INSTANCING_ON" one (in the fog variant its "FOG_LINEAR" one alone).
    ShaderVariantCollection* GetVariantCollection() const { return m_Variants; }

private:
    GameObject& MakeObject(const char* name, const char* component, float x, float y, float z, uint32_t layer);
    // The cameras and the render settings, then every object made to the writer.
    bool AddCamerasAndWrite(DataFolderWriter& writer, const char* sceneFile, const char* assetFile, std::string& error, const Options& options);

    ShaderAssetRecord m_ShaderRecords[4];
    std::vector<GameObject*> m_Roots;
    std::vector<Object*> m_Assets;
    GameObject* m_Rewritten = nullptr;
    ShaderVariantCollection* m_Variants = nullptr;
    RenderSettings* m_Settings = nullptr;
};
