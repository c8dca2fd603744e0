#pragma once
// TrelmEngine.Shader, Material and MaterialPropertyBlock: the script side of shaders found by
// name, materials (a shader plus values for its named properties) and per-renderer property
// overrides. Every member that takes a property name turns it into its id (Shader.PropertyToID)
// and uses the id form. The main colour and texture are "_Color" and "_MainTex", the engine's
// own names, so the data's shaders agree. Main thread.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class Texture;

class Shader : public Object
{
    TARNIX_CLASS(Shader, Object)
public:
    // Null when no shader of the game data has the name (or its current name, for an old one).
    static Shader* Find(Tarnix::String* name);
    // The same name always gives the same id; null gives -1.
    static int32_t PropertyToID(Tarnix::String* name);
};

class Material : public Object
{
    TARNIX_CLASS(Material, Object)
public:
    static constexpr const char* kMainColorName = "_Color";
    static constexpr const char* kMainTextureName = "_MainTex";

    // ArgumentNullException "shader" / "source" for a null or destroyed argument.
    void Ctor(Shader* shader);
    void Ctor(Material* source);
    // No longer supported: logs, and the material draws with the error shader.
    void Ctor(Tarnix::String* contents);
    static Material* New(Shader* shader);
    static Material* New(Material* source);

    Shader* GetShader();
    void SetShader(Shader* shader);
    Color GetColor();
    void SetColor(Color color);
    Texture* GetMainTexture();
    void SetMainTexture(Texture* texture);
    Vector2 GetMainTextureOffset();
    void SetMainTextureOffset(Vector2 offset);
    Vector2 GetMainTextureScale();
    void SetMainTextureScale(Vector2 scale);
    bool HasProperty(int32_t id);
    bool HasProperty(Tarnix::String* name);
    int32_t GetRenderQueue();
    void SetRenderQueue(int32_t queue);
    void EnableKeyword(Tarnix::String* keyword);
    void DisableKeyword(Tarnix::String* keyword);
    bool SetPass(int32_t pass);
    void CopyPropertiesFromMaterial(Material* material);
    Tarnix::ArrayOf<Tarnix::String*>* GetShaderKeywords();

    void SetFloat(Tarnix::String* name, float value);
    // Integers are stored as floats.
    void SetInt(Tarnix::String* name, int32_t value);
    void SetColor(Tarnix::String* name, Color color);
    void SetColor(int32_t id, Color color);
    void SetVector(Tarnix::String* name, Vector4 value);
    void SetTexture(Tarnix::String* name, Texture* texture);
    void SetTextureOffset(Tarnix::String* name, Vector2 offset);
    void SetTextureScale(Tarnix::String* name, Vector2 scale);
    float GetFloat(Tarnix::String* name);
    Color GetColor(Tarnix::String* name);
    Vector4 GetVector(Tarnix::String* name);
    Texture* GetTexture(Tarnix::String* name);
    // The halves of the stored (scale x, scale y, offset x, offset y) vector.
    Vector2 GetTextureOffset(Tarnix::String* name);
    Vector2 GetTextureOffset(int32_t id);
    Vector2 GetTextureScale(Tarnix::String* name);
    Vector2 GetTextureScale(int32_t id);

    // The internal calls by id.
    void SetFloatImpl(int32_t id, float value);
    void SetColorImpl(int32_t id, Color color);
    void SetTextureImpl(int32_t id, Texture* texture);
    void SetTextureOffsetImpl(int32_t id, Vector2 offset);
    void SetTextureScaleImpl(int32_t id, Vector2 scale);
    float GetFloatImpl(int32_t id);
    Color GetColorImpl(int32_t id);
    Texture* GetTextureImpl(int32_t id);
    Vector4 GetTextureScaleAndOffsetImpl(int32_t id);

private:
    static Material* Allocate();
};

class MaterialPropertyBlock : public Tarnix::Object
{
    TARNIX_CLASS(MaterialPropertyBlock, Tarnix::Object)
public:
    void Ctor();
    static MaterialPropertyBlock* New();

    // ArgumentNullException "value" for a null or destroyed texture.
    void SetTexture(Tarnix::String* name, Texture* texture);
    // Frees the native block once; the finaliser is not run afterwards.
    void Dispose();
    void Finalize();

    void* nativeBlock;
};

void RegisterMaterial(Tarnix::Image* coreModule);
} // namespace TrelmEngine
