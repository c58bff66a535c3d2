# Shared by the shell benchmarks: a private X server and an isolated environment for the shell.
build=${BUILD:-build}
shell_binary="$build/shell/velmora"
[ -x "$shell_binary" ] || { echo "build the shell first ($shell_binary)" >&2; exit 1; }

work=$(mktemp -d)
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
read -r display_number <"$work/display"
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

shell_env=(
  env -i DISPLAY=":$display_number" GDK_BACKEND=x11 HOME="$work/home" PATH=/usr/bin:/bin LANG=C.UTF-8
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" NO_AT_BRIDGE=1
)
# WebKit refuses its sandbox as root; only benchmarks and tests run it that way.
[ "$(id -u)" -eq 0 ] && shell_env+=(WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1)
mkdir -p "$work/home"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
