# Set-up shared by the tests of the commands that only read a user database file: a fresh
# scratch folder ${WORK} holding ${db}, encoded from the plain text ${FIXTURE}, and a copy of it;
# expect_database_unchanged(message) fails the test with message when a command wrote ${db}.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(db ${WORK}/user.tdb)
execute_process(COMMAND ${CLI} encode ${FIXTURE} -o ${db} RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "encode of the fixture failed")
endif()
file(COPY_FILE ${db} ${WORK}/before.tdb)

function(expect_database_unchanged message)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${db} ${WORK}/before.tdb
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${message}")
  endif()
endfunction()
