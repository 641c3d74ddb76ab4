#!/bin/sh
# Runs the given command in a PID namespace of its own with its own /proc, so that the programs it
# starts see only each other: a fake League Client run by another test or benchmark on the machine
# would otherwise be found and connected to. Everything left in the namespace ends with the
# command. Falls back to a user namespace when not root, and to a plain run where neither is
# allowed.
set -eu
isolate="unshare --pid --fork --mount-proc --kill-child"
if $isolate true 2>/dev/null; then
  exec $isolate -- "$@"
elif $isolate --map-root-user true 2>/dev/null; then
  exec $isolate --map-root-user -- "$@"
fi
echo "own_pid_namespace: no PID namespace allowed here; the process list is shared" >&2
exec "$@"
