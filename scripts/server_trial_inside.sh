# The part of scripts/try-server-package that runs inside the booted machine, as a service of
# its systemd, with PORT (the port to set), DEB (the package's path) and DEFAULT_PORT_TAKEN (1
# when another program of the host holds the package's own port, 8080) and PLAY (1 when the
# host plays rooms on the service: this script makes /root/trial/ready and waits for the host's
# /root/trial/played) and TLS (1 when the host left a certificate and its key, readable by root
# only, in /etc/duomaze-server) in its environment.
# Prints a transcript: each command after "$ " with what it printed, "ok:" and "FAULT:" lines
# for what was checked, and last "TRIAL PASSED" or "TRIAL FAILED".
set -uo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 SYSTEMD_PAGER='' SYSTEMD_COLORS=0
faults=0

# Runs a command, bounded in time, and shows it with its output.
# A command as one would type it: words with spaces or shell signs in single quotes.
typed() {
  local word line=""
  for word in "$@"; do
    if [[ "$word" =~ ^[][A-Za-z0-9_./:=@%+,{}-]+$ ]]; then
      line+=" $word"
    else
      line+=" '${word//\'/\'\\\'\'}'"
    fi
  done
  echo "\$${line}"
}
show() {
  typed "$@"
  # dpkg's progress counts through the database on one line, back to its start with a carriage
  # return each time: only the last count stays.
  timeout -k 5 300 "$@" 2>&1 | sed -E 's/\r$//; s/^.*\r//'
  local status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || echo "(exit status $status)"
  return "$status"
}
ok() { echo "ok: $*"; }
fault() {
  echo "FAULT: $*"
  faults=$((faults + 1))
}
check() {
  local what="$1"
  shift
  if "$@"; then ok "$what"; else fault "$what"; fi
}
now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }
section() { printf '\n## %s\n' "$*"; }
server_processes() {
  local comm
  for comm in /proc/[0-9]*/comm; do
    [ "$(cat "$comm" 2>/dev/null)" != duomaze-server ] || echo "${comm%/comm}"
  done
}
# Bounded wait until the service runs and its log says it listens on the address.
wait_listening() {
  local address="$1" scheme="${2:-http}" _
  for _ in $(seq 1 60); do
    if systemctl is-active --quiet duomaze-server &&
      journalctl -u duomaze-server -o cat | grep -qF "listening on $scheme://$address/"; then
      return 0
    fi
    sleep 0.5
  done
  return 1
}

section "The machine"
show cat /etc/debian_version
check "PID 1 is systemd" test "$(cat /proc/1/comm)" = systemd
show timeout 120 systemctl is-system-running --wait
show systemd-analyze time
show dpkg-query -W -f="\${Status}\n" duomaze-server

section "Installing"
started=$(now)
show apt-get update -q || fault "apt-get update failed"
show apt-get install -y -q "$DEB" || fault "apt install of the package failed"
echo "(apt-get update and install took $(seconds_since "$started"))"
show systemctl is-enabled duomaze-server || fault "the service is not enabled"
if [ "${DEFAULT_PORT_TAKEN:-0}" = 1 ]; then
  echo "(port 8080 is taken by another program of the host: the first start may fail)"
else
  check "the service runs after the install, on the settings file's address" \
    wait_listening 127.0.0.1:8080
fi
show cat /etc/default/duomaze-server

section "Setting the port in /etc/default/duomaze-server"
show sed -i "s/^LISTEN=.*/LISTEN=127.0.0.1:$PORT/" /etc/default/duomaze-server
show grep '^LISTEN=' /etc/default/duomaze-server
started=$(now)
show systemctl restart duomaze-server
check "the service listens on 127.0.0.1:$PORT after the restart" wait_listening "127.0.0.1:$PORT"
echo "(restart until listening took $(seconds_since "$started"))"
show systemctl status duomaze-server --no-pager --lines=5
show journalctl -u duomaze-server --no-pager -o short-monotonic

section "Asking it"
status="$(curl -sS --max-time 5 "http://127.0.0.1:$PORT/status" 2>&1)"
typed curl -sS --max-time 5 "http://127.0.0.1:$PORT/status"
echo "$status"
check "/status answers with the room count" grep -q '"rooms":0' <<<"$status"
show curl -sS --max-time 5 -o /dev/null -w '/metrics: HTTP %{http_code}, %{size_download} bytes\n' \
  "http://127.0.0.1:$PORT/metrics"

if [ "${PLAY:-0}" = 1 ]; then
  section "Playing two rooms from the host (duomaze-load, 3 seconds)"
  touch /root/trial/ready
  for _ in $(seq 1 240); do
    [ ! -e /root/trial/played ] || break
    sleep 0.5
  done
  if [ -e /root/trial/played ]; then
    cat /root/trial/played
    check "duomaze-load ended well" grep -qx 'exit status 0' /root/trial/played
    check "the server counted both rooms while they played" \
      grep -q '"rooms":2,"players":4' /root/trial/played
  else
    fault "the host played no rooms within 2 minutes"
  fi
  show ls -l /var/lib/duomaze-server/
  keys=(/var/lib/duomaze-server/*.keys)
  check "the rooms' key logs are in the record folder" test -s "${keys[0]}"
  show head -n 3 "${keys[0]}"
  show journalctl -u duomaze-server --no-pager -o cat -n 8
  show curl -sS --max-time 5 "http://127.0.0.1:$PORT/status"
fi

section "Hardening"
pid="$(systemctl show -p MainPID --value duomaze-server)"
show systemctl show duomaze-server -p MainPID -p DynamicUser -p NoNewPrivileges -p ProtectSystem \
  -p StateDirectory -p ReadWritePaths -p ProtectHome -p PrivateTmp -p PrivateDevices \
  -p PrivateUsers -p CapabilityBoundingSet -p RestrictAddressFamilies -p SystemCallErrorNumber \
  -p UMask -p LimitNOFILE
show grep -E '^(Uid|Gid|NoNewPrivs|CapEff|Seccomp):' "/proc/$pid/status"
uid="$(awk '/^Uid:/ { print $2 }' "/proc/$pid/status")"
gid="$(awk '/^Gid:/ { print $2 }' "/proc/$pid/status")"
# systemd hands dynamic users the ids 61184 to 65519.
check "the server runs as a dynamic user (uid $uid)" test "$uid" -ge 61184 -a "$uid" -le 65519
check "no new privileges for the server" grep -qx 'NoNewPrivs:[[:space:]]*1' "/proc/$pid/status"
check "the server holds no capability" grep -qx 'CapEff:[[:space:]]*0*' "/proc/$pid/status"
show ls -ld /var/lib/duomaze-server /var/lib/private/duomaze-server
# Seen from the server's own mount namespace: even root may not write outside the record folder
# there; the server's user may write inside it.
for target in /etc/duomaze-probe /usr/games/duomaze-probe /var/lib/duomaze-probe; do
  if show nsenter -t "$pid" -m -- sh -c "echo x > $target"; then
    fault "$target is writable in the service's file system"
    rm -f "$target"
  else
    ok "$target cannot be written in the service's file system"
  fi
done
check "/root is hidden from the service" \
  show nsenter -t "$pid" -m -- sh -c '! ls /root/trial 2>/dev/null'
if show nsenter -t "$pid" -m -S "$uid" -G "$gid" -- \
  sh -c 'echo x > /var/lib/duomaze-server/probe && rm /var/lib/duomaze-server/probe'; then
  ok "the record folder is writable by the server's user"
else
  fault "the record folder is not writable by the server's user"
fi
show systemd-analyze security duomaze-server --no-pager

if [ "${TLS:-0}" = 1 ]; then
  # The user made for the run cannot read a key that only root may: systemd hands the service
  # a copy of its own, in /run/credentials, as README describes.
  section "TLS, the key readable by root only, handed over by systemd"
  show ls -l /etc/duomaze-server
  credentials=/run/credentials/duomaze-server.service
  mkdir -p /etc/systemd/system/duomaze-server.service.d
  printf '%s\n' '[Service]' 'LoadCredential=tls-cert:/etc/duomaze-server/cert.pem' \
    'LoadCredential=tls-key:/etc/duomaze-server/key.pem' \
    >/etc/systemd/system/duomaze-server.service.d/tls.conf
  show cat /etc/systemd/system/duomaze-server.service.d/tls.conf
  options="--tls-cert $credentials/tls-cert --tls-key $credentials/tls-key"
  show sed -i "s|^OPTIONS=.*|OPTIONS=$options|" /etc/default/duomaze-server
  show grep '^OPTIONS=' /etc/default/duomaze-server
  show systemctl daemon-reload
  show systemctl restart duomaze-server
  check "the service listens over TLS on 127.0.0.1:$PORT" wait_listening "127.0.0.1:$PORT" https
  show curl -sS --max-time 5 --insecure "https://127.0.0.1:$PORT/status"
  check "/status answers over TLS" \
    grep -q '"rooms":0' <(curl -sS --max-time 5 --insecure "https://127.0.0.1:$PORT/status")
  show journalctl -u duomaze-server --no-pager -o cat -n 3
fi

section "Removing"
show apt-get remove -y -q duomaze-server || fault "apt remove failed"
show systemctl is-active duomaze-server
show journalctl -u duomaze-server --no-pager -o cat -n 4
check "no duomaze-server process runs after apt remove" test -z "$(server_processes)"
show dpkg-query -W -f="\${Status}\n" duomaze-server
check "the settings stay after apt remove" test -f /etc/default/duomaze-server
show apt-get purge -y -q duomaze-server || fault "apt purge failed"
check "the record folder is gone after apt purge" \
  test ! -e /var/lib/private/duomaze-server -a ! -L /var/lib/duomaze-server
check "no duomaze-server process runs after apt purge" test -z "$(server_processes)"
check "the settings are gone after apt purge" test ! -e /etc/default/duomaze-server
check "the unit is gone after apt purge" \
  test ! -e /usr/lib/systemd/system/duomaze-server.service -a \
  ! -e /etc/systemd/system/multi-user.target.wants/duomaze-server.service
show systemctl list-units --all --no-pager 'duomaze-server*'
show dpkg-query -W -f="\${Status}\n" duomaze-server

echo
if [ "$faults" -eq 0 ]; then
  echo "TRIAL PASSED"
else
  echo "TRIAL FAILED: $faults faults"
fi
