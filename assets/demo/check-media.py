#!/usr/bin/python3
"""Checks the demo's media as they are committed, against the bar make-media.py is meant to meet:

- every clip's sound, while it sounds, is encoded at 48 kb/s or more (below that the encoder cuts
  what lies above about 5 kHz, and with it the hiss of /s/ and /θ/);
- every clip's sound decodes with its peak at or below -1 dBFS;
- no word picture has a dark fringe: a pixel at the edge of the drawn thing is never darker than
  both the background beside it and the thing just inside it.

Prints one line per failure and a summary; exits 1 when anything fails. Needs ffmpeg, ffprobe and
python3-pil (make-media.sh installs them and runs this after making the media).
"""

import importlib.util
import os
import subprocess
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))

MIN_KBPS = 48.0
MAX_PEAK_DBFS = -1.0
# An AAC frame of silence takes a handful of bytes; frames above this carry sound.
SILENT_FRAME_BYTES = 16
# Luminance steps (0-255) an edge pixel may fall below its neighbours: the palette of 256 colours
# the pictures are saved with moves a pixel by a few, and some emoji draw a thin outline of their
# own a little darker than their fill.
FRINGE_TOLERANCE = 16
# How far a pixel may differ from the background and still count as background.
BACKGROUND_TOLERANCE = 6


def load_make_media():
    spec = importlib.util.spec_from_file_location("make_media", os.path.join(HERE, "make-media.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def audio_packets(path):
    """(size in bytes, duration in seconds) of each audio packet, and the stream's sample rate."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                          "packet=size,duration_time", "-of", "compact=p=0", path],
                         check=True, capture_output=True, text=True).stdout
    packets = []
    for line in out.split():
        fields = dict(item.split("=", 1) for item in line.split("|") if "=" in item)
        packets.append((int(fields["size"]), float(fields["duration_time"])))
    return packets


def check_clip(make_media, path):
    failures = []
    packets = audio_packets(path)
    if not packets:
        return [f"{path}: no sound"]
    sounding = [(s, d) for s, d in packets if s > SILENT_FRAME_BYTES]
    seconds = sum(d for _, d in sounding)
    kbps = sum(s for s, _ in sounding) * 8 / seconds / 1000 if seconds > 0 else 0.0
    if kbps < MIN_KBPS:
        failures.append(f"{path}: sound at {kbps:.1f} kb/s while it sounds (needs {MIN_KBPS:.0f})")
    peak = make_media.decoded_peak(path)
    limit = 10 ** (MAX_PEAK_DBFS / 20)
    if peak > limit:
        failures.append(f"{path}: peak {peak:.3f} above {MAX_PEAK_DBFS} dBFS ({limit:.3f})")
    return failures


STEPS = ((1, 0), (-1, 0), (0, 1), (0, -1))


def luminance(p):
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]


def check_picture(make_media, path, w, h, colour):
    picture = Image.open(path).convert("RGB")
    if picture.size != (w, h):
        return [f"{path}: {picture.width}x{picture.height}, expected {w}x{h}"]
    bg = make_media.background(w, h, colour).load()
    px = picture.load()

    def is_background(x, y):
        return all(abs(a - b) <= BACKGROUND_TOLERANCE for a, b in zip(px[x, y], bg[x, y]))

    def is_edge(x, y):
        return not is_background(x, y) and any(is_background(x + dx, y + dy) for dx, dy in STEPS)

    worst = 0.0
    count = 0
    for y in range(2, h - 2):
        for x in range(2, w - 2):
            if not is_edge(x, y):
                continue
            # The thing just inside: the pixels within two steps that are neither background nor
            # edge (a fringe is a ring of edge pixels, so they do not count as its inside).
            inner = [luminance(px[x + i, y + j]) for j in range(-2, 3) for i in range(-2, 3)
                     if 0 <= x + i < w and 0 <= y + j < h and not is_background(x + i, y + j)
                     and not is_edge(x + i, y + j)]
            if not inner:
                continue
            outside = min(luminance(px[x + dx, y + dy]) for dx, dy in STEPS if is_background(x + dx, y + dy))
            darker = min(outside, min(inner)) - luminance(px[x, y])
            if darker > FRINGE_TOLERANCE:
                count += 1
                worst = max(worst, darker)
    if count:
        return [f"{path}: {count} edge pixels darker than the picture beside them (worst by {worst:.0f})"]
    return []


def main():
    make_media = load_make_media()
    failures = []
    clips = pictures = 0
    for kind, args in make_media.jobs():
        rel = args[0]
        path = os.path.join(make_media.MEDIA, rel)
        if not os.path.exists(path):
            failures.append(f"{path}: missing")
            continue
        if kind in ("arrive", "spell", "parade"):
            clips += 1
            failures += check_clip(make_media, path)
        elif kind == "picture" and rel.startswith("words/"):
            pictures += 1
            _, w, h, colour, _things, *_fill = args
            failures += check_picture(make_media, path, w, h, colour)
    for line in failures:
        print(line)
    print(f"check-media.py: {clips} clips and {pictures} pictures checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
