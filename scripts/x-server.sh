# Sourced by the scripts and by tests/two-monitors.sh: starts a private X
# server (Xvfb or Xephyr) on a display the server chooses itself. Only the
# server can tell which display numbers are free: another program may hold
# one without the lock files a guess would look at.
#
#   start_x_server Xvfb -screen 0 1280x1024x24 -nolisten tcp
#
# sets x_display (":N") and x_pid, or fails with neither set. The server
# writes its display number to -displayfd once it takes connections.
start_x_server() {
    x_display=
    x_pid=
    local fifo number=
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/tavrelle-x.XXXXXXXX") && mkfifo "$fifo" || return 1
    "$@" -displayfd 3 3>"$fifo" </dev/null >/dev/null 2>&1 &
    local pid=$!
    # A server that cannot start closes the pipe, and read ends at once.
    read -r -t 60 number <"$fifo" || number=
    rm -f "$fifo"
    case "$number" in
        ''|*[!0-9]*)
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            return 1 ;;
    esac
    x_display=":$number"
    x_pid=$pid
}
