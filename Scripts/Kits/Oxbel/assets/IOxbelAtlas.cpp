#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"

#include <utility>
#include <vector>

namespace Oxbel
{
namespace
{
std::vector<std::pair<Tarnix::Class*, const AtlasOperations*>>& AtlasClasses()
{
    static std::vector<std::pair<Tarnix::Class*, const AtlasOperations*>> classes;
    return classes;
}
} // namespace

void RegisterAtlasClass(Tarnix::Class* klass, const AtlasOperations& operations)
{
    for (auto& [known, table] : AtlasClasses())
        if (known == klass)
        {
            table = &operations;
            return;
        }
    AtlasClasses().emplace_back(klass, &operations);
}

AtlasRef AtlasRef::Of(Tarnix::Object* object)
{
    AtlasRef atlas;
    if (object == nullptr)
        return atlas;
    Tarnix::Class* klass = object->GetClass();
    if (!klass->HasParent(TE::Object::StaticClass()))
        return atlas;
    auto* engineObject = static_cast<TE::Object*>(object);
    if (!TE::Object::op_Implicit(engineObject))
        return atlas;
    for (const auto& [known, table] : AtlasClasses())
        if (klass->HasParent(known))
        {
            atlas.m_Object = engineObject;
            atlas.m_Operations = table;
            break;
        }
    return atlas;
}

AtlasRef ForwardingTarget(TE::Object* self, TE::Object* stored)
{
    constexpr int kLongestChain = 32;
    const AtlasRef next = AtlasRef::Of(stored);
    AtlasRef step = next;
    for (int i = 0; i < kLongestChain && step; ++i)
    {
        if (step.Is(self))
            return AtlasRef{};
        step = step.GetReplacement();
    }
    return step ? AtlasRef{} : next;
}

TE::Material* AtlasRef::GetSpriteMaterial() const
{
    return m_Operations ? m_Operations->getSpriteMaterial(m_Object) : nullptr;
}

void AtlasRef::SetSpriteMaterial(TE::Material* value) const
{
    if (m_Operations)
        m_Operations->setSpriteMaterial(m_Object, value);
}

SpriteList* AtlasRef::GetSpriteList() const
{
    return m_Operations ? m_Operations->getSpriteList(m_Object) : nullptr;
}

void AtlasRef::SetSpriteList(SpriteList* value) const
{
    if (m_Operations)
        m_Operations->setSpriteList(m_Object, value);
}

TE::Texture* AtlasRef::GetTexture() const
{
    return m_Operations ? m_Operations->getTexture(m_Object) : nullptr;
}

float AtlasRef::GetPixelSize() const
{
    return m_Operations ? m_Operations->getPixelSize(m_Object) : 1.0f;
}

void AtlasRef::SetPixelSize(float value) const
{
    if (m_Operations)
        m_Operations->setPixelSize(m_Object, value);
}

bool AtlasRef::GetPremultipliedAlpha() const
{
    return m_Operations && m_Operations->getPremultipliedAlpha(m_Object);
}

AtlasRef AtlasRef::GetReplacement() const
{
    return m_Operations ? Of(m_Operations->getReplacement(m_Object)) : AtlasRef{};
}

void AtlasRef::SetReplacement(TE::Object* value) const
{
    if (m_Operations)
        m_Operations->setReplacement(m_Object, value);
}

UISpriteData* AtlasRef::GetSprite(Tarnix::String* name) const
{
    return m_Operations ? m_Operations->getSprite(m_Object, name) : nullptr;
}

NameList* AtlasRef::GetListOfSprites() const
{
    return m_Operations ? m_Operations->getListOfSprites(m_Object) : nullptr;
}

NameList* AtlasRef::GetListOfSprites(Tarnix::String* match) const
{
    return m_Operations ? m_Operations->getListOfSpritesMatching(m_Object, match) : nullptr;
}

bool AtlasRef::References(TE::Object* atlas) const
{
    return m_Operations && m_Operations->references(m_Object, atlas);
}

void AtlasRef::MarkAsChanged() const
{
    if (m_Operations)
        m_Operations->markAsChanged(m_Object);
}

void RegisterIOxbelAtlas(Tarnix::Image* game)
{
    namespace RH = TE::RegistrationHelpers;
    constexpr uint16_t kAccessor = RH::kAccessor;
    Tarnix::ClassBuilder<IOxbelAtlas>(game, "", "IOxbelAtlas")
        .AbstractMethod<TE::Material*()>("get_spriteMaterial", kAccessor)
        .AbstractMethod<void(TE::Material*)>("set_spriteMaterial", kAccessor)
        .AbstractMethod<SpriteList*()>("get_spriteList", kAccessor)
        .AbstractMethod<void(SpriteList*)>("set_spriteList", kAccessor)
        .AbstractMethod<TE::Texture*()>("get_texture", kAccessor)
        .AbstractMethod<float()>("get_pixelSize", kAccessor)
        .AbstractMethod<void(float)>("set_pixelSize", kAccessor)
        .AbstractMethod<bool()>("get_premultipliedAlpha", kAccessor)
        .AbstractMethod<TE::Object*()>("get_replacement", kAccessor)
        .AbstractMethod<void(TE::Object*)>("set_replacement", kAccessor)
        .AbstractMethod<UISpriteData*(Tarnix::String*)>("GetSprite")
        .AbstractMethod<NameList*()>("GetListOfSprites")
        .AbstractMethod<NameList*(Tarnix::String*)>("GetListOfSprites")
        .AbstractMethod<bool(TE::Object*)>("References")
        .AbstractMethod<void()>("MarkAsChanged");
}
} // namespace Oxbel
