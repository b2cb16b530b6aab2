# mask_clock_lines(VARIABLE): the texts of a console output that change from run to run replaced
# by "(clock)", for comparing two runs of the same inputs and seed.
function(mask_clock_lines text_variable)
  set(text "${${text_variable}}")
  foreach(clock_line " Begin the evolution at:" " Begin the annealing at:" " Stop at:" " Cost time:")
    string(REGEX REPLACE "(^|\n)${clock_line}[^\n]*" "\\1${clock_line} (clock)" text "${text}")
  endforeach()
  string(REGEX REPLACE "(\n Round [^\n]*) time: [0-9.]+ s" "\\1 time: (clock)" text "${text}")
  set(${text_variable} "${text}" PARENT_SCOPE)
endfunction()
