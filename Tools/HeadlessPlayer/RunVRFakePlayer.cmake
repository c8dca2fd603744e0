# The fake VR devices through the player: the demo scene's bundle written with --vr-fake (the fake
# XR plug-in, whose pre-init registers "FakeHMD" and "NullHMD", both listed among the build's VR
# devices) and played headless for a few frames. The player loads FakeHMD (its success line), the
# test build prints the eye textures it made once, and the device hears its per-frame events in
# their order from the first frame on. With "-vrmode NullHMD" the all-null device loads and never
# renders. (The bundle whose build lists no VR device plays as without VR: RunXRFakePlayer.cmake.)
# With Game.XRProbe the scripts hear the device's load once and see XR rendering enabled; with
# Game.XRInputProbe FakeHMD's controller reaches scripts: its trigger, risen on the device's frame
# 10, through the legacy joystick axes to Input.GetAxis in that frame, and the headset and the
# controller as the new input system's "XRInputV1" devices, each described once; twice, alike.
# llvmpipe's threaded rasterizer leaves its blocks unfreed at exit behind the XR display's
# splash (Platform/Host/LlvmpipeLeaks.supp).
set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:suppressions=${CMAKE_CURRENT_LIST_DIR}/../../Platform/Host/LlvmpipeLeaks.supp")
set(run ${WORK}/vr-fake)
file(REMOVE_RECURSE ${run})
execute_process(COMMAND ${WRITER} ${run}/bundle/Data --demo-scene --vr-fake ${FAKEXR} RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed (${written}):\n${err}${out}")
endif()
file(MAKE_DIRECTORY ${run}/frames)
execute_process(COMMAND ${PROGRAM} --headless --frames 4 --bundle ${run}/bundle --capture ${run}/frames -audio-output none
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 600)
set(output "${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the bundle ran with ${status}:\n${output}")
endif()

foreach(line "[VRDevice] Successfully created device FakeHMD.\n" "[VRDevice] Eye texture RTDeviceEyeTextureLeft0 640x720\n"
             "[VRDevice] Eye texture RTDeviceEyeTextureRight0 640x720\n")
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "no \"${line}\" in the output:\n${output}")
  endif()
endforeach()
if("${output}" MATCHES "RenderTexture.Create failed|Failed to create RenderTexture|Failure creating VR textures")
  message(FATAL_ERROR "the eye textures were not made on the graphics device:\n${output}")
endif()
string(REGEX MATCHALL "\\[VRDevice\\] Eye texture [^\n]*" textures "${output}")
list(LENGTH textures textureLines)
if(NOT textureLines EQUAL 2)
  message(FATAL_ERROR "the eye textures were printed ${textureLines} times, not once each:\n${output}")
endif()

# The device's events from its start (fixed updates aside: their count follows the clock): the
# start with its GPU syncs (the second after the eye textures are made), then three frames.
string(REGEX MATCHALL "FakeHMD (event|render) [0-9]+ [0-9]+" events "${output}")
list(FILTER events EXCLUDE REGEX "^FakeHMD event 1 ")
list(FIND events "FakeHMD event 10 0" first)
if(first EQUAL -1)
  message(FATAL_ERROR "the device never started rendering:\n${output}")
endif()
set(expected "FakeHMD event 10 0" "FakeHMD render 4 0" "FakeHMD event 2 0" "FakeHMD event 11 0" "FakeHMD event 2 0")
foreach(frame 0 1 2)
  # The XR display's splash camera renders both eyes each frame: the device hears each eye's end.
  list(APPEND expected "FakeHMD event 0 ${frame}" "FakeHMD render 0 ${frame}" "FakeHMD event 3 ${frame}" "FakeHMD event 6 0"
    "FakeHMD render 1 0" "FakeHMD render 1 1" "FakeHMD render 2 ${frame}" "FakeHMD event 8 ${frame}" "FakeHMD render 3 ${frame}" "FakeHMD event 9 ${frame}")
endforeach()
list(LENGTH expected count)
list(SUBLIST events ${first} ${count} seen)
if(NOT seen STREQUAL expected)
  message(FATAL_ERROR "the per-frame events were\n${seen}\nnot\n${expected}")
endif()

# The all-null device: loaded by name, enabled, and never rendering (it reports no connection).
execute_process(COMMAND ${PROGRAM} --headless --frames 4 --bundle ${run}/bundle -audio-output none -vrmode NullHMD
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 600)
set(output_null "${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the NullHMD run ended with ${status}:\n${output_null}")
endif()
string(FIND "${output_null}" "[VRDevice] Successfully created device NullHMD.\n" nullLoaded)
if(nullLoaded EQUAL -1 OR "${output_null}" MATCHES "FakeHMD|Created eye textures")
  message(FATAL_ERROR "-vrmode NullHMD did not load the all-null device alone, idle:\n${output_null}")
endif()

# The bundle's manifest without the XR display: its splash would hold the scene, and its scripts,
# for 4.5 s, past the device's load and the frames the probes listen to.
function(strip_display bundle)
  set(manifest ${bundle}/Data/TrelmSubsystems/FakeXR/TrelmSubsystemsManifest.json)
  file(READ ${manifest} text)
  string(REGEX REPLACE "\"displays\": \\[[^]]*\\]" "\"displays\": []" stripped "${text}")
  if(stripped STREQUAL text)
    message(FATAL_ERROR "the manifest of ${bundle} lists no display to take out:\n${text}")
  endif()
  file(WRITE ${manifest} "${stripped}")
endfunction()

# Only the start-up's own allocator notes are logged.
function(expect_nothing_logged output name)
  string(REGEX MATCHALL "\\(Filename: [^ ]+" logged "${output}")
  list(FILTER logged EXCLUDE REGEX "Runtime/Allocator/TrelmDefaultAllocator$")
  if(logged)
    message(FATAL_ERROR "the ${name} run logged ${logged}:\n${output}")
  endif()
endfunction()
expect_nothing_logged("${output}" "FakeHMD")

# The VR script image: the load heard once, after the device's success line; rendering enabled.
execute_process(COMMAND ${WRITER} ${run}/probe/Data --demo-scene --vr-fake ${FAKEXR} --xr-probe RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed (probe, ${written}):\n${err}${out}")
endif()
strip_display(${run}/probe)
# One variable for both streams keeps the lines in the order they were written.
execute_process(COMMAND ${PROGRAM} --headless --frames 4 --bundle ${run}/probe -audio-output none
  OUTPUT_VARIABLE probe ERROR_VARIABLE probe RESULT_VARIABLE status TIMEOUT 600)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the probe bundle ran with ${status}:\n${probe}")
endif()
string(REGEX MATCHALL "XRProbe: device loaded [^\n]*" loads "${probe}")
string(FIND "${probe}" "[VRDevice] Successfully created device FakeHMD.\n" loaded)
string(FIND "${probe}" "XRProbe: device loaded FakeHMD\n" heard)
if(NOT loads STREQUAL "XRProbe: device loaded FakeHMD" OR loaded EQUAL -1 OR NOT heard GREATER loaded)
  message(FATAL_ERROR "the scripts did not hear FakeHMD's load once, after it loaded (${loads}):\n${probe}")
endif()
string(FIND "${probe}" "XRProbe: XRSettings.enabled 1\n" enabled)
if(enabled EQUAL -1)
  message(FATAL_ERROR "XRSettings.enabled is not true with FakeHMD loaded:\n${probe}")
endif()
expect_nothing_logged("${probe}" "probe")

# The controller through both input paths, two runs alike. Per frame: the device's poll (the
# trigger's line), its early update ("event 0 <frame>"), then the scripts.
execute_process(COMMAND ${WRITER} ${run}/input/Data --demo-scene --vr-fake ${FAKEXR} --xr-input-probe RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed (input, ${written}):\n${err}${out}")
endif()
strip_display(${run}/input)
foreach(pass first second)
  execute_process(COMMAND ${PROGRAM} --headless --frames 14 --bundle ${run}/input -audio-output none
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 600)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the input bundle ran with ${status} (${pass}):\n${out}")
  endif()
  expect_nothing_logged("${out}" "input")
  string(REGEX MATCHALL "(XRInputProbe: [^\n]*|\\[XR\\] FakeHMD (trigger [^\n]*|event 0 [0-9]+))" lines_${pass} "${out}")
  set(output_input "${out}")
endforeach()
if(NOT lines_first STREQUAL lines_second)
  message(FATAL_ERROR "the two runs differ:\n${lines_first}\n${lines_second}")
endif()
set(lines ${lines_first})
foreach(device "FakeHMD" "FakeHMD Controller - Right")
  set(descriptions ${lines})
  list(FILTER descriptions INCLUDE REGEX "^XRInputProbe: device [0-9]+ {\"interface\":\"XRInputV1\",\"type\":\"\",\"product\":\"${device}\",")
  list(LENGTH descriptions described)
  if(NOT described EQUAL 1)
    message(FATAL_ERROR "the input system was given ${described} XRInputV1 devices \"${device}\", not one:\n${output_input}")
  endif()
endforeach()
set(changes ${lines})
list(FILTER changes INCLUDE REGEX "^XRInputProbe: frame ")
if(NOT changes STREQUAL "XRInputProbe: frame 11 right trigger 0.500 trigger 0.500")
  message(FATAL_ERROR "the trigger axes changed as ${changes}, not once to 0.5:\n${output_input}")
endif()
set(order "[XR] FakeHMD trigger 0.5 on frame 10" "[XR] FakeHMD event 0 10" "XRInputProbe: frame 11 right trigger 0.500 trigger 0.500"
  "[XR] FakeHMD event 0 11")
list(FIND lines "[XR] FakeHMD trigger 0.5 on frame 10" rise)
if(rise EQUAL -1)
  message(FATAL_ERROR "the trigger never rose:\n${output_input}")
endif()
list(SUBLIST lines ${rise} 4 seen)
if(NOT seen STREQUAL order)
  message(FATAL_ERROR "the trigger's change did not reach the scripts in the frame it rose:\n${seen}")
endif()
message(STATUS "FakeHMD loaded, its eye textures made, three frames of events in order; NullHMD loaded and idle; "
  "its load heard by scripts; its trigger at Input.GetAxis on its frame 10; XRInputV1 devices described once")
