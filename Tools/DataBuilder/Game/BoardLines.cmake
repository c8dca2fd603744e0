# tick_lines(<player output> <regex> <list variable>): each line of a run with --log-draws (its
# standard output and error as one, in order) that matches regex, as "<tick> <regex's first
# group>", the tick whose frame wrote it: the frame after the last one presented, tick t's frame
# being the player's frame t + 2 (the first frame runs before the first display-link tick, in
# "tick -1").
function(tick_lines output regex result)
  set(found "")
  set(drawn 0)
  # The lines hold no ";": a list's separator would split them.
  string(REPLACE ";" "," lines "${output}")
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^draws: frame ([0-9]+),")
      set(drawn ${CMAKE_MATCH_1})
    elseif(line MATCHES "${regex}")
      math(EXPR tick "${drawn} - 1")
      list(APPEND found "${tick} ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# board_lines(<player output> <list variable>): each "Board: " line, whole, as tick_lines gives it.
function(board_lines output result)
  tick_lines("${output}" "^(Board: .*)$" found)
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# scene_lines(<player output> <list variable>): each "scene: " line as "<tick> <name>".
function(scene_lines output result)
  tick_lines("${output}" "^scene: (.*)$" found)
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# maker_frames(<input file> <mode> <variable>): the frame count of a replay maker's file made
# with --<mode> ("# Made by ReplayMaker --<mode>: ... run it for N frames"); fatal without one.
function(maker_frames input mode result)
  file(STRINGS ${input} made REGEX "^# Made by ReplayMaker --${mode}: .* run it for [0-9]+ frames" LIMIT_COUNT 1)
  string(REGEX REPLACE ".* run it for ([0-9]+) frames.*" "\\1" frames "${made}")
  if(NOT frames MATCHES "^[0-9]+$")
    message(FATAL_ERROR "${input} is not a --${mode} file of the replay maker")
  endif()
  set(${result} ${frames} PARENT_SCOPE)
endfunction()

# maker_notes(<input file> <kind> <list variable>): what a replay maker's file notes of a kind
# ("# <kind> <text>"), each text in order.
function(maker_notes input kind result)
  file(STRINGS ${input} found REGEX "^# ${kind} ")
  list(TRANSFORM found REPLACE "^# ${kind} " "")
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# clear_ticks(<input file> <list variable>): the ticks of the clears a replay maker's file notes
# ("# clear <tick> ..."), in order.
function(clear_ticks input result)
  file(STRINGS ${input} clears REGEX "^# clear [0-9]+")
  set(ticks "")
  foreach(clear IN LISTS clears)
    string(REGEX REPLACE "^# clear ([0-9]+).*" "\\1" tick "${clear}")
    list(APPEND ticks ${tick})
  endforeach()
  set(${result} "${ticks}" PARENT_SCOPE)
endfunction()
