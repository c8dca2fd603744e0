# The data writer's refusals of canvas scene options: an unknown name (with the list of names), a
# canvas scene beside another first-scene option. Each exits non-zero with its message and
# writes no scene.
file(REMOVE_RECURSE ${WORK})
function(expect_refusal text)
  execute_process(COMMAND ${WRITER} ${WORK}/Data ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${text}" at)
  if(result EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK}/Data/level0)
    message(FATAL_ERROR "WritePlayerData ${ARGN} gave ${result}, expected a refusal saying \"${text}\":\n${err}${out}")
  endif()
endfunction()
expect_refusal("no canvas scene \"nothing\"; the canvas scenes are: ${NAMES}" --canvas-scene nothing)
expect_refusal("each choose the first scene" --canvas-scene ${FIRST} --kit-scene ui-taps)
expect_refusal("each choose the first scene" --canvas-scene ${FIRST} --canvas-scene ${FIRST})
