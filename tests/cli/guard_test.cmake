# Every command runs behind one guard: an error nobody foresaw ends the tool with a message and
# exit code 3, never with an abort. Memory running out is the error here: each command that
# reads its whole input is given an endless one under a limit of the address space.
# Arguments: -DCLI=<plendra-cli>
set(invocations "check /dev/zero" "agenda /dev/zero" "decode /dev/zero" "export-ics /dev/zero"
                "export-vcf /dev/zero" "search /dev/zero текст")
foreach(invocation IN LISTS invocations)
  execute_process(
    COMMAND sh -c "ulimit -v 131072 && exec \"$0\" ${invocation}" ${CLI}
    RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 60)
  if(NOT code EQUAL 3 OR NOT err STREQUAL "Непредвиденная ошибка: недостаточно памяти.\n")
    message(FATAL_ERROR "plendra-cli ${invocation}: exit ${code}, expected 3\n${err}")
  endif()
endforeach()
