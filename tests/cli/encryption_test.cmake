# Runs plendra-cli on the encrypted form of a user database file in a program folder: encrypt
# and decrypt convert in place (refused under the program's lock, with a wrong password or a
# damaged file, changing nothing then), the plain copies are encrypted or removed, check works
# without and with the password and names a failing chunk, and the reading commands read the
# encrypted file as its Base64 form. Commands without --password-file run without a terminal.
# Arguments: -DCLI=<plendra-cli> -DFIXTURE=<plain database text whose password is "пароль">
#            -DFORMS=<folder of the fixtures in other programs' forms> -DWORK=<scratch folder>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/db)
include(${CMAKE_CURRENT_LIST_DIR}/run_cli.cmake)

set(db ${WORK}/db/user.tdb)
file(WRITE ${WORK}/password "пароль\n")
file(WRITE ${WORK}/wrong "Пароль\n")
set(with_password --password-file ${WORK}/password)

function(expect_match what pattern)
  if(NOT "${cli_output}" MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: \"${pattern}\" not in\n${cli_output}")
  endif()
endfunction()

function(expect_same a b what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "${what}: ${a} and ${b} differ")
  endif()
endfunction()

# The first bytes of a file, as hex.
function(signature_of file out)
  file(READ ${file} start LIMIT 8 HEX)
  set(${out} "${start}" PARENT_SCOPE)
endfunction()

# Runs plendra-cli in a session of its own, without a terminal to ask a password at.
function(run_detached expected_exit)
  execute_process(COMMAND setsid -w ${CLI} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT code EQUAL expected_exit)
    message(FATAL_ERROR "plendra-cli ${ARGN}: exit ${code}, expected ${expected_exit}\n${out}${err}")
  endif()
  set(cli_output "${out}${err}" PARENT_SCOPE)
endfunction()

run_cli(0 encode ${FIXTURE} -o ${db})
file(COPY_FILE ${db} ${WORK}/plain.tdb)
file(COPY_FILE ${db} ${db}.bak)
file(READ ${db} plain_text)
string(SUBSTRING "${plain_text}" 0 299 damaged_start)
file(WRITE ${db}.damaged "${damaged_start}-")
run_cli(1 check ${db}.damaged)
string(REGEX MATCH "декодирование прервано в строке [0-9]+ файла, столбец [0-9]+;" damaged_stop
       "${cli_output}")
if(NOT damaged_stop)
  message(FATAL_ERROR "the damaged copy does not stop: ${cli_output}")
endif()

# Nothing changes under the program's lock, with a wrong password or without one.
# The lock of a program that runs: it names a living process (the first one of the system).
file(WRITE ${WORK}/plendra.lock "1\n\n\n")
run_cli(2 encrypt ${db} ${with_password})
expect_match("encrypt under the program's lock" "Программа работает с папкой")
file(REMOVE ${WORK}/plendra.lock)
run_cli(2 encrypt ${db} --password-file ${WORK}/wrong)
expect_match("wrong password" "Неправильный пароль для файла")
run_detached(2 encrypt ${db})
expect_match("no password" "--password-file")
run_cli(2 convert 1 --password-file ${WORK}/password)
expect_same(${db} ${WORK}/plain.tdb "a refused encrypt wrote the file")

file(WRITE ${WORK}/db/user.ids "101\tcontact\tuid-of-ivanov\r\n")
run_cli(0 encrypt ${db} ${with_password})
expect_match("encrypt" "user.tdb: зашифрован\n.*user.tdb.bak: зашифрован\n.*user.tdb.damaged: зашифрован")
foreach(file ${db} ${db}.bak ${db}.damaged ${WORK}/db/user.ids)
  signature_of(${file} start)
  if(NOT start STREQUAL "89504c454e44520a")
    message(FATAL_ERROR "${file} is not encrypted: ${start}")
  endif()
endforeach()
run_cli(0 encrypt ${db} ${with_password})
expect_match("encrypt twice" "уже зашифрован; ничего не изменено")

# check: without the password the header and the sizes, with it every chunk and the text.
run_detached(0 check ${db})
expect_match("check without password" "подпись, заголовок и размеры фрагментов \\(1\\) в порядке; без пароля фрагменты не проверены")
# The fixture's two records of number 110 show that the text was read.
run_cli(1 check ${db} ${with_password})
expect_match("check with password" "строка 227: номер записи 110 уже занят")
run_cli(1 check ${db}.damaged ${with_password})
expect_match("encrypted damaged copy" "${damaged_stop}")
run_cli(1 check ${db}.bak ${with_password})
expect_match("encrypted backup" "строка 227: номер записи 110 уже занят")
run_cli(2 check ${db} --password-file ${WORK}/wrong)

# The reading commands read the encrypted file as they read its Base64 form.
run_cli(0 decode ${db} -o ${WORK}/decoded.txt ${with_password})
expect_same(${WORK}/decoded.txt ${FIXTURE} "decode of the encrypted file")
# A pipe is read once: its first piece tells the form.
execute_process(COMMAND sh -c "cat \"$1\" | \"$2\" decode /dev/stdin --password-file \"$3\""
                        sh ${db} ${CLI} ${WORK}/password
                OUTPUT_FILE ${WORK}/piped.txt RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "decode of an encrypted file from a pipe: exit ${code}")
endif()
expect_same(${WORK}/piped.txt ${FIXTURE} "decode of the encrypted file from a pipe")

# The identities an export gives are new for every database file.
function(expect_read_alike command)
  run_cli(0 ${command} ${WORK}/plain.tdb ${ARGN})
  string(REGEX REPLACE "UID:[^\r\n]*" "" plain_out "${cli_out}")
  run_cli(0 ${command} ${db} ${ARGN} ${with_password})
  string(REGEX REPLACE "UID:[^\r\n]*" "" cli_out "${cli_out}")
  if(NOT cli_out STREQUAL plain_out)
    message(FATAL_ERROR "${command} of the encrypted file:\n${cli_out}plain:\n${plain_out}")
  endif()
endfunction()
expect_read_alike(search Иванов)
expect_read_alike(agenda --date 15.3.2006)
expect_read_alike(export-vcf)
# The export of the encrypted file used the identity beside it, encrypted.
run_cli(0 export-vcf ${db} ${with_password})
expect_match("identity of the encrypted file" "UID:uid-of-ivanov")

# An import writes the encrypted file again in its form.
file(WRITE ${WORK}/db/counter.tpc "500\r\n")
file(COPY_FILE ${db} ${WORK}/before-import.tdb)
run_cli(0 import-ics ${db} ${FORMS}/calcurse.ics ${with_password})
signature_of(${db} start)
if(NOT start STREQUAL "89504c454e44520a")
  message(FATAL_ERROR "the import wrote the Base64 form")
endif()
run_cli(0 search ${db} "Приём у врача" ${with_password})
expect_match("imported entry" "Приём у врача")
file(COPY_FILE ${WORK}/before-import.tdb ${db})

# A damaged chunk: check names it; reading goes on with what came before; decrypt refuses.
file(COPY_FILE ${db} ${WORK}/encrypted.tdb)
execute_process(COMMAND truncate -s -1 ${db})
file(SIZE ${db} size)
run_cli(1 check ${db} ${with_password})
# The chunks start after the 133 bytes of the header.
expect_match("cut file" "фрагмент 1, байты 134–${size}: повреждён или обрезан; проверена прочитанная часть")
run_cli(1 decode ${db} ${with_password})
expect_match("cut file decoded" "фрагмент 1, байты 134–${size}")
run_cli(1 decrypt ${db} ${with_password})
expect_match("decrypt of a damaged file" "ничего не изменено")
file(COPY_FILE ${WORK}/encrypted.tdb ${db})

# decrypt gives the Base64 form back, byte for byte; the copies stay encrypted.
run_cli(2 decrypt ${db} --password-file ${WORK}/wrong)
expect_same(${db} ${WORK}/encrypted.tdb "decrypt with a wrong password wrote the file")
run_cli(0 decrypt ${db} ${with_password})
expect_same(${db} ${WORK}/plain.tdb "decrypt")
signature_of(${WORK}/db/user.ids start)
file(READ ${WORK}/db/user.ids identities)
string(FIND "${identities}" "uid-of-ivanov" at)
if(start STREQUAL "89504c454e44520a" OR at EQUAL -1)
  message(FATAL_ERROR "decrypt left the identities encrypted: ${identities}")
endif()
signature_of(${db}.bak start)
if(NOT start STREQUAL "89504c454e44520a")
  message(FATAL_ERROR "decrypt changed the backup")
endif()
run_cli(0 decrypt ${db}.bak ${with_password})
expect_same(${db}.bak ${WORK}/plain.tdb "decrypt of the backup")

# --remove-copies removes the plain copies instead.
run_cli(0 encrypt ${db} --remove-copies ${with_password})
expect_match("remove copies" "user.tdb.bak: удалён")
if(EXISTS ${db}.bak OR NOT EXISTS ${db}.damaged)
  message(FATAL_ERROR "--remove-copies removed the wrong copies")
endif()
