# Turns a UTF-8 text with LF line ends into Windows-1251 with CR LF, filling
# in @PROJECT_VERSION@. Run as: cmake -DINPUT=... -DOUTPUT=... -DPROJECT_VERSION=... -P
set(crlf "${OUTPUT}.crlf")
configure_file(${INPUT} ${crlf} @ONLY NEWLINE_STYLE CRLF)
# iconv stops at a character Windows-1251 cannot hold, so none is lost quietly.
execute_process(COMMAND iconv --from-code=UTF-8 --to-code=CP1251 ${crlf}
                OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE failed)
file(REMOVE ${crlf})
if(failed)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${INPUT} does not fit Windows-1251")
endif()
