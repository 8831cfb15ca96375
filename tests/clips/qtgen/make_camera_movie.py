#!/usr/bin/env python3
"""Writes a small camera QuickTime movie: ftyp "qt  ", an mdat whose data
starts with the three start-timecode words, ProRes frames made by ffmpeg each
followed by an 'admd' atom (and a sound chunk when asked for), then a moov
with video (id 1), optional sound (id 2) and timecode (id 3) tracks, 64-bit
chunk offsets and typed static keys in moov/meta. Standard library only;
ffmpeg makes the frames.

Static keys: the built-in KEYS, or (with --no-default-keys) none, plus each
--key NAME=TYPE:VALUE and the entries of --keys-json (a list of
[name, type, value]); type 0 values are hexadecimal bytes, 1 text, 21/22
integers, 23 floats.

Dynamic metadata: without --admd-layout each frame's record holds the old
pattern (frame word 0x10000000 | index, then index * 16 + k). With
--admd-layout L (1, 2 or 3) record word at byte o (12 <= o < 268) of frame
index i (from 0) is: o = 12, 0x80000000 (RUN) | camera number (i + 1 unless
a ghost damage says otherwise); o = 244 and 248 the big-endian floats
1.25 + i / 100 and 1.75 + i / 100; o = 264, 3 for layout 3 and 0 otherwise;
every other word i * 0x100 + o.

--damage KIND:FRAME[:ARG] (frames from 1, repeatable): gap (the frame's
'icpf' type becomes 'free'), inval (its size word 0), noadmd (no 'admd'
atom after it), admdsize:S (its 'admd' header says S bytes), ghost:N (its
camera number is N)."""
import argparse
import json
import struct
import subprocess


def atom(kind, *parts):
    body = b"".join(parts)
    return struct.pack(">I", 8 + len(body)) + kind + body


def full(version_flags=0):
    return struct.pack(">I", version_flags)


def matrix():
    return struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)


def prores_frames(count, width, height, num, den):
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-f", "lavfi", "-i",
         f"testsrc=size={width}x{height}:rate={num}/{den}", "-frames:v", str(count),
         "-c:v", "prores_ks", "-profile:v", "3", "-f", "rawvideo", "-"],
        check=True, capture_output=True).stdout
    return split_frames(raw)


def split_frames(raw):
    frames, at = [], 0
    while at + 8 <= len(raw):
        size = struct.unpack(">I", raw[at:at + 4])[0]
        if size < 8:
            raise SystemExit(f"broken ProRes stream at byte {at}")
        frames.append(raw[at:at + size])
        at += size
    return frames


def admd(frame_number, layout=0, camera_number=None):
    if layout == 0:
        words = [0x10000000 | frame_number] + [frame_number * 16 + k for k in range(63)]
        return atom(b"admd", b"KOVA", struct.pack(">64I", *words))
    payload = b""
    for o in range(12, 268, 4):
        if o == 12:
            number = frame_number + 1 if camera_number is None else camera_number
            payload += struct.pack(">I", 0x80000000 | number)
        elif o == 244:
            payload += struct.pack(">f", 1.25 + frame_number / 100)
        elif o == 248:
            payload += struct.pack(">f", 1.75 + frame_number / 100)
        elif o == 264:
            payload += struct.pack(">I", 3 if layout == 3 else 0)
        else:
            payload += struct.pack(">I", frame_number * 0x100 + o)
    return atom(b"admd", b"KOVA", payload)


def handler(sub, name):
    return atom(b"hdlr", full(), b"mhlr", sub, b"appl", struct.pack(">II", 0, 0),
                bytes([len(name)]) + name)


def tkhd(track_id, duration, width, height, volume):
    return atom(b"tkhd", full(0xF), struct.pack(">IIIII", 0, 0, track_id, 0, duration),
                bytes(8), struct.pack(">HHHH", 0, 0, volume, 0), matrix(),
                struct.pack(">II", width << 16, height << 16))


def mdhd(scale, duration):
    return atom(b"mdhd", full(), struct.pack(">IIIIHH", 0, 0, scale, duration, 0, 0))


def edts(duration):
    return atom(b"edts", atom(b"elst", full(), struct.pack(">IIII", 1, duration, 0, 0x10000)))


def tapt(width, height):
    dims = struct.pack(">II", width << 16, height << 16)
    return atom(b"tapt", atom(b"clef", full(), dims), atom(b"prof", full(), dims), atom(b"enof", full(), dims))


def dinf():
    return atom(b"dinf", atom(b"dref", full(), struct.pack(">I", 1), atom(b"alis", full(1))))


def stts(count, delta):
    return atom(b"stts", full(), struct.pack(">III", 1, count, delta))


def stsc(entries):
    return atom(b"stsc", full(), struct.pack(">I", len(entries)),
                b"".join(struct.pack(">III", f, n, 1) for f, n in entries))


def co64(offsets):
    return atom(b"co64", full(), struct.pack(">I", len(offsets)),
                b"".join(struct.pack(">Q", o) for o in offsets))


def video_trak(codec, name, width, height, num, den, sizes, offsets, fields):
    duration = len(sizes) * den
    description = (codec + bytes(6) + struct.pack(">HHH", 1, 0, 0) + b"appl" +
                   struct.pack(">IIHHIIIH", 0, 512, width, height, 72 << 16, 72 << 16, 0, 1) +
                   (bytes([len(name)]) + name).ljust(32, b"\0") + struct.pack(">hh", 24, -1) +
                   (atom(b"fiel", bytes(fields)) if fields else b""))
    stbl = atom(b"stbl",
                atom(b"stsd", full(), struct.pack(">I", 1), struct.pack(">I", 4 + len(description)) + description),
                stts(len(sizes), den), stsc([(1, 1)]),
                atom(b"stsz", full(), struct.pack(">II", 0, len(sizes)), struct.pack(f">{len(sizes)}I", *sizes)),
                co64(offsets))
    minf = atom(b"minf", atom(b"vmhd", full(1), struct.pack(">HHHH", 0x40, 0x8000, 0x8000, 0x8000)),
                handler(b"alis", b"Apple Alias Data Handler"), dinf(), stbl)
    return atom(b"trak", tkhd(1, duration, width, height, 0), tapt(width, height), edts(duration),
                atom(b"mdia", mdhd(num, duration), handler(b"vide", b"Apple Video Media Handler"), minf))


def sound_trak(num, den, chunk_samples, offsets):
    total = sum(chunk_samples)
    description = (b"in24" + bytes(6) + struct.pack(">HHH", 1, 1, 0) + bytes(4) +
                   struct.pack(">HHhHI", 2, 16, -2, 0, 48000 << 16) + struct.pack(">IIII", 1, 3, 6, 2))
    runs, last = [], None
    for index, samples in enumerate(chunk_samples, 1):
        if samples != last:
            runs.append((index, samples))
            last = samples
    stbl = atom(b"stbl",
                atom(b"stsd", full(), struct.pack(">I", 1), struct.pack(">I", 4 + len(description)) + description),
                stts(total, 1), stsc(runs), atom(b"stsz", full(), struct.pack(">II", 1, total)), co64(offsets))
    minf = atom(b"minf", atom(b"smhd", full(), bytes(4)), handler(b"alis", b"Apple Alias Data Handler"), dinf(), stbl)
    duration = len(chunk_samples) * den
    return atom(b"trak", tkhd(2, duration, 0, 0, 0x100), edts(duration),
                atom(b"mdia", mdhd(48000, total), handler(b"soun", b"Apple Sound Media Handler"), minf))


def timecode_trak(num, den, frames, drop, sample_offset):
    fps = -(-num // den)
    description = (b"tmcd" + bytes(6) + struct.pack(">H", 1) + bytes(4) + struct.pack(">I", 1 if drop else 0) +
                   struct.pack(">II", num, den) + bytes([fps, 0]))
    stbl = atom(b"stbl",
                atom(b"stsd", full(), struct.pack(">I", 1), struct.pack(">I", 4 + len(description)) + description),
                stts(1, frames * den), stsc([(1, 1)]), atom(b"stsz", full(), struct.pack(">II", 4, 1)),
                atom(b"stco", full(), struct.pack(">II", 1, sample_offset)))
    minf = atom(b"minf", atom(b"gmhd", atom(b"gmin", full(), struct.pack(">HHHHHH", 0x40, 0x8000, 0x8000, 0x8000, 0, 0))),
                handler(b"alis", b"Apple Alias Data Handler"), dinf(), stbl)
    return atom(b"trak", tkhd(3, frames * den, 0, 0, 0), edts(frames * den),
                atom(b"mdia", mdhd(num, frames * den), handler(b"tmcd", b"Time Code Media Handler"), minf))


CODEC_NAMES = {b"apch": b"Apple ProRes 422 (HQ)", b"apcn": b"Apple ProRes 422", b"ap4h": b"Apple ProRes 4444"}

KEYS = [
    ("com.kova.camera.ReelName", 1, b"A001"),
    ("com.kova.camera.CameraModel", 1, b"KOVA KORIN"),
    ("com.kova.camera.ShutterAngle", 21, struct.pack(">i", -172)),
    ("com.kova.camera.SensorFps", 22, struct.pack(">I", 4294967295)),
    ("com.kova.camera.ProjectFps", 23, struct.pack(">f", 23.976)),
    ("com.kova.camera.Blob", 0, b"\x01\x02\x03"),
]


def key_value(kind, text):
    if kind == 0:
        return bytes.fromhex(text)
    if kind == 21:
        return struct.pack(">i", int(text, 0))
    if kind == 22:
        return struct.pack(">I", int(text, 0))
    if kind == 23:
        return struct.pack(">f", float(text))
    return text.encode()


def meta_atom(entries):
    keys = b"".join(atom(b"mdta", name.encode()) for name, _, _ in entries)
    items = b"".join(
        atom(struct.pack(">I", index), atom(b"data", struct.pack(">II", kind, 0), value))
        for index, (_, kind, value) in enumerate(entries, 1))
    return atom(b"meta", atom(b"hdlr", full(), bytes(4), b"mdta", bytes(12), b"\0"),
                atom(b"keys", full(), struct.pack(">I", len(entries)), keys), atom(b"ilst", items))


def static_keys(args):
    entries = [] if args.no_default_keys else list(KEYS)
    given = []
    for option in args.key:
        name, rest = option.split("=", 1)
        kind, text = rest.split(":", 1)
        given.append((name, int(kind), text))
    if args.keys_json:
        with open(args.keys_json) as source:
            given += [(name, int(kind), str(text)) for name, kind, text in json.load(source)]
    for name, kind, text in given:
        entries = [entry for entry in entries if entry[0] != name]
        entries.append((name, kind, key_value(kind, text)))
    return entries


def damages(args):
    """Frame number (from 1) -> {kind: argument}."""
    table = {}
    for option in args.damage:
        parts = option.split(":")
        table.setdefault(int(parts[1]), {})[parts[0]] = int(parts[2]) if len(parts) > 2 else None
    return table


def damaged_sample(frame, index, args, damage):
    if "gap" in damage:
        frame = frame[:4] + b"free" + frame[8:]
    if "inval" in damage:
        frame = bytes(4) + frame[4:]
    if args.no_admd or "noadmd" in damage:
        return frame
    record = admd(index, args.admd_layout, damage.get("ghost"))
    if "admdsize" in damage:
        record = struct.pack(">I", damage["admdsize"]) + record[4:]
    return frame + record


def frame_samples(index, num, den):
    """Sound sample frames of one video frame; 29.97 runs the five-frame
    cadence 1602, 1602, 1602, 1602, 1600."""
    if (num, den) == (30000, 1001):
        return 1600 if index % 5 == 4 else 1602
    return 48000 * den // num


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--frames", type=int, default=4)
    parser.add_argument("--width", type=int, default=64)
    parser.add_argument("--height", type=int, default=48)
    parser.add_argument("--rate", default="25/1")
    parser.add_argument("--sound", action="store_true")
    parser.add_argument("--drop", action="store_true")
    parser.add_argument("--sound-chunk-frames", type=int, default=1,
                        help="frames whose sound one chunk holds (after the last of them)")
    parser.add_argument("--timecodes", default="900000,1,2")
    parser.add_argument("--no-admd", action="store_true", help="frames without their 'admd' atoms")
    parser.add_argument("--fake-frame-size", type=int, default=0,
                        help="frames of this many bytes (a size word, 'icpf', zeros) instead of ffmpeg's")
    parser.add_argument("--key", action="append", default=[], help="NAME=TYPE:VALUE, a static key")
    parser.add_argument("--keys-json", help="a JSON list of [name, type, value] static keys")
    parser.add_argument("--no-default-keys", action="store_true")
    parser.add_argument("--fields", default="1,0", help="the two bytes of the video 'fiel' atom, or none")
    parser.add_argument("--admd-layout", type=int, default=0, choices=[0, 1, 2, 3])
    parser.add_argument("--damage", action="append", default=[], help="KIND:FRAME[:ARG]")
    parser.add_argument("--tmcd-rate", help="the timecode track's own rate, num/den (default the video's)")
    parser.add_argument("--no-tmcd", action="store_true", help="no timecode track")
    parser.add_argument("--prores-stream", help="a raw ProRes stream (ffmpeg's -f rawvideo) to take the frames from")
    parser.add_argument("--codec", default="apch", help="the video sample description's codec (apch, ap4h, ...)")
    args = parser.parse_args()
    num, den = (int(v) for v in args.rate.split("/"))
    if args.fake_frame_size >= 8:
        fake = struct.pack(">I", args.fake_frame_size) + b"icpf" + bytes(args.fake_frame_size - 8)
        frames = [fake] * args.frames
    elif args.prores_stream:
        with open(args.prores_stream, "rb") as source:
            frames = split_frames(source.read())[:args.frames]
    else:
        frames = prores_frames(args.frames, args.width, args.height, num, den)
    timecodes = [int(v) for v in args.timecodes.split(",")]
    damaged = damages(args)

    head = atom(b"ftyp", b"qt  ", struct.pack(">I", 0x20050300), b"qt  KOVA", bytes(8))
    mdat_at = len(head)
    data = bytearray(struct.pack(">IIII", *timecodes, 0))
    sizes, offsets, sound_offsets, chunk_samples = [], [], [], []
    for index, frame in enumerate(frames):
        sizes.append(len(frame))
        offsets.append(mdat_at + 16 + len(data))
        data += damaged_sample(frame, index, args, damaged.get(index + 1, {}))
        last_of_chunk = (index + 1) % args.sound_chunk_frames == 0 or index + 1 == len(frames)
        if args.sound and last_of_chunk:
            first = index - index % args.sound_chunk_frames
            samples = sum(frame_samples(k, num, den) for k in range(first, index + 1))
            # The camera starts sound chunks on 4-byte boundaries.
            data += bytes(-(mdat_at + 16 + len(data)) % 4)
            sound_offsets.append(mdat_at + 16 + len(data))
            chunk_samples.append(samples)
            data += bytes(6 * samples)
    mdat = struct.pack(">I", 1) + b"mdat" + struct.pack(">Q", 16 + len(data)) + bytes(data)
    codec = args.codec.encode()
    traks = video_trak(codec, CODEC_NAMES.get(codec, b"Apple ProRes"), args.width, args.height, num, den, sizes, offsets,
                       [] if args.fields == "none" else [int(v) for v in args.fields.split(",")])
    if args.sound:
        traks += sound_trak(num, den, chunk_samples, sound_offsets)
    if not args.no_tmcd:
        tc_num, tc_den = (int(v) for v in (args.tmcd_rate or args.rate).split("/"))
        traks += timecode_trak(tc_num, tc_den, len(frames), args.drop, mdat_at + 16)
    mvhd = atom(b"mvhd", full(), struct.pack(">IIII", 0, 0, num, len(frames) * den),
                struct.pack(">IH", 0x10000, 0x100), bytes(10), matrix(), bytes(24), struct.pack(">I", 4))
    moov = atom(b"moov", mvhd, traks, meta_atom(static_keys(args)))
    with open(args.output, "wb") as out:
        out.write(head + mdat + moov)


if __name__ == "__main__":
    main()
