# Runs a command (scripts/test's ctest) so that nothing it starts outlives it. Sourced, not run.
# What the command leaves running below it, whatever its program file and also once its parent
# has ended, is listed, ended, and fails the run. Processes started elsewhere (a developer's own
# scripts/run) are not below it and stay untouched.

# A relative TW_BUILD means a folder of where the script was started, which the script leaves.
TW_START_DIR=$PWD

tw_run_reaped() {
  local build=$TW_BUILD program
  [ "${build#/}" != "$build" ] || build=$TW_START_DIR/$build
  local reaper=$build/bin/tw-subreaper
  if [ ! -x "$reaper" ]; then
    echo "error: $reaper is missing (the build makes it)" >&2
    return 1
  fi
  if ! program=$(command -v "$1"); then
    echo "error: $1 not found" >&2
    return 127
  fi
  "$reaper" "$program" "${@:2}"
}
