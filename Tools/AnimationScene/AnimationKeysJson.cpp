/*
 * Turns a scene's view, sprites and clips into JSON text by joining strings. KeysNumber and
 * KeysQuoted make the single values, List makes the arrays, and AnimationClipsJson nests clips,
 * curves and keys with them. AnimationKeysJson puts the view and sprites in front of that clip
 * list. Nothing is kept between calls, so the same input gives the same text.
 */
#include "Tools/AnimationScene/AnimationKeysJson.h"

#include <cmath>
#include <cstdio>

// Nine significant digits are enough to read the same float back: 0.1f becomes 0.100000001.
// Infinity is handled first because printf would write "inf", which the reader does not take.
std::string KeysNumber(float value)
{
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", double(value));
    return text;
}

// Escapes quotes and backslashes and passes other characters through, so names must hold no
// control characters: a"b becomes "a\"b".
std::string KeysQuoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

namespace
{
// The text starts as "[", so a size above 1 means an item is already there and a comma is due. No
// items give "[]".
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
    // Reached for a value outside the named kinds.
    return "unknown";
}
} // namespace

std::string AnimationKeysJson(const AnimationKeysView& view, const std::vector<LegacySprite>& sprites, const std::vector<AnimationClipDef>& clips)
{
    auto integer = [](int v) { return std::to_string(v); };
    std::string json = "{\"frames\": " + std::to_string(view.frames) + ", \"screen\": [" + std::to_string(view.width) + ", " + std::to_string(view.height) + "], \"pixelsPerUnit\": " +
                       KeysNumber(view.pixelsPerUnit) + ", \"background\": " + List(view.background, integer) +
                       ", \"darkTexel\": " + List(view.darkTexel, integer) + ", \"spriteSize\": " + KeysNumber(view.spriteSize) + ",\n \"sprites\": [";
    for (size_t i = 0; i < sprites.size(); ++i)
    {
        const LegacySprite& s = sprites[i];
        std::vector<std::string> names;
        // The clip slots may hold null, and those are left out of the list.
        for (const char* clip : s.clips)
            if (clip != nullptr)
                names.push_back(KeysQuoted(clip));
        // The first sprite has no comma before it. A sprite has no z of its own, so 0 is written,
        // and a missing queued clip becomes null without quotes.
        json += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + KeysQuoted(s.name) + ", \"position\": [" + KeysNumber(s.x) + ", " + KeysNumber(s.y) +
                ", 0], \"darkLeftQuarter\": " + (s.darkLeftQuarter ? "true" : "false") +
                ", \"clips\": " + List(names, [](const std::string& n) { return n; }) +
                ", \"queuedClip\": " + (s.queuedClip != nullptr ? KeysQuoted(s.queuedClip) : std::string("null")) +
                ", \"queueFrame\": " + std::to_string(s.queueFrame) + "}";
    }
    return json + "],\n \"clips\": " + AnimationClipsJson(clips) + "}\n";
}

// Returns the bare array with no trailing newline, so that callers can place it inside a larger
// object. An empty list gives "[]".
std::string AnimationClipsJson(const std::vector<AnimationClipDef>& clips)
{
    auto number = [](float v) { return KeysNumber(v); };
    std::string json = "[";
    for (size_t i = 0; i < clips.size(); ++i)
    {
        const AnimationClipDef& clip = clips[i];
        json += std::string(i ? ",\n  " : "\n  ") + "{\"name\": " + KeysQuoted(clip.name) + ", \"wrapMode\": " + std::to_string(clip.wrapMode) + ", \"loopTime\": " + (clip.loopTime ? "true" : "false") + ", \"curves\": " +
                List(clip.curves, [&](const AnimationClipCurveDef& curve) {
                    return "{\"kind\": \"" + std::string(KindName(curve.kind)) + "\", \"path\": " + KeysQuoted(curve.path) + ", \"attribute\": " +
                           KeysQuoted(curve.attribute) + ", \"keys\": " + List(curve.keys, [&](const AnimationClipKeyDef& key) {
                               return "{\"time\": " + KeysNumber(key.time) + ", \"value\": " + List(key.value, number) + ", \"inSlope\": " +
                                      List(key.inSlope, number) + ", \"outSlope\": " + List(key.outSlope, number) + "}";
                           }) + "}";
                }) + "}";
    }
    return json + "]";
}
