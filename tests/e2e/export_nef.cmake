# The assignment loop on a real NEF project: orvelle_prepare, three anneal runs (seeds 1 to 3),
# orvelle_export with pinning, its labels checked against the project's own peak assignments
# (bench/export/check_nef_labels.py), an anneal run on the pinned set and its export; then a
# result of another shape refused with status 2 and nothing written.
# PREPARE, ANNEAL, EXPORT, NEF, CHECKER, WORK, MIN_SAME, MAX_DIFFERENT.
function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} ended with ${status}:\n${out}\n${err}")
  endif()
endfunction()

function(anneal_in folder seed)
  file(WRITE ${folder}/answers_seed.txt "control_anneal.txt\n${seed}\n")
  execute_process(COMMAND ${ANNEAL} INPUT_FILE ${folder}/answers_seed.txt WORKING_DIRECTORY ${folder}
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "orvelle_anneal in ${folder} ended with ${status}: ${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
run_checked(${PREPARE} --nef ${NEF} --out ${WORK}/set)
set(results "")
foreach(seed 1 2 3)
  file(COPY ${WORK}/set/ DESTINATION ${WORK}/run${seed})
  anneal_in(${WORK}/run${seed} ${seed})
  list(APPEND results ${WORK}/run${seed}/result_anneal.txt)
endforeach()
run_checked(${EXPORT} --control ${WORK}/set/control_anneal.txt --results ${results} --out ${WORK}/out --pin high)
execute_process(COMMAND python3 ${CHECKER} ${NEF} ${WORK}/out --min-same ${MIN_SAME} --max-different ${MAX_DIFFERENT}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the export's labels disagree with the project's assignments:\n${out}\n${err}")
endif()

anneal_in(${WORK}/out/pinned 4)
run_checked(${EXPORT} --control ${WORK}/out/pinned/control_anneal.txt --results ${WORK}/out/pinned/result_anneal.txt
            --out ${WORK}/out_pinned)
foreach(name consensus.txt assignment.nef shifts.str report.html sparky/nef_nmr_spectrum_hncacb.list)
  if(NOT EXISTS ${WORK}/out_pinned/${name})
    message(FATAL_ERROR "the export of the pinned run wrote no ${name}")
  endif()
endforeach()

file(WRITE ${WORK}/short_result.txt "Output_data\n0 1 2\n0 1 2\n")
execute_process(COMMAND ${EXPORT} --control ${WORK}/set/control_anneal.txt --results ${WORK}/short_result.txt
                --out ${WORK}/refused RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "short_result.txt, line 2" OR EXISTS ${WORK}/refused)
  message(FATAL_ERROR "a result of another set gave status ${status} and: ${err}")
endif()
