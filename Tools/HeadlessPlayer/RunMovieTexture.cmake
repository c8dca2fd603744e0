# The movie frames in a texture through the player (--movie-texture): the data writer's
# milestone scene, the clip writer's two clips, each run headless for 30 frames with a capture;
# at frames 5, 15 and 25 the quad's centre is the colour of the clip frame the engine clock shows
# (exactly for the lossless clip, within 3 for the mpeg4 one); nothing is logged. A second run of
# the lossless clip captures the same frames byte for byte. With the clip also playing full screen
# (--movie) from the start, no frame runs until it has ended: the frames then show the clip's
# texture over (3 s on the clock) and are the frames of a run with no movie at all.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoPlaceholderReached.cmake)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CLIPS} ${WORK}/clips RESULT_VARIABLE written ERROR_VARIABLE errors)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the clip writer failed (${written}):\n${errors}")
endif()
execute_process(COMMAND ${WRITER} ${WORK}/Data --milestone RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the milestone scene (${written})")
endif()
foreach(run lossless.mov:0:a lossy.mp4:3:a lossless.mov:0:b)
  string(REPLACE ":" ";" parts ${run})
  list(GET parts 0 clip)
  list(GET parts 1 tolerance)
  list(GET parts 2 pass)
  set(frames ${WORK}/frames-${clip}-${pass})
  execute_process(COMMAND ${PROGRAM} --headless --frames 30 --screen 160x80@1 --bundle ${WORK} --capture ${frames}
      --movie-texture ${WORK}/clips/${clip}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT EXISTS ${frames}/frame-000025.png)
    message(FATAL_ERROR "the movie texture run of ${clip} gave ${status}:\n${err}${out}")
  endif()
  no_placeholder_reached("the movie texture run of ${clip}" "${err}${out}")
  no_error_logged("the movie texture run of ${clip}" "${err}${out}")
  execute_process(COMMAND ${CHECK} ${frames} ${tolerance} 5 15 25 OUTPUT_VARIABLE probes ERROR_VARIABLE problems RESULT_VARIABLE checked)
  if(NOT checked EQUAL 0)
    message(FATAL_ERROR "the movie texture of ${clip} is not the clip's frame:\n${probes}${problems}")
  endif()
endforeach()
foreach(frame 000005 000015 000025)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/frames-lossless.mov-a/frame-${frame}.png ${WORK}/frames-lossless.mov-b/frame-${frame}.png
    RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    message(FATAL_ERROR "two runs of the lossless clip captured different frames ${frame}")
  endif()
endforeach()

# The full-screen movie first: the fifth frame comes after it, when the texture's clip is over.
foreach(run plain movie)
  set(options)
  if(run STREQUAL movie)
    set(options --movie ${WORK}/clips/lossless.mov --movie-texture ${WORK}/clips/lossless.mov)
  endif()
  execute_process(COMMAND ${PROGRAM} --headless --frames 5 --screen 160x80@1 --bundle ${WORK} --capture ${WORK}/frames-${run} ${options}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/frames-${run}/frame-000005.png)
    message(FATAL_ERROR "the ${run} run gave ${status}:\n${err}${out}")
  endif()
  no_error_logged("the ${run} run" "${err}${out}")
endforeach()
file(GLOB captured ${WORK}/frames-movie/frame-*.png)
list(SORT captured)
list(GET captured -1 last)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${last} ${WORK}/frames-plain/frame-000005.png RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "the last frame after the full-screen movie (${last}) is not the plain run's fifth: frames ran during the movie")
endif()
