#!/usr/bin/env python3
"""Writes the answer and completion sounds (short 16-bit mono PCM WAV files)
into assets/sounds: `python3 assets/artwork/make_sounds.py`."""
import math
import pathlib
import random
import struct
import wave

RATE = 22050
OUT = pathlib.Path(__file__).resolve().parent.parent / "sounds"


def tone(freqs, dur, vol=0.5, decay=6.0, shape="sine"):
    out = []
    for i in range(int(RATE * dur)):
        t = i / RATE
        env = math.exp(-decay * t) * min(1.0, t * 200)
        v = 0.0
        for f in freqs:
            v += math.sin(2 * math.pi * f * t)
            if shape == "soft":
                v += 0.3 * math.sin(4 * math.pi * f * t)
        out.append(vol * env * v / len(freqs))
    return out


def thud(dur, vol=0.6):
    random.seed(3)
    out, prev = [], 0.0
    for i in range(int(RATE * dur)):
        t = i / RATE
        prev = 0.9 * prev + 0.1 * (random.random() * 2 - 1)
        out.append(vol * math.exp(-18 * t) * (prev * 3 + 0.5 * math.sin(2 * math.pi * 110 * t)))
    return out


def write(name, samples):
    with wave.open(str(OUT / name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 32000)) for s in samples))


if __name__ == "__main__":
    OUT.mkdir(exist_ok=True)
    write("correct.wav", tone([880], 0.09, decay=10) + tone([1318.5], 0.22, decay=9))
    write("incorrect.wav", tone([196, 207.7], 0.32, vol=0.55, decay=7, shape="soft"))
    write("paper_correct.wav",
          tone([1046.5], 0.05, vol=0.35, decay=30, shape="soft") + tone([1568], 0.16, vol=0.35, decay=16, shape="soft"))
    write("paper_incorrect.wav", thud(0.22))
    write("completion.wav",
          tone([523.25], 0.14, decay=5) + tone([659.25], 0.14, decay=5) + tone([783.99], 0.14, decay=5)
          + tone([1046.5, 523.25], 0.6, decay=3.5))
    # The focus alarm: three bright double beeps.
    beep = tone([1760, 880], 0.12, vol=0.6, decay=4) + [0.0] * int(RATE * 0.06)
    pair = beep + beep + [0.0] * int(RATE * 0.22)
    write("focus_alarm.wav", pair * 3)
