#!/bin/sh
# duomaze-replay built to WebAssembly, run by node: the options, output and exit status are the
# native runner's. Node 20 needs its own fetch turned off to load this emscripten's output.
here="$(dirname "$(readlink -f "$0")")"
exec node --no-experimental-fetch "$here/duomaze-replay.js" "$@"
