# The game's scenes drawn through Metal against the same runs on OpenGL ES: the board scene
# (the game's board painter over its grid, tile map and sprites, then with the game's GUI window
# over it), the menus (the game from its
# loading bar to the home screen's menu, on the reference phone's screen at scale 1) and the
# milestone scene (two cameras over meshes, sprites and a grab pass), its fog variant (the
# scene's fog, the built-in fog values through the device's constant buffers); and a canvas scene (the
# canvas UI's text, images and buttons). On Metal the stand-in GPU
# runs the data's shaders as the CPU kernels of their functions. Every captured frame of a
# Metal run is within the limits of the OpenGL ES run's frame (FrameDifference: the mean channel
# difference at most 0.05 of 255, at most 0.1 % of the pixels with a channel more than 2 apart:
# the two rasterisers differ on some edges), no shader is unsupported on either device and the
# stand-in reports no misuse; a second Metal run of each but the menus captures the same
# bytes (the menus' 105 frames take the stand-in long under the sanitizers: one run).
#   -DPROGRAM, -DWRITER, -DDIFFERENCE (FrameDifference), -DWORK
set(mean_limit 0.05)
set(differing_limit 0.001)
file(REMOVE_RECURSE ${WORK})

# A scene: its name, the data writer's options, the player's, the Metal runs.
function(compare_scene name writer_options player_options renderers)
  set(run ${WORK}/${name})
  execute_process(COMMAND ${WRITER} ${run}/bundle/Data ${writer_options} RESULT_VARIABLE written OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "the data writer failed on ${name} (${written}):\n${err}")
  endif()
  foreach(renderer gles ${renderers})
    # Each run starts from no saved progress (a run saves it beside its bundle).
    file(REMOVE ${run}/bundle.preferences)
    set(options)
    if(NOT renderer STREQUAL "gles")
      set(options --renderer metal)
    endif()
    execute_process(COMMAND ${PROGRAM} --headless ${player_options} --bundle ${run}/bundle --capture ${run}/${renderer} ${options} -audio-output none
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 600)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name} on ${renderer} gave ${status}:\n${err}${out}")
    endif()
    foreach(refused "Unsupported: " "is not available in shader blob" "Metal stand-in:")
      string(FIND "${err}${out}" "${refused}" at)
      if(NOT at EQUAL -1)
        message(FATAL_ERROR "${name} on ${renderer} says \"${refused}\":\n${err}${out}")
      endif()
    endforeach()
  endforeach()
  file(GLOB frames RELATIVE ${run}/metal ${run}/metal/frame-*.png)
  list(LENGTH frames count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${name} on Metal captured no frame")
  endif()
  foreach(frame IN LISTS frames)
    execute_process(COMMAND ${DIFFERENCE} ${run}/metal/${frame} ${run}/gles/${frame} ${mean_limit} ${differing_limit}
      OUTPUT_VARIABLE difference ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${name}'s ${frame} on Metal against OpenGL ES: ${difference}${err}")
    endif()
    list(FIND renderers metal-again repeated)
    if(NOT repeated EQUAL -1)
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${run}/metal/${frame} ${run}/metal-again/${frame} RESULT_VARIABLE different)
      if(NOT different EQUAL 0)
        message(FATAL_ERROR "${name}'s ${frame} differs between two Metal runs (${run})")
      endif()
    endif()
  endforeach()
  message(STATUS "${name}: ${count} frames; the last: ${difference}")
endfunction()

compare_scene(board "--board-scene" "--frames;3;--screen;220x440@1" "metal;metal-again")
compare_scene(board-window "--board-scene;--board-window" "--frames;3;--screen;220x440@1" "metal;metal-again")
compare_scene(menus "" "--frames;105;--screen;375x812@1" "metal")
compare_scene(milestone "--milestone" "--frames;3;--screen;160x80@4" "metal;metal-again")
compare_scene(milestone-fog "--milestone;--fog" "--frames;3;--screen;160x80@4" "metal;metal-again")
compare_scene(canvas "--canvas-scene;canvas-text" "--frames;10;--screen;240x160@1" "metal;metal-again")
file(REMOVE_RECURSE ${WORK})
