# Sourced by the scripts that run the Windows program: wine in a prefix of its own, made on the
# first start_wine and removed by stop_wine. Debian package: wine64.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver64 || echo /usr/lib/wine/wineserver64)
wine_prefix=

start_wine() { # LOG: where wineboot's messages go; shown when it fails
    [ -z "$wine_prefix" ] || return 0
    wine_prefix=$(mktemp -d)
    # No display, no prompts: no Mono or Gecko installers, no debug chatter on standard error.
    export WINEPREFIX=$wine_prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Wine reads arguments and file names, and shows its console, in the locale's character
    # set: UTF-8 whatever the caller's (C.UTF-8, which every Debian system has), or every
    # character beyond ASCII becomes "?".
    export LC_ALL=C.UTF-8
    unset DISPLAY
    timeout 300 "$wine" wineboot --init </dev/null >"$1" 2>&1 || {
        cat "$1"
        echo "wineboot failed"
        return 1
    }
}

stop_wine() {
    [ -n "$wine_prefix" ] || return 0
    WINEPREFIX=$wine_prefix "$wineserver" -k 2>/dev/null || true
    rm -rf "$wine_prefix"
    wine_prefix=
}
