# The player on Metal (--renderer metal): the milestone scene's two cameras alone (the data
# writer's --clear-only) run headless for three frames, each written from the presented
# drawable of the Metal stand-in. They equal the same run's frames on OpenGL ES byte for byte,
# and those are the reviewed reference: the first camera's clear colour in every pixel, the
# second's viewport clearing depth only; neither run finds the error shader without programs
# for its device. Without the option the data's graphics-API list
# chooses (OpenGL ES: no Metal device is made). --renderer with a window is refused.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${WRITER} ${WORK}/clear/Data --milestone --clear-only RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the milestone's cameras (${written})")
endif()

foreach(renderer metal gles)
  set(options)
  if(renderer STREQUAL "metal")
    set(options --renderer metal)
  endif()
  execute_process(COMMAND ${PROGRAM} --headless --frames 3 --screen 160x80@1 --bundle ${WORK}/clear --capture ${WORK}/${renderer} ${options}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/${renderer}/frame-000003.png)
    message(FATAL_ERROR "the ${renderer} run gave ${status}:\n${err}${out}")
  endif()
  string(FIND "${err}${out}" "Initializing Metal device caps" metal_made)
  if((renderer STREQUAL "metal" AND metal_made EQUAL -1) OR (renderer STREQUAL "gles" AND NOT metal_made EQUAL -1))
    message(FATAL_ERROR "the ${renderer} run made the wrong device:\n${err}${out}")
  endif()
  # The error shader, loaded at start-up, has programs for either device.
  string(FIND "${err}${out}" "Unsupported: " unsupported)
  string(FIND "${err}${out}" "is not available in shader blob" no_platform)
  if(NOT unsupported EQUAL -1 OR NOT no_platform EQUAL -1)
    message(FATAL_ERROR "the ${renderer} run found a shader without programs for its device:\n${err}${out}")
  endif()
endforeach()

foreach(frame 000001 000002 000003)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/metal/frame-${frame}.png ${WORK}/gles/frame-${frame}.png RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "frame ${frame} on Metal (${WORK}/metal) is not the OpenGL ES one (${WORK}/gles)")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/gles/frame-${frame}.png ${REFERENCE} RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "frame ${frame} (${WORK}/gles) is not the clear colour's reference ${REFERENCE}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E env DISPLAY=:4093 ${PROGRAM} --frames 1 --bundle ${WORK}/clear --renderer metal
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 2 OR NOT err STREQUAL "trelm_player: --renderer needs --headless\n")
  message(FATAL_ERROR "--renderer with a window gave ${status}:\n${err}${out}")
endif()
file(REMOVE_RECURSE ${WORK})
