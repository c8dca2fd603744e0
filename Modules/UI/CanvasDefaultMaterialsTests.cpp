// The default UI materials: made once of the shader the script mapper names, kept, named, and
// made again when the kept one was destroyed.
#include "Modules/UI/Canvas.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

TEST(CanvasDefaultMaterials, EachKindIsMadeOnceOfItsShaderAndKept)
{
    // The getters find their shaders by name through the script mapper, so it is installed and
    // given both names before the first getter runs.
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetManagerBySlot(ManagerContext::kScriptMapper, mapper);
    Shader* shaders[2] = { CreateObjectFromCode<Shader>(), CreateObjectFromCode<Shader>() };
    mapper->AddShader(shaders[0]->GetInstanceID(), core::string("UI/Default"));
    mapper->AddShader(shaders[1]->GetInstanceID(), core::string("UI/DefaultETC1"));

    const struct
    {
        Material* (*get)();
        Shader* shader;
        const char* name;
    } kinds[] = {
        { &UI::Canvas::GetDefaultCanvasMaterial, shaders[0], "Default UI Material" },
        { &UI::Canvas::GetETC1SupportedCanvasMaterial, shaders[1], "ETC1 Supported UI Material" },
    };
    for (const auto& kind : kinds)
    {
        Material* material = kind.get();
        ASSERT_NE(nullptr, material) << kind.name;
        EXPECT_EQ(kind.shader, material->GetShader());
        EXPECT_STREQ(kind.name, material->GetName());
        EXPECT_EQ(61u, material->GetHideFlags());
        EXPECT_EQ(material, kind.get()) << "kept";
        // Destroying the material leaves the kept pointer referring to a dead object, which the
        // next call has to notice. The new material is checked by name and not by address, since
        // an allocator may hand the same address out again.
        Object::DestroyObject(material);
        Material* again = kind.get();
        ASSERT_NE(nullptr, again) << "made again once destroyed";
        EXPECT_STREQ(kind.name, again->GetName());
        Object::DestroyObject(again);
    }
    // The slot is emptied before the mapper is destroyed, so the manager table does not point at a
    // dead object.
    SetManagerBySlot(ManagerContext::kScriptMapper, nullptr);
    Object::DestroyObject(mapper);
    for (Shader* shader : shaders)
        Object::DestroyObject(shader);
}
