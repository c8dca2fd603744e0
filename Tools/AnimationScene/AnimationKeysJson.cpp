#include "Tools/AnimationScene/AnimationKeysJson.h"

#include <cmath>
#include <cstdio>

namespace
{
std::string Number(float value)
{
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", double(value));
    return text;
}

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

template<class T, class F>
std::string List(const T& items, F&& each)
{
    std::string out = "[";
    for (const auto& item : items)
        out += (out.size() > 1 ? ", " : "") + each(item);
    return out + "]";
}

const char* KindName(AnimationClipCurveDef::Kind kind)
{
    switch (kind)
    {
        case AnimationClipCurveDef::kPosition: return "position";
        case AnimationClipCurveDef::kRotation: return "rotation";
        case AnimationClipCurveDef::kEuler: return "euler";
        case AnimationClipCurveDef::kScale: return "scale";
        case AnimationClipCurveDef::kFloat: return "float";
        case AnimationClipCurveDef::kObjectReference: return "reference";
    }
    return "unknown";
}
} // namespace

std::string AnimationKeysJson(const AnimationKeysView& view, const std::vector<LegacySprite>& sprites, const std::vector<AnimationClipDef>& clips)
{
    auto number = [](float v) { return Number(v); };
    auto integer = [](int v) { return std::to_string(v); };
    std::string json = "{\"frames\": " + std::to_string(view.frames) + ", \"screen\": [" + std::to_string(view.width) + ", " + std::to_string(view.height) + "], \"pixelsPerUnit\": " +
                       Number(view.pixelsPerUnit) + ", \"background\": " + List(view.background, integer) +
                       ", \"darkTexel\": " + List(view.darkTexel, integer) + ", \"spriteSize\": " + Number(view.spriteSize) + ",\n \"sprites\": [";
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        const LegacySprite& s = sprites[i];
        std::vector<std::string> names;
        for (const char* clip : s.clips)
            if (clip != nullptr)
                names.push_back(Quoted(clip));
        json += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + Quoted(s.name) + ", \"position\": [" + Number(s.x) + ", " + Number(s.y) +
                ", 0], \"darkLeftQuarter\": " + (s.darkLeftQuarter ? "true" : "false") +
                ", \"clips\": " + List(names, [](const std::string& n) { return n; }) +
                ", \"queuedClip\": " + (s.queuedClip != nullptr ? Quoted(s.queuedClip) : std::string("null")) +
                ", \"queueFrame\": " + std::to_string(s.queueFrame) + "}";
    }
    json += "],\n \"clips\": [";
    for (size_t i = 0; i < clips.size(); ++i)
    {
        const AnimationClipDef& clip = clips[i];
        json += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + Quoted(clip.name) + ", \"wrapMode\": " + std::to_string(clip.wrapMode) + ", \"curves\": " +
                List(clip.curves, [&](const AnimationClipCurveDef& curve) {
                    return "{\"kind\": \"" + std::string(KindName(curve.kind)) + "\", \"path\": " + Quoted(curve.path) + ", \"attribute\": " +
                           Quoted(curve.attribute) + ", \"keys\": " + List(curve.keys, [&](const AnimationClipKeyDef& key) {
                               return "{\"time\": " + Number(key.time) + ", \"value\": " + List(key.value, number) + ", \"inSlope\": " +
                                      List(key.inSlope, number) + ", \"outSlope\": " + List(key.outSlope, number) + "}";
                           }) + "}";
                }) + "}";
    }
    return json + "]}\n";
}
