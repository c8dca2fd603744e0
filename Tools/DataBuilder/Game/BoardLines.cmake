# board_lines(<player output> <list variable>): each "Board: " line of a run with --log-draws (its
# standard output and error as one, in order), as "<tick> <line>", the tick whose frame wrote it:
# the frame after the last one presented, tick t's frame being the player's frame t + 2 (the
# first frame runs before the first display-link tick, in "tick -1").
function(board_lines output result)
  set(found "")
  set(drawn 0)
  # The lines hold no ";": a list's separator would split them.
  string(REPLACE ";" "," lines "${output}")
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^draws: frame ([0-9]+),")
      set(drawn ${CMAKE_MATCH_1})
    elseif(line MATCHES "^Board: ")
      math(EXPR tick "${drawn} - 1")
      list(APPEND found "${tick} ${line}")
    endif()
  endforeach()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()
