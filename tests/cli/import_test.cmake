# Runs plendra-cli import-ics and import-vcf on a user database file in the db/ of a scratch
# program folder: the window's rules and result text, new numbers from the folder's counter, an
# atomic save with its backup, re-imports that update, and the exit codes 0, 1 and 2.
# Arguments: -DCLI=<plendra-cli> -DFIXTURE=<plain database text> -DFORMS=<folder of the
# fixtures in other programs' forms> -DWORK=<scratch folder>
include(${CMAKE_CURRENT_LIST_DIR}/run_cli.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/program/db)
set(db ${WORK}/program/db/user.tdb)
file(WRITE ${WORK}/program/db/counter.tpc "500\r\n")
run_cli(0 encode ${FIXTURE} -o ${db})

function(expect_out text)
  string(FIND "${cli_out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the output lacks \"${text}\":\n${cli_output}")
  endif()
endfunction()

function(expect_unchanged message)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${db} ${WORK}/before.tdb
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${message}")
  endif()
endfunction()

# Other programs' files: every record arrives, numbered from the counter, the old file kept.
run_cli(0 import-ics ${db} ${FORMS}/calcurse.ics)
expect_out("Импортировано записей календаря: 2, задач: 2; добавлено 4, обновлено 0.\nПеренесено приближенно: 2.")
if(NOT EXISTS ${db}.bak)
  message(FATAL_ERROR "the import kept no backup")
endif()
run_cli(0 search ${db} "Приём у врача")
expect_out("Приём у врача")
file(READ ${WORK}/program/db/counter.tpc counter)
if(NOT counter MATCHES "^504")
  message(FATAL_ERROR "the counter stands at ${counter}, expected 504")
endif()
run_cli(0 import-vcf ${db} ${FORMS}/phone.vcf)
expect_out("Импортировано контактов: 2; добавлено 2, обновлено 0.")

# One's own export imported again adds nothing.
run_cli(0 export-ics ${db} -o ${WORK}/own.ics)
run_cli(0 import-ics ${db} ${WORK}/own.ics)
expect_out("Импортировано записей календаря: 6, задач: 6; добавлено 0, обновлено 12.")
run_cli(0 export-vcf ${db} -o ${WORK}/own.vcf)
run_cli(0 import-vcf ${db} ${WORK}/own.vcf)
expect_out("добавлено 0, обновлено 3.")

# Nothing in the file could be imported: exit 1, the database file as it was.
file(COPY_FILE ${db} ${WORK}/before.tdb)
file(WRITE ${WORK}/empty.vcf "no cards here\r\n")
run_cli(1 import-vcf ${db} ${WORK}/empty.vcf)
file(WRITE ${WORK}/bad.ics "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:no date\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
run_cli(1 import-ics ${db} ${WORK}/bad.ics)
expect_out("запись календаря 1: Дата введена не полностью.")
expect_unchanged("a file with nothing to import changed the database file")

# Usage, a database file outside a db/ folder or missing, an input that cannot be read.
run_cli(2 import-ics ${db})
run_cli(2 import-ics ${db} ${WORK}/own.ics extra)
file(COPY_FILE ${db} ${WORK}/user.tdb)
run_cli(2 import-ics ${WORK}/user.tdb ${WORK}/own.ics)
run_cli(2 import-ics ${WORK}/program/db/missing.tdb ${WORK}/own.ics)
run_cli(2 import-ics ${db} ${WORK}/missing.ics)

# A file that decodes only in part is never saved cut.
file(READ ${db} encoded)
string(SUBSTRING "${encoded}" 0 1488 head)
string(SUBSTRING "${encoded}" 1488 -1 tail)
file(WRITE ${WORK}/program/db/cut.tdb "${head}A=AA\r\n${tail}")
file(COPY_FILE ${WORK}/program/db/cut.tdb ${WORK}/cut.before)
run_cli(2 import-ics ${WORK}/program/db/cut.tdb ${WORK}/own.ics)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/program/db/cut.tdb
                ${WORK}/cut.before RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "a file read in part was written")
endif()

# While a living program holds the folder (process 1 never ends), nothing is written.
file(WRITE ${WORK}/program/plendra.lock "1\n\n\n")
run_cli(2 import-ics ${db} ${WORK}/own.ics)
expect_unchanged("an import wrote a folder another program holds")
