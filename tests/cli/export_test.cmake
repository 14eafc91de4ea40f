# Runs plendra-cli export-ics and export-vcf on a user database file made from a plain fixture:
# the calendar entries and tasks as one VCALENDAR, the contacts as vCards, UTF-8 with CR LF;
# exit 2 for misuse and a file that cannot be read; the database file itself is never written.
# Arguments: -DCLI=<plendra-cli> -DFIXTURE=<plain database text> -DWORK=<scratch folder>
include(${CMAKE_CURRENT_LIST_DIR}/encoded_database.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/run_cli.cmake)

# The expectations are written with LF alone (the core tests check the CR LF line ends).
function(expect_in file text)
  file(READ ${file} content)
  string(REPLACE "\r" "" content "${content}")
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks \"${text}\":\n${content}")
  endif()
endfunction()

function(expect_count file text count)
  file(READ ${file} content)
  string(REGEX MATCHALL "${text}" found "${content}")
  list(LENGTH found n)
  if(NOT n EQUAL count)
    message(FATAL_ERROR "${file}: ${n} times \"${text}\", expected ${count}")
  endif()
endfunction()

run_cli(0 export-ics ${db} -o ${WORK}/out.ics)
expect_in(${WORK}/out.ics "BEGIN:VCALENDAR\nVERSION:2.0\n")
expect_in(${WORK}/out.ics "UID:plendra-calendar-103\n")
expect_in(${WORK}/out.ics "SUMMARY:Совещание\n")
expect_in(${WORK}/out.ics "SUMMARY:Купить молоко\n")
expect_in(${WORK}/out.ics "END:VCALENDAR\n")
expect_count(${WORK}/out.ics "BEGIN:VEVENT" 4)
expect_count(${WORK}/out.ics "BEGIN:VTODO" 4)

run_cli(0 export-vcf ${db} -o ${WORK}/out.vcf)
expect_in(${WORK}/out.vcf "BEGIN:VCARD\nVERSION:3.0\nUID:plendra-contact-101\n")
expect_in(${WORK}/out.vcf "N:Иванов;Пётр;")
expect_count(${WORK}/out.vcf "BEGIN:VCARD" 1)

# Without -o the file goes to standard output.
run_cli(0 export-vcf ${db})
file(READ ${WORK}/out.vcf written)
if(NOT cli_out STREQUAL written)
  message(FATAL_ERROR "export-vcf to standard output differs from the file")
endif()

foreach(command export-ics export-vcf)
  run_cli(2 ${command})
  run_cli(2 ${command} ${db} -o)
  run_cli(2 ${command} -o ${WORK}/x ${db})
  run_cli(2 ${command} ${WORK}/missing.tdb -o ${WORK}/x)
endforeach()

expect_database_unchanged("the database file was written")
