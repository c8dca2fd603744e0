# The VR cube scene through the player with the fake VR device (VRCubeScene.cpp), twice:
# - "vr-cube": the bundle as the data writer makes it with --vr-fake, whose manifest lets the fake
#   XR display "FakeHMD Display" take FakeHMD over. The display renders into GL textures of the
#   plug-in's own, which the engine's render textures are built around, and mirrors its first
#   eye, after its splash (4.5 s of the engine's logo ahead of the fake head), behind which the
#   first scene loads;
# - "vr-cube-legacy": the same bundle with the display taken out of the manifest: the legacy
#   device renders its own eye textures and mirrors both eyes side by side.
# Each run is headless on a 320 x 180 landscape screen (the host's portrait size turned, so the
# device keeps the orientation), logs no error or warning, holds every probe of its scene (each
# eye's cube edges at the columns its eye offset gives, the white mark on the cube's upper left
# where a picture upside down would put it lower left, the logo's faces) and draws its last
# frame exactly as the reviewed picture TestData/<scene>-last.png.
# llvmpipe's threaded rasterizer may leave its blocks unfreed at exit behind the XR display's
# splash (Platform/Host/LlvmpipeLeaks.supp).
set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:suppressions=${CMAKE_CURRENT_LIST_DIR}/../../Platform/Host/LlvmpipeLeaks.supp")
foreach(scene vr-cube vr-cube-legacy)
  set(run ${WORK}/${scene})
  file(REMOVE_RECURSE ${run} ${run}.preferences)
  execute_process(COMMAND ${WRITER} ${run}/Data --kit-scene ${scene} --kit-probes ${run}/probes.txt --vr-fake ${FAKEXR}
    RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "the data writer failed on ${scene} (${written}):\n${err}${out}")
  endif()
  set(manifest ${run}/Data/TrelmSubsystems/FakeXR/TrelmSubsystemsManifest.json)
  if(scene STREQUAL "vr-cube-legacy")
    file(READ ${manifest} text)
    string(REGEX REPLACE "\"displays\": \\[[^]]*\\]" "\"displays\": []" stripped "${text}")
    if(stripped STREQUAL text)
      message(FATAL_ERROR "the manifest lists no display to take out:\n${text}")
    endif()
    file(WRITE ${manifest} "${stripped}")
  endif()
  file(STRINGS ${run}/probes.txt frames REGEX "^frames ")
  string(REPLACE "frames " "" frames "${frames}")
  execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --screen 180x320@1 --orientation 3 --bundle ${run} --capture ${run}/frames
    -audio-output none OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  set(output "${out}${err}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${scene} ran with ${status}:\n${output}")
  endif()
  include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
  no_error_logged("${scene}" "${output}")
  string(FIND "${output}" "[VRDevice] Successfully created device FakeHMD." loaded)
  if(loaded EQUAL -1)
    message(FATAL_ERROR "${scene} did not load FakeHMD:\n${output}")
  endif()
  # The display's two eye textures around the plug-in's own GL textures, each handed over.
  string(REGEX MATCHALL "SetupRenderTextureFromXRRequest \\(id: [0-9]+ col: 0x[0-9a-f]+ d: \\(nil\\)\\)" wrapped "${output}")
  string(REGEX MATCHALL "IVRDeviceCallback_CreateEyeTextureResources 0x[0-9a-f]+" handed "${output}")
  list(LENGTH wrapped wrappedCount)
  list(LENGTH handed handedCount)
  if(scene STREQUAL "vr-cube" AND (NOT wrappedCount EQUAL 2 OR NOT handedCount EQUAL 2))
    message(FATAL_ERROR "vr-cube: the display's eye textures were not built around the plug-in's own (${wrappedCount} requests, ${handedCount} handed over):\n${output}")
  endif()
  if(scene STREQUAL "vr-cube-legacy" AND ("${output}" MATCHES "FakeHMD Display" OR wrappedCount GREATER 0))
    message(FATAL_ERROR "vr-cube-legacy: the display was started without its manifest entry:\n${output}")
  endif()
  execute_process(COMMAND ${CHECK} ${run}/probes.txt ${run}/frames RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "${scene}'s frames (${run}/frames) against its probes:\n${err}${out}")
  endif()
  set(reviewed ${CMAKE_CURRENT_LIST_DIR}/TestData/${scene}-last.png)
  string(LENGTH "${frames}" digits)
  math(EXPR padding "6 - ${digits}")
  string(REPEAT "0" ${padding} zeros)
  set(last ${run}/frames/frame-${zeros}${frames}.png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${last} ${reviewed} RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "${scene}'s last frame (${last}) is not the reviewed ${reviewed}")
  endif()
endforeach()
message(STATUS "vr-cube: the display's first eye over the plug-in's textures; vr-cube-legacy: both eyes side by side; probes and reviewed frames hold")
