#!/bin/sh
# Runs $PRAVIK_APP with the given arguments in a PID namespace of its own, so that the program sees
# no process of any other test.
exec "$(dirname "$0")/../support/own_pid_namespace.sh" "$PRAVIK_APP" "$@"
