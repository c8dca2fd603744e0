# Writes the data folder, then loads it for four frames; fails when either step fails.
file(REMOVE_RECURSE ${DATA})
foreach(step "write;${DATA}" "run;${DATA};4")
  execute_process(COMMAND ${PROGRAM} ${step} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "FirstScene ${step} failed (${result})")
  endif()
endforeach()
