# Sourced by scripts/run: the IoT core service of this one-machine classroom, so that devices
# (iot-peer) can reach Corvane's IoT bridge. A service already listening on the socket is used.
TW_IOTCORE_SOCKET=${TARNWELL_IOTCORE_SOCKET:-${XDG_RUNTIME_DIR:-/tmp}/com.kvt.rpc.IVeskIotCoreService}
export TARNWELL_IOTCORE_SOCKET="$TW_IOTCORE_SOCKET"
if [ -x "$BIN/iotcored" ]; then
  "$BIN/iotcored" --socket "$TW_IOTCORE_SOCKET" >/dev/null 2>"$TW_IOTCORE_SOCKET.log" &
  TW_IOTCORE_PID=$!
  for _ in $(seq 50); do
    [ -S "$TW_IOTCORE_SOCKET" ] && break
    kill -0 "$TW_IOTCORE_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$TW_IOTCORE_PID" 2>/dev/null; then
    TW_CHILDREN+=("$TW_IOTCORE_PID")
    echo "IoT core service on $TW_IOTCORE_SOCKET (journal: $TW_IOTCORE_SOCKET.journal)."
    echo "  Ask for the lesson list: TARNWELL_IOTCORE_SOCKET=$TW_IOTCORE_SOCKET $BIN/iot-peer --help"
  else
    echo "IoT core service not started (see $TW_IOTCORE_SOCKET.log)." >&2
  fi
fi
