# The VR grid scene through the player with the fake headset's lenses (VRGridScene.cpp): the
# bundle as the data writer makes it with --vr-fake and --vr-splash, played with
# "-vrmode FakeHMDDistorted", headless on a 640 x 360 landscape screen. The legacy device shows the
# VR splash image for its 4.5 s while the scene loads, then mirrors both eyes through the
# distortion meshes the plug-in's barrel function fills. The run logs no error or warning, holds
# every probe (each grid line where the lens shows it, found by inverting that function), draws
# its last frame exactly as the reviewed TestData/vr-grid-last.png, and a second run draws every
# frame alike (HASHES).
set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:suppressions=${CMAKE_CURRENT_LIST_DIR}/../../Platform/Host/LlvmpipeLeaks.supp")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
set(run ${WORK}/vr-grid)
file(REMOVE_RECURSE ${run} ${run}.preferences)
execute_process(COMMAND ${WRITER} ${run}/Data --kit-scene vr-grid --kit-probes ${run}/probes.txt --vr-fake ${FAKEXR} --vr-splash
  RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on vr-grid (${written}):\n${err}${out}")
endif()
file(STRINGS ${run}/probes.txt frames REGEX "^frames ")
string(REPLACE "frames " "" frames "${frames}")
foreach(pass first second)
  file(REMOVE_RECURSE ${run}/frames-${pass})
  execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --screen 360x640@1 --orientation 3 --bundle ${run} --capture ${run}/frames-${pass}
    -audio-output none -vrmode FakeHMDDistorted OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  set(output "${out}${err}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vr-grid ran with ${status} (${pass}):\n${output}")
  endif()
  no_error_logged("vr-grid (${pass})" "${output}")
  string(FIND "${output}" "[VRDevice] Successfully created device FakeHMDDistorted." loaded)
  if(loaded EQUAL -1 OR "${output}" MATCHES "FakeHMD Display")
    message(FATAL_ERROR "vr-grid did not load FakeHMDDistorted alone, without the XR display (${pass}):\n${output}")
  endif()
  execute_process(COMMAND ${HASHES} ${run}/frames-${pass} RESULT_VARIABLE hashed OUTPUT_VARIABLE hashes_${pass} ERROR_VARIABLE err)
  if(NOT hashed EQUAL 0)
    message(FATAL_ERROR "vr-grid (${pass}): no frames to compare (${hashed}):\n${err}")
  endif()
endforeach()
if(NOT hashes_first STREQUAL hashes_second)
  message(FATAL_ERROR "vr-grid's two runs drew different frames:\n${hashes_first}\n${hashes_second}")
endif()
execute_process(COMMAND ${CHECK} ${run}/probes.txt ${run}/frames-first RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "vr-grid's frames (${run}/frames-first) against its probes:\n${err}${out}")
endif()
set(reviewed ${CMAKE_CURRENT_LIST_DIR}/TestData/vr-grid-last.png)
string(LENGTH "${frames}" digits)
math(EXPR padding "6 - ${digits}")
string(REPEAT "0" ${padding} zeros)
set(last ${run}/frames-first/frame-${zeros}${frames}.png)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${last} ${reviewed} RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "vr-grid's last frame (${last}) is not the reviewed ${reviewed}")
endif()
# The frames are many: only the failing runs keep theirs.
file(REMOVE_RECURSE ${run}/frames-first ${run}/frames-second)
message(STATUS "vr-grid: the VR splash for 4.5 s, then the grid through the lenses; probes, the reviewed frame and a repeat run hold")
