# The home screen's volume slider through the player: the game's default data run headless with
# the sound into a WAV file and the volume's input file (INPUT: the settings button, the music
# switch off, so that the theme the home screen plays is not in the clicks' windows, the slider
# tapped at its middle, near its right end (0.99) and at its middle again, then the settings'
# close). Each slider change previews the click through the game mixer's master group, whose
# gain the slider sets: the clicks at 0.5 sound at half the level of the one at 0.99 (the mixer's
# gain is linear), the close's click at 0.5 too, and the close stores the volume 0.5 in the
# preferences. The loading screen sets 40 frames a second: a tick t's sound is in the file from
# block (t - 1) * 1200 / 1024.
set(run ${WORK}/game-volume)
file(REMOVE_RECURSE ${run} ${run}.preferences)
execute_process(COMMAND ${WRITER} ${run}/Data RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the game (${written}):\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 215 --screen 375x812@1 --bundle ${run} --replay ${INPUT} -audio-output wav:${run}/sound.wav
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 600)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the game ran with ${status}:\n${err}${out}")
endif()
execute_process(COMMAND ${TONES} --levels ${run}/sound.wav 1500 OUTPUT_VARIABLE said RESULT_VARIABLE result)
string(REGEX MATCHALL "[0-9]+-[0-9]+@0\\.[0-9][0-9][0-9][0-9]" runs "${said}")
# The clicks of the taps on the slider (ticks 140, 160, 180) and of the close (tick 200), each
# from its tap's block or within three after it, as levels in ten-thousandths.
set(levels "")
foreach(tick 140 160 180 200)
  math(EXPR block "(${tick} - 1) * 1200 / 1024")
  set(level "")
  foreach(tone_run IN LISTS runs)
    string(REGEX REPLACE "-.*" "" from "${tone_run}")
    math(EXPR distance "${from} - ${block}")
    if(distance GREATER_EQUAL 0 AND distance LESS_EQUAL 3)
      string(REGEX REPLACE ".*@0\\.0*" "" level "${tone_run}")
    endif()
  endforeach()
  if(level STREQUAL "")
    message(FATAL_ERROR "no click from the tap in tick ${tick} (block ${block}): ${said}")
  endif()
  list(APPEND levels ${level})
endforeach()
list(GET levels 0 half)
list(GET levels 1 full)
list(GET levels 2 again)
list(GET levels 3 closed)
# 0.99 over 0.5: 1.98 (in thousandths), within 2 %.
math(EXPR ratio "${full} * 1000 / ${half}")
math(EXPR apart "${again} - ${half}")
math(EXPR closed_apart "${closed} - ${half}")
if(ratio LESS 1940 OR ratio GREATER 2020 OR apart LESS -10 OR apart GREATER 10 OR closed_apart LESS -10 OR closed_apart GREATER 10)
  message(FATAL_ERROR "the clicks' levels (ten-thousandths: ${levels}) do not follow the slider's 0.5, 0.99, 0.5 and 0.5: ${said}")
endif()
file(READ ${run}.preferences preferences)
if(NOT preferences MATCHES "\nf Volume 0\\.(49[89][0-9]*|50[01][0-9]*|5)\n")
  message(FATAL_ERROR "the close did not store the volume 0.5:\n${preferences}")
endif()
if(NOT preferences MATCHES "\ni MusicOn 0\n")
  message(FATAL_ERROR "the music switch is not off:\n${preferences}")
endif()
message(STATUS "the clicks at 0.5, 0.99, 0.5 and 0.5 (ten-thousandths): ${levels}")
