# Runs plendra-cli agenda and search on a user database file made from a plain fixture: the rows
# of a day and of a query, one tab-separated UTF-8 line each; exit 2 for misuse, an empty or
# unstorable query, a wrong date and a file that cannot be read; exit 1 with the rows read for a
# file that decodes only in part; the file itself is never written.
# Arguments: -DCLI=<plendra-cli> -DFIXTURE=<plain database text> -DWORK=<scratch folder>
include(${CMAKE_CURRENT_LIST_DIR}/encoded_database.cmake)

# The program and this script's own idea of today must share one time zone: the evening in UTC
# is already the next day in Moscow.
set(ENV{TZ} Europe/Moscow)

function(expect expected_exit expected_out expected_err)
  execute_process(COMMAND ${CLI} ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_exit)
    message(FATAL_ERROR "plendra-cli ${ARGN}: exit ${code}, expected ${expected_exit}\n${out}${err}")
  endif()
  if(NOT expected_out STREQUAL "*" AND NOT out STREQUAL "${expected_out}")
    message(FATAL_ERROR "plendra-cli ${ARGN}:\n${out}expected:\n${expected_out}")
  endif()
  if(NOT expected_err STREQUAL "*" AND NOT err STREQUAL "${expected_err}")
    message(FATAL_ERROR "plendra-cli ${ARGN}: standard error\n${err}expected:\n${expected_err}")
  endif()
  set(cli_out "${out}" PARENT_SCOPE)
endfunction()

# 15.3.2006: the one-off entry of that day, the daily one, the yearly one of 15.3.2005 (not the
# weekly one of 8.3), the task due that day and the done one due before; not the task of 16.3.
set(day15 "Календарь\tСовещание\t103\nКалендарь\tЗарядка\t104\nКалендарь\tДень рождения: Иванов Пётр\t106\nЗадача\tКупить молоко\t108\nЗадача\tОтчёт за февраль\t110\n")
expect(0 "${day15}" "" agenda ${db} --date 15.3.2006)
expect(0 "${day15}" "" agenda --date 15.03.2006 ${db})
# Both records sharing a number are listed when both are due.
expect(0 "Календарь\tЗарядка\t104\nЗадача\tКупить молоко\t108\nЗадача\tПозвонить\t109\nЗадача\tОтчёт за февраль\t110\nЗадача\tОтчёт за март\t110\n"
       "" agenda ${db} --date 31.3.2006)
expect(0 "Календарь\tЗарядка\t104\n" "" agenda ${db} --date 1.1.2006)
# Without a date the day is today: a one-off entry of today (in ASCII, added to the fixture)
# is listed after the daily one, with the tasks that are due by then. A day that turns while
# the program runs is tried again with the new one.
file(READ ${FIXTURE} plain)
set(day_before "")
string(TIMESTAMP day_after "%d.%m.%Y")
while(NOT day_before STREQUAL day_after)
  set(day_before "${day_after}")
  string(REPLACE "." ";" day_parts "${day_before}")
  list(JOIN day_parts "\r\n" day_lines)
  file(WRITE ${WORK}/today.txt "${plain}<calendar>\r\n201\r\n1\r\n1\r\n2000\r\n\r\n\r\nto do today\r\n\r\n\r\n\r\n\r\nn\r\n\r\n\r\n0\r\n${day_lines}\r\n</calendar>\r\n")
  execute_process(COMMAND ${CLI} encode ${WORK}/today.txt -o ${WORK}/today.tdb)
  execute_process(COMMAND ${CLI} agenda ${WORK}/today.tdb RESULT_VARIABLE today_code
                  OUTPUT_VARIABLE today_out ERROR_VARIABLE today_err)
  string(TIMESTAMP day_after "%d.%m.%Y")
endwhile()
if(NOT today_code EQUAL 0 OR NOT today_err STREQUAL "" OR NOT today_out STREQUAL "Календарь\tЗарядка\t104\nКалендарь\tto do today\t201\nЗадача\tКупить молоко\t108\nЗадача\tПозвонить\t109\nЗадача\tОтчёт за февраль\t110\nЗадача\tОтчёт за март\t110\n")
  message(FATAL_ERROR "plendra-cli agenda of today (${day_before}): exit ${today_code}\n${today_out}${today_err}")
endif()

set(usage_agenda "Использование: plendra-cli agenda ФАЙЛ [--date Д.М.ГГГГ]\n")
foreach(date "31.2.2006" "15-3-2006" "15.3.06" "15.3.2006." "0.3.2006" "15.13.2006" "a.3.2006")
  expect(2 "" "Дата задана неправильно: ${date}. Формат: Д.М.ГГГГ\n" agenda ${db} --date "${date}")
endforeach()
expect(2 "" "${usage_agenda}" agenda)
expect(2 "" "${usage_agenda}" agenda ${db} --date)
expect(2 "" "${usage_agenda}" agenda ${db} ${db})
expect(2 "" "*" agenda ${WORK}/missing.tdb --date 15.3.2006)

# The search: kinds in their fixed order, the texts of every record sharing a found number.
expect(0 "Заметка\tПокупки\t102\nСсылка\tПоиск\t107\nЗадача\tКупить молоко\t108\n" "" search ${db} молоко)
expect(0 "Контакт\tИванов Пётр\t101\nКалендарь\tДень рождения: Иванов Пётр\t106\n" "" search ${db} Иванов)
expect(0 "" "" search ${db} Иванов --kinds tasks)
expect(0 "Контакт\tИванов Пётр\t101\nЗадача\tКупить молоко\t108\nЗадача\tПозвонить\t109\n" ""
       search --kinds tasks,contacts,tasks ${db} о)
expect(0 "Задача\tОтчёт за февраль\tОтчёт за март\t110\n" "" search ${db} март)
expect(0 "" "" search ${db} иванов)
expect(0 "" "" search ${db} "молоко ")
# Empty arguments do not pass through a function's argument list.
execute_process(COMMAND ${CLI} search ${db} "" RESULT_VARIABLE code OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT code EQUAL 2 OR NOT out STREQUAL "" OR NOT err STREQUAL "Задан пустой поисковый запрос!\n")
  message(FATAL_ERROR "search with an empty query: exit ${code}\n${out}${err}")
endif()
execute_process(COMMAND ${CLI} agenda ${db} --date "" RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 2 OR NOT err STREQUAL "Дата задана неправильно: . Формат: Д.М.ГГГГ\n")
  message(FATAL_ERROR "agenda with an empty date: exit ${code}\n${err}")
endif()
expect(2 "" "Запрос содержит символы, которых не может быть в базе данных.\n" search ${db} "молоко 日")
set(usage_search "Использование: plendra-cli search ФАЙЛ ТЕКСТ [--kinds contacts,notes,calendar,links,tasks]\n")
foreach(misuse "${db}" "${db};a;b" "${db};a;--kinds" "${db};a;--kinds;todo" "${db};a;--kinds;notes,"
               "${db};a;--kinds;,")
  expect(2 "" "${usage_search}" search ${misuse})
endforeach()
expect(2 "" "*" search ${WORK}/missing.tdb молоко)

# A file damaged after its 24th line: the rows of what was read, a warning, exit 1.
file(READ ${db} encoded)
string(SUBSTRING "${encoded}" 0 1488 head)
string(SUBSTRING "${encoded}" 1488 -1 tail)
file(WRITE ${WORK}/damaged.tdb "${head}A=AA\r\n${tail}")
set(damaged "Файл ${WORK}/damaged.tdb прочитан не до конца: декодирование прервано.\n")
expect(1 "Календарь\tСовещание\t103\nКалендарь\tЗарядка\t104\n" "${damaged}"
       agenda ${WORK}/damaged.tdb --date 15.3.2006)
expect(1 "Контакт\tИванов Пётр\t101\nЗаметка\tПокупки\t102\nКалендарь\tСовещание\t103\n" "${damaged}"
       search ${WORK}/damaged.tdb о)
# A note whose count of lines is no number stops the search, found or not.
file(WRITE ${WORK}/bad_count.txt "${plain}<note>\r\n301\r\nx\r\nbad count\r\n</note>\r\n")
execute_process(COMMAND ${CLI} encode ${WORK}/bad_count.txt -o ${WORK}/bad_count.tdb)
foreach(query "молоко" "нигде")
  expect(1 "" "\"x\" не является целым числом.\n" search ${WORK}/bad_count.tdb ${query})
endforeach()
expect(0 "Задача\tКупить молоко\t108\n" "" search ${WORK}/bad_count.tdb молоко --kinds tasks)
# A file that is no user database.
file(WRITE ${WORK}/short.txt "<todo>\r\n1\r\n1.x\r\nshort\r\n1\r\n1\r\n2000\r\n0\r\n</todo>\r\n")
execute_process(COMMAND ${CLI} encode ${WORK}/short.txt -o ${WORK}/short.tdb)
expect(2 "" "Файл ${WORK}/short.tdb: файл базы данных пользователя отсутствует или повреждён.\n"
       agenda ${WORK}/short.tdb)

# Reading only: the database file is as it was.
expect_database_unchanged("agenda or search changed the database file")
