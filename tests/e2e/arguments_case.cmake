# One run started both ways, run with cmake -P:
#   -DPROGRAM=path of a search program  -DFIXTURE=folder of inputs  -DANSWERS=answers file in FIXTURE
#   -DWORK=scratch folder
# The run answers the dialogue from ANSWERS in one copy of FIXTURE, and takes the same control file
# and seed as arguments, started from WORK, in another copy. Exit status, standard output (clock
# lines masked), error output and every file written must be the same.
cmake_minimum_required(VERSION 3.25)

foreach(required PROGRAM FIXTURE ANSWERS WORK)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "arguments_case.cmake needs -D${required}=...")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/mask_clock_lines.cmake)

file(STRINGS "${FIXTURE}/${ANSWERS}" answer_lines)
list(GET answer_lines 0 control_file)
list(GET answer_lines 1 seed)
string(STRIP "${control_file}" control_file)
string(STRIP "${seed}" seed)

file(REMOVE_RECURSE "${WORK}")
foreach(copy dialogue arguments)
  file(MAKE_DIRECTORY "${WORK}/${copy}")
  file(COPY "${FIXTURE}/" DESTINATION "${WORK}/${copy}")
endforeach()

execute_process(COMMAND "${PROGRAM}" INPUT_FILE "${WORK}/dialogue/${ANSWERS}" WORKING_DIRECTORY "${WORK}/dialogue"
                OUTPUT_VARIABLE dialogue_out ERROR_VARIABLE dialogue_err RESULT_VARIABLE dialogue_status)
execute_process(COMMAND "${PROGRAM}" "arguments/${control_file}" --seed "${seed}" INPUT_FILE /dev/null
                WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE arguments_out ERROR_VARIABLE arguments_err RESULT_VARIABLE arguments_status)
mask_clock_lines(dialogue_out)
mask_clock_lines(arguments_out)

set(failures "")
foreach(stream status out err)
  if(NOT "${dialogue_${stream}}" STREQUAL "${arguments_${stream}}")
    string(APPEND failures "\n${stream}: dialogue [${dialogue_${stream}}]\n  arguments [${arguments_${stream}}]")
  endif()
endforeach()

file(GLOB_RECURSE dialogue_files LIST_DIRECTORIES false RELATIVE "${WORK}/dialogue" "${WORK}/dialogue/*")
file(GLOB_RECURSE arguments_files LIST_DIRECTORIES false RELATIVE "${WORK}/arguments" "${WORK}/arguments/*")
list(SORT dialogue_files)
list(SORT arguments_files)
if(NOT "${dialogue_files}" STREQUAL "${arguments_files}")
  string(APPEND failures "\nfiles: dialogue [${dialogue_files}]\n  arguments [${arguments_files}]")
else()
  foreach(path IN LISTS dialogue_files)
    file(SHA256 "${WORK}/dialogue/${path}" dialogue_hash)
    file(SHA256 "${WORK}/arguments/${path}" arguments_hash)
    if(NOT dialogue_hash STREQUAL arguments_hash)
      string(APPEND failures "\n${path} differs")
    endif()
  endforeach()
endif()
if(failures)
  message(FATAL_ERROR "${PROGRAM} ${control_file} --seed ${seed} differs from its dialogue (work folder ${WORK}):${failures}")
endif()
