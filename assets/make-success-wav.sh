#!/bin/bash
# Makes success.wav, the sound of a successful run: two rising plucked notes
# (G5, then C6 a little later), about one second, 22.05 kHz mono 16-bit.
# The result is committed, so a build needs no sox. Needs: sox.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# -R: the same bytes on every run.
sox -R -n -r 22050 -b 16 -c 1 "$work/low.wav" synth 0.85 pluck G5 fade h 0.005 0.85 0.6
sox -R -n -r 22050 -b 16 -c 1 "$work/high.wav" synth 0.85 pluck C6 fade h 0.005 0.85 0.6 pad 0.15 0
# Soften the top, drop the rumble, leave some headroom.
sox -R -m "$work/low.wav" "$work/high.wav" -b 16 success.wav highpass 80 lowpass 4500 gain -n -4 trim 0 1.0
