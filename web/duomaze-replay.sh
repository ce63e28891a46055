#!/bin/sh
# duomaze-replay built to WebAssembly, run by node: the options, output and exit status are the
# native runner's. Node 20 needs its own fetch turned off to load this emscripten's output, and
# its WebSocket turned on for --server (without a warning on standard error, which is the
# runner's own).
here="$(dirname "$(readlink -f "$0")")"
exec node --no-experimental-fetch --experimental-websocket --disable-warning=ExperimentalWarning \
  "$here/duomaze-replay.js" "$@"
