#!/usr/bin/env python3
"""Helpers of scripts/ardour-session.sh: set the plug-in's saved settings and the session range in an Ardour
session, and compare an export with what the processor renders on its own."""
import glob
import math
import os
import re
import struct
import subprocess
import sys

# The framework's base-64 text for binary state: "<size>." and six bits per character, least significant first.
TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
STATE_MAGIC = 0x21324356


def decode_state(text):
    size, data = text.split(".", 1)
    value = 0
    for i, c in enumerate(data):
        value |= TABLE.index(c) << (6 * i)
    blob = (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")
    magic, length = struct.unpack("<II", blob[:8])
    assert magic == STATE_MAGIC, "not the framework's binary XML"
    return blob[8:8 + length].rstrip(b"\0").decode()


def encode_state(xml):
    data = xml.encode() + b"\0"
    blob = struct.pack("<II", STATE_MAGIC, len(data)) + data
    count = (len(blob) * 8 + 5) // 6
    value = int.from_bytes(blob, "little")
    return str(len(blob)) + "." + "".join(TABLE[(value >> (6 * i)) & 63] for i in range(count))


def read_wav(path):
    """Float or 16/24/32-bit PCM WAV: (rate, list of channels)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", path
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    kind, channels, rate, _, align, bits = fmt
    if kind == 0xFFFE:
        kind = 3 if bits == 32 and b"\x03\x00\x00\x00\x00\x00\x10\x00" in data[:200] else 1
    count = len(frames) // align
    if kind == 3:
        values = struct.unpack("<%df" % (count * channels), frames[:count * align])
    elif bits == 16:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % (count * channels), frames[:count * align])]
    elif bits == 24:
        values = [int.from_bytes(frames[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, count * align, 3)]
    else:
        values = [v / 2147483648.0 for v in struct.unpack("<%di" % (count * channels), frames[:count * align])]
    return rate, [list(values[c::channels]) for c in range(channels)]


def write_wav(path, rate, channels):
    count = len(channels[0])
    interleaved = [channels[c][i] for i in range(count) for c in range(len(channels))]
    body = struct.pack("<%df" % len(interleaved), *interleaved)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 3, len(channels), rate,
                         rate * 4 * len(channels), 4 * len(channels), 32, b"data", len(body))
    with open(path, "wb") as f:
        f.write(header + body)


def prepare(session, quality, depth):
    """Sets the plug-in's saved quality and depth, as a user's project saved with them holds them, and the
    session range to the region."""
    name = os.path.basename(session.rstrip("/"))
    states = glob.glob(os.path.join(session, "plugins", "*", "state*", "state.ttl"))
    assert len(states) == 1, states
    text = open(states[0]).read()
    match = re.search(r'StateString> "([^"]*)"', text)
    xml = decode_state(match.group(1))
    for pid, value in (("quality", quality), ("depth", depth)):
        xml, n = re.subn(r'(<PARAM id="%s" value=")[^"]*(")' % pid, r"\g<1>%s\g<2>" % value, xml)
        assert n == 1, pid
    open(states[0], "w").write(text.replace(match.group(1), encode_state(xml)))

    path = os.path.join(session, name + ".ardour")
    xml = open(path).read()
    length = re.search(r'<Region name="noise"[^>]* length="(a[0-9]+)@a0"', xml).group(1)
    location = ('<Locations><Location id="1" name="session" start="a0" end="%s" flags="IsSessionRange" '
                'locked="0" timestamp="0" cue="0"/></Locations>' % length)
    xml = xml.replace("<Locations/>", location)
    open(path, "w").write(xml)


def region_input(session):
    """The track's input, the region's files, as one WAV for orvel-render."""
    files = sorted(glob.glob(os.path.join(session, "interchange", "*", "audiofiles", "noise*.wav")))
    channels, rate = [], 48000
    for f in files:
        rate, ch = read_wav(f)
        channels += ch
    out = os.path.join(session, "input.wav")
    write_wav(out, rate, channels)
    return out


def reference(session, render_tool, quality_name, depth, fft_size):
    """orvel-render's output for the track's input at the same settings. Ardour runs the plug-in on silence
    before an export starts, so its hops fall elsewhere on the timeline than in a render that starts with the
    file: the input is rendered behind each lead-in of silence that an analysis hop can start after (multiples
    of 32 samples up to two hops), and the render that agrees best with the export is kept, lead-in removed.
    Returns the reference's path and the lead-in."""
    rate, channels = read_wav(os.path.join(session, "input.wav"))
    _, exported = read_wav(os.path.join(session, "export.wav"))
    best = None
    for lead in range(0, fft_size // 4 + 1, 32):
        padded = os.path.join(session, "lead-in.wav")
        rendered = os.path.join(session, "lead-in-out.wav")
        write_wav(padded, rate, [[0.0] * lead + c for c in channels])
        subprocess.run([render_tool, padded, rendered, "-q", "--bits", "32f", "--set", "quality=" + quality_name,
                        "--set", "depth=%g%%" % (float(depth) * 100)], check=True)
        _, out = read_wav(rendered)
        out = [c[lead:] for c in out]
        middle = range(len(out[0]) // 4, len(out[0]) // 2)
        scale = 1.0 if len(out) == len(exported) else max(1e-9, sum(abs(exported[0][t]) for t in middle) /
                                                           max(1e-9, sum(abs(out[0][t]) for t in middle)))
        score = max(abs(exported[0][t] - scale * out[0][t]) for t in middle)
        if best is None or score < best[0]:
            best = (score, lead, out)
        if score == 0.0:
            break
    path = os.path.join(session, "reference.wav")
    write_wav(path, rate, best[2])
    return path, best[1]


def db(x):
    return "-inf (bit-identical)" if x == 0.0 else "%.1f" % (20.0 * math.log10(x))


def compare(session, reference_path):
    """The export against the processor's own render (mono tracks reach the stereo master through Ardour's
    panner: its gain is measured), sample by sample from the first sample."""
    _, exported = read_wav(os.path.join(session, "export.wav"))
    _, reference = read_wav(reference_path)
    lines = []
    for c, out in enumerate(exported):
        ref = reference[min(c, len(reference) - 1)]
        n = min(len(out), len(ref))
        dot = sum(out[i] * ref[i] for i in range(n // 2, n))
        energy = sum(ref[i] * ref[i] for i in range(n // 2, n)) or 1.0
        gain = dot / energy if len(reference) == 1 else 1.0
        residual = [abs(out[i] - gain * ref[i]) for i in range(n)]
        first = max(residual[:8192])
        lines.append("channel %d: peak %s dBFS, residual peak %s dBFS overall, %s dBFS in the first 8192 samples%s"
                     % (c + 1, db(max(abs(v) for v in out[:n])), db(max(residual)), db(first),
                        "" if len(reference) > 1 else " (panner gain %.4f)" % gain))
    return lines


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "prepare":
        prepare(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "input":
        print(region_input(sys.argv[2]))
    elif command == "reference":
        path, lead = reference(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], int(sys.argv[6]))
        print(lead)
    elif command == "compare":
        print("\n".join(compare(sys.argv[2], sys.argv[3])))
