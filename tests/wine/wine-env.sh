# The environment of every Wine call of the tests (sourced): a prefix of
# their own, quiet, no Mono or Gecko installs, no debugger window after a
# crash, and a Russian locale, so the ANSI code page is 1251 whatever the
# host's locale is.
: "${VARNEL_WINE_DIR:?is not set}"
export WINEPREFIX="$VARNEL_WINE_DIR/prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# The locale is made by setup in the test folder, not installed system-wide.
export LOCPATH="$VARNEL_WINE_DIR/locale"
# Given to Wine only (with env): bash itself would complain of the locale.
wine_locale="${VARNEL_WINE_LOCALE:-ru_RU.UTF-8}"
unset DISPLAY WAYLAND_DISPLAY
