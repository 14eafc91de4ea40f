# The window table check on a small tree and a table with one fault of each kind beside a row
# that holds: it must fail, name each fault and leave the sound row alone.
# Arguments: -DCHECK=<check_window_table.cmake> -DFIXTURE=<fixture folder>
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_ROOT=${FIXTURE}/src -DREADME=${FIXTURE}/README.md
                        -P ${CHECK}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "${out}${err}")
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a table that does not match the code:\n${report}")
endif()

set(expected
  "TForm2: no file beside app/settings.h holds the title \"Параметры\""
  "TForm3: not declared in app/settings.h"
  "TForm4: no file records/newlink.h"
  "TForm9: not a window of ProgramWindows"
  "TForm1: two rows"
  "TForm5: a window of ProgramWindows without a row")
foreach(fault IN LISTS expected)
  string(FIND "${report}" "${fault}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the check did not report \"${fault}\":\n${report}")
  endif()
endforeach()

string(REGEX MATCHALL "TForm1: [^\n]*" reported_first "${report}")
if(NOT reported_first STREQUAL "TForm1: two rows")
  message(FATAL_ERROR "the check reported a sound row of TForm1 at fault:\n${report}")
endif()
