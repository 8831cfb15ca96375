#!/bin/sh
# Time from starting lumora to its window on screen and to the reference
# picture painted in the viewer, each run with a fresh HOME (first start),
# on a private X server. The polling itself costs about 0.1 s a sample.
# usage: startup_time.sh PATH/TO/lumora [RUNS]
set -eu
program=$1
runs=${2:-3}
display=:$((200 + $$ % 500))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill $server' EXIT
export DISPLAY=$display
until xdpyinfo >/dev/null 2>&1; do :; done
# The white end of the picture's grey ramp, at the window's default size.
pixel=1569x250
for run in $(seq 1 "$runs"); do
  home=$(mktemp -d)
  start=$(date +%s.%N)
  HOME=$home "$program" >/dev/null 2>&1 &
  pid=$!
  xdotool search --sync --onlyvisible --name '^Lumora' >/dev/null
  shown=$(date +%s.%N)
  while :; do
    red=$(import -window root -crop "1x1+${pixel%x*}+${pixel#*x}" -depth 8 txt:- 2>/dev/null |
          sed -n 's/.*(\([0-9]*\),.*/\1/p' | tail -1)
    [ -n "$red" ] && [ "$red" -gt 200 ] && break
  done
  painted=$(date +%s.%N)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  echo "run $run: window $(echo "$shown - $start" | bc) s, picture $(echo "$painted - $start" | bc) s"
done
