# orvelle_simulate peak lists of one protein, orvelle_prepare on them, and the spin systems scored
# against the simulation's truth (bench/prepare/run_benchmark.py --score).
# SIMULATE, PREPARE, SHIFTS, SCORER, WORK, MIN_RIGHT.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${SIMULATE} --shifts ${SHIFTS} --out ${WORK} --peak-lists sparky --seed 1 --noise-peaks 7
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvelle_simulate ended with ${status}:\n${out}\n${err}")
endif()
execute_process(COMMAND ${PREPARE} --sequence ${WORK}/sequence.fasta --peaks hsqc=${WORK}/hsqc.list
                        --peaks hncacb=${WORK}/hncacb.list --peaks cbcaconh=${WORK}/cbcaconh.list --out ${WORK}/prepared
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvelle_prepare ended with ${status}:\n${out}\n${err}")
endif()
execute_process(COMMAND python3 ${SCORER} --score ${WORK} --min-right ${MIN_RIGHT}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fewer than ${MIN_RIGHT} spin systems grouped right:\n${out}\n${err}")
endif()
