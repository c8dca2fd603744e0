#include "Player/Export/TextRendering/TextGeneratorExport.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/TextGenerator.h"
#include "Modules/TextRendering/Public/TextRenderingScriptingClasses.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Marshalling/ListResult.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Player/Export/Marshalling/StringArgument.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"

using Marshalling::BoolArgument;
using Marshalling::ReadInjectedArgument;
using Marshalling::ScriptingBool;
using Marshalling::StringArgument;
using TextRendering::TextGenerator;
namespace Classes = TextRenderingScriptingClasses;

namespace
{
    TextGenerator& Self(ScriptingObjectPtr self) { return *static_cast<TextGenerator*>(Marshalling::GetHandleBackedPtrOrRaise(self)); }

    // The records into the list (a null list refused with message), whether or not the
    // generator is populated.
    template<class Record>
    void CopyToList(const dynamic_array<Record>& records, ScriptingObjectPtr list, Classes::Entry elementClass, const char* nullMessage,
                    ScriptingExceptionPtr* exception)
    {
        if (list == nullptr)
        {
            *exception = Scripting::CreateArgumentException("%s", nullMessage);
            return;
        }
        *exception = Marshalling::StoreValuesInList(list, Classes::GetClass(elementClass), records.data(), sizeof(Record), records.size());
    }
}

namespace TextGeneratorCalls
{
    void Bind_TextGenerator_get_rectExtents_Injected(ScriptingObjectPtr self, void* result)
    {
        const Vector2f extents = Self(self).GetExtents();
        Marshalling::CopyInjectedResult(Rectf(0, 0, extents.x, extents.y), result);
    }
    int32_t Bind_TextGenerator_get_characterCount(ScriptingObjectPtr self) { return Self(self).GetCharacterCount(); }
    int32_t Bind_TextGenerator_get_lineCount(ScriptingObjectPtr self) { return Self(self).GetLineCount(); }

    void* Bind_TextGenerator_Internal_Create() { return TRELM_NEW(TextGenerator, kMemNewDelete)(); }
    void Bind_TextGenerator_Internal_Destroy(void* generator)
    {
        if (generator != nullptr)
            TRELM_DELETE(static_cast<TextGenerator*>(generator), kMemNewDelete);
    }

    ScriptingBool Bind_TextGenerator_Populate_Internal_Injected(ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font,
                                                                const void* color, int32_t fontSize, float scaleFactor, float lineSpacing,
                                                                int32_t style, ScriptingBool richText, ScriptingBool resizeTextForBestFit,
                                                                int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverflow,
                                                                int32_t horizontalOverflow, ScriptingBool updateBounds, int32_t anchor,
                                                                float extentsX, float extentsY, float pivotX, float pivotY,
                                                                ScriptingBool generateOutOfBounds, ScriptingBool alignByGeometry, uint32_t* error)
    {
        TextGenerator& generator = Self(self);
        StringArgument utf8(text);
        // A null or destroyed font is no font: the populate fails with its error bit.
        TextRendering::Font* native = static_cast<TextRendering::Font*>(Scripting::GetNativePtrFromScriptWrapper(font));

        TextRendering::TextGenerationSettings settings;
        settings.color = ToColorRGBA32(ReadInjectedArgument<ColorRGBAf>(color));
        settings.fontSize = fontSize;
        settings.scaleFactor = scaleFactor;
        settings.lineSpacing = lineSpacing;
        settings.fontStyle = style;
        settings.richText = BoolArgument(richText);
        settings.resizeTextForBestFit = BoolArgument(resizeTextForBestFit);
        settings.resizeTextMinSize = resizeTextMinSize;
        settings.resizeTextMaxSize = resizeTextMaxSize;
        settings.verticalOverflow = TextRendering::VerticalWrapMode(verticalOverflow);
        settings.horizontalOverflow = TextRendering::HorizontalWrapMode(horizontalOverflow);
        settings.updateBounds = BoolArgument(updateBounds);
        settings.textAnchor = anchor;
        settings.generationExtents = Vector2f(extentsX, extentsY);
        settings.pivot = Vector2f(pivotX, pivotY);
        settings.generateOutOfBounds = BoolArgument(generateOutOfBounds);
        settings.alignByGeometry = BoolArgument(alignByGeometry);

        const core::string& bytes = utf8.ToCoreString();
        uint32_t errors = 0;
        const bool populated = generator.Populate(bytes.c_str(), bytes.size(), native, settings, errors);
        *error = errors;
        return populated ? 1 : 0;
    }

    void Bind_TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr vertices)
    {
        ScriptingExceptionPtr exception = nullptr;
        CopyToList(Self(self).GetVertices(), vertices, Classes::kUIVertex, "The vertices list cannot be null", &exception);
        Marshalling::RaiseIfSet(exception);
    }
    void Bind_TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr characters)
    {
        ScriptingExceptionPtr exception = nullptr;
        CopyToList(Self(self).GetCharacters(), characters, Classes::kUICharInfo, "The characters list cannot be null", &exception);
        Marshalling::RaiseIfSet(exception);
    }
    void Bind_TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr lines)
    {
        ScriptingExceptionPtr exception = nullptr;
        CopyToList(Self(self).GetLines(), lines, Classes::kUILineInfo, "The lines list cannot be null", &exception);
        Marshalling::RaiseIfSet(exception);
    }

    const InternalCallBinding kTextGeneratorBindings[] = {
        {"TrelmEngine.TextGenerator::get_rectExtents_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_TextGenerator_get_rectExtents_Injected)},
        {"TrelmEngine.TextGenerator::get_characterCount()", BindingFunction(&Bind_TextGenerator_get_characterCount)},
        {"TrelmEngine.TextGenerator::get_lineCount()", BindingFunction(&Bind_TextGenerator_get_lineCount)},
        {"TrelmEngine.TextGenerator::Internal_Create()", BindingFunction(&Bind_TextGenerator_Internal_Create)},
        {"TrelmEngine.TextGenerator::Internal_Destroy(System.IntPtr)", BindingFunction(&Bind_TextGenerator_Internal_Destroy)},
        {"TrelmEngine.TextGenerator::Populate_Internal_Injected(System.String,TrelmEngine.Font,TrelmEngine.Color&,System.Int32,System.Single,"
         "System.Single,TrelmEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
         "TrelmEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)",
         BindingFunction(&Bind_TextGenerator_Populate_Internal_Injected)},
        {"TrelmEngine.TextGenerator::GetVerticesInternal(System.Object)", BindingFunction(&Bind_TextGenerator_GetVerticesInternal)},
        {"TrelmEngine.TextGenerator::GetCharactersInternal(System.Object)", BindingFunction(&Bind_TextGenerator_GetCharactersInternal)},
        {"TrelmEngine.TextGenerator::GetLinesInternal(System.Object)", BindingFunction(&Bind_TextGenerator_GetLinesInternal)},
    };

    const InternalCallBindingTable kTextGeneratorTable = {"Runtime/Export/TextRendering/TextGeneratorExport", kTextGeneratorBindings,
                                                          sizeof(kTextGeneratorBindings) / sizeof(kTextGeneratorBindings[0])};
}

const InternalCallBindingTable& GetTextGeneratorBindings()
{
    return TextGeneratorCalls::kTextGeneratorTable;
}
