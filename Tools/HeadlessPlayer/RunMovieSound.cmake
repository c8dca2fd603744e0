# A movie's sound through the player: the clip writer's lossless clip (a 440 Hz tone, 16-bit PCM
# at 44.1 kHz) played full screen (--movie) headless over the milestone scene, its sound written to
# a WAV (-audio-output wav:); twice, the two files byte for byte the same. MovieSoundCheck then
# holds the WAV against the track as FFmpeg decodes and resamples it: the sounding length within
# one mixer block (1024 frames, the kit's default), within -60 dB once aligned. Nothing is logged.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/NoErrorLogged.cmake)
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CLIPS} ${WORK}/clips RESULT_VARIABLE written ERROR_VARIABLE errors)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the clip writer failed (${written}):\n${errors}")
endif()
execute_process(COMMAND ${WRITER} ${WORK}/Data --milestone RESULT_VARIABLE written OUTPUT_QUIET)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the milestone scene (${written})")
endif()
foreach(pass a b)
  execute_process(COMMAND ${PROGRAM} --headless --frames 10 --screen 160x80@1 --bundle ${WORK} --movie ${WORK}/clips/lossless.mov
      -audio-output wav:${WORK}/sound-${pass}.wav
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/sound-${pass}.wav)
    message(FATAL_ERROR "the movie sound run ${pass} gave ${status}:\n${err}${out}")
  endif()
  no_error_logged("the movie sound run ${pass}" "${err}${out}")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/sound-a.wav ${WORK}/sound-b.wav RESULT_VARIABLE different)
if(NOT different EQUAL 0)
  message(FATAL_ERROR "two runs of the movie wrote different WAV files")
endif()
execute_process(COMMAND ${CHECK} ${WORK}/clips/lossless.mov ${WORK}/sound-a.wav 1024 OUTPUT_VARIABLE figures ERROR_VARIABLE problems RESULT_VARIABLE checked)
message(STATUS "${figures}")
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "the WAV's sound is not the movie's:\n${figures}${problems}")
endif()
