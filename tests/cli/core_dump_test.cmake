# plendra-cli switches off core dumps of itself first thing: while a command waits for its
# input (a named pipe nobody writes yet), its limits show no core file, soft or hard, although
# it was started with core files allowed as far as the hard limit lets.
# Arguments: -DCLI=<plendra-cli> -DWORK=<scratch folder>
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND sh -c [[
    ulimit -S -c "$(ulimit -H -c)"
    if [ "$(ulimit -H -c)" = 0 ]; then echo "no core files allowed here at all"; exit 77; fi
    mkfifo "$1/input"
    "$2" decode "$1/input" >/dev/null 2>&1 &
    pid=$!
    limits=""
    for i in $(seq 100); do
      limits=$(grep "^Max core file size" "/proc/$pid/limits" 2>/dev/null)
      case "$limits" in *" 0 "*" 0 "*) break ;; esac
      sleep 0.05
    done
    echo x > "$1/input"
    wait $pid
    echo "$limits"
    case "$limits" in *" 0 "*" 0 "*) exit 0 ;; esac
    exit 1
  ]] sh ${WORK} ${CLI}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(code EQUAL 77)
  message(STATUS "skipped: ${out}")
elseif(NOT code EQUAL 0)
  message(FATAL_ERROR "plendra-cli can still dump core: ${out}${err}")
endif()
