# no_placeholder_reached(<what> <output>), for the scripts that run the player: the run fails when
# it reached a placeholder of the script API (each raises NotImplementedException "<name> is not
# implemented yet", which the player logs). Placeholders in a played path are bound or skipped.
function(no_placeholder_reached what output)
  string(REGEX MATCHALL "[^\n]* is not implemented yet" reached "${output}")
  if(reached)
    list(REMOVE_DUPLICATES reached)
    list(JOIN reached "\n" reached)
    message(FATAL_ERROR "${what} reached placeholders of the script API:\n${reached}")
  endif()
endfunction()
