# After RunLitScene.cmake's runs of a deferred path's variant: its reference variant (REFERENCE_SCENE,
# the same scene drawn forward) written and run headless for the same frames, and each captured
# frame of the first run held to the reference's (LitFrameCompare: at least SHARE, by default 99 %,
# of the pixels within 3 of 255).
if(NOT SHARE)
  set(SHARE 0.99)
endif()
set(reference_run ${WORK}/${SCENE}-reference)
file(REMOVE_RECURSE ${reference_run} ${reference_run}.preferences)
execute_process(COMMAND ${WRITER} ${reference_run}/Data ${OPTION} ${REFERENCE_SCENE} --kit-probes ${reference_run}/probes.txt
  RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the reference ${REFERENCE_SCENE} of ${SCENE} (${written}):\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --screen ${screen}@1 --bundle ${reference_run} --capture ${reference_run}/frames
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the reference ${REFERENCE_SCENE} of ${SCENE} ran with ${status}:\n${err}${out}")
endif()
execute_process(COMMAND ${COMPARE} ${run}/frames ${reference_run}/frames 3 ${SHARE} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE compared)
if(NOT compared EQUAL 0)
  message(FATAL_ERROR "the lit scene ${SCENE}'s frames differ from its reference ${REFERENCE_SCENE}'s (${compared}):\n${err}${out}")
endif()
