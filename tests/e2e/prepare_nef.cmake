# orvelle_prepare on a real NEF project, then its spin systems checked against the project's own
# peak assignments (bench/prepare/check_nef_grouping.py). PROGRAM, NEF, CHECKER, WORK, MIN_AGREEING.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PROGRAM} --nef ${NEF} --out ${WORK}/set RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvelle_prepare ended with ${status}:\n${out}\n${err}")
endif()
foreach(name sequence.txt intra.txt sequential.txt connections.txt control_hybrid.txt control_pure.txt
        control_anneal.txt answers_hybrid.txt answers_pure.txt answers_anneal.txt spin_systems.txt summary.txt)
  if(NOT EXISTS ${WORK}/set/${name})
    message(FATAL_ERROR "orvelle_prepare wrote no ${name}")
  endif()
endforeach()
execute_process(COMMAND python3 ${CHECKER} ${WORK}/set --min-agreeing ${MIN_AGREEING}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the spin systems disagree with the project's assignments:\n${out}\n${err}")
endif()
