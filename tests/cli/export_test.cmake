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
# Each record goes out with a UID of its own, kept beside the database for the next export.
expect_count(${WORK}/out.ics "UID:[0-9a-f]+-[0-9a-f]+-4[0-9a-f]+-[89ab][0-9a-f]+-[0-9a-f]+" 8)
expect_in(${WORK}/out.ics "SUMMARY:Совещание\n")
expect_in(${WORK}/out.ics "SUMMARY:Купить молоко\n")
expect_in(${WORK}/out.ics "END:VCALENDAR\n")
expect_count(${WORK}/out.ics "BEGIN:VEVENT" 4)
expect_count(${WORK}/out.ics "BEGIN:VTODO" 4)

run_cli(0 export-vcf ${db} -o ${WORK}/out.vcf)
expect_in(${WORK}/out.vcf "BEGIN:VCARD\nVERSION:3.0\nUID:")
file(STRINGS ${WORK}/user.ids identities)
list(LENGTH identities count)
# Two of the fixture's tasks share a number, and so one identity.
if(NOT count EQUAL 8)
  message(FATAL_ERROR "user.ids holds ${count} identities, expected 8:\n${identities}")
endif()
expect_in(${WORK}/out.vcf "N:Иванов;Пётр;")
expect_count(${WORK}/out.vcf "BEGIN:VCARD" 1)

# Without -o the file goes to standard output, the same bytes but for the time stamp of the
# moment of the export.
function(expect_same_as_file file text what)
  file(READ ${file} written)
  string(REGEX REPLACE "DTSTAMP:[0-9TZ]+" "DTSTAMP" written "${written}")
  string(REGEX REPLACE "DTSTAMP:[0-9TZ]+" "DTSTAMP" text "${text}")
  if(NOT text STREQUAL written)
    message(FATAL_ERROR "${what} differs from the file")
  endif()
endfunction()
run_cli(0 export-vcf ${db})
expect_same_as_file(${WORK}/out.vcf "${cli_out}" "export-vcf to standard output")
run_cli(0 export-ics ${db})
expect_same_as_file(${WORK}/out.ics "${cli_out}" "export-ics to standard output")

# A pipe given as OUT is written into as the records come.
find_program(MKFIFO mkfifo)
if(MKFIFO)
  file(REMOVE ${WORK}/pipe)
  execute_process(COMMAND ${MKFIFO} ${WORK}/pipe)
  execute_process(COMMAND sh -c "cat '${WORK}/pipe' > '${WORK}/from-pipe.ics' & \
'${CLI}' export-ics '${db}' -o '${WORK}/pipe'; code=$?; wait; exit $code"
                  RESULT_VARIABLE piped)
  file(READ ${WORK}/from-pipe.ics from_pipe)
  if(NOT piped EQUAL 0)
    message(FATAL_ERROR "export-ics into a pipe failed: ${piped}")
  endif()
  expect_same_as_file(${WORK}/out.ics "${from_pipe}" "export-ics into a pipe")
endif()

# An entry whose date is no number fails the export before anything is written: standard
# output stays empty and an earlier file keeps its bytes.
file(READ ${FIXTURE} plain)
string(REPLACE "<calendar>\n104\n1\n" "<calendar>\n104\nx\n" no_date "${plain}")
if(no_date STREQUAL plain)
  message(FATAL_ERROR "the fixture has no entry 104 to break")
endif()
file(WRITE ${WORK}/no-date.txt "${no_date}")
run_cli(0 encode ${WORK}/no-date.txt -o ${WORK}/no-date.tdb)
run_cli(1 export-ics ${WORK}/no-date.tdb)
if(NOT cli_out STREQUAL "" OR NOT cli_err MATCHES "\"x\" не является целым числом")
  message(FATAL_ERROR "a failed export wrote or did not say why: ${cli_output}")
endif()
run_cli(1 export-ics ${WORK}/no-date.tdb -o ${WORK}/out.ics)
expect_in(${WORK}/out.ics "SUMMARY:Совещание\n")

# A file that holds no user database writes nothing.
file(WRITE ${WORK}/short.txt "<contact>\r\n")
run_cli(0 encode ${WORK}/short.txt -o ${WORK}/short.tdb)
run_cli(2 export-vcf ${WORK}/short.tdb)
if(NOT cli_out STREQUAL "")
  message(FATAL_ERROR "export of a file without a database wrote: ${cli_out}")
endif()

foreach(command export-ics export-vcf)
  run_cli(2 ${command})
  run_cli(2 ${command} ${db} -o)
  run_cli(2 ${command} -o ${WORK}/x ${db})
  run_cli(2 ${command} ${WORK}/missing.tdb -o ${WORK}/x)
endforeach()

expect_database_unchanged("the database file was written")

# As another account: ln -s <the user's file> /tmp/cal.ics; then the user exports to
# /tmp/cal.ics. The export is refused and the file stays. Only root can give the link another
# owner (the account is made with useradd when missing, as the core tests do).
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  execute_process(COMMAND id plendra-other RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
  if(NOT missing EQUAL 0)
    execute_process(COMMAND useradd --system --no-create-home --shell /usr/sbin/nologin
                            plendra-other OUTPUT_QUIET ERROR_QUIET)
  endif()
  set(sticky ${WORK}/sticky)
  file(MAKE_DIRECTORY ${sticky})
  execute_process(COMMAND chmod 1777 ${sticky})
  file(WRITE ${WORK}/profile "mine")
  file(CREATE_LINK ${WORK}/profile ${sticky}/cal.ics SYMBOLIC)
  execute_process(COMMAND chown -h plendra-other ${sticky}/cal.ics RESULT_VARIABLE chowned)
  if(NOT chowned EQUAL 0)
    message(FATAL_ERROR "could not give the link to plendra-other")
  endif()
  run_cli(2 export-ics ${db} -o ${sticky}/cal.ics)
  file(READ ${WORK}/profile kept)
  if(NOT kept STREQUAL "mine")
    message(FATAL_ERROR "export-ics wrote through another account's link")
  endif()
  string(FIND "${cli_err}" "символическую ссылку ${sticky}/cal.ics другой учётной записи" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the refusal does not name the link:\n${cli_err}")
  endif()
else()
  message(STATUS "not root: the link of another account is tested by root only")
endif()
