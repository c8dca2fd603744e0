# The data writer's refusals of kit scene options: an unknown name (with the list of names), two
# first-scene options, probes without a kit scene. Each exits non-zero with its message and
# writes no scene.
file(REMOVE_RECURSE ${WORK})
function(expect_refusal text)
  execute_process(COMMAND ${WRITER} ${WORK}/Data ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${text}" at)
  if(result EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK}/Data/level0)
    message(FATAL_ERROR "WritePlayerData ${ARGN} gave ${result}, expected a refusal saying \"${text}\":\n${err}${out}")
  endif()
endfunction()
expect_refusal("no kit scene \"nothing\"; the kit scenes are: ${NAMES}" --kit-scene nothing)
expect_refusal("each choose the first scene" --board-scene --kit-scene ${FIRST})
expect_refusal("each choose the first scene" --kit-scene ${FIRST} --milestone)
expect_refusal("each choose the first scene" --kit-scene ${FIRST} --kit-scene ${FIRST})
expect_refusal("--kit-probes needs the --kit-scene" --kit-probes ${WORK}/probes.txt)
