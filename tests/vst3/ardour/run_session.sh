# Sourced by the Ardour render tests: run_session LUA WORK runs
# render_session.lua in Ardour's Lua tool with its output in WORK/session.log
# and its export in WORK/out, and sets status.
#
# Ardour's Lua tool has been seen to abort while it tears the session down,
# after the export is complete ("double free or corruption"). An export that
# the session reported done is compared all the same; a session that did not
# get that far is tried once more before the test fails.
run_session() {
  local lua=$1 work=$2 attempt
  for attempt in 1 2; do
    rm -f "$work/out"/*.wav
    timeout 300 "$lua" "$(dirname "${BASH_SOURCE[0]}")/render_session.lua" </dev/null >"$work/session.log" 2>&1
    status=$?
    if [ "$status" -ne 0 ] && grep -q '^exported' "$work/session.log"; then
      echo "ardour_render: Ardour ended with status $status after the export was done; comparing the export" >&2
      status=0
    fi
    [ "$status" -eq 0 ] && return
    echo "ardour_render: the Ardour session failed (status $status, attempt $attempt)" >&2
  done
}
