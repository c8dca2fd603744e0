# The player on Metal (--renderer metal): the milestone scene's two cameras alone (the data
# writer's --clear-only) run headless for three frames, each written from the presented
# drawable of the Metal stand-in. They equal the same run's frames on OpenGL ES byte for byte,
# and those are the reviewed reference: the first camera's clear colour in every pixel, the
# second's viewport clearing depth only; neither run finds the error shader without programs
# for its device. Without the option the data's graphics-API list
# chooses (OpenGL ES: no Metal device is made). --renderer with a window is refused. On a
# wide-colour screen (--p3-screen) the surface is made in the extended-range format
# ("surface: 160 x 80 BGR10_XR (554)" with --log-surface, against BGRA8Unorm (80) on the plain
# screen) and the frames are the same: every 8-bit level is exact in its 10 bits. --log-draws
# prints a line after each present on either device.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${WRITER} ${WORK}/clear/Data --milestone --clear-only RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the milestone's cameras (${written})")
endif()

foreach(renderer metal metal-p3 gles)
  set(options)
  if(renderer STREQUAL "metal")
    set(options --renderer metal --log-surface)
  elseif(renderer STREQUAL "metal-p3")
    set(options --renderer metal --log-surface --p3-screen)
  endif()
  execute_process(COMMAND ${PROGRAM} --headless --frames 3 --screen 160x80@1 --bundle ${WORK}/clear --capture ${WORK}/${renderer} ${options} --log-draws
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/${renderer}/frame-000003.png)
    message(FATAL_ERROR "the ${renderer} run gave ${status}:\n${err}${out}")
  endif()
  string(REGEX MATCHALL "draws: frame [0-9]+, [0-9]+ draw calls, [0-9]+ vertices" draws_${renderer} "${out}")
  list(LENGTH draws_${renderer} count)
  if(NOT count EQUAL 3)
    message(FATAL_ERROR "the ${renderer} run printed ${count} draws lines, not 3:\n${out}")
  endif()
  string(FIND "${err}${out}" "Initializing Metal device caps" metal_made)
  if((NOT renderer STREQUAL "gles" AND metal_made EQUAL -1) OR (renderer STREQUAL "gles" AND NOT metal_made EQUAL -1))
    message(FATAL_ERROR "the ${renderer} run made the wrong device:\n${err}${out}")
  endif()
  if(NOT renderer STREQUAL "gles")
    set(format "BGRA8Unorm (80)")
    if(renderer STREQUAL "metal-p3")
      set(format "BGR10_XR (554)")
    endif()
    string(REGEX MATCHALL "surface: [^\n]*" surfaces "${out}")
    if(NOT surfaces STREQUAL "surface: 160 x 80 ${format}")
      message(FATAL_ERROR "the ${renderer} run's surface was not made once in ${format}: ${surfaces}")
    endif()
  endif()
  # The error shader, loaded at start-up, has programs for either device.
  string(FIND "${err}${out}" "Unsupported: " unsupported)
  string(FIND "${err}${out}" "is not available in shader blob" no_platform)
  if(NOT unsupported EQUAL -1 OR NOT no_platform EQUAL -1)
    message(FATAL_ERROR "the ${renderer} run found a shader without programs for its device:\n${err}${out}")
  endif()
endforeach()

# Metal clears the second camera's viewport inside the open pass by drawing a quad: one draw
# of four vertices a frame, where OpenGL ES clears a scissored rectangle.
foreach(renderer metal metal-p3)
  if(NOT "${draws_${renderer}}" STREQUAL "draws: frame 1, 1 draw calls, 4 vertices;draws: frame 2, 1 draw calls, 4 vertices;draws: frame 3, 1 draw calls, 4 vertices")
    message(FATAL_ERROR "the ${renderer} run's draws are not the drawn clear's:\n${draws_${renderer}}")
  endif()
endforeach()
foreach(frame 000001 000002 000003)
  foreach(metal metal metal-p3)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${metal}/frame-${frame}.png ${WORK}/gles/frame-${frame}.png RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
      message(FATAL_ERROR "frame ${frame} on Metal (${WORK}/${metal}) is not the OpenGL ES one (${WORK}/gles)")
    endif()
  endforeach()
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
