// The components' stored fields as the script serializer's checked reader sees them: each is
// read from stored data (private, marked serialized), and the renamed ones also under the name
// older data stored them under.
#include "Platform/Tarnix/Class.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommand.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/CanvasScaler.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/EventTrigger.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/GraphicRaycaster.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/Navigation.h"
#include "Scripts/Engine/UI/PhysicsRaycasters.h"
#include "Scripts/Engine/UI/RawImage.h"
#include "Scripts/Engine/UI/Shadow.h"
#include "Scripts/Engine/UI/Selectable.h"
#include "Scripts/Engine/UI/SelectionColors.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/TextFontSettings.h"
#include "Scripts/Engine/UI/TouchInputModule.h"
#include "TestSupport/ScriptKits/ScriptKitFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using StoredFieldsTests = ScriptKitTest::ScriptKitFixture;

// One expectation of the table below: the field must have a read command, and that command must
// carry exactly this former name.
struct StoredField
{
    // The class the commands are looked up on, also used to name the row in failure messages.
    Tarnix::Class* klass;
    const char* field;
    // The name older data stored it under; null for none.
    const char* formerName;
};

// The checked reader's command of the field, or null when the field is not read at all.
const SerializationCommand* ReadCommandOf(Tarnix::Class* klass, const char* field)
{
    // The scope is held while the class's record is fetched and its commands are searched.
    SerializationCache::ReadScope scope;
    const ClassSerializationCommands* record = SerializationCache::Get(klass);
    // Looks only at the list for the checked reader, so a field known to another kind of transfer
    // alone would count as not read.
    const SerializationCommandList* list = record != nullptr ? record->Find(kScriptTransferSafeBinaryRead) : nullptr;
    // A class without a record or without such a list gives the same null as an absent field. The
    // never-read checks at the end of the test rely on null meaning the field, which holds because
    // each class they use also has rows in the table that must be found first.
    if (list == nullptr)
        return nullptr;
    // Names are compared by content, not by pointer. Commands without a name are skipped, as a
    // std::string must not be built from null.
    for (const SerializationCommand& command : list->commands)
        if (command.name != nullptr && std::string(command.name) == field)
            return &command;
    return nullptr;
}

// Walks the table first and then checks fields that must have no command. A renamed field that
// loses its former name would leave values in older data unread, and a runtime field that gains a
// command would start to be filled from stored data; both show up here.
TEST_F(StoredFieldsTests, StoredFieldsAreReadAndTheRenamedOnesAlsoUnderTheirFormerNames)
{
    using namespace CanvasUI;
    // The table is local, so the StaticClass calls run in the test body, after the fixture is set
    // up. A row with two former names holds them in one string split by a line break, as
    // m_TargetGraphic does, and the whole string must match. One name can be current for one field
    // and former for another: in SpriteState, m_HighlightedSprite is a field of its own and also
    // the former name of m_SelectedSprite. When a field is renamed, its old name belongs in the
    // third column.
    const StoredField kFields[] = {
        {EventSystem::StaticClass(), "m_FirstSelected", "m_Selected"},
        {EventSystem::StaticClass(), "m_DragThreshold", nullptr},
        {EventTrigger::StaticClass(), "m_Delegates", "delegates"},
        {StandaloneInputModule::StaticClass(), "m_ForceModuleActive", "m_AllowActivationOnMobileDevice"},
        {StandaloneInputModule::StaticClass(), "m_RepeatDelay", nullptr},
        {TouchInputModule::StaticClass(), "m_ForceModuleActive", "m_AllowActivationOnStandalone"},
        {Physics2DRaycaster::StaticClass(), "m_EventMask", nullptr},
        {Graphic::StaticClass(), "m_Material", "m_Mat"},
        {Graphic::StaticClass(), "m_RaycastTarget", nullptr},
        {TextFontSettings::StaticClass(), "m_Font", "font"},
        {TextFontSettings::StaticClass(), "m_RichText", "richText"},
        {TextFontSettings::StaticClass(), "m_LineSpacing", nullptr},
        {Image::StaticClass(), "m_Sprite", "m_Frame"},
        {Image::StaticClass(), "m_FillOrigin", nullptr},
        {Image::StaticClass(), "m_UseSpriteMesh", nullptr},
        {RawImage::StaticClass(), "m_Texture", "m_Tex"},
        {RawImage::StaticClass(), "m_UVRect", nullptr},
        {Shadow::StaticClass(), "m_EffectDistance", nullptr},
        {Outline::StaticClass(), "m_UseGraphicAlpha", nullptr},
        {Selectable::StaticClass(), "m_Navigation", "navigation"},
        {Selectable::StaticClass(), "m_Transition", "transition"},
        {Selectable::StaticClass(), "m_Colors", "colors"},
        {Selectable::StaticClass(), "m_SpriteState", "spriteState"},
        {Selectable::StaticClass(), "m_AnimationTriggers", "animationTriggers"},
        {Selectable::StaticClass(), "m_Interactable", nullptr},
        {Selectable::StaticClass(), "m_TargetGraphic", "highlightGraphic\nm_HighlightGraphic"},
        {Button::StaticClass(), "m_OnClick", "onClick"},
        {SelectionColors::StaticClass(), "m_NormalColor", "normalColor"},
        {SelectionColors::StaticClass(), "m_HoverColor", "highlightedColor"},
        {SelectionColors::StaticClass(), "m_SelectedColor", "m_HighlightedColor"},
        {SelectionColors::StaticClass(), "m_ColorMultiplier", nullptr},
        {SelectionColors::StaticClass(), "m_FadeDuration", "fadeDuration"},
        {TransitionTriggers::StaticClass(), "m_HoverTrigger", "highlightedTrigger"},
        {TransitionTriggers::StaticClass(), "m_SelectedTrigger", "m_HighlightedTrigger"},
        {TransitionTriggers::StaticClass(), "m_DisabledTrigger", "disabledTrigger"},
        {SpriteState::StaticClass(), "m_HighlightedSprite", nullptr},
        {SpriteState::StaticClass(), "m_SelectedSprite", "m_HighlightedSprite"},
        {Navigation::StaticClass(), "m_SelectOnLeft", nullptr},
        {Text::StaticClass(), "m_FontSettings", nullptr},
        {Text::StaticClass(), "m_Text", nullptr},
        {GraphicRaycaster::StaticClass(), "m_IgnoreReversedGraphics", "ignoreReversedGraphics"},
        {GraphicRaycaster::StaticClass(), "m_BlockingObjects", "blockingObjects"},
        {GraphicRaycaster::StaticClass(), "m_BlockingMask", nullptr},
        {CanvasScaler::StaticClass(), "m_UiScaleMode", nullptr},
        {CanvasScaler::StaticClass(), "m_DynamicPixelsPerUnit", nullptr},
        {InputField::StaticClass(), "m_TextComponent", "text"},
        {InputField::StaticClass(), "m_Placeholder", nullptr},
        {InputField::StaticClass(), "m_InputType", "inputType"},
        {InputField::StaticClass(), "m_AsteriskChar", "asteriskChar"},
        {InputField::StaticClass(), "m_KeyboardType", "keyboardType"},
        {InputField::StaticClass(), "m_HideMobileInput", "hideMobileInput"},
        {InputField::StaticClass(), "m_CharacterValidation", "validation"},
        {InputField::StaticClass(), "m_CharacterLimit", "characterLimit"},
        {InputField::StaticClass(), "m_CaretColor", "selectionColor"},
        {InputField::StaticClass(), "m_SelectionColor", nullptr},
        {InputField::StaticClass(), "m_Text", "mValue"},
        {InputField::StaticClass(), "m_ReadOnly", nullptr},
    };
    for (const StoredField& row : kFields)
    {
        // Adds class and field, such as "Button.m_OnClick", to a failure; without it all rows
        // would report the same place.
        SCOPED_TRACE(std::string(row.klass->GetName()) + "." + row.field);
        const SerializationCommand* command = ReadCommandOf(row.klass, row.field);
        // Must be an assertion that ends the test, because the command is dereferenced next. One
        // missing field therefore also hides the results of the rows after it and of the checks
        // below the loop.
        ASSERT_NE(nullptr, command);
        // A row without a former name demands that there is none, so an unexpected alias fails as
        // well. For the others, "(none)" stands in for a null name, which gives a readable
        // mismatch instead of a comparison with null.
        if (row.formerName == nullptr)
            EXPECT_EQ(nullptr, command->formerName);
        else
            EXPECT_EQ(std::string(row.formerName), command->formerName != nullptr ? command->formerName : "(none)");
    }
    // State the components keep for themselves is never read.
    EXPECT_EQ(nullptr, ReadCommandOf(EventSystem::StaticClass(), "m_CurrentSelected"));
    EXPECT_EQ(nullptr, ReadCommandOf(Graphic::StaticClass(), "m_VertsDirty"));
    // The counterpart of m_Sprite, which the table expects to be read.
    EXPECT_EQ(nullptr, ReadCommandOf(Image::StaticClass(), "m_OverrideSprite"));
    EXPECT_EQ(nullptr, ReadCommandOf(Image::StaticClass(), "m_Tracked"));
    EXPECT_EQ(nullptr, ReadCommandOf(Selectable::StaticClass(), "isPointerDown"));
    // Text registers this field without the serialize attribute and makes the generator on demand,
    // so there is nothing to store.
    EXPECT_EQ(nullptr, ReadCommandOf(Text::StaticClass(), "m_TextGenerator"));
    // m_Text of the same class is read, while the caret position is not.
    EXPECT_EQ(nullptr, ReadCommandOf(InputField::StaticClass(), "m_CaretPosition"));
}
} // namespace
