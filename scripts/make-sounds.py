#!/usr/bin/env python3
"""Synthesises the game's short sound effects into assets/sounds/ (22050 Hz, mono, 16-bit WAV).

Standard library only. The noise comes from a fixed seed, so running it again writes the same files.
Usage: scripts/make-sounds.py [output folder]
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def envelope(t, length, attack=0.005, release=0.05):
    """A quick rise, then a fall to silence at the end."""
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    fall = min(1.0, (length - t) / release) if release > 0 else 1.0
    return max(0.0, min(rise, fall))


def tone(freq_start, freq_end, length, shape="sine", decay=4.0, volume=0.5):
    """A gliding tone that dies away exponentially."""
    out = []
    phase = 0.0
    n = int(length * RATE)
    for i in range(n):
        t = i / RATE
        f = freq_start + (freq_end - freq_start) * (t / length)
        phase += 2 * math.pi * f / RATE
        if shape == "square":
            v = 1.0 if math.sin(phase) >= 0 else -1.0
            v *= 0.6
        elif shape == "triangle":
            v = 2 / math.pi * math.asin(math.sin(phase))
        else:
            v = math.sin(phase)
        out.append(v * volume * math.exp(-decay * t) * envelope(t, length))
    return out


def noise(length, decay=8.0, volume=0.5, smooth=0.0, seed=1):
    """Noise that dies away; `smooth` (0 to 1) takes the high end off."""
    rng = random.Random(seed)
    out = []
    last = 0.0
    for i in range(int(length * RATE)):
        t = i / RATE
        raw = rng.uniform(-1.0, 1.0)
        last = last * smooth + raw * (1.0 - smooth)
        out.append(last * volume * math.exp(-decay * t) * envelope(t, length, 0.002))
    return out


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def sequence(*notes):
    """Tones one after another: (frequency, seconds) pairs."""
    out = []
    for freq, length in notes:
        out += tone(freq, freq, length, "triangle", decay=3.0, volume=0.45)
    return out


def sounds():
    return {
        # A soft rising whoosh with a chime on top.
        "form_change": mix(noise(0.25, decay=10, volume=0.25, smooth=0.85, seed=2),
                           tone(600, 1200, 0.25, decay=9, volume=0.3)),
        # A heavy low thud.
        "rock_strike": mix(tone(140, 50, 0.35, decay=9, volume=0.7),
                           noise(0.15, decay=30, volume=0.4, smooth=0.7, seed=3)),
        # A flat slap: bright noise, short.
        "paper_strike": noise(0.18, decay=22, volume=0.55, smooth=0.3, seed=4),
        # Two quick metallic snips.
        "scissors_strike": mix(tone(2400, 2000, 0.08, "square", decay=30, volume=0.3),
                               [0.0] * int(0.09 * RATE) + tone(2600, 2100, 0.08, "square", decay=30,
                                                                volume=0.3)),
        # A crumbling crash: long low noise and a thump.
        "wall_break": mix(noise(0.8, decay=4, volume=0.55, smooth=0.8, seed=5),
                          tone(90, 40, 0.4, decay=7, volume=0.5)),
        # A taut twang that drops.
        "rope_snap": mix(tone(900, 200, 0.3, "triangle", decay=10, volume=0.5),
                         noise(0.05, decay=60, volume=0.5, seed=6)),
        # An airy slide upwards.
        "slit_pass": mix(noise(0.4, decay=3, volume=0.3, smooth=0.9, seed=7),
                         tone(300, 700, 0.4, decay=4, volume=0.2)),
        # A short punchy knock.
        "hit": mix(tone(220, 110, 0.15, decay=20, volume=0.6),
                   noise(0.06, decay=50, volume=0.4, smooth=0.5, seed=8)),
        # A rising major arpeggio.
        "win": sequence((523.25, 0.12), (659.25, 0.12), (783.99, 0.12), (1046.5, 0.3)),
        # A falling minor line.
        "lose": sequence((440.0, 0.18), (349.23, 0.18), (261.63, 0.4)),
    }


def write(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.9 / peak)
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767)))
                      for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, samples in sounds().items():
        write(os.path.join(folder, name + ".wav"), samples)
        print(f"{name}.wav: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
