#!/bin/sh
# Runs $PRAVIK_APP with the given arguments in a PID namespace of its own, so that the program sees
# no process of any other test (a fake League Client run by a test beside it would be found and
# connected to). Falls back to a user namespace when not root, and to a plain run where neither
# is allowed.
set -eu
isolate="unshare --pid --fork --mount-proc --kill-child"
if $isolate true 2>/dev/null; then
  exec $isolate -- "$PRAVIK_APP" "$@"
elif $isolate --map-root-user true 2>/dev/null; then
  exec $isolate --map-root-user -- "$PRAVIK_APP" "$@"
fi
echo "own_process_list: no PID namespace allowed here; the process list is shared" >&2
exec "$PRAVIK_APP" "$@"
