#pragma once
// SpriteFieldWriter: the sprite field scene of the frame benchmark (tools/frame-cpu): one
// orthographic camera over a 512 x 512 screen at one pixel a unit and N sprite renderers of
// 8 x 8 sprites cut from one 64 x 32 atlas page (32 cells), with four tints and every flip,
// laid out in rows of 64 half a cell apart (rows past the screen wrap to its bottom). One
// material, one texture: the sprites batch. The animation field (AddAnimatedTo) lays out the
// same sprites, untinted, each under a still parent at its place, with a legacy Animation
// playing the one looping clip of Tools/SpriteField/AnimationFieldClip.h (the clip's position
// is local, so the parent keeps the layout). The objects live until the writer goes.

#include "Tools/DataBuilder/ShaderWriter.h"

#include <string>
#include <vector>

class DataFolderWriter;
class GameObject;
class Object;

namespace SpriteField
{
    constexpr int kScreen = 512;
    constexpr int kCell = 8;
    constexpr int kPageWidth = 64, kPageHeight = 32;
    constexpr int kColumns = kScreen / kCell;
    // Far more would only measure the writer and the loader.
    constexpr int kMaximumSprites = 100000;
}

class RenderSettings;
class SpriteFieldWriter
{
public:
    SpriteFieldWriter() = default;
    SpriteFieldWriter(const SpriteFieldWriter&) = delete;
    SpriteFieldWriter& operator=(const SpriteFieldWriter&) = delete;
    ~SpriteFieldWriter();

    // The game objects go to sceneFile, the shader, material, page and sprites to assetFile.
    // False with error when an object cannot be made.
    bool AddTo(DataFolderWriter& writer, int sprites, const char* sceneFile, const char* assetFile, std::string& error);
    // Likewise the animation field of that many sprites.
    bool AddAnimatedTo(DataFolderWriter& writer, int sprites, const char* sceneFile, const char* assetFile, std::string& error);

private:
    bool Add(DataFolderWriter& writer, int sprites, bool animated, const char* sceneFile, const char* assetFile, std::string& error);

    ShaderAssetRecord m_ShaderRecord;
    std::vector<GameObject*> m_Roots;
    std::vector<Object*> m_Assets;
    RenderSettings* m_Settings = nullptr;
};
