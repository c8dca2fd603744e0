# After RunKitScene.cmake's run of a scene (KIND names the scene's sort in messages, e.g.
# "particle scene"): its captured frames counted, then two more runs of the same data, one held to
# one processor by TASKSET (so one job worker), each of whose captured frames must equal the first
# run's byte for byte.
file(GLOB first_frames RELATIVE ${run}/frames ${run}/frames/*.png)
list(LENGTH first_frames count)
if(NOT count EQUAL frames)
  message(FATAL_ERROR "the ${KIND} ${SCENE} captured ${count} frames, not ${frames}")
endif()
function(run_again name)
  file(REMOVE_RECURSE ${run}/${name})
  execute_process(COMMAND ${ARGN} ${PROGRAM} --headless --frames ${frames} --screen ${screen}@1 --bundle ${run} --capture ${run}/${name}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${KIND} ${SCENE}'s run ${name} ended with ${status}:\n${err}${out}")
  endif()
  foreach(frame IN LISTS first_frames)
    file(SHA256 ${run}/frames/${frame} expected)
    if(NOT EXISTS ${run}/${name}/${frame})
      message(FATAL_ERROR "the ${KIND} ${SCENE}'s run ${name} did not capture ${frame}")
    endif()
    file(SHA256 ${run}/${name}/${frame} shown)
    if(NOT shown STREQUAL expected)
      message(FATAL_ERROR "the ${KIND} ${SCENE}'s ${frame} differs between the first run and the run ${name} (${run}/${name})")
    endif()
  endforeach()
endfunction()
run_again(frames-again)
run_again(frames-one-worker ${TASKSET} -c 0)
