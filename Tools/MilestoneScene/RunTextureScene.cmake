# The texture scene through the player (tools/play --texture-scene): written by the data writer,
# run headless on a 160 x 80 screen for three frames with a capture, at the player's OpenGL ES
# 3.0 level; nothing is logged, and the third frame is the scene test's reviewed reference image
# byte for byte (the probes of TextureSceneGLESTests hold on that reference: each quad its
# element's colour, the cube-map array's quad the default 2-D texture its fallback reads here).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoPlaceholderReached.cmake)
file(REMOVE_RECURSE ${WORK})
# It is one of the first-scene choices: with another one the writer refuses and writes nothing.
execute_process(COMMAND ${WRITER} ${WORK}/refused/Data --texture-scene --milestone RESULT_VARIABLE refused OUTPUT_QUIET ERROR_VARIABLE errors)
if(refused EQUAL 0 OR NOT errors MATCHES "each choose the first scene" OR EXISTS ${WORK}/refused/Data/level0)
  message(FATAL_ERROR "--texture-scene with --milestone gave ${refused}:\n${errors}")
endif()
execute_process(COMMAND ${WRITER} ${WORK}/Data --texture-scene RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the texture scene (${written})")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 3 --screen 160x80@1 --bundle ${WORK} --capture ${WORK}/frames
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/frames/frame-000003.png)
  message(FATAL_ERROR "the texture scene run gave ${status}:\n${err}${out}")
endif()
no_placeholder_reached("the texture scene run" "${err}${out}")
no_error_logged("the texture scene run" "${err}${out}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/frames/frame-000003.png ${REFERENCE} RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "the texture scene's frame 3 (${WORK}/frames/frame-000003.png) is not the reference ${REFERENCE}:\n${err}${out}")
endif()
