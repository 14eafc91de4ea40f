# Runs plendra-cli convert: the texts of the other edits of a page, one "name<TAB>text" line each,
# exit 1 for a value that is no number, 2 for misuse and for a missing or damaged rates file.
# Arguments: -DCLI=<plendra-cli> -DWORK=<scratch folder>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/converter.dat "30\r\nUSD\r\n40\r\nEUR\r\n0,5\r\nx\r\n2\r\ny\r\n")
file(WRITE ${WORK}/short.dat "30\r\nUSD\r\n40\r\nEUR\r\n0,5\r\nx\r\n2\r\n")

function(expect_convert expected_exit expected_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CLI} convert ${ARGN}
                  WORKING_DIRECTORY ${WORK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL expected_exit)
    message(FATAL_ERROR "convert ${ARGN}: exit ${code}, expected ${expected_exit}\n${out}${err}")
  endif()
  if(NOT "${out}${err}" STREQUAL "${expected_output}" AND NOT expected_output STREQUAL "*")
    message(FATAL_ERROR "convert ${ARGN}:\n${out}${err}expected:\n${expected_output}")
  endif()
endfunction()

expect_convert(0 "mm\t1000\ncm\t100\nkm\t0,001\ninch\t39,37007\nfoot\t3,28083\nyard\t1,09361\nmile\t0,00062\nsmile\t0,00053\n"
               m 1 --separator ,)
expect_convert(0 "m2\t0,0001\nmm2\t100\nkm2\t1E-10\ninch2\t0,155\nfoot2\t0,00107\nyard2\t0,00011\nmile2\t0\nakr\t0\nar\t0\nga\t0\n"
               cm2 1 --separator ,)
expect_convert(0 "f\t-40\nk\t233,15\n" --separator , c -40)
# A horsepower-hour is 745.7 W for an hour, 2684520 J.
expect_convert(0 "dj\t2684520\nkdj\t2684,52\nkvth\t0,7457\ncal\t641186,58641\nkcal\t641,18658\n"
               horseh 1 --separator ,)
expect_convert(0 "f\t\nk\t\n" c -)
# Without --separator the locale's decimal point is used: a full stop in the C locale.
expect_convert(0 "sec\t5400\nhour\t1.5\nday\t0.0625\nweek\t0.00892\n" min 90.0)
expect_convert(1 "Значение не является числом.\n" min 90,0)
expect_convert(1 "Значение не является числом.\n" m , --separator ,)

# The currency page reads converter.dat from the current directory unless told otherwise.
expect_convert(0 "mon1\t2\nmon2\t1,5\nmon3\t120\nmon4\t30\n" monr 60 --separator ,)
expect_convert(0 "monr\t40\nmon1\t1,33333333333333\nmon3\t80\nmon4\t20\n"
               mon2 1 --separator , --rates ${WORK}/converter.dat)
# An empty value changes no amount: the others keep the empty texts of a fresh window.
execute_process(COMMAND ${CLI} convert mon4 "" --separator , WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE code OUTPUT_VARIABLE out)
if(NOT code EQUAL 0 OR NOT out STREQUAL "monr\t\nmon1\t\nmon2\t\nmon3\t\n")
  message(FATAL_ERROR "convert mon4 \"\": exit ${code}\n${out}")
endif()
set(damaged "Файл курсов валют отсутствует или повреждён. Задайте курсы и сохраните их.\n")
expect_convert(2 "${damaged}" monr 60 --separator , --rates ${WORK}/short.dat)
expect_convert(2 "${damaged}" monr 60 --separator , --rates ${WORK}/missing.dat)
# The rates file may come from a locale with the other decimal symbol: with a full stop the
# rate 0,5 is read all the same.
expect_convert(0 "mon1\t2\nmon2\t1.5\nmon3\t120\nmon4\t30\n" monr 60)

foreach(misuse "" "m" "m;1;2" "meter;1" "m;1;--separator" "m;1;--separator;ab" "m;1;--rates")
  expect_convert(2 "*" ${misuse})
endforeach()
