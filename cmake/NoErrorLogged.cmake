# no_error_logged(<what> <output>), for the scripts that run the player: the run fails when it
# logged an error or a warning, each of which ends with its "(Filename: <file> Line: <n>)" line.
# The one note allowed is the allocator's that the heap lies above 16 GB (under the sanitizers),
# logged the same way: as many allocator lines as such notes pass.
function(no_error_logged what output)
  string(REGEX MATCHALL "\\(Filename: [^\n]*" logged "${output}")
  string(REGEX MATCHALL "Using memoryadresses from more than 16GB of memory" notes "${output}")
  list(LENGTH notes allowed)
  set(errors "")
  foreach(line IN LISTS logged)
    if(allowed GREATER 0 AND line MATCHES "^\\(Filename: Runtime/Allocator/TrelmDefaultAllocator Line: [0-9]+\\)$")
      math(EXPR allowed "${allowed} - 1")
    else()
      list(APPEND errors "${line}")
    endif()
  endforeach()
  if(errors)
    message(FATAL_ERROR "${what} logged errors or warnings:\n${output}")
  endif()
endfunction()
