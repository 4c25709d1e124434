#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora beside this script, from the cases the tests
use: identity replies, settings answers and acknowledgements as the simulated
instrument sends them, firmware files made with the build's default key and starting
position, settings files as `zelphoran backup` writes them, and demo state files.
Run it again after changing a case; the files are kept in the tree."""
import json, os

here = os.path.dirname(os.path.abspath(__file__))
KEY = b"QvTrmBoxLeNdaWkHuzPyGsFi"   # the build's default firmware key
START = 7                            # and cipher starting position


def write(target, name, data):
    folder = os.path.join(here, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


def pack(payload):
    out, total = [], 0
    for g in range(0, len(payload), 7):
        group = payload[g:g + 7]
        low = 0
        for i, b in enumerate(group):
            out.append(b >> 1)
            low |= (b & 1) << i
            total += b
        out += [0] * (7 - len(group)) + [low]
    return total & 0x7F, out


def frame(counter, command, payload=(), packed=False):
    head = [0xF0, 0x00, 0x20, 0x6B, 0x04, 0x01, counter, len(payload), command]
    if packed:
        checksum, body = pack(list(payload))
        return head + [checksum] + body + [0xF7]
    return head + list(payload) + [0xF7]


def ack(counter, status):
    return frame(counter, 0x04, [status], packed=True)


def reply(member2=0x01, version=(1, 0, 2, 1), device=0x01):
    return [0xF0, 0x7E, device, 0x06, 0x02, 0x00, 0x20, 0x6B, 0x04, 0x00, 0x01, member2, *version, 0xF7]


# MIDI input: message bytes, then the choices taken from the end: stream (0) or one
# message (1), the expected counter, the setting command waited for (index into the nine).
def midi(name, message, one=True, counter=0, setting=0):
    write("fuzz_midi_input", name, list(message) + [1 if one else 0, counter, setting])


midi("identity-reply", reply())
midi("identity-reply-loader", reply(0x03))
midi("identity-reply-other-maker", [0xF0, 0x7E, 0x00, 0x06, 0x02, 0x41, 0x10, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7])
midi("identity-reply-short", reply()[:12] + [0xF7])
midi("setting-answer", frame(3, 0x05, [16]), counter=3, setting=0)
midi("setting-answer-arp", frame(9, 0x25, [1]), setting=8)
midi("ack-accepted", ack(5, 0x00), counter=5)
midi("ack-rejected", ack(1, 0xFE), counter=1)
midi("ack-empty", frame(0, 0x04), counter=0)
midi("ack-garbled", ack(2, 0x42), counter=2)
midi("active-sensing", [0xFE])
midi("stream-reply-and-ack", [0xFE] + reply()[:7] + [0xFE] + reply()[7:] + ack(0, 0x00) + [0x90, 0x40, 0x7F], one=False)
midi("stream-ack-cut", ack(7, 0xFD)[:10] + [0xF8] + ack(7, 0xFD)[10:], one=False, counter=7)
midi("stream-settings", sum((frame(i, c, [v]) for i, (c, v) in enumerate([(0x05, 16), (0x07, 3), (0x0D, 1)])), []), one=False, setting=0)


# Firmware files: byte i of the file is plain byte i XOR KEY[(START + i) mod 24].
def encipher(plain):
    return [b ^ KEY[(START + i) % len(KEY)] for i, b in enumerate(plain)]


image = [(i * 37 + 11) & 0xFF for i in range(100)]
write("fuzz_firmware_file", "valid-100", encipher(list(KEY) + [0x5A] + image))
write("fuzz_firmware_file", "valid-1", encipher(list(KEY) + [0x00, 0x42]))
write("fuzz_firmware_file", "header-only", encipher(list(KEY) + [0x5A]))
write("fuzz_firmware_file", "wrong-key", encipher(list(b"AbcdefghijklmnopqrstuvwX") + [0x5A] + image))
write("fuzz_firmware_file", "plain", list(KEY) + [0x5A] + image)
write("fuzz_firmware_file", "short", encipher(list(KEY[:10])))

# Settings files.
nine = [(0x05, 16), (0x07, 3), (0x09, 2), (0x0B, 0), (0x0D, 1), (0x0F, 1), (0x11, 1), (0x13, 2), (0x25, 0)]
backup = sum((frame(i + 1, c, [v]) for i, (c, v) in enumerate(nine)), [])
write("fuzz_settings_file", "backup", backup)
write("fuzz_settings_file", "one-frame", frame(0, 0x0F, [1]))
write("fuzz_settings_file", "value-out-of-range", frame(0, 0x07, [16]))
write("fuzz_settings_file", "other-maker", [0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7])
write("fuzz_settings_file", "truncated", backup[:-1])

# Message decoder: the messages `monitor` prints.
for name, m in [("identity-request", [0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7]), ("identity-reply", reply()),
                ("setting", frame(1, 0x11, [2])), ("request", frame(2, 0x12)), ("ack", ack(3, 0)),
                ("note-on", [0x90, 0x3C, 0x64]), ("active-sensing", [0xFE]), ("other-sysex", [0xF0, 0x41, 0x10, 0xF7]),
                ("reboot", frame(0, 0x00)), ("start", frame(0, 0x01)), ("end", frame(9, 0x02)),
                ("data", frame(1, 0x03, list(range(28)), packed=True)), ("ack-rejected", ack(4, 0xFE)),
                ("ack-empty", frame(5, 0x04))]:
    write("fuzz_message_decoder", name, m)

# Demo state files.
settings = {"midi-in": 16, "midi-out": 0, "audio-gate": 1, "note-priority": 0, "legato": 0,
            "lfo-retrigger": 1, "velocity-curve": 0, "aftertouch-curve": 0, "arp-hold": 0}
write("fuzz_demo_state", "saved", json.dumps({"settings": settings, "firmware": "1.0.0.9", "inLoader": False}).encode())
write("fuzz_demo_state", "in-loader", json.dumps({"settings": {"legato": 1}, "firmware": "1.0.2.1", "inLoader": True}).encode())
write("fuzz_demo_state", "odd-values", b'{"settings": {"midi-in": 261, "legato": 1e300, "arp-hold": -1, "midi-out": "3"}, "firmware": "1.0.300.1"}')
