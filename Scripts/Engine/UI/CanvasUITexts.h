#pragma once
// The fixed texts of the canvas UI components: messages, object names and markers, in one place.
//
// Other names for the same things, as older data and documents spell them (code uses the first):
//   CanvasBehaviour: UIComponent; SharedListPool<T>, InstancePool<T>: ListPool, ObjectPool;
//   EventSystem.current, selection, selectionInProgress, SetSelection: Current, selectedObject,
//     isSelecting, SetSelected;
//   EventDataBase, UIEventData, UIPointerEventData, NavigationEventData: EventData, PointerEvent,
//     AxisEvent;
//   applyDragThreshold, scrollAmount, hoverCamera, navDirection, HasScroll: useDragThreshold,
//     scrollDelta, enterCamera, moveDir, IsScrolling;
//   PropertyChange.SetReferenceIfChanged, SetValueIfChanged, SetColorIfChanged:
//     PropertySetter.SetReference, SetValue, SetColor;
//   PhysicsRaycastCache: PhysicsQueryCache;
//   ICanvasRebuildElement (OnLayoutComplete, OnGraphicUpdateComplete): ICanvasRebuildTarget
//     (LayoutComplete, GraphicUpdateComplete); CanvasRebuildRegistry.UnregisterFromRebuild,
//     LayoutPassRunning, GraphicPassRunning: Unregister, IsRebuildingLayout, IsRebuildingGraphics;
//   ClippingRegistry, IClippingProvider.ApplyClipping: ClipperList, IClipSource.PerformClipping;
//   (RectMask2D registers its PerformClipping as ApplyClipping);
//   TextFontSettings: FontSettings; FontTextureTracker RegisterText, UnregisterText,
//     RebuildTextsOfFont: FontRebuildTracker TrackText, UntrackText, RebuildForFont;
//   Graphic.GetSnappedRect, SnapPointToPixels, ApplyMaterial, CullingChanged, m_SkipLayoutUpdate,
//     m_SkipMaterialUpdate, useLegacyMeshGeneration: PixelAdjustedRect, PixelAdjustPoint,
//     UpdateMaterial, "culling-changed hook", skipLayoutOnce, skipMaterialOnce,
//     legacyMeshGeneration;
//   VertexHelper.SetVertexStream: AddUIVertexStream;
//   LayoutRootRebuilder.MarkForLayout, LayoutQuery, ILayoutSelfDriver: "layout rebuilder: mark for
//     rebuild", "layout utility", "self-layout-controller interface";
//   SelectionColors, TransitionTriggers: StateColors, StateTriggers.

namespace CanvasUI
{
// The script namespace of every class of the image.
inline constexpr const char* kNamespace = "TrelmEngine.CanvasUI";

// InstancePool.Release of the element released last.
inline constexpr const char* kPoolDoubleRelease = "Internal error. Trying to destroy object that is already released to pool.";
// TweenDriver.BeginTween before Init.
inline constexpr const char* kTweenWithoutContainer = "Coroutine container not configured... did you forget to call Init?";
// IndexedList.Insert.
inline constexpr const char* kIndexedListInsert = "An indexed list keeps no insertion order: Insert is not supported.";
// IndexedList enumeration.
inline constexpr const char* kIndexedListEnumeration = "An indexed list is walked by index: enumeration is not implemented.";
// A tween routine's Reset.
inline constexpr const char* kTweenRoutineReset = "A tween routine cannot be reset.";

// EventDispatch: the results list of CollectReceivers missing.
inline constexpr const char* kReceiverListNull = "List<IUIEventReceiver> results";
// EventDispatch.ValidateData: "<data class>" then "<expected class>".
inline constexpr const char* kInvalidEventDataFormat = "Invalid type: {0} passed to event expecting {1}";

// EventSystem.SetSelection while a selection change runs, around the requested object.
inline constexpr const char* kSelectionReentryBefore = "Attempting to select ";
inline constexpr const char* kSelectionReentryAfter = " while already selecting an object.";
inline constexpr const char* kLastSelectedObsolete = "lastSelectedGameObject is no longer supported";
inline constexpr const char* kSelectedLabel = "Selected:";
inline constexpr const char* kNoModuleText = "No module";

// UIPointerEventData's obsolete members.
inline constexpr const char* kWorldPositionObsolete = "Use either pointerCurrentRaycast.worldPosition or pointerPressRaycast.worldPosition";
inline constexpr const char* kWorldNormalObsolete = "Use either pointerCurrentRaycast.worldNormal or pointerPressRaycast.worldNormal";
// The standalone module's default axis and button names, of the engine's input manager.
inline constexpr const char* kHorizontalAxis = "Horizontal";
inline constexpr const char* kVerticalAxis = "Vertical";
inline constexpr const char* kSubmitButton = "Submit";
inline constexpr const char* kCancelButton = "Cancel";
inline constexpr const char* kAllowOnMobileObsolete =
    "allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead (TrelmUpgradable) -> forceModuleActive";
inline constexpr const char* kAllowOnStandaloneObsolete =
    "allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (TrelmUpgradable) -> forceModuleActive";
inline constexpr const char* kTouchModuleObsolete =
    "TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.";
// The touch module's text form, by where its touches come from.
inline constexpr const char* kFakeTouchesText = "Input: Faked";
inline constexpr const char* kRealTouchesText = "Input: Touch";
// VertexHelper.AddQuad with fewer than four records; FillMesh of too many vertices.
inline constexpr const char* kQuadTooShort = "A quad takes four vertices.";
inline constexpr const char* kTooManyVertices = "A canvas UI mesh holds fewer than 65000 vertices.";
// CanvasRebuildRegistry's refusals, around the element's text form.
inline constexpr const char* kGraphicRebuildRefusedBefore = "A graphic rebuild of ";
inline constexpr const char* kGraphicRebuildRefusedAfter = " was asked for while the graphic rebuild runs; it is refused.";
inline constexpr const char* kUnregisterRefusedBefore = "Cannot take ";
inline constexpr const char* kUnregisterRefusedAfter = " out of its rebuild queue while that queue's rebuild runs.";
// The text form of a LayoutRootRebuilder, before its root's.
inline constexpr const char* kLayoutRebuilderPrefix = "(Layout rebuild of) ";
// EventTrigger.delegates.
inline constexpr const char* kDelegatesObsolete = "Please use triggers instead (TrelmUpgradable) -> triggers";

// The one mesh every graphic's geometry is filled into.
inline constexpr const char* kWorkerMeshName = "Canvas UI worker mesh";
// A graphic's step that needs its rect transform or canvas renderer, without one.
inline constexpr const char* kMissingComponent = "The graphic has no rect transform or canvas renderer.";
// The obsolete mesh forms of graphics, mesh modifiers and mesh effects.
inline constexpr const char* kFillVBOObsolete = "Use OnPopulateMesh instead.";
inline constexpr const char* kPopulateMeshObsolete = "Use OnPopulateMesh(VertexHelper vh) instead.";
inline constexpr const char* kMeshModifierObsolete = "use IMeshModifier.ModifyMesh (VertexHelper verts)  instead";
inline constexpr const char* kMeshEffectObsolete = "use IMeshModifier.ModifyMesh (VertexHelper verts) instead";
inline constexpr const char* kOldMeshEffectObsolete = "Use BaseMeshEffect instead";

// What the font texture tracker calls on a text: its font, and the rebuild of its font's texture.
inline constexpr const char* kTextFontGetter = "get_font";
inline constexpr const char* kTextFontRebuilt = "OnFontTextureRebuilt";

// The stencil properties, alpha-clip flag and keyword of the canvas shader "UI/Default".
inline constexpr const char* kStencilRefProperty = "_Stencil";
inline constexpr const char* kStencilOpProperty = "_StencilOp";
inline constexpr const char* kStencilCompProperty = "_StencilComp";
inline constexpr const char* kStencilReadMaskProperty = "_StencilReadMask";
inline constexpr const char* kStencilWriteMaskProperty = "_StencilWriteMask";
inline constexpr const char* kColorMaskProperty = "_ColorMask";
inline constexpr const char* kAlphaClipProperty = "_UseUIAlphaClip";
inline constexpr const char* kAlphaClipKeyword = "TRELM_UI_ALPHACLIP";
// A base material without them: "<warning><name><lacks><property>".
inline constexpr const char* kStencilMaterialWarning = "Material ";
inline constexpr const char* kStencilMaterialLacks = " cannot be used for masking: its shader has no property ";
// The prefix of a derived stencil material's name.
inline constexpr const char* kStencilMaterialName = "Stencil ";
// A mask under eight others.
inline constexpr const char* kMaskTooDeep = "A stencil mask under eight others writes no stencil: it draws unmasked.";
// The profiler marker of a masked graphic's cull change.
inline constexpr const char* kCullingChangedMarker = "MaskedGraphic.CullingChanged";

// Names stored fields had before, which data stored then still uses: the event system's first
// selection, the event trigger's entries, the standalone and the touch module's force flag.
inline constexpr const char* kFormerFirstSelected = "m_Selected";
inline constexpr const char* kFormerTriggers = "delegates";
inline constexpr const char* kFormerForceOnMobile = "m_AllowActivationOnMobileDevice";
inline constexpr const char* kFormerForceOnStandalone = "m_AllowActivationOnStandalone";
// The graphic's material.
inline constexpr const char* kFormerMaterial = "m_Mat";
// Text font settings.
inline constexpr const char* kFormerFont = "font";
inline constexpr const char* kFormerFontSize = "fontSize";
inline constexpr const char* kFormerFontStyle = "fontStyle";
inline constexpr const char* kFormerAlignment = "alignment";
inline constexpr const char* kFormerRichText = "richText";

// Image: the sprite's former field name; too many tiles and an unreadable texture under the alpha
// hit test, each "<before><object name or exception message><after>"; the obsolete threshold.
inline constexpr const char* kFormerSprite = "m_Frame";
inline constexpr const char* kTooManyTilesBefore = "Too many tiles on the tiled image ";
inline constexpr const char* kTooManyTilesAfter = ": its mesh would pass 65000 vertices, so its tiles were made larger.";
inline constexpr const char* kUnreadableHitTestBefore = "The alpha hit test of an image reads its sprite's texture, which failed: ";
inline constexpr const char* kUnreadableHitTestAfter = " The texture must be readable; the raycast is accepted.";
inline constexpr const char* kEventAlphaThresholdObsolete = "Use alphaHitTestMinimumThreshold, which holds one minus this value.";

// The raw image's texture's former field name.
inline constexpr const char* kFormerRawTexture = "m_Tex";
// The default animation trigger names of the five selectable states.
inline constexpr const char* kNormalTrigger = "Normal";
inline constexpr const char* kHighlightedTrigger = "Highlighted";
inline constexpr const char* kPressedTrigger = "Pressed";
inline constexpr const char* kSelectedTrigger = "Selected";
inline constexpr const char* kDisabledTrigger = "Disabled";
// The profiler marker of a button press.
inline constexpr const char* kButtonPressMarker = "Button.onClick";
// The button's submit routine refuses a reset.
inline constexpr const char* kPressRoutineReset = "A button's pressed-look routine cannot be reset.";
// A layout group's deferred mark refuses a reset.
inline constexpr const char* kDelayedMarkReset = "A layout group's delayed mark cannot be reset.";
// A layout group whose padding was set to null.
inline constexpr const char* kNullPadding = "Object reference not set to an instance of an object.";
// The profiler marker of a toggle's value change.
inline constexpr const char* kToggleValueMarker = "Toggle.value";
// A toggle group's member list holding a null.
inline constexpr const char* kNullToggleMember = "Object reference not set to an instance of an object.";
// The profiler markers of a scrollbar's, a slider's and a scroll rect's value change.
inline constexpr const char* kScrollbarValueMarker = "Scrollbar.value";
inline constexpr const char* kSliderValueMarker = "Slider.value";
inline constexpr const char* kScrollRectValueMarker = "ScrollRect.value";
// A scroll rect without a viewport on an object whose transform is no rect transform.
inline constexpr const char* kScrollViewNotRect = "A scroll rect without a viewport needs a rect transform of its own.";
// The scrollbar's click repeat refuses a reset.
inline constexpr const char* kClickRepeatReset = "A scrollbar's click repeat cannot be reset.";
// The dropdown: its value marker, the shown list's, the blocker's and the rows' names ("<prefix><index>"
// then "<separator><text>" for an option with a text), the template's faults and the delayed
// destroy's refused reset.
inline constexpr const char* kDropdownValueMarker = "Dropdown.value";
inline constexpr const char* kDropdownListName = "Shown List";
inline constexpr const char* kDropdownBlockerName = "List Blocker";
inline constexpr const char* kDropdownRowPrefix = "Row ";
inline constexpr const char* kDropdownRowSeparator = ": ";
inline constexpr const char* kDropdownNoTemplate =
    "The dropdown has no template: it needs one holding a toggle that serves as its row.";
inline constexpr const char* kDropdownTemplateNoItem =
    "The dropdown's template holds no toggle below its root to serve as the row.";
inline constexpr const char* kDropdownItemParentNotRect =
    "The dropdown's row toggle must sit under a rect transform.";
inline constexpr const char* kDropdownItemTextOutside =
    "The dropdown's item text must be on the row toggle's object or below it.";
inline constexpr const char* kDropdownItemImageOutside =
    "The dropdown's item image must be on the row toggle's object or below it.";
inline constexpr const char* kDropdownDestroyReset = "A dropdown's delayed destroy cannot be reset.";
// Selectable.allSelectables.
inline constexpr const char* kAllSelectablesObsolete = "Replaced with allSelectablesArray to have better performance when disabling a element";

// The selection colours' and triggers' former names (the selected colour and trigger were once
// stored as the highlighted ones).
inline constexpr const char* kFormerNormalColor = "normalColor";
inline constexpr const char* kFormerHighlightedColor = "highlightedColor";
inline constexpr const char* kFormerPressedColor = "pressedColor";
inline constexpr const char* kFormerSelectedColor = "m_HighlightedColor";
inline constexpr const char* kFormerDisabledColor = "disabledColor";
inline constexpr const char* kFormerFadeDuration = "fadeDuration";
inline constexpr const char* kFormerNormalTrigger = "normalTrigger";
inline constexpr const char* kFormerHighlightedTrigger = "highlightedTrigger";
inline constexpr const char* kFormerPressedTrigger = "pressedTrigger";
inline constexpr const char* kFormerSelectedTrigger = "m_HighlightedTrigger";
inline constexpr const char* kFormerDisabledTrigger = "disabledTrigger";
// The selectable's fields; the selected sprite falls back to data of the highlighted one.
inline constexpr const char* kFormerNavigation = "navigation";
inline constexpr const char* kFormerTransition = "transition";
inline constexpr const char* kFormerColors = "colors";
inline constexpr const char* kFormerSpriteState = "spriteState";
inline constexpr const char* kFormerAnimationTriggers = "animationTriggers";
inline constexpr const char* kFormerTargetGraphic = "highlightGraphic";
inline constexpr const char* kFormerTargetGraphicField = "m_HighlightGraphic";
inline constexpr const char* kFormerSelectedSprite = "m_HighlightedSprite";
// The button's click event.
inline constexpr const char* kFormerOnClick = "onClick";

// The engine's built-in font, which a text's UseDefaultFont takes.
inline constexpr const char* kDefaultFontName = "Arial.ttf";
// The graphic raycaster's switches.
inline constexpr const char* kFormerIgnoreReversedGraphics = "ignoreReversedGraphics";
inline constexpr const char* kFormerBlockingObjects = "blockingObjects";
// The input field's events as the profiler's markers name them.
inline constexpr const char* kInputValueChangedMarker = "InputField.onValueChanged";
inline constexpr const char* kInputEndEditMarker = "InputField.onEndEdit";
// Characters the input field never stores, and those a single-line field also drops.
inline constexpr char16_t kInputRemovedChar = u'\0';
inline constexpr const char16_t* kInputSingleLineRemoved = u"\n\r";
// The punctuation an e-mail address may hold besides letters, digits, "@" and ".".
inline constexpr const char16_t* kEmailPunctuation = u"!#$%&'*+-/=?^_`{|}~";
inline constexpr const char* kOnValueChangeObsolete = "onValueChange has been renamed to onValueChanged";
// The input field's fields under older names.
inline constexpr const char* kFormerInputText = "text";
inline constexpr const char* kFormerInputType = "inputType";
inline constexpr const char* kFormerAsteriskChar = "asteriskChar";
inline constexpr const char* kFormerKeyboardType = "keyboardType";
inline constexpr const char* kFormerHideMobileInput = "hideMobileInput";
inline constexpr const char* kFormerValidation = "validation";
inline constexpr const char* kFormerCharacterLimit = "characterLimit";
inline constexpr const char* kFormerEndEdit[] = {"onSubmit", "m_OnSubmit", "m_EndEdit"};
inline constexpr const char* kFormerValueChanged[] = {"onValueChange", "m_OnValueChange"};
inline constexpr const char* kFormerValidateInput = "onValidateInput";
inline constexpr const char* kFormerCaretColor = "selectionColor";
inline constexpr const char* kFormerInputValue = "mValue";
// The caret object's name after the field's object name.
inline constexpr const char* kInputCaretSuffix = " Input Caret";
inline constexpr const char* kScreenToLocalObsolete =
    "This function is no longer used. Please use RectTransformUtility.ScreenPointToLocalPointInRectangle() instead.";
// The command of validate and execute command events that selects a field's whole value.
inline constexpr const char* kSelectAllCommand = "SelectAll";
inline constexpr const char* kInputRoutineReset = "An input field's caret or drag loop cannot be reset.";
// The objects UiControlFactory makes, and the texts it shows.
inline constexpr const char* kFactoryPanel = "Panel";
inline constexpr const char* kFactoryButton = "Button";
// A button's label, a created text and an input field's text.
inline constexpr const char* kFactoryText = "Text";
// A toggle's and a dropdown's label.
inline constexpr const char* kFactoryLabel = "Label";
inline constexpr const char* kFactoryNewText = "New Text";
inline constexpr const char* kFactoryImage = "Image";
inline constexpr const char* kFactoryRawImage = "Raw Image";
inline constexpr const char* kFactorySlider = "Slider";
inline constexpr const char* kFactoryBackground = "Background";
inline constexpr const char* kFactoryFillArea = "Fill Bounds";
inline constexpr const char* kFactoryFill = "Fill";
inline constexpr const char* kFactoryHandleArea = "Handle Bounds";
inline constexpr const char* kFactoryHandle = "Handle";
inline constexpr const char* kFactoryScrollbar = "Scrollbar";
inline constexpr const char* kFactorySlidingArea = "Handle Track";
inline constexpr const char* kFactoryToggle = "Toggle";
inline constexpr const char* kFactoryCheckmark = "Check";
inline constexpr const char* kFactoryInputField = "Input Field";
inline constexpr const char* kFactoryPlaceholder = "Placeholder";
inline constexpr const char* kFactoryPlaceholderText = "Type here...";
inline constexpr const char* kFactoryDropdown = "Dropdown";
inline constexpr const char* kFactoryArrow = "Arrow";
inline constexpr const char* kFactoryTemplate = "List Template";
inline constexpr const char* kFactoryViewport = "Viewport";
inline constexpr const char* kFactoryContent = "Content";
inline constexpr const char* kFactoryItem = "Row";
inline constexpr const char* kFactoryItemBackground = "Row Background";
inline constexpr const char* kFactoryItemCheckmark = "Row Check";
inline constexpr const char* kFactoryItemLabel = "Row Label";
inline constexpr const char* kFactoryOptions[] = {"First", "Second", "Third"};
inline constexpr const char* kFactoryScrollView = "Scroll View";
inline constexpr const char* kFactoryHorizontalBar = "Horizontal Bar";
inline constexpr const char* kFactoryVerticalBar = "Vertical Bar";
} // namespace CanvasUI
