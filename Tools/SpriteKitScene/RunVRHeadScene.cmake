# The VR cube scene through the player with the moving fake headset, "-vrmode FakeHMDMoving"
# (VRCubeScene.cpp, row "vr-head"), headless on the 320 x 180 landscape screen, twice: the
# headset's centre eye sways sideways and turns along its head path (FakeHMDHeadPath.h), the
# camera is posed from it and each eye from its tracked pose, and the device mirrors both eyes
# side by side. Each run logs no error or warning and holds every probe of the scene: at nine
# frames over the path, each eye's cube outline (its edges on the middle row, from the cube's four
# upright edges seen from that eye's pose) and its white mark where the eye's pose at that frame
# puts them. The two runs draw every frame alike.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
set(bundle ${WORK}/vr-head)
file(REMOVE_RECURSE ${bundle} ${bundle}.preferences)
execute_process(COMMAND ${WRITER} ${bundle}/Data --kit-scene vr-head --kit-probes ${bundle}/probes.txt --vr-fake ${FAKEXR}
  RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed (${written}):\n${err}${out}")
endif()
file(STRINGS ${bundle}/probes.txt frames REGEX "^frames ")
string(REPLACE "frames " "" frames "${frames}")
foreach(pass first second)
  file(REMOVE_RECURSE ${WORK}/frames-${pass} ${bundle}.preferences)
  execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --screen 180x320@1 --orientation 3 --bundle ${bundle} --capture ${WORK}/frames-${pass}
    -audio-output none -vrmode FakeHMDMoving OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  set(output "${out}${err}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${pass} run ended with ${status}:\n${output}")
  endif()
  no_error_logged("the ${pass} run" "${output}")
  string(FIND "${output}" "[VRDevice] Successfully created device FakeHMDMoving." loaded)
  if(loaded EQUAL -1 OR "${output}" MATCHES "FakeHMD Display")
    message(FATAL_ERROR "the ${pass} run did not load the moving headset alone:\n${output}")
  endif()
  execute_process(COMMAND ${CHECK} ${bundle}/probes.txt ${WORK}/frames-${pass} RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "the ${pass} run's frames (${WORK}/frames-${pass}) against the head path's probes:\n${err}${out}")
  endif()
endforeach()
file(GLOB captured RELATIVE ${WORK}/frames-first ${WORK}/frames-first/*.png)
list(LENGTH captured count)
if(NOT count EQUAL frames)
  message(FATAL_ERROR "${count} frames captured, not ${frames}")
endif()
foreach(frame IN LISTS captured)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/frames-first/${frame} ${WORK}/frames-second/${frame} RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "frame ${frame} differs between the two runs")
  endif()
endforeach()
message(STATUS "vr-head: both eyes follow the head path at nine frames; ${count} frames alike twice")
