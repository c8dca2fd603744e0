// Typing 1,000 characters into a multi-line input field, one a frame, as this host types: the
// on-screen keyboard's text grows by a character, the field's late update takes it back through
// the validation and the character limit, sends the value event and updates the label (the
// field's own layout of the value, the shown range, the text's string), and the canvas update
// rebuilds the text's mesh and the caret's quad. The field is the control factory's, its text
// the built-in font at 14 over 400 x 600 pixels, wrapping, which holds the whole text; a script
// validator that accepts every character filters what is typed, as a game's own filter would.
// Beside a direct loop that appends the same characters to a string and lays the string out
// once a frame with the text generator in the text's settings. Both run inside the engine with the script runtime started as the player
// starts it; the field's value is checked equal to the loop's string, and its caret a quad,
// before timing. Compared (tools/bench-ratios):
//   InputFieldTyping/project ........... the field's frames against
//   InputFieldTyping/peer-directloop .... the append and one layout a frame.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/TextGenerator.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/UiControlFactory.h"
#include "bench/BenchDefaultResources.h"
#include "bench/CanvasUIBenchEngine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{
namespace TE = TrelmEngine;
using namespace CanvasUI;

constexpr int kCharacters = 1000;
constexpr TE::Vector2 kFieldSize{400.0f, 600.0f};

// The typed text: words, blanks and now and then a line break.
std::string Typed()
{
    const char* const words = "The quick brown fox jumps over the lazy dog, and five boxing wizards jump quickly.\n";
    std::string text;
    while (text.size() < size_t(kCharacters))
        text += words[text.size() % std::strlen(words)];
    return text;
}

// The on-screen keyboard as the platform keeps it: its text, visible until the benchmark ends.
std::string s_KeyboardText;

void InstallKeyboard()
{
    PlatformHooks hooks = GetPlatformHooks();
    PlatformKeyboardCalls& calls = hooks.keyboard;
    calls = PlatformKeyboardCalls{};
    calls.create = [](KeyboardRecord*, const char* text, int32_t, bool, bool, bool, bool, const char*, int32_t) { s_KeyboardText = text != nullptr ? text : ""; };
    calls.destroyParams = [](KeyboardRecord*) {};
    calls.isVisible = [] { return true; };
    calls.status = [] { return KeyboardStatus::Visible; };
    calls.text = [](PlatformTextReceiver receive, void* context) { receive(context, PlatformText{s_KeyboardText.data(), s_KeyboardText.size()}); };
    calls.setText = [](const char* text) { s_KeyboardText = text != nullptr ? text : ""; };
    calls.setActive = [](bool) {};
    SetPlatformHooks(hooks);
}

// The game's filter: every character as typed.
class AcceptAll : public Tarnix::Object
{
    TARNIX_CLASS(AcceptAll, Tarnix::Object)
public:
    char16_t Accept(Tarnix::String*, int32_t, char16_t added) { return added; }
};

template<class T>
T* Pin(T* object)
{
    Tarnix::GCHandle::NewStrong(object);
    return object;
}

TE::GameObject* NewObject(const char* name, const char* first, const char* second = nullptr)
{
    GameObject& object = GameObjectUtility::CreateGameObjectWithComponents(name, first, second, nullptr);
    return static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object));
}

// The field under a canvas, editing: the selection's activation begun in a late update, which
// opens the keyboard.
InputField* TheField()
{
    static InputField* field = nullptr;
    if (field != nullptr)
        return field;
    StartCanvasUIBenchEngine([](Tarnix::Image* game) { Tarnix::ClassBuilder<AcceptAll>(game, "InputFieldBench", "AcceptAll").Method("Accept", &AcceptAll::Accept); });
    // The field reads the engine's input for the input method's composition.
    SetManagerBySlot(ManagerContext::kInputManager, CreateObjectFromCode<InputManager>());
    CreateFileSystem();
    CreateAsyncReadManager();
    auto* files = new PathNamePersistentManager();
    SetPersistentManager(files);
    if (const char* failure = OpenBenchDefaultResources(*files))
        FailCanvasUIBench(failure);
    InstallKeyboard();
    NewObject("EventSystem", "Transform")->AddComponent<EventSystem>();
    TE::GameObject* canvas = NewObject("Canvas", "RectTransform", "Canvas");
    TE::GameObject* root = UiControlFactory::CreateInputField({});
    auto* rect = static_cast<TE::RectTransform*>(root->GetTransform());
    rect->SetParent(canvas->GetTransform(), false);
    rect->SetSizeDelta(kFieldSize);
    field = Pin(root->GetComponent<InputField>());
    field->SetLineType(LineType::MultiLineNewline);
    auto* filter = Pin(static_cast<AcceptAll*>(AcceptAll::StaticClass()->NewObject()));
    field->SetOnValidateInput(static_cast<OnValidateInput*>(
        Tarnix::Delegate::Create(OnValidateInput::StaticClass(), filter, AcceptAll::StaticClass()->FindOwnMethod("Accept", 3))));
    // The field draws its own caret under the keyboard.
    field->SetShouldHideMobileInput(true);
    field->ActivateInputField();
    field->LateUpdate();
    if (!field->GetIsFocused() || field->GetTouchScreenKeyboard() == nullptr)
        FailCanvasUIBench("the field should be editing through the keyboard");
    CanvasRebuildRegistry::RunRebuilds();
    return field;
}

void Clear(InputField* field)
{
    s_KeyboardText.clear();
    field->SetText(Tarnix::String::New(""));
    CanvasRebuildRegistry::RunRebuilds();
}

// One typing of the text, a character a frame.
void TypeAll(InputField* field, const std::string& typed)
{
    for (char c : typed)
    {
        s_KeyboardText.push_back(c);
        field->LateUpdate();
        CanvasRebuildRegistry::RunRebuilds();
    }
}

void FieldTyping(benchmark::State& state)
{
    InputField* field = TheField();
    const std::string typed = Typed();
    Clear(field);
    TypeAll(field, typed);
    if (Tarnix::Utf8Of(field->GetText()) != typed)
        FailCanvasUIBench("the field's value should be the typed text");
    if (!TE::Object::op_Implicit(field->m_Mesh) || field->m_Mesh->GetVertexCount() != 4)
        FailCanvasUIBench("the field's caret should be one quad");
    for (auto _ : state)
    {
        state.PauseTiming();
        Clear(field);
        state.ResumeTiming();
        TypeAll(field, typed);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(FieldTyping)->Name("InputFieldTyping/project")->Unit(benchmark::kMillisecond);

void DirectLoop(benchmark::State& state)
{
    InputField* field = TheField();
    const std::string typed = Typed();
    Text* text = field->GetTextComponent();
    const TE::TextGenerationSettings settings = text->GenerationSettings(text->GetRectTransform()->GetRect().GetSize());
    TE::TextGenerator* generator = Pin(TE::TextGenerator::New());
    std::string value;
    for (auto _ : state)
    {
        value.clear();
        for (char c : typed)
        {
            value.push_back(c);
            generator->Populate(Tarnix::String::New(value.c_str()), settings);
        }
        benchmark::DoNotOptimize(generator->GetCharacterCount());
    }
    if (value != typed || generator->GetCharacterCount() != kCharacters + 1)
        FailCanvasUIBench("the loop should have laid out the whole text");
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(DirectLoop)->Name("InputFieldTyping/peer-directloop")->Unit(benchmark::kMillisecond);
} // namespace
