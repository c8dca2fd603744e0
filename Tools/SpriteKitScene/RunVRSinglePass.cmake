# The VR cube scene through the fake XR display twice, headless on the 320 x 180 landscape screen:
# - "two-pass": the bundle as --vr-fake writes it, whose display "FakeHMD Display" gives each eye a
#   render pass and a texture of its own;
# - "single-pass": the bundle written with --vr-single-pass, whose display "FakeHMD Display Single
#   Pass" asks for single-pass rendering: one render pass of both eyes over one texture twice the
#   eye width, left half the left eye (and the player settings' stereo rendering path 1).
# The single-pass run asks the engine for one eye texture, not two, and its frames hold one render
# pass; both runs log no error or warning and hold the scene's probes. The two draw the same
# pixels: every captured frame (the mirror of the first eye) is byte-equal, and so is each eye's
# image as the plug-in reads it back from its textures at each submit ("eyes 0x… 0x…": the hashes
# of the left and the right eye, traced when they change), the single-pass texture's halves
# against the two textures. On the player's OpenGL ES context the device's single-pass kind is 0
# (no multiview, no layered rendering), so the cameras cull both eyes once and draw them one
# after the other into their halves of the one texture.
# llvmpipe's threaded rasterizer may leave its blocks unfreed at exit behind the XR display's
# splash (Platform/Host/LlvmpipeLeaks.supp).
set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:suppressions=${CMAKE_CURRENT_LIST_DIR}/../../Platform/Host/LlvmpipeLeaks.supp")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
foreach(run two single)
  set(dir ${WORK}/${run})
  file(REMOVE_RECURSE ${dir} ${dir}.preferences)
  set(extra "")
  if(run STREQUAL "single")
    set(extra --vr-single-pass)
  endif()
  execute_process(COMMAND ${WRITER} ${dir}/Data --kit-scene vr-cube --kit-probes ${dir}/probes.txt --vr-fake ${FAKEXR} ${extra}
    RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "the data writer failed on the ${run} bundle (${written}):\n${err}${out}")
  endif()
  file(STRINGS ${dir}/probes.txt frames REGEX "^frames ")
  string(REPLACE "frames " "" frames "${frames}")
  execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --screen 180x320@1 --orientation 3 --bundle ${dir} --capture ${dir}/frames
    -audio-output none OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  set(output "${out}${err}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${run} run ended with ${status}:\n${output}")
  endif()
  no_error_logged("the ${run} run" "${output}")
  execute_process(COMMAND ${CHECK} ${dir}/probes.txt ${dir}/frames RESULT_VARIABLE checked OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "the ${run} frames (${dir}/frames) against the scene's probes:\n${err}${out}")
  endif()
  string(REGEX MATCHALL "SetupRenderTextureFromXRRequest \\(id: [0-9]+ " requests "${output}")
  list(LENGTH requests textures_${run})
  string(REGEX MATCHALL "FakeXR FakeHMD Display[A-Za-z ]*: [0-9] render pass(es)?" layouts "${output}")
  set(layouts_${run} "${layouts}")
  string(REGEX MATCHALL "FakeXR FakeHMD Display[A-Za-z ]*: eyes 0x[0-9a-f]+ 0x[0-9a-f]+" eyes "${output}")
  list(TRANSFORM eyes REPLACE "^.*: eyes " "")
  set(eyes_${run} "${eyes}")
  file(GLOB captured_${run} RELATIVE ${dir}/frames ${dir}/frames/*.png)
endforeach()

if(NOT textures_two EQUAL 2 OR NOT textures_single EQUAL 1)
  message(FATAL_ERROR "the eye textures asked for: ${textures_two} two-pass, ${textures_single} single-pass (not 2 and 1)")
endif()
if(NOT layouts_two STREQUAL "FakeXR FakeHMD Display: 2 render passes"
   OR NOT layouts_single STREQUAL "FakeXR FakeHMD Display Single Pass: 1 render pass")
  message(FATAL_ERROR "the frames' layouts were \"${layouts_two}\" and \"${layouts_single}\"")
endif()
# The splash's, then the cube's eye images, the two eyes apart.
list(LENGTH eyes_two changes)
if(changes LESS 2 OR NOT eyes_two STREQUAL eyes_single)
  message(FATAL_ERROR "the eye images differ: two-pass ${eyes_two}, single-pass ${eyes_single}")
endif()
list(GET eyes_single -1 last)
string(REPLACE " " ";" last "${last}")
list(GET last 0 left)
list(GET last 1 right)
if(left STREQUAL right)
  message(FATAL_ERROR "the cube's two eye images are the same (${left}): the eyes were not drawn apart")
endif()
list(LENGTH captured_two count)
if(NOT count EQUAL frames OR NOT captured_two STREQUAL captured_single)
  message(FATAL_ERROR "the runs captured ${count} and other frames than ${frames}")
endif()
foreach(frame IN LISTS captured_two)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/two/frames/${frame} ${WORK}/single/frames/${frame} RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "frame ${frame} differs between the two-pass and the single-pass run")
  endif()
endforeach()
message(STATUS "single pass: 1 eye texture, 1 render pass; ${count} frames byte-equal to the two-pass run's; eye images equal (${eyes_single})")
