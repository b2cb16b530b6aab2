# Functional check of the search, run with cmake -P: runs PROGRAM with ANSWERS in a fresh copy of
# EXAMPLE, scores RESULT against the example's truth.txt with SCORER and fails when the best
# final individual has fewer than MIN_RIGHT residues right.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(COPY "${EXAMPLE}/" DESTINATION "${WORK}")
execute_process(COMMAND "${PROGRAM}" INPUT_FILE "${WORK}/${ANSWERS}" WORKING_DIRECTORY "${WORK}"
                OUTPUT_FILE "${WORK}/console.txt" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with status ${status}; see ${WORK}/console.txt")
endif()
execute_process(COMMAND "${SCORER}" "${RESULT}" truth.txt WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE score RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT score MATCHES "best individual [0-9]+: ([0-9]+) of ([0-9]+) residues right")
  message(FATAL_ERROR "the scorer gave no summary (status ${status}):\n${score}")
endif()
set(right ${CMAKE_MATCH_1})
set(total ${CMAKE_MATCH_2})
message(STATUS "best final individual: ${right} of ${total} residues right (at least ${MIN_RIGHT} expected)")
if(right LESS MIN_RIGHT)
  message(FATAL_ERROR "the search got worse: ${right} of ${total} residues right, expected at least ${MIN_RIGHT}")
endif()
