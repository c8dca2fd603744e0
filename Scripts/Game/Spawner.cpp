/*
 * Clones a template object, then lowers the clone step by step and prints each position. Start
 * finds the template, makes the clone, starts Fall on it and asks for its delayed destruction;
 * Fall gets no signal of that and finds out when its target compares equal to null.
 */
#include "Scripts/Game/Spawner.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
constexpr float kLifetime = 0.5f; // seconds

std::string Utf8(Tarnix::String* text)
{
    if (text == nullptr)
        return "null";
    // The extra byte leaves room for a terminator; resize then cuts the text to the length ToUtf8
    // reports.
    std::string bytes(text->GetUtf8Length() + 1, '\0');
    bytes.resize(text->ToUtf8(bytes.data(), bytes.size()));
    return bytes;
}

void WriteLine(const std::string& line)
{
    std::printf("Spawner: %s\n", line.c_str());
    // Flushed line by line, so output sent to a pipe or file appears as it happens.
    std::fflush(stdout);
}
} // namespace

void Spawner::Start()
{
    TE::GameObject* spawnTemplate = TE::GameObject::Find(Tarnix::String::New(GameNames::kSpawnTemplate));
    if (TE::Object::op_Equality(spawnTemplate, nullptr))
    {
        WriteLine(std::string("no '").append(GameNames::kSpawnTemplate).append("' to clone"));
        return;
    }
    TE::GameObject* clone = TE::Object::Instantiate(spawnTemplate, TE::Vector3{0.0f, 10.0f, 0.0f}, TE::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    WriteLine("spawned " + Utf8(clone->GetName()));
    // The first step runs inside this call, before the destruction is requested: the clone goes
    // from y 10 to 9 at once.
    StartCoroutine(reinterpret_cast<Tarnix::IEnumerator*>(Fall::New(clone)));
    TE::Object::Destroy(clone, kLifetime);
}

Fall* Fall::New(TE::GameObject* target)
{
    Fall* fall = static_cast<Fall*>(StaticClass()->NewObject());
    Tarnix::Collector::StoreReference(&fall->m_Target, target);
    return fall;
}

bool Fall::MoveNext()
{
    // Counted before the null test, so the closing line has its own number: 26 moves end at y -16
    // and the end is reported as frame 27.
    ++m_Frame;
    const std::string frame = "frame " + std::to_string(m_Frame) + ": ";
    // Has to come before the target is used, as the clone may have been destroyed since the last
    // step.
    if (TE::Object::op_Equality(m_Target, nullptr))
    {
        WriteLine(frame + "obj == null");
        return false;
    }
    TE::Transform* transform = m_Target->GetTransform();
    TE::Vector3 position = transform->GetPosition();
    position.y -= 1.0f;
    transform->SetPosition(position);
    char y[32];
    std::snprintf(y, sizeof(y), "%g", position.y);
    WriteLine(frame + Utf8(m_Target->GetName()) + " at y " + y);
    return true;
}

void RegisterSpawner(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    ClassBuilder<Fall>(game, GameNames::kNamespace, "Fall")
        .Field("m_Target", &Fall::m_Target)
        .Field("m_Frame", &Fall::m_Frame)
        .Interface<Tarnix::IEnumerator>()
        .Method("MoveNext", &Fall::MoveNext)
        .Method("get_Current", &Fall::GetCurrent)
        .Method("Reset", &Fall::Reset);
    ClassBuilder<Spawner>(game, GameNames::kNamespace, GameNames::kSpawnerClass).Method("Start", &Spawner::Start);
}
} // namespace Game
