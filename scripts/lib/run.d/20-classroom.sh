# Sourced by scripts/run: the school's servers of a one-machine classroom. Starts the loopback
# peers (object storage, device-management server, statistics endpoint, configuration
# download), seeds a demo device identity in the registry layer, points "requestConfig.json"
# and "buryingpoint.json" at the peers and serves a sealed service configuration whose lesson
# list holds the six subjects, so that a new sticker is stored, uploaded, reported and answered
# with state 2. With --real-servers (TW_REAL_SERVERS=1) none of this happens.
tw_classroom() {
  [ "${TW_REAL_SERVERS:-0}" = 1 ] && return 0
  local peers=$BIN/tw-peers seal=$BIN/tw-sealconfig
  if [ ! -x "$peers" ] || [ ! -x "$seal" ]; then
    echo "Loopback peers not built: the suite runs without servers." >&2
    return 0
  fi
  local state=$TW_PROFILE/classroom
  mkdir -p "$state/objects"
  chmod 700 "$state"

  # Secrets of this profile only: random on first use, kept in the profile, never in the tree.
  local f
  for f in config-key access-key-secret stats-secret; do
    [ -s "$state/$f" ] || (umask 077; head -c 64 /dev/urandom | od -An -tx1 | tr -d ' \n' | head -c 16 >"$state/$f")
  done
  if [ -z "${TARNWELL_CONFIG_KEY:-}" ] && [ -z "${TARNWELL_CONFIG_KEY_FILE:-}" ]; then
    export TARNWELL_CONFIG_KEY_FILE=$state/config-key
  fi
  local access_id=tarnwell-demo access_secret stats_secret
  access_secret=$(cat "$state/access-key-secret")
  stats_secret=$(cat "$state/stats-secret")

  rm -f "$state/ports"
  # The secrets go by file: arguments show in every process listing.
  "$peers" --data "$state/objects" --ports-file "$state/ports" --access-key-id "$access_id" \
    --access-key-secret-file "$state/access-key-secret" --stats-secret-file "$state/stats-secret" \
    >"$state/peers.log" 2>&1 &
  local pid=$!
  local _
  for _ in $(seq 100); do
    [ -s "$state/ports" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$state/ports" ]; then
    echo "Loopback peers did not start (see $state/peers.log)." >&2
    kill "$pid" 2>/dev/null || true
    return 0
  fi
  TW_CHILDREN+=("$pid")
  local storage device stats config control
  # The ports line: storage=N device=N stats=N config=N control=N
  read -r storage device stats config control < <(sed -E 's/[a-z]+=//g' "$state/ports")
  local host=http://127.0.0.1

  # The sealed service configuration: upload settings, retention, device check, six subjects.
  cat >"$state/service.json" <<JSON
{
  "delTime": "30",
  "doRequestUrl": "$host:$device/ad",
  "oss": {
    "ossEndPoint": "$host:$storage",
    "ossAccessKeyId": "$access_id",
    "ossAccessKeySecret": "$access_secret",
    "ossBucketName": "tarnwell-demo",
    "ossRegion": "loopback"
  },
  "picType": [
    {"id": 1, "picTypeName": "语文", "picClassName": "subject", "picClass": "1"},
    {"id": 2, "picTypeName": "数学", "picClassName": "subject", "picClass": "2"},
    {"id": 3, "picTypeName": "外语", "picClassName": "subject", "picClass": "3"},
    {"id": 4, "picTypeName": "其他", "picClassName": "subject", "picClass": "4"},
    {"id": 5, "picTypeName": "值日", "picClassName": "duty", "picClass": "5"},
    {"id": 6, "picTypeName": "通知", "picClassName": "notice", "picClass": "6"}
  ]
}
JSON
  if ! "$seal" "$state/service.json" -o "$state/service.dat" >"$state/seal.log" 2>&1; then
    echo "Could not seal the service configuration (see $state/seal.log)." >&2
    return 0
  fi
  curl -sf -X POST --data-binary @"$state/service.dat" "$host:$control/config" >/dev/null ||
    echo "The configuration peer did not take the service configuration." >&2

  # Settings files are the owner's only (one holds the statistics secret), also when the
  # seeding step copied them first.
  tw_classroom_write() { (umask 077; cat >"$1") && chmod 600 "$1"; }

  # Server addresses: written when the files hold none yet or point at an earlier demo run.
  tw_classroom_points_here() { [ ! -s "$1" ] || ! grep -q '"[a-zA-Z]*[uU][rR][lL]": "[^"]' "$1" || grep -q '127\.0\.0\.1' "$1"; }
  if tw_classroom_points_here "$TW_CONFIG_DIR/requestConfig.json"; then
    tw_classroom_write "$TW_CONFIG_DIR/requestConfig.json" <<JSON
{
    "network": {
        "configURL": "$host:$config/tarnwell.dat",
        "serverURL": "$host:$device/bbs"
    }
}
JSON
  fi
  if tw_classroom_points_here "$TW_CONFIG_DIR/buryingpoint.json"; then
    tw_classroom_write "$TW_CONFIG_DIR/buryingpoint.json" <<JSON
{
    "BuryingPoint": {
        "secret": "$stats_secret",
        "url": "$host:$stats/api/useraction/adduseraction"
    }
}
JSON
  fi
  [ -e "$TW_CONFIG_DIR/fileConfig.json" ] || printf '{\n    "fileConfig": {\n        "retentionDays": 1\n    },\n    "network": {\n        "doRequestURL": ""\n    }\n}\n' | tw_classroom_write "$TW_CONFIG_DIR/fileConfig.json"

  # A demo device identity of the management agent, unless the agent wrote one.
  local reg=${TARNWELL_REGISTRY_ROOT:-${XDG_CONFIG_HOME:-$HOME/.config}/Veyra/registry}
  local agent=$reg/HKEY_CURRENT_USER/Software/Brennic/Fleetdesk/Appconfig
  if [ ! -e "$agent/values.ini" ]; then
    mkdir -p "$agent"
    printf '[Values]\nschoolCode=DEMO-SCHOOL\nschoolName=Tarnwell Demo School\ndeviceCode=DEMO-BOARD-01\ndeviceName=三年二班\ndeviceType=Classboard\n' >"$agent/values.ini"
  fi

  echo "Loopback servers: storage $host:$storage, device management $host:$device, statistics $host:$stats,"
  echo "  configuration $host:$config (control port $control; objects in $state/objects)."
  echo "  Recorded requests: curl $host:$control/requests?peer=device"
}
tw_classroom
