# run_cli(expected_exit ARGS...): runs ${CLI} with ARGS and fails the test unless it exits with
# expected_exit; leaves standard output in cli_out, standard error in cli_err, both in
# cli_output.
function(run_cli expected_exit)
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT code EQUAL expected_exit)
    message(FATAL_ERROR "plendra-cli ${ARGN}: exit ${code}, expected ${expected_exit}\n${out}${err}")
  endif()
  set(cli_out "${out}" PARENT_SCOPE)
  set(cli_err "${err}" PARENT_SCOPE)
  set(cli_output "${out}${err}" PARENT_SCOPE)
endfunction()
