# xfcepanel.sh — Xfce's panel with its systray plugin alone, on a session bus of the test's own;
# sourced by an end-to-end script after start_private_display.
#   start_panel_bus WORKDIR     starts the bus and xfconfd (bus_pid, xfconfd_pid) with a panel
#                               along the bottom whose only plugin is the systray, and exports
#                               DBUS_SESSION_BUS_ADDRESS; the script's cleanup ends them
#   start_panel                 starts the panel (panel_pid) and waits until it has registered
#                               its StatusNotifierItem host
# The systray plugin is both trays: the StatusNotifierItem host and the X11 system tray.
# Needs xfce4-panel, xfconfd, dbus-daemon and python3-dbus (check_panel_tools skips without).

panel_python=/usr/bin/python3
panel_host_side="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/notifier.py"

check_panel_tools() {
  for tool in dbus-daemon xfce4-panel xwininfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  "$panel_python" -c 'import dbus' 2>/dev/null || skip "python3-dbus is not installed"
  xfconfd=$(ls /usr/lib/*/xfce4/xfconf/xfconfd 2>/dev/null | head -1)
  [ -x "$xfconfd" ] || skip "xfconfd is not installed (apt-get install xfconf)"
}

host() { "$panel_python" "$panel_host_side" "$@"; }

start_panel_bus() {
  local work=$1
  # No accessibility bus: nothing is started on the bus that the test did not start itself.
  export NO_AT_BRIDGE=1 GTK_A11Y=none
  # A session bus of the test's own, with no services to start on demand.
  cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3>"$work/bus" 2>"$work/bus.log" &
  bus_pid=$!
  for _ in $(seq 50); do
    [ -s "$work/bus" ] && break
    sleep 0.1
  done
  [ -s "$work/bus" ] || fail "the session bus did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS

  # One panel along the bottom with the systray plugin alone: its icons are the first thing on it.
  local channel="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$channel"
  cat >"$channel/xfce4-panel.xml" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
  </property>
</channel>
PANEL
  "$xfconfd" >"$work/xfconfd.log" 2>&1 &
  xfconfd_pid=$!
  panel_log="$work/panel.log"
}

start_panel() {
  xfce4-panel --disable-wm-check >>"$panel_log" 2>&1 &
  panel_pid=$!
  for _ in $(seq 100); do
    host host 2>/dev/null && return 0
    kill -0 "$panel_pid" 2>/dev/null || break
    sleep 0.1
  done
  fail "Xfce's panel registered no StatusNotifierItem host"
}
