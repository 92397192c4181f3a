# Turns a Markdown guide into one HTML page that any browser opens.
# Run as: cmake -DPANDOC=... -DINPUT=guide.ru.md -DOUTPUT=guide.ru.html -DLANGUAGE=ru -P
file(STRINGS ${INPUT} headings REGEX "^# " ENCODING UTF-8)
list(GET headings 0 title)
string(REGEX REPLACE "^# +" "" title "${title}")

# GitHub's reading of Markdown, so the contents' links find their headings.
execute_process(COMMAND ${PANDOC} --from=gfm --to=html5 --standalone
                        --metadata=pagetitle:${title} --metadata=lang:${LANGUAGE}
                        ${INPUT}
                OUTPUT_VARIABLE page
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "pandoc failed on ${INPUT}")
endif()
# Links between the guides point at their HTML pages.
string(REGEX REPLACE "href=\"([^\":#]*)\\.md([#\"])" "href=\"\\1.html\\2" page "${page}")
file(WRITE ${OUTPUT} "${page}")
