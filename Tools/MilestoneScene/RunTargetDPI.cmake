# The milestone scene with fixed-DPI resolution scaling: on the reference phone's 458-DPI screen
# a target of 229 dots per inch (quality factor 1) draws at half the native scale, so the
# 160 x 80 screen at scale 4 is captured at 320 x 160, not 640 x 320, and shows the scene of
# the full-density run (target_dpi_check.py).
set(frames 4)
foreach(variant full scaled)
  set(run ${WORK}/${variant})
  file(REMOVE_RECURSE ${run})
  set(option "")
  if(variant STREQUAL "scaled")
    set(option --target-dpi 229)
  endif()
  execute_process(COMMAND ${WRITER} ${run}/Data --milestone ${option} RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "the data writer failed on the ${variant} milestone (${written}):\n${err}${out}")
  endif()
  execute_process(COMMAND ${PROGRAM} --headless --frames ${frames} --screen 160x80@4 --device iPhone10,3 --bundle ${run} --capture ${run}/frames
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${variant} milestone ran with ${status}:\n${err}${out}")
  endif()
endforeach()
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/target_dpi_check.py ${WORK}/full/frames/frame-000003.png ${WORK}/scaled/frames/frame-000003.png 1 2
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE checked)
message(STATUS "${out}")
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the milestone at 229 DPI against its full-density frame:\n${err}${out}")
endif()
# Refused: a density outside 30 to 1000.
execute_process(COMMAND ${WRITER} ${WORK}/refused/Data --milestone --target-dpi 20 RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(written EQUAL 0 OR NOT err MATCHES "--target-dpi needs a density from 30 to 1000")
  message(FATAL_ERROR "--target-dpi 20 was not refused (${written}):\n${err}${out}")
endif()
file(REMOVE_RECURSE ${WORK})
