# Turns a Markdown guide into one HTML page that any browser opens.
# Run as: cmake -DCMARK=... -DINPUT=guide.ru.md -DOUTPUT=guide.ru.html -DLANGUAGE=ru -P
execute_process(COMMAND ${CMARK} --to html --extension table --extension autolink
                        --extension strikethrough ${INPUT}
                OUTPUT_VARIABLE body
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmark-gfm failed on ${INPUT}")
endif()
# Links between the guides point at their HTML pages.
string(REGEX REPLACE "href=\"([^\":]*)\\.md(#[^\"]*)?\"" "href=\"\\1.html\\2\"" body "${body}")

file(STRINGS ${INPUT} headings REGEX "^# " ENCODING UTF-8)
list(GET headings 0 title)
string(REGEX REPLACE "^# +" "" title "${title}")

file(WRITE ${OUTPUT} "<!DOCTYPE html>
<html lang=\"${LANGUAGE}\">
<head>
<meta charset=\"utf-8\">
<title>${title}</title>
<style>
body { max-width: 50em; margin: 2em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.5; }
pre, code { font-family: Consolas, monospace; background: #f4f4f4; }
pre { padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; }
</style>
</head>
<body>
${body}</body>
</html>
")
