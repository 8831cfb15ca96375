#!/usr/bin/env python3
"""Writes the camera clips the player tests open, into one folder:

  camera.mov   camera layout (QuickTime movie generator), ProRes 422 HQ,
               text keys, timecode track at 01:00:00:00
  camera.mxf   camera layout (MXF generator), ProRes 4444, camera header
               with the picture size, start timecode 01:00:00:00
  foreign.mxf  ffmpeg's own ProRes MXF (prores_aw, BT.709 tags), without
               the maker's metadata

All three: testsrc2, 360 x 200 (a width no multiple of 16), 48 frames at
24 fps; ffmpeg encodes the frames.

usage: camera_clips.py FOLDER [--clips mov,mxf,foreign] [--frames N]
                       [--mov-key NAME=TYPE:VALUE ...] [--mxf-config KEY=JSON ...]

--mxf-config sets a field of the MXF generator's description of camera.mxf
(for damaged variants: "camera_header_size=5000", "header_words={...}").
"""
import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CLIPS = os.path.join(HERE, "..", "clips")
WIDTH, HEIGHT, FRAMES, RATE = 360, 200, 48, 24
# 01:00:00:00 at 24 fps, in frames.
START = 3600 * RATE
SOURCE = f"testsrc2=size={WIDTH}x{HEIGHT}:rate={RATE}"
TEXT_KEYS = [
    "com.kova.camera.ClipName=1:A001C002_261215_R1AB",
    "com.kova.camera.LensModel=1:Prime 35",
    "com.kova.camera.Gamma=1:NACRE",
    # Frames per 1000 seconds, as the camera records the rate.
    "com.kova.camera.ProjectFps=22:24000",
]


def run(arguments):
    subprocess.run(arguments, check=True)


def prores_stream(path, profile, pixel_format, frames):
    run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", SOURCE, "-frames:v", str(frames),
         "-c:v", "prores_ks", "-profile:v", str(profile), "-pix_fmt", pixel_format, "-f", "rawvideo", path])


def camera_movie(folder, frames, keys):
    stream = os.path.join(folder, "hq.prores")
    prores_stream(stream, 3, "yuv422p10le", frames)
    arguments = [sys.executable, os.path.join(CLIPS, "qtgen", "make_camera_movie.py"),
                 os.path.join(folder, "camera.mov"), "--frames", str(frames), "--width", str(WIDTH),
                 "--height", str(HEIGHT), "--rate", f"{RATE}/1", "--timecodes", f"{START},1,2",
                 "--prores-stream", stream, "--codec", "apch"]
    for key in TEXT_KEYS + keys:
        arguments += ["--key", key]
    run(arguments)
    os.remove(stream)


def camera_mxf(folder, frames, changes):
    stream = os.path.join(folder, "4444.prores")
    prores_stream(stream, 4, "yuva444p10le", frames)
    config = {"essence": "prores", "frames": frames, "rate": [RATE, 1], "size": [WIDTH, HEIGHT],
              "pictures": stream, "header_words": {"20": WIDTH, "24": HEIGHT}, "prores_variant": 5, "start_timecode": START,
              "channels": 0}
    for change in changes:
        key, value = change.split("=", 1)
        config[key] = json.loads(value)
    description = os.path.join(folder, "camera.json")
    with open(description, "w") as out:
        json.dump(config, out)
    run([sys.executable, os.path.join(CLIPS, "mxfgen", "mxfgen.py"), description,
         os.path.join(folder, "camera.mxf"), os.path.join(folder, "camera.manifest")])
    for path in (stream, description):
        os.remove(path)


def foreign_mxf(folder, frames):
    run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", SOURCE, "-frames:v", str(frames),
         "-c:v", "prores_aw", "-profile:v", "3", "-pix_fmt", "yuv422p10le", "-color_primaries", "bt709",
         "-color_trc", "bt709", "-colorspace", "bt709", "-timecode", "01:00:00:00",
         os.path.join(folder, "foreign.mxf")])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--clips", default="mov,mxf,foreign")
    parser.add_argument("--frames", type=int, default=FRAMES)
    parser.add_argument("--mov-key", action="append", default=[], help="NAME=TYPE:VALUE, a further static key")
    parser.add_argument("--mxf-config", action="append", default=[], help="KEY=JSON, a field of camera.mxf's description")
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    clips = args.clips.split(",")
    if "mov" in clips:
        camera_movie(args.folder, args.frames, args.mov_key)
    if "mxf" in clips:
        camera_mxf(args.folder, args.frames, args.mxf_config)
    if "foreign" in clips:
        foreign_mxf(args.folder, args.frames)


if __name__ == "__main__":
    main()
