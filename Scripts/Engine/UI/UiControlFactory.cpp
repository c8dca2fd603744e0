#include "Scripts/Engine/UI/UiControlFactory.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/TextRendering/Font.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/Dropdown.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/Mask.h"
#include "Scripts/Engine/UI/RawImage.h"
#include "Scripts/Engine/UI/ScrollRect.h"
#include "Scripts/Engine/UI/Scrollbar.h"
#include "Scripts/Engine/UI/Slider.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/Toggle.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"

namespace CanvasUI
{
namespace TE = TrelmEngine;
using TE::Vector2;

namespace
{
using F = UiControlFactory;

TE::RectTransform* RectOf(TE::GameObject* object)
{
    return static_cast<TE::RectTransform*>(object->GetTransform());
}

// A graphic draws through a canvas renderer of its object, added first.
template<class G>
G* AddGraphic(TE::GameObject* object)
{
    if (!IsAlive(object->GetComponent<TE::CanvasRenderer>()))
        object->AddComponent<TE::CanvasRenderer>();
    return object->AddComponent<G>();
}

TE::GameObject* Root(const char* name, Vector2 size)
{
    TE::GameObject* root = TE::GameObject::New(Tarnix::String::New(name));
    root->AddComponent<TE::RectTransform>()->SetSizeDelta(size);
    return root;
}

void SetLayerBelow(TE::Transform* transform, int32_t layer)
{
    transform->GetGameObject()->SetLayer(layer);
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
        SetLayerBelow(transform->GetChild(i), layer);
}

TE::GameObject* Child(const char* name, TE::GameObject* parent)
{
    TE::GameObject* child = TE::GameObject::New(Tarnix::String::New(name));
    TE::RectTransform* rect = child->AddComponent<TE::RectTransform>();
    if (parent != nullptr)
    {
        rect->SetParent(parent->GetTransform(), false);
        SetLayerBelow(rect, parent->GetLayer());
    }
    return child;
}

void Stretch(TE::RectTransform* rect)
{
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
}

void Place(TE::RectTransform* rect, Vector2 anchorMin, Vector2 anchorMax, Vector2 sizeDelta)
{
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    rect->SetSizeDelta(sizeDelta);
}

// Stretched, inset from the parent's edges.
void Inset(TE::RectTransform* rect, Vector2 lowerLeft, Vector2 upperRight)
{
    Stretch(rect);
    rect->SetSizeDelta({0.0f, 0.0f});
    rect->SetLowerLeftOffset(lowerLeft);
    rect->SetUpperRightOffset(upperRight);
}

Image* SelectableImage(TE::GameObject* object, TE::Sprite* sprite)
{
    auto* image = AddGraphic<Image>(object);
    image->SetSprite(sprite);
    image->SetType(ImageType::Sliced);
    image->SetColor(F::kSelectableColor);
    return image;
}

Text* DefaultText(TE::GameObject* object, const char* shown)
{
    auto* text = AddGraphic<Text>(object);
    text->SetText(Tarnix::String::New(shown));
    text->SetColor(F::kTextColor);
    text->SetFont(TE::Resources::GetBuiltinResource<TE::Font>(Tarnix::String::New(kDefaultFontName)));
    return text;
}

std::string NameOf(TE::GameObject* object)
{
    return Tarnix::Utf8Of(object->GetName());
}
} // namespace

TE::GameObject* UiControlFactory::CreatePanel(ControlSprites sprites)
{
    TE::GameObject* root = Root(kFactoryPanel, kThickSize);
    TE::RectTransform* rect = RectOf(root);
    Stretch(rect);
    rect->SetAnchoredPosition({0.0f, 0.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    Image* image = AddGraphic<Image>(root);
    image->SetSprite(sprites.background);
    image->SetType(ImageType::Sliced);
    image->SetColor(kPanelColor);
    return root;
}

TE::GameObject* UiControlFactory::CreateButton(ControlSprites sprites)
{
    TE::GameObject* root = Root(kFactoryButton, kThickSize);
    TE::GameObject* label = Child(kFactoryText, root);
    SelectableImage(root, sprites.standard);
    root->AddComponent<Button>();
    Text* text = DefaultText(label, NameOf(root).c_str());
    text->SetAlignment(TE::TextAnchor::MiddleCenter);
    Stretch(RectOf(label));
    RectOf(label)->SetSizeDelta({0.0f, 0.0f});
    return root;
}

TE::GameObject* UiControlFactory::CreateText(ControlSprites)
{
    TE::GameObject* root = Root(kFactoryText, kThickSize);
    DefaultText(root, kFactoryNewText);
    return root;
}

TE::GameObject* UiControlFactory::CreateImage(ControlSprites)
{
    TE::GameObject* root = Root(kFactoryImage, kImageSize);
    AddGraphic<Image>(root);
    return root;
}

TE::GameObject* UiControlFactory::CreateRawImage(ControlSprites)
{
    TE::GameObject* root = Root(kFactoryRawImage, kImageSize);
    AddGraphic<RawImage>(root);
    return root;
}

TE::GameObject* UiControlFactory::CreateSlider(ControlSprites sprites)
{
    TE::GameObject* root = Root(kFactorySlider, kThinSize);
    TE::GameObject* background = Child(kFactoryBackground, root);
    TE::GameObject* fillArea = Child(kFactoryFillArea, root);
    TE::GameObject* fill = Child(kFactoryFill, fillArea);
    TE::GameObject* handleArea = Child(kFactoryHandleArea, root);
    TE::GameObject* handle = Child(kFactoryHandle, handleArea);

    SelectableImage(background, sprites.background);
    Place(RectOf(background), {0.0f, 0.25f}, {1.0f, 0.75f}, {0.0f, 0.0f});
    Place(RectOf(fillArea), {0.0f, 0.25f}, {1.0f, 0.75f}, {-20.0f, 0.0f});
    RectOf(fillArea)->SetAnchoredPosition({-5.0f, 0.0f});
    SelectableImage(fill, sprites.standard);
    RectOf(fill)->SetSizeDelta({10.0f, 0.0f});
    RectOf(handleArea)->SetSizeDelta({-20.0f, 0.0f});
    Stretch(RectOf(handleArea));
    auto* handleImage = AddGraphic<Image>(handle);
    handleImage->SetSprite(sprites.knob);
    handleImage->SetColor(kSelectableColor);
    RectOf(handle)->SetSizeDelta({20.0f, 0.0f});

    auto* slider = root->AddComponent<Slider>();
    slider->SetFillRect(RectOf(fill));
    slider->SetHandleRect(RectOf(handle));
    slider->SetTargetGraphic(handleImage);
    slider->SetDirection(BarDirection::LeftToRight);
    return root;
}

TE::GameObject* UiControlFactory::CreateScrollbar(ControlSprites sprites)
{
    TE::GameObject* root = Root(kFactoryScrollbar, kThinSize);
    TE::GameObject* area = Child(kFactorySlidingArea, root);
    TE::GameObject* handle = Child(kFactoryHandle, area);
    SelectableImage(root, sprites.background);
    Image* handleImage = SelectableImage(handle, sprites.standard);
    RectOf(area)->SetSizeDelta({-20.0f, -20.0f});
    Stretch(RectOf(area));
    RectOf(handle)->SetSizeDelta({20.0f, 20.0f});
    auto* bar = root->AddComponent<Scrollbar>();
    bar->SetHandleRect(RectOf(handle));
    bar->SetTargetGraphic(handleImage);
    return root;
}

TE::GameObject* UiControlFactory::CreateToggle(ControlSprites sprites)
{
    TE::GameObject* root = Root(kFactoryToggle, kThinSize);
    TE::GameObject* background = Child(kFactoryBackground, root);
    TE::GameObject* check = Child(kFactoryCheckmark, background);
    TE::GameObject* label = Child(kFactoryLabel, root);
    auto* toggle = root->AddComponent<Toggle>();
    toggle->SetIsOn(true);

    Image* backgroundImage = SelectableImage(background, sprites.standard);
    Place(RectOf(background), {0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, 20.0f});
    RectOf(background)->SetAnchoredPosition({10.0f, -10.0f});
    auto* checkImage = AddGraphic<Image>(check);
    checkImage->SetSprite(sprites.checkmark);
    Place(RectOf(check), {0.5f, 0.5f}, {0.5f, 0.5f}, {20.0f, 20.0f});
    RectOf(check)->SetAnchoredPosition({0.0f, 0.0f});
    DefaultText(label, NameOf(root).c_str());
    Stretch(RectOf(label));
    RectOf(label)->SetLowerLeftOffset({23.0f, 1.0f});
    RectOf(label)->SetUpperRightOffset({-5.0f, -2.0f});

    Tarnix::Collector::StoreReference(&toggle->checkGraphic, static_cast<Graphic*>(checkImage));
    toggle->SetTargetGraphic(backgroundImage);
    return root;
}

TE::GameObject* UiControlFactory::CreateInputField(ControlSprites sprites)
{
    TE::GameObject* root = Root(kFactoryInputField, kThickSize);
    TE::GameObject* placeholder = Child(kFactoryPlaceholder, root);
    TE::GameObject* textObject = Child(kFactoryText, root);
    SelectableImage(root, sprites.inputField);
    auto* field = root->AddComponent<InputField>();

    Text* text = DefaultText(textObject, "");
    text->SetRichText(false);
    Inset(RectOf(textObject), {10.0f, 6.0f}, {-10.0f, -7.0f});

    Text* hint = DefaultText(placeholder, kFactoryPlaceholderText);
    hint->SetFontStyle(TE::FontStyle::Italic);
    TE::Color faded = text->GetColor();
    faded.a *= 0.5f;
    hint->SetColor(faded);
    Inset(RectOf(placeholder), {10.0f, 6.0f}, {-10.0f, -7.0f});

    field->SetTextComponent(text);
    field->SetPlaceholder(hint);
    return root;
}

TE::GameObject* UiControlFactory::CreateDropdown(ControlSprites sprites)
{
    TE::GameObject* root = Root(kFactoryDropdown, kThickSize);
    TE::GameObject* label = Child(kFactoryLabel, root);
    TE::GameObject* arrow = Child(kFactoryArrow, root);
    TE::GameObject* listTemplate = Child(kFactoryTemplate, root);
    TE::GameObject* viewport = Child(kFactoryViewport, listTemplate);
    TE::GameObject* content = Child(kFactoryContent, viewport);
    TE::GameObject* item = Child(kFactoryItem, content);
    TE::GameObject* itemBackground = Child(kFactoryItemBackground, item);
    TE::GameObject* itemCheck = Child(kFactoryItemCheckmark, item);
    TE::GameObject* itemLabel = Child(kFactoryItemLabel, item);
    TE::GameObject* scrollbar = CreateScrollbar(sprites);
    scrollbar->SetName(Tarnix::String::New(kFactoryScrollbar));
    RectOf(scrollbar)->SetParent(listTemplate->GetTransform(), false);
    SetLayerBelow(scrollbar->GetTransform(), listTemplate->GetLayer());
    auto* bar = scrollbar->GetComponent<Scrollbar>();
    bar->SetDirection(BarDirection::BottomToTop, true);
    TE::RectTransform* barRect = RectOf(scrollbar);
    const float barWidth = barRect->GetSizeDelta().x;
    Place(barRect, {1.0f, 0.0f}, {1.0f, 1.0f}, {barWidth, 0.0f});
    barRect->SetPivot({1.0f, 1.0f});

    auto* itemToggle = item->AddComponent<Toggle>();
    itemToggle->SetIsOn(true);
    auto* itemBackgroundImage = AddGraphic<Image>(itemBackground);
    itemBackgroundImage->SetColor(TE::ToColor(TE::Color32{245, 245, 245, 255}));
    auto* itemCheckImage = AddGraphic<Image>(itemCheck);
    itemCheckImage->SetSprite(sprites.checkmark);
    Text* itemText = DefaultText(itemLabel, "");
    itemText->SetAlignment(TE::TextAnchor::MiddleLeft);
    Tarnix::Collector::StoreReference(&itemToggle->checkGraphic, static_cast<Graphic*>(itemCheckImage));
    itemToggle->SetTargetGraphic(itemBackgroundImage);
    Place(RectOf(item), {0.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, 20.0f});
    Stretch(RectOf(itemBackground));
    RectOf(itemBackground)->SetSizeDelta({0.0f, 0.0f});
    Place(RectOf(itemCheck), {0.0f, 0.5f}, {0.0f, 0.5f}, {20.0f, 20.0f});
    RectOf(itemCheck)->SetAnchoredPosition({10.0f, 0.0f});
    Stretch(RectOf(itemLabel));
    RectOf(itemLabel)->SetLowerLeftOffset({20.0f, 1.0f});
    RectOf(itemLabel)->SetUpperRightOffset({-10.0f, -2.0f});

    SelectableImage(listTemplate, sprites.standard);
    auto* scroll = listTemplate->AddComponent<ScrollRect>();
    scroll->SetContent(RectOf(content));
    scroll->SetViewport(RectOf(viewport));
    scroll->SetHorizontal(false);
    scroll->SetMovement(ScrollMovement::Clamped);
    scroll->SetVerticalScrollbar(bar);
    scroll->SetVerticalBarVisibility(BarVisibility::AutoHideExpandView);
    scroll->SetVerticalBarSpacing(-3.0f);

    auto* mask = viewport->AddComponent<Mask>();
    mask->SetShowGraphic(false);
    Image* viewportImage = AddGraphic<Image>(viewport);
    viewportImage->SetSprite(sprites.mask);
    viewportImage->SetType(ImageType::Sliced);

    Text* caption = DefaultText(label, "");
    caption->SetAlignment(TE::TextAnchor::MiddleLeft);
    auto* arrowImage = AddGraphic<Image>(arrow);
    arrowImage->SetSprite(sprites.dropdown);
    Inset(RectOf(label), {10.0f, 6.0f}, {-25.0f, -7.0f});
    Place(RectOf(arrow), {1.0f, 0.5f}, {1.0f, 0.5f}, {20.0f, 20.0f});
    RectOf(arrow)->SetAnchoredPosition({-15.0f, 0.0f});
    Place(RectOf(listTemplate), {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 150.0f});
    RectOf(listTemplate)->SetPivot({0.5f, 1.0f});
    RectOf(listTemplate)->SetAnchoredPosition({0.0f, 2.0f});
    Stretch(RectOf(viewport));
    RectOf(viewport)->SetSizeDelta({-18.0f, 0.0f});
    RectOf(viewport)->SetPivot({0.0f, 1.0f});
    Place(RectOf(content), {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 28.0f});
    RectOf(content)->SetPivot({0.5f, 1.0f});
    RectOf(content)->SetAnchoredPosition({0.0f, 0.0f});
    listTemplate->SetActive(false);

    Image* rootImage = SelectableImage(root, sprites.standard);
    auto* dropdown = root->AddComponent<Dropdown>();
    dropdown->SetTargetGraphic(rootImage);
    dropdown->SetTemplate(RectOf(listTemplate));
    dropdown->SetCaptionText(caption);
    dropdown->SetItemText(itemText);
    auto* texts = Tarnix::List<Tarnix::String*>::New();
    for (const char* option : kFactoryOptions)
        texts->Add(Tarnix::String::New(option));
    itemText->SetText((*texts)[0]);
    dropdown->AddOptions(texts);
    dropdown->RefreshCaption();
    return root;
}

TE::GameObject* UiControlFactory::CreateScrollView(ControlSprites sprites)
{
    TE::GameObject* root = Root(kFactoryScrollView, kScrollViewSize);
    TE::GameObject* viewport = Child(kFactoryViewport, root);
    TE::GameObject* content = Child(kFactoryContent, viewport);
    TE::GameObject* horizontal = CreateScrollbar(sprites);
    horizontal->SetName(Tarnix::String::New(kFactoryHorizontalBar));
    RectOf(horizontal)->SetParent(root->GetTransform(), false);
    SetLayerBelow(horizontal->GetTransform(), root->GetLayer());
    Place(RectOf(horizontal), {0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, RectOf(horizontal)->GetSizeDelta().y});
    RectOf(horizontal)->SetPivot({0.0f, 0.0f});
    TE::GameObject* vertical = CreateScrollbar(sprites);
    vertical->SetName(Tarnix::String::New(kFactoryVerticalBar));
    RectOf(vertical)->SetParent(root->GetTransform(), false);
    SetLayerBelow(vertical->GetTransform(), root->GetLayer());
    vertical->GetComponent<Scrollbar>()->SetDirection(BarDirection::BottomToTop, true);
    Place(RectOf(vertical), {1.0f, 0.0f}, {1.0f, 1.0f}, {RectOf(vertical)->GetSizeDelta().x, 0.0f});
    RectOf(vertical)->SetPivot({1.0f, 1.0f});

    Stretch(RectOf(viewport));
    RectOf(viewport)->SetSizeDelta({0.0f, 0.0f});
    RectOf(viewport)->SetPivot({0.0f, 1.0f});
    Place(RectOf(content), {0.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 300.0f});
    RectOf(content)->SetPivot({0.0f, 1.0f});

    Image* rootImage = AddGraphic<Image>(root);
    rootImage->SetSprite(sprites.background);
    rootImage->SetType(ImageType::Sliced);
    rootImage->SetColor(kPanelColor);
    auto* scroll = root->AddComponent<ScrollRect>();
    scroll->SetContent(RectOf(content));
    scroll->SetViewport(RectOf(viewport));
    scroll->SetHorizontalScrollbar(horizontal->GetComponent<Scrollbar>());
    scroll->SetVerticalScrollbar(vertical->GetComponent<Scrollbar>());
    scroll->SetHorizontalBarVisibility(BarVisibility::AutoHideExpandView);
    scroll->SetVerticalBarVisibility(BarVisibility::AutoHideExpandView);
    scroll->SetHorizontalBarSpacing(-3.0f);
    scroll->SetVerticalBarSpacing(-3.0f);

    auto* mask = viewport->AddComponent<Mask>();
    mask->SetShowGraphic(false);
    Image* viewportImage = AddGraphic<Image>(viewport);
    viewportImage->SetSprite(sprites.mask);
    viewportImage->SetType(ImageType::Sliced);
    return root;
}

void RegisterUiControlFactory(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using S = ControlSprites;
    ClassBuilder<S>(image, kNamespace, "ControlSprites", RH::kValueType)
        .Field("standard", &S::standard, FieldAttributes::Public)
        .Field("background", &S::background, FieldAttributes::Public)
        .Field("inputField", &S::inputField, FieldAttributes::Public)
        .Field("knob", &S::knob, FieldAttributes::Public)
        .Field("checkmark", &S::checkmark, FieldAttributes::Public)
        .Field("dropdown", &S::dropdown, FieldAttributes::Public)
        .Field("mask", &S::mask, FieldAttributes::Public);
    constexpr uint16_t kStatic = MethodAttributes::Public | MethodAttributes::Static;
    ClassBuilder<F>(image, kNamespace, "UiControlFactory", TypeAttributes::Public | TypeAttributes::Abstract | TypeAttributes::Sealed)
        .Method("CreatePanel", &F::CreatePanel, kStatic)
        .Method("CreateButton", &F::CreateButton, kStatic)
        .Method("CreateText", &F::CreateText, kStatic)
        .Method("CreateImage", &F::CreateImage, kStatic)
        .Method("CreateRawImage", &F::CreateRawImage, kStatic)
        .Method("CreateSlider", &F::CreateSlider, kStatic)
        .Method("CreateScrollbar", &F::CreateScrollbar, kStatic)
        .Method("CreateToggle", &F::CreateToggle, kStatic)
        .Method("CreateInputField", &F::CreateInputField, kStatic)
        .Method("CreateDropdown", &F::CreateDropdown, kStatic)
        .Method("CreateScrollView", &F::CreateScrollView, kStatic);
}
} // namespace CanvasUI
