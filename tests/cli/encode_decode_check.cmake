# Runs plendra-cli on a plain database text: encode then decode must give back the very bytes,
# check must pass the sound file and fail a damaged one, and misuse must exit with 2.
# Arguments: -DCLI=<plendra-cli> -DFIXTURE=<plain database text> -DWORK=<scratch folder>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/run_cli.cmake)

function(expect_round_trip plain encoded)
  run_cli(0 encode ${plain} -o ${encoded})
  run_cli(0 decode ${encoded} -o ${encoded}.decoded)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${plain} ${encoded}.decoded
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "decode(encode(x)) differs from x for ${plain}")
  endif()
endfunction()

expect_round_trip(${FIXTURE} ${WORK}/user.tdb)
# Not only CR LF texts: every byte comes back, line ends and a missing last one included.
file(WRITE ${WORK}/mixed.txt "a\rb\nc\r\n\r\rno end")
expect_round_trip(${WORK}/mixed.txt ${WORK}/mixed.tdb)
file(STRINGS ${WORK}/user.tdb encoded_lines)
foreach(line IN LISTS encoded_lines)
  string(LENGTH "${line}" length)
  if(length GREATER 61)
    message(FATAL_ERROR "encoded line longer than 60 characters: ${line}")
  endif()
endforeach()

# Standard output is written piece by piece as the file is read: a text of several pieces must
# come out byte for byte as through -o, and decode back.
string(REPEAT "line of a large text 0123456789\r\n" 120000 large)
file(WRITE ${WORK}/large.txt "${large}")
run_cli(0 encode ${WORK}/large.txt -o ${WORK}/large.tdb)
execute_process(COMMAND ${CLI} encode ${WORK}/large.txt OUTPUT_FILE ${WORK}/large-stdout.tdb
                RESULT_VARIABLE code)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/large.tdb
                        ${WORK}/large-stdout.tdb RESULT_VARIABLE same)
if(NOT code EQUAL 0 OR NOT same EQUAL 0)
  message(FATAL_ERROR "encode to standard output differs from encode -o")
endif()
execute_process(COMMAND ${CLI} decode ${WORK}/large.tdb OUTPUT_FILE ${WORK}/large-back.txt
                RESULT_VARIABLE code)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/large.txt ${WORK}/large-back.txt
                RESULT_VARIABLE same)
if(NOT code EQUAL 0 OR NOT same EQUAL 0)
  message(FATAL_ERROR "decode to standard output does not give the text back")
endif()

run_cli(0 check ${WORK}/user.tdb)
if(NOT cli_output MATCHES "контактов 0")
  message(FATAL_ERROR "check summary missing: ${cli_output}")
endif()

# The template without its places list's closing tag and with a contact cut short.
file(READ ${FIXTURE} plain)
string(REPLACE "</places>" "<contact>\n7" damaged "${plain}")
file(WRITE ${WORK}/damaged.txt "${damaged}")
run_cli(0 encode ${WORK}/damaged.txt -o ${WORK}/damaged.tdb)
run_cli(1 check ${WORK}/damaged.tdb)
if(NOT cli_output MATCHES "</places>" OR NOT cli_output MATCHES "<contact>")
  message(FATAL_ERROR "check did not name both problems: ${cli_output}")
endif()

run_cli(2 check)
run_cli(2 decode ${WORK}/user.tdb -o)
run_cli(2 encode ${WORK}/missing.txt)
if(NOT cli_output MATCHES "missing.txt")
  message(FATAL_ERROR "missing file not named: ${cli_output}")
endif()
run_cli(2 check ${WORK})
string(FIND "${cli_output}" "${WORK}" named)
if(named EQUAL -1)
  message(FATAL_ERROR "folder given as FILE not named: ${cli_output}")
endif()
run_cli(2 decode ${WORK}/user.tdb -o ${WORK}/absent/out.txt)
if(NOT cli_output MATCHES "out.txt")
  message(FATAL_ERROR "unwritable output not named: ${cli_output}")
endif()
run_cli(2 frobnicate)

# A damaged file says where decoding stopped, in the file's own lines and columns.
file(WRITE ${WORK}/broken.tdb "YWJj\r\nYWJj\r\n  QU-D\r\n")
run_cli(1 check ${WORK}/broken.tdb)
if(NOT cli_output MATCHES "декодирование прервано в строке 3 файла, столбец 3;")
  message(FATAL_ERROR "decoding stop not placed: ${cli_output}")
endif()

# A backup is checked like any database file.
file(COPY_FILE ${WORK}/user.tdb ${WORK}/user.tdb.bak)
run_cli(0 check ${WORK}/user.tdb.bak)

# A pipe (or device) given as OUT is written into, not replaced by a regular file.
find_program(MKFIFO mkfifo)
if(MKFIFO)
  file(REMOVE ${WORK}/pipe)
  execute_process(COMMAND ${MKFIFO} ${WORK}/pipe)
  execute_process(COMMAND sh -c "cat '${WORK}/pipe' > '${WORK}/from-pipe.txt' & \
'${CLI}' decode '${WORK}/user.tdb' -o '${WORK}/pipe'; code=$?; wait; exit $code"
                  RESULT_VARIABLE piped)
  if(NOT piped EQUAL 0 OR IS_SYMLINK ${WORK}/pipe)
    message(FATAL_ERROR "decode into a pipe failed: ${piped}")
  endif()
  execute_process(COMMAND test -p ${WORK}/pipe RESULT_VARIABLE still_pipe)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FIXTURE} ${WORK}/from-pipe.txt
                  RESULT_VARIABLE same)
  if(NOT still_pipe EQUAL 0 OR NOT same EQUAL 0)
    message(FATAL_ERROR "the pipe was replaced or did not carry the decoded text")
  endif()
endif()
