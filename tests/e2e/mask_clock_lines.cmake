# mask_clock_lines(VARIABLE): the clock lines and the seconds at the end of the anneal's round and
# sampling lines, the only texts of a console output that change between two runs of the same
# inputs and seed, replaced by "(clock)".
function(mask_clock_lines text_variable)
  set(text "${${text_variable}}")
  foreach(clock_line " Begin the evolution at:" " Begin the annealing at:" " Stop at:" " Cost time:")
    string(REGEX REPLACE "(^|\n)${clock_line}[^\n]*" "\\1${clock_line} (clock)" text "${text}")
  endforeach()
  string(REGEX REPLACE "(\n (Round|Confidence sampling:) [^\n]*) time: [0-9.]+ s" "\\1 time: (clock)" text "${text}")
  set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()
