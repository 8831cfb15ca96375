#!/usr/bin/env python3
"""Walks an MXF file KLV by KLV and checks the structure a camera clip must
have; written from the file format (SMPTE ST 377-1, ST 336), independent of
the library that wrote the clip.

usage: mxfwalk.py CLIP.mxf KAG [FRAMES]
Prints one "error: ..." line per fault and a last line "frames N partitions
P rip R"; exits 1 when any check failed.
"""
import struct
import sys

PARTITION = bytes.fromhex('060e2b34020501010d010201')
PRIMER = bytes.fromhex('060e2b34020501010d01020101050100')
RIP = bytes.fromhex('060e2b34020501010d01020101110100')
FILL = bytes.fromhex('060e2b34010101020301021001000000')
SEGMENT = bytes.fromhex('060e2b34025301010d01020101100100')
SYSTEM = bytes.fromhex('060e2b34020501010d01030104010100')
SET_PREFIX = bytes.fromhex('060e2b340253')
UMID_PREFIX = bytes.fromhex('060a2b340101010501010d43')

errors = []


def error(text):
    errors.append(text)
    print('error: ' + text)


def ber(data, at):
    first = data[at]
    if first < 0x80:
        return first, 1
    n = first & 0x7f
    return int.from_bytes(data[at + 1:at + 1 + n], 'big'), 1 + n


def walk(data):
    at, items = 0, []
    while at < len(data):
        if at + 17 > len(data):
            error('truncated KLV at %d' % at)
            break
        length, size = ber(data, at + 16)
        end = at + 16 + size + length
        if end > len(data):
            error('KLV at %d runs past the end (%d > %d)' % (at, end, len(data)))
            break
        items.append((at, data[at:at + 16], at + 16 + size, length))
        at = end
    return items


def local_items(value):
    at, out = 0, {}
    while at + 4 <= len(value):
        tag, length = struct.unpack('>HH', value[at:at + 4])
        out.setdefault(tag, []).append(value[at + 4:at + 4 + length])
        at += 4 + length
    return out


# Strong references of the header metadata: static tags with one UID or a
# batch of UIDs, and the ULs of dynamic ones (looked up in the primer).
SINGLE_REFS = {0x3b03, 0x4803, 0x4701, 0x6101}
BATCH_REFS = {0x3b06, 0x1901, 0x1902, 0x4403, 0x1001, 0x3f01}
DYNAMIC_BATCH_REFS = [
    bytes.fromhex('060e2b34010101090601010406100000'),  # Sub Descriptors
    bytes.fromhex('060e2b340101010d0e17060401010201'),  # KOVA object references
]


def check_references(data, items, start, end):
    """Every strong reference of the header metadata names a set there."""
    batch_tags = set(BATCH_REFS)
    sets, uids = [], set()
    for offset, key, value_at, length in items:
        if offset < start or offset >= end:
            continue
        value = data[value_at:value_at + length]
        if key == PRIMER:
            count, size = struct.unpack('>II', value[:8])
            for i in range(count):
                entry = value[8 + i * size:8 + (i + 1) * size]
                if entry[2:18] in DYNAMIC_BATCH_REFS:
                    batch_tags.add(struct.unpack('>H', entry[:2])[0])
        elif key[:6] == SET_PREFIX and key != SEGMENT:
            tags = local_items(value)
            if 0x3c0a in tags:
                uids.add(tags[0x3c0a][0])
            sets.append((offset, tags))
    for offset, tags in sets:
        for tag, values in tags.items():
            for value in values:
                if tag in SINGLE_REFS:
                    wanted = [value]
                elif tag in batch_tags and len(value) >= 8:
                    count, size = struct.unpack('>II', value[:8])
                    wanted = [value[8 + i * 16:8 + (i + 1) * 16] for i in range(count)] if size == 16 else []
                else:
                    continue
                for uid in wanted:
                    if uid not in uids:
                        error('set at %d: tag %04x references %s, which no set has' % (offset, tag, uid.hex()))


def main():
    data = open(sys.argv[1], 'rb').read()
    kag = int(sys.argv[2])
    expected_frames = int(sys.argv[3]) if len(sys.argv) > 3 else None
    items = walk(data)
    partitions = []
    for offset, key, value_at, length in items:
        if key.startswith(FILL[:13]) and key[13:] == FILL[13:] and length + value_at - offset < 20:
            error('fill item at %d shorter than 20 bytes' % offset)
        if key[:12] == PARTITION and key[13] in (2, 3, 4):
            v = data[value_at:value_at + length]
            fields = struct.unpack('>HHIQQQQQIQI', v[:64])
            partitions.append((offset, key[13], key[14], fields, value_at + length))
    if not partitions:
        error('no partition packs')
        return
    offsets = [p[0] for p in partitions]
    footer = [p for p in partitions if p[1] == 4]
    footer_offset = footer[0][0] if footer else 0
    previous = 0
    for i, (offset, kind, status, f, end) in enumerate(partitions):
        this, prev, foot, hbc, ibc = f[3], f[4], f[5], f[6], f[7]
        if this != offset:
            error('partition at %d says ThisPartition %d' % (offset, this))
        if i and prev != previous:
            error('partition at %d says PreviousPartition %d, not %d' % (offset, prev, previous))
        # Body partitions written while recording cannot know the footer yet.
        if footer and status == 4 and foot != footer_offset and not (kind == 3 and foot == 0):
            error('partition at %d says FooterPartition %d, not %d' % (offset, foot, footer_offset))
        if kag > 1 and (offset % kag) != 0:
            error('partition at %d is not on the KAG %d' % (offset, kag))
        if kind != 4:
            previous = offset
        # Header and index bytes end where the next partition or essence begins.
        start = end
        fill = [it for it in items if it[0] == start and it[1] == FILL]
        if fill:
            start = fill[0][2] + fill[0][3]
        stop = start + hbc + ibc
        following = [it for it in items if it[0] >= stop]
        if stop != len(data) and (not following or following[0][0] != stop):
            error('partition at %d: header and index bytes end inside a KLV (%d)' % (offset, stop))
        elif following and i + 1 < len(partitions) and stop > partitions[i + 1][0]:
            error('partition at %d: header and index bytes run into the next partition' % offset)
    # Random index pack.
    rip = [it for it in items if it[1] == RIP]
    rip_length = 0
    if not rip:
        error('no random index pack')
    else:
        offset, key, value_at, length = rip[0]
        rip_length = len(data) - offset
        if struct.unpack('>I', data[-4:])[0] != rip_length:
            error('RIP overall length %d, pack is %d bytes' % (struct.unpack('>I', data[-4:])[0], rip_length))
        entries = [struct.unpack('>IQ', data[value_at + 12 * i:value_at + 12 * i + 12]) for i in range((length - 4) // 12)]
        if [e[1] for e in entries] != offsets:
            error('RIP offsets %s differ from the partitions %s' % ([e[1] for e in entries], offsets))
    # Index segments of the body partitions: contiguous, entries on system items.
    essence = []  # (file start, file end) of essence runs in order
    for i, (offset, kind, status, f, end) in enumerate(partitions):
        if kind != 3:
            continue
        start = end
        fill = [it for it in items if it[0] == start and it[1] == FILL]
        if fill:
            start = fill[0][2] + fill[0][3]
        start += f[6] + f[7]
        stop = partitions[i + 1][0] if i + 1 < len(partitions) else len(data)
        essence.append((start, stop))
    def stream_to_file(stream):
        for start, stop in essence:
            if stream < stop - start:
                return start + stream
            stream -= stop - start
        return None
    next_start, frames, umids = 0, 0, set()
    starts = set(it[0] for it in items)
    durations = []
    body_segments = [it for it in items if it[1] == SEGMENT and (not footer or it[0] < footer_offset)]
    footer_segments = [it for it in items if it[1] == SEGMENT and footer and it[0] > footer_offset]
    with_entries = lambda segments: [s for s in segments if 0x3f0a in local_items(data[s[2]:s[2] + s[3]])]
    if with_entries(body_segments) and with_entries(footer_segments):
        body = [data[s[2]:s[2] + s[3]][20:] for s in body_segments]
        foot = [data[s[2]:s[2] + s[3]][20:] for s in footer_segments]
        if body != foot:
            error('the footer index differs from the body partitions\' index')
    for offset, key, value_at, length in (body_segments if with_entries(body_segments) else footer_segments):
        tags = local_items(data[value_at:value_at + length])
        start = struct.unpack('>Q', tags[0x3f0c][0])[0]
        duration = struct.unpack('>Q', tags[0x3f0d][0])[0]
        if start != next_start:
            error('index segment at %d starts at %d, not %d' % (offset, start, next_start))
        next_start = start + duration
        if 0x3f0a not in tags:
            continue
        array = tags[0x3f0a][0]
        count, size = struct.unpack('>II', array[:8])
        deltas = tags[0x3f09][0] if 0x3f09 in tags else b''
        deltas = [struct.unpack('>bBI', deltas[8 + 6 * i:14 + 6 * i]) for i in range((len(deltas) - 8) // 6)]
        for k in range(count):
            entry = array[8 + k * size:8 + (k + 1) * size]
            stream = struct.unpack('>Q', entry[3:11])[0]
            at = stream_to_file(stream)
            if at is None or data[at:at + 16] != SYSTEM:
                error('index entry %d does not land on a system item' % (start + k))
                continue
            continuity = struct.unpack('>H', data[at + 25:at + 27])[0]
            if continuity != (start + k) & 0xffff:
                error('frame %d has continuity count %d' % (start + k, continuity))
            umid = data[at + 100:at + 132]
            if umid[:12] != UMID_PREFIX or umid[12] != 0x33:
                error('frame %d has no extended UMID' % (start + k))
            umids.add(umid)
            # Every element of the package starts where its delta entry says.
            slices = [0] + [struct.unpack('>I', entry[11 + 4 * i:15 + 4 * i])[0] for i in range((size - 11) // 4)]
            for d, (_, slice_index, delta) in enumerate(deltas):
                if slice_index >= len(slices) or at + slices[slice_index] + delta not in starts:
                    error('frame %d: element %d is not at its delta entry' % (start + k, d))
            frames += 1
    if len(umids) > 1:
        error('frames carry %d different UMIDs' % len(umids))
    # Durations of the newest header metadata: the footer's when it has some.
    holder = [p for p in partitions if p[3][6] > 0][-1]
    header_start = holder[4]
    fill = [it for it in items if it[0] == header_start and it[1] == FILL]
    if fill:
        header_start = fill[0][2] + fill[0][3]
    header_end = header_start + holder[3][6]
    for offset, key, value_at, length in items:
        if offset < header_start:
            continue
        if offset >= header_end:
            break
        if key[:6] == SET_PREFIX and key[:16] != SEGMENT:
            for value in local_items(data[value_at:value_at + length]).get(0x0202, []):
                durations.append(struct.unpack('>q', value)[0])
    check_references(data, items, header_start, header_end)
    counted = expected_frames if expected_frames is not None else frames
    wrong = [d for d in durations if d != counted]
    if wrong:
        error('durations %s, not %d' % (sorted(set(wrong)), counted))
    if expected_frames is not None and frames and frames != expected_frames:
        error('%d index entries for %d frames' % (frames, expected_frames))
    print('frames %d partitions %d rip %d durations %d' % (frames, len(partitions), rip_length, len(durations)))


main()
sys.exit(1 if errors else 0)
