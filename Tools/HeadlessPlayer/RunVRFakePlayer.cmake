# The fake VR devices through the player: the demo scene's bundle written with --vr-fake (the fake
# XR plug-in, whose pre-init registers "FakeHMD" and "NullHMD", both listed among the build's VR
# devices) and played headless for a few frames. The player loads FakeHMD (its success line), the
# test build prints the eye textures it made once, and the device hears its per-frame events in
# their order from the first frame on. With "-vrmode NullHMD" the all-null device loads and never
# renders. (The bundle whose build lists no VR device plays as without VR: RunXRFakePlayer.cmake.)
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
  list(APPEND expected "FakeHMD event 0 ${frame}" "FakeHMD render 0 ${frame}" "FakeHMD event 3 ${frame}" "FakeHMD event 6 0"
    "FakeHMD render 2 ${frame}" "FakeHMD event 8 ${frame}" "FakeHMD render 3 ${frame}" "FakeHMD event 9 ${frame}")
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
message(STATUS "FakeHMD loaded, its eye textures made, three frames of events in order; NullHMD loaded and idle")
