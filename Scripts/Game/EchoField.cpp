/*
 * Builds an input field in code at Start and copies its text to a label whenever editing ends.
 * Start creates, places and configures the field, then subscribes a delegate bound to Echo, which
 * is the only link between the field and the label.
 */
#include "Scripts/Game/EchoField.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/SharedGenerics.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/UiControlFactory.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
using TextAction = TE::Events::TrelmAction<Tarnix::Canon<0>*>;

// Makes a one-argument action bound to Echo. The run-time class is the generic action closed over
// String, while the C++ type is the form shared by reference-type arguments, hence the cast.
TextAction* EchoAction(EchoField* behaviour)
{
    Tarnix::Class* argument = Tarnix::String::StaticClass();
    Tarnix::Class* action = Tarnix::MakeGenericInstance(TE::Events::GetActionDefinition(1), &argument, 1);
    return static_cast<TextAction*>(Tarnix::Delegate::Create(action, behaviour, EchoField::StaticClass()->FindOwnMethod(GameNames::kEchoFieldEcho, 1)));
}
} // namespace

void EchoField::Start()
{
    TE::GameObject* root = CanvasUI::UiControlFactory::CreateInputField({});
    auto* rect = static_cast<TE::RectTransform*>(root->GetTransform());
    // With false the rect keeps its local values under the new parent instead of its world
    // placement. Parenting comes before the position is set, since an anchored position is
    // relative to the parent.
    rect->SetParent(GetTransform(), false);
    rect->SetAnchoredPosition(fieldPosition);
    auto* field = root->GetComponent<CanvasUI::InputField>();
    Tarnix::Collector::StoreReference(&m_Field, field);
    field->SetCharacterLimit(characterLimit);
    // On the phones the keyboard's own box would show the text; the field shows it, with its caret.
    field->SetShouldHideMobileInput(true);
    field->GetOnEndEdit()->Subscribe(EchoAction(this));
}

void EchoField::Echo(Tarnix::String* text)
{
    // An echo label that is unassigned or destroyed makes the event a no-op.
    if (TE::Object::op_Implicit(echo))
        echo->SetText(text);
}

void RegisterEchoField(Tarnix::Image* game)
{
    // Echo is registered under the constant EchoAction looks it up by, so the two cannot drift
    // apart.
    Tarnix::ClassBuilder<EchoField>(game, GameNames::kNamespace, GameNames::kEchoFieldClass)
        .Field("echo", &EchoField::echo)
        .Field("fieldPosition", &EchoField::fieldPosition)
        .Field("characterLimit", &EchoField::characterLimit)
        .Field("m_Field", &EchoField::m_Field, Tarnix::FieldAttributes::Private | Tarnix::FieldAttributes::NotSerialized)
        .Method("Start", &EchoField::Start, Tarnix::MethodAttributes::Private)
        .Method(GameNames::kEchoFieldEcho, &EchoField::Echo);
}
} // namespace Game
