# A built-in VR back end (DEVICE) through the player over the demo bundle's stand-in for its
# vendor plug-in (Tools/FakeVRBackEnds), its scene (SCENE) headless on the 320 x 180 landscape
# screen, twice: the data writer's --vr-fake puts the stand-ins in "Frameworks" and lists the back
# ends among the build's VR devices, "-vrmode" loads one. Each run loads the device, logs no error
# or warning and holds every probe of the scene, computed from the stand-in's own figures
# (VRCubeScene.cpp):
# - "vr-cube-vuforia" with "-vrmode Vuforia": the device's eye poses (0.3 apart), projections
#   and lens mesh (each eye over the middle three quarters of its half) are the plug-in's;
# - "vr-cube-cardboard" with "-vrmode cardboard": the device's eye poses (0.2 apart) and
#   projections (each eye wider outwards) are the SDK's; the SDK's swap chain is made at its
#   recommended size (two 640 x 720 buffers), then again at the eye textures' (the device's
#   render scale 0.7: 448 x 504), whose buffers the eye render textures are; the device submits
#   a frame each frame and the SDK's compositor draws the buffers side by side with its divider;
# and the two runs draw every frame alike.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
set(scene ${SCENE})
set(device ${DEVICE})
set(bundle ${WORK}/${scene})
file(REMOVE_RECURSE ${bundle} ${bundle}.preferences)
execute_process(COMMAND ${WRITER} ${bundle}/Data --kit-scene ${scene} --kit-probes ${bundle}/probes.txt --vr-fake ${FAKEXR}
  RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on ${scene} (${written}):\n${err}${out}")
endif()
file(STRINGS ${bundle}/probes.txt frames REGEX "^frames ")
string(REPLACE "frames " "" frames "${frames}")
foreach(pass first second)
  set(captured ${WORK}/${scene}-frames-${pass})
  file(REMOVE_RECURSE ${captured} ${bundle}.preferences)
  execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --screen 180x320@1 --orientation 3 --bundle ${bundle} --capture ${captured}
    -audio-output none -vrmode ${device} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  set(output "${out}${err}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${scene} (${pass} run) ended with ${status}:\n${output}")
  endif()
  no_error_logged("${scene} (${pass} run)" "${output}")
  string(FIND "${output}" "[VRDevice] Successfully created device ${device}." loaded)
  if(loaded EQUAL -1)
    message(FATAL_ERROR "${scene} did not load ${device}:\n${output}")
  endif()
  if(device STREQUAL "cardboard")
    string(REGEX MATCHALL "FakeGVR: swap chain of [^\n]*" chains "${output}")
    if(NOT chains STREQUAL "FakeGVR: swap chain of 2 buffers 640x720;FakeGVR: swap chain of 2 buffers 448x504")
      message(FATAL_ERROR "${scene}: the swap chains made were ${chains}:\n${output}")
    endif()
    # One a frame, and one each time the eye textures are made (their first eye submits the
    # frame held).
    string(REGEX MATCH "FakeGVR: ([0-9]+) frames submitted" submitted "${output}")
    math(EXPR expected "${frames} + 2")
    if(NOT CMAKE_MATCH_1 EQUAL expected)
      message(FATAL_ERROR "${scene}: ${CMAKE_MATCH_1} frames submitted, not ${expected}:\n${output}")
    endif()
  endif()
  execute_process(COMMAND ${CHECK} ${bundle}/probes.txt ${captured} RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "${scene}'s frames (${captured}) against its probes:\n${err}${out}")
  endif()
endforeach()
file(GLOB names RELATIVE ${WORK}/${scene}-frames-first ${WORK}/${scene}-frames-first/*.png)
list(LENGTH names count)
if(NOT count EQUAL frames)
  message(FATAL_ERROR "${scene}: ${count} frames captured, not ${frames}")
endif()
foreach(name IN LISTS names)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${scene}-frames-first/${name} ${WORK}/${scene}-frames-second/${name} RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "${scene}: frame ${name} differs between the two runs")
  endif()
endforeach()
message(STATUS "${scene}: ${device} loaded over its stand-in, its probes hold, ${count} frames alike twice")
