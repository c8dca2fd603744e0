# listen(<file> <hertz>...): the tone checker's (${TONES}) line for each tone in the sound file,
# from one decoding of it, as heard_<hertz> ("WavTones: <hertz> Hz in blocks ..."); fatal when the
# file does not decode.
function(listen file)
  string(REPLACE ";" "," hertz_list "${ARGN}")
  execute_process(COMMAND ${TONES} ${file} ${hertz_list} OUTPUT_VARIABLE said RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the sound file ${file} does not decode: ${said}")
  endif()
  string(REGEX MATCHALL "WavTones: [0-9.]+ Hz in blocks[^\n]*" lines "${said}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^WavTones: ([0-9.]+) Hz" found "${line}")
    set(heard_${CMAKE_MATCH_1} "${line}" PARENT_SCOPE)
  endforeach()
endfunction()

# tone_blocks(<hertz> <first> <last>): the first and the last mix block in which the tone checker
# hears the tone in the run's sound file (${run}/sound1.wav; heard_<hertz> when listen() gave it),
# or -1 for both when it hears none; the checker's runs are printed.
function(tone_blocks hertz out_first out_last)
  if(NOT DEFINED heard_${hertz})
    listen(${run}/sound1.wav ${hertz})
  endif()
  set(said "${heard_${hertz}}")
  string(REGEX MATCHALL "[0-9]+-[0-9]+" runs "${said}")
  set(first -1)
  set(last -1)
  if(runs)
    list(GET runs 0 run0)
    list(GET runs -1 runN)
    string(REGEX REPLACE "-.*" "" first "${run0}")
    string(REGEX REPLACE ".*-" "" last "${runN}")
  endif()
  set(${out_first} ${first} PARENT_SCOPE)
  set(${out_last} ${last} PARENT_SCOPE)
  message(STATUS "${said}")
endfunction()

# starts_within(<runs> <block> <most> <variable>): ON when one of the tone checker's runs
# ("<from>-<to>") starts in block or up to most blocks after it, else OFF.
function(starts_within runs block most result)
  set(found OFF)
  foreach(tone_run IN LISTS runs)
    string(REGEX REPLACE "-.*" "" from "${tone_run}")
    math(EXPR distance "${from} - ${block}")
    if(distance GREATER_EQUAL 0 AND distance LESS_EQUAL ${most})
      set(found ON)
    endif()
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()
