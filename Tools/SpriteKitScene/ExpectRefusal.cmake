# expect_refusal(text args...): runs the data writer ${WRITER} on ${WORK}/Data with args and fails
# unless it exits non-zero, says text on its error output and writes no scene.
function(expect_refusal text)
  execute_process(COMMAND ${WRITER} ${WORK}/Data ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${text}" at)
  if(result EQUAL 0 OR at EQUAL -1 OR EXISTS ${WORK}/Data/level0)
    message(FATAL_ERROR "WritePlayerData ${ARGN} gave ${result}, expected a refusal saying \"${text}\":\n${err}${out}")
  endif()
endfunction()
