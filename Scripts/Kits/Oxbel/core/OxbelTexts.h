#pragma once
// The kit's fixed texts: log messages and their parts, the names entries print as, and the
// markers of its text formats. One place, so that readers and writers of a text agree.
namespace Oxbel::Texts
{
// Callback lists: a method not found ("<start><method><on><target type>").
inline constexpr const char* kMissingMethodStart = "Could not find method '";
inline constexpr const char* kMissingMethodOn = "' on ";
// A method with a result ("<target type><separator><method><closing>").
inline constexpr const char* kMemberSeparator = ".";
inline constexpr const char* kMustReturnVoid = " must have a 'void' return type.";
// Arguments that do not fit the method.
inline constexpr const char* kCallFailedStart = "Failed to call ";
inline constexpr const char* kCallFailedCause = ": ";
inline constexpr const char* kExpectedTypes = "\n  Expected: ";
inline constexpr const char* kReceivedTypes = "\n  Received: ";
inline constexpr const char* kTypeSeparator = ", ";
inline constexpr const char* kNoTypes = "<none>";
inline constexpr const char* kCallFailedEnd = "\n";
// An entry as text: "<type>/<method>", "<type>/[delegate]" without a method, "[delegate]" for a
// raw entry.
inline constexpr const char* kEntrySeparator = "/";
inline constexpr const char* kNoMethodName = "[delegate]";
inline constexpr const char* kRawEntry = "[delegate]";
inline constexpr const char* kAddToNullList = "Attempting to add a callback to a list that's null";
// Every entry hashes as this text does.
inline constexpr const char* kEntryHashText = "EventDelegate";

// Text data: an escaped line break and what it stands for, in value lines, CSV lines and stored
// input values; and the prefix of a comment line of key = value data.
inline constexpr const char* kEscapedLineBreak = "\\n";
inline constexpr const char* kLineBreak = "\n";
inline constexpr const char* kCommentPrefix = "//";

// Between the names of a hierarchy path: the backslash key's caption.
inline constexpr const char* kHierarchySeparator = "\\";
// What the type-name helpers answer for a missing object.
inline constexpr const char* kNoTypeName = "Null";
inline constexpr const char* kNoTypeLabel = "[None]";

// A screen point mapped into a transform's space whose layer no camera draws (the layer follows).
inline constexpr const char* kNoCameraForLayer = "No camera found for layer ";

// A widget collider that needs 3-D physics where none is installed.
inline constexpr const char* kNo3DColliders = "No 3-D physics to make a widget's box collider with: it gets none (an event camera testing 2-D points gives it a 2-D box)";

// Widgets: what the base's texture and shader setters raise (after the type name), and the
// warning of a widget moved to its panel's layer.
inline constexpr const char* kNoMainTextureSetter = " does not support setting the main texture";
inline constexpr const char* kNoShaderSetter = " does not support setting the shader";
inline constexpr const char* kWidgetLayerMoved = "You can't place widgets on a layer different than the UIPanel that manages them.\n"
                                                  "If you want to move widgets to a different layer, parent them to a new panel instead.";

// Roots: what a root's tree hears when its scale changes, the refused broadcast, and the warning
// for an orthographic-camera sizer found below a root (it is switched off).
inline constexpr const char* kRootScaleChanged = "UpdateAnchors";
inline constexpr const char* kBroadcastWithoutParameter = "BroadcastToRoots: a parameter of null sends nothing; call the one-argument form";
inline constexpr const char* kOrthoCameraBelowRoot = "UIRoot sizes its UI itself: the UIOrthoCamera below it is switched off and its camera set to size 1";

// Draw calls: the kit's shaders (the data builder writes the same list, ShaderNames below), the
// old name of the default and the marks of its variants: the hidden prefix (seven characters),
// " <clip count>" after the separator, and the two clip suffixes.
inline constexpr const char* kDefaultShader = "Oxbel/Unlit/Transparent Colored";
inline constexpr const char* kLegacyShader = "Oxbel/Unlit/Premultiplied Colored (AlphaClip)";
inline constexpr const char* kLegacyShaderReplacement = "Oxbel/Unlit/Premultiplied Colored";
inline constexpr const char* kHiddenPrefix = "Hidden/";
inline constexpr const char* kClipCountSeparator = " ";
inline constexpr const char* kSoftClipSuffix = " (SoftClip)";
inline constexpr const char* kTextureClipSuffix = " (TextureClip)";
// Names of what draw calls make.
inline constexpr const char* kMadeNamePrefix = "[Oxbel] ";
inline constexpr const char* kDefaultMeshName = "[Oxbel] Mesh";
// The properties the draw calls set.
inline constexpr const char* kMainTexture = "_MainTex";
inline constexpr const char* kClipRanges[4] = {"_ClipRange0", "_ClipRange1", "_ClipRange2", "_ClipRange3"};
inline constexpr const char* kClipArgs[4] = {"_ClipArgs0", "_ClipArgs1", "_ClipArgs2", "_ClipArgs3"};
inline constexpr const char* kClipTexture = "_ClipTex";
inline constexpr const char* kClipSharpness = "_ClipSharpness";
// Refused uploads (followed by the vertex count) and a missing clip variant (base name, text,
// clip count, text).
inline constexpr const char* kTooManyVertices = "Too many vertices on one panel: ";
inline constexpr const char* kBadVertexLists = "UIWidgets must fill the buffer with 4 vertices per quad. Found ";
inline constexpr const char* kNoClipShaderStart = " shader doesn't have a clipped shader version for ";
inline constexpr const char* kNoClipShaderEnd = " clip regions";
inline constexpr const char* kRotatedClip = "Panel clipping only works on the Z axis: panels rotated around X or Y clip as if they were not";
// The device name that marks a desktop driver too old for dynamic meshes.
inline constexpr const char* kOldDriverMarker = "Direct3D 9";
// Atlases and fonts: the premultiplied-alpha and packed-font shader markers, the name of a new
// sprite record, the shader a texture widget draws with by default.
inline constexpr const char* kPremultipliedMarker = "Premultiplied";
inline constexpr const char* kPackedFontMarker = "Packed";
inline constexpr const char* kDefaultSpriteName = "Sprite";
inline constexpr const char* kTextureWidgetShader = "Oxbel/Unlit/Transparent Colored";
// The kit's files: between the persistent data path and the name (the slash key's caption), and
// the refusal of a name that is not one plain entry of that folder (then the name, quoted).
inline constexpr const char* kPathSeparator = "/";
inline constexpr const char* kRefusedFileName = "OxbelTools: a file name must be one plain name in the data folder, not '";
inline constexpr const char* kNoDataFolder = "OxbelTools: there is no persistent data folder to keep files in";

// Text markup (UTF-16, as texts are): the script tags (five characters the openers, six the
// closers), the link's opener up to its target, its close after the target, its closers, the
// characters that end a web address and those that end its host, and the two web schemes.
inline constexpr const char16_t* kSubscriptOpeners[2] = {u"[sub]", u"[SUB]"};
inline constexpr const char16_t* kSuperscriptOpeners[2] = {u"[sup]", u"[SUP]"};
inline constexpr const char16_t* kScriptClosers[4] = {u"[/sub]", u"[/SUB]", u"[/sup]", u"[/SUP]"};
inline constexpr const char16_t* kLinkClosers[2] = {u"[/url]", u"[/URL]"};
inline constexpr const char16_t* kLinkOpener = u"[url=";
inline constexpr const char16_t* kLinkCloserPrefix = u"[/url";
inline constexpr const char16_t* kLinkTargetEnd = u"]";
inline constexpr const char16_t* kColorTagOpener = u"[";
inline constexpr const char16_t* kColorTagEnd = u"]";
inline constexpr const char16_t* kPopColorTag = u"[-]";
inline constexpr const char16_t* kAddressTerminators = u" \t\r\n[";
inline constexpr const char16_t* kHostTerminators = u"/ ";
inline constexpr const char16_t* kWebSchemes[2] = {u"http://", u"https://"};

// Text layout: the two probe texts a dynamic font is measured with for its baseline (each holds
// its probe character), the text an empty one is laid out as, the ellipsis, and faux bold's
// four offset copies (x, y pairs in layout units).
inline constexpr const char16_t* kBaselineProbeFirst = u")";
inline constexpr const char16_t* kBaselineProbeSecond = u"A";
inline constexpr const char16_t* kEmptyTextStandIn = u" ";
inline constexpr const char16_t* kEllipsis = u"...";
inline constexpr float kBoldOffsets[8] = {-0.25f, 0.0f, 0.25f, 0.0f, 0.0f, -0.25f, 0.0f, 0.25f};

// Labels: the warning for a font of no nominal size (the font's name between), for a label whose
// dynamic font no font binding draws (the label's name after), the progress value's format and
// the percent's suffix, the characters that end a word, and a link's opener, the end of its
// target and its closer as the character queries search them.
inline constexpr const char* kFontWithoutSize = "The font '";
inline constexpr const char* kFontWithoutSizeEnd = "' has no size of its own: its labels lay out at scale 1";
inline constexpr const char* kNoDynamicFonts = "No dynamic fonts can be drawn here: the label draws nothing: ";
inline constexpr const char* kProgressFormat = "%.2f";
inline constexpr const char* kPercentSuffix = "%";
inline constexpr const char16_t* kWordEnds = u" ,.\n";
inline constexpr const char16_t* kLinkTargetOpener = u"[url=";
inline constexpr const char16_t* kLinkTargetClose = u"]";
inline constexpr const char16_t* kLinkClose = u"[/url]";

// The kit's shaders as the data builder writes them, in one list.
inline constexpr const char* kShaderNames[] = {
    "Oxbel/Unlit/Transparent Colored",
    "Hidden/Oxbel/Unlit/Transparent Colored 1",
    "Hidden/Oxbel/Unlit/Transparent Colored 2",
    "Hidden/Oxbel/Unlit/Transparent Colored 3",
    "Hidden/Oxbel/Unlit/Transparent Colored 4",
    "Hidden/Oxbel/Unlit/Transparent Colored (TextureClip)",
    "Oxbel/Unlit/Transparent Colored (SoftClip)",
};
} // namespace Oxbel::Texts
