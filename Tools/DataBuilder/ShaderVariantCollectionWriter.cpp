/*
 * Turns a list of variant definitions into a ShaderVariantCollection and lists such a collection
 * in the graphics settings. The whole list is checked before the object is created, so a refused
 * list returns null and leaves nothing to destroy. The two entry points share no state: one
 * creates a collection, the other stores a pointer to the one it is given.
 */
#include "Tools/DataBuilder/ShaderVariantCollectionWriter.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    constexpr int32_t kLastLightMode = 14;

    bool AreSpaceSeparatedNames(const std::string& keywords)
    {
        // Returning here also keeps front() and back() below off an empty string, where they are
        // undefined.
        if (keywords.empty())
            return true;
        if (keywords.front() == ' ' || keywords.back() == ' ' || keywords.find("  ") != std::string::npos)
            return false;
        for (char c : keywords)
            if (c == '\t' || c == '\n' || c == '\r' || c == '\0')
                return false;
        return true;
    }

    std::string Refusal(const char* name, size_t index, const char* why)
    {
        return "Shader variant collection \"" + std::string(name) + "\": variant " + std::to_string(index) + " " + why;
    }
}

ShaderVariantCollection* WriteShaderVariantCollection(const char* name, const std::vector<ShaderVariantDef>& variants, std::string* error)
{
    for (size_t index = 0; index < variants.size(); ++index)
    {
        const ShaderVariantDef& variant = variants[index];
        const char* why = nullptr;
        if (variant.shader == nullptr)
            why = "has no shader";
        else if (variant.passType < 0 || variant.passType > kLastLightMode)
            why = "has a light mode outside 0-14";
        else if (!AreSpaceSeparatedNames(variant.keywords))
            why = "has keywords that are not names separated by single spaces";
        // The tests above form one chain, so a variant with several faults reports the first. A
        // null error pointer drops the text but not the refusal.
        if (why != nullptr)
        {
            if (error != nullptr)
                *error = Refusal(name, index, why);
            return nullptr;
        }
    }
    ShaderVariantCollection* collection = CreateObjectFromCode<ShaderVariantCollection>();
    collection->SetName(name);
    for (const ShaderVariantDef& variant : variants)
        collection->AddVariant(*variant.shader, variant.keywords.c_str(), variant.passType);
    return collection;
}

void AddPreloadedShaders(GraphicsSettings& settings, ShaderVariantCollection& collection)
{
    // Entries are matched by instance ID, so listing the same collection again changes nothing.
    for (const PPtr<ShaderVariantCollection>& listed : settings.m_PreloadedShaders)
        if (listed.GetInstanceID() == collection.GetInstanceID())
            return;
    settings.m_PreloadedShaders.push_back(PPtr<ShaderVariantCollection>(&collection));
}
