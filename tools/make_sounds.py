#!/usr/bin/python3
"""Synthesizes the six sounds of sons/ (Python standard library only).

    /usr/bin/python3 tools/make_sounds.py

16-bit PCM, 22050 Hz, mono.  Each sound is scaled so that its peak is -3 dBFS and, except the
click, starts and ends with a short fade so that it never clicks.  The noise uses a fixed seed:
running the script again writes identical files.  Measurements are in tools/README.md.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
PEAK = 10 ** (-3 / 20)          # -3 dBFS
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "sons")
TAU = 2 * math.pi


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(buf, sound, at):
    """Adds sound into buf starting at `at` seconds, growing buf if needed."""
    start = int(at * RATE)
    if len(buf) < start + len(sound):
        buf.extend([0.0] * (start + len(sound) - len(buf)))
    for i, v in enumerate(sound):
        buf[start + i] += v


def bell(freq, seconds, partials, attack=0.002):
    """A struck tone: each partial (ratio, amplitude, decay time) dies away exponentially."""
    n = int(seconds * RATE)
    audible = [p for p in partials if freq * p[0] < 0.45 * RATE]   # nothing above Nyquist
    out = []
    for i in range(n):
        t = i / RATE
        v = 0.0
        for ratio, amp, decay in audible:
            v += amp * math.exp(-t / decay) * math.sin(TAU * freq * ratio * t)
        out.append(v * min(1.0, t / attack))
    return fade(out, 0, 0.03)   # no step where the strike is cut short


def lowpass(samples, cutoff):
    """A one-pole low-pass filter."""
    a = 1 - math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, []
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def fade(samples, fade_in, fade_out):
    n = len(samples)
    a, b = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(a, n) if a else 0):
        samples[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(min(b, n)):
        samples[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / b)
    return samples


def normalise(samples):
    peak = max(abs(v) for v in samples)
    return [v * PEAK / peak for v in samples]


def write(name, samples):
    samples = normalise(samples)
    frames = b"".join(struct.pack("<h", int(round(v * 32767))) for v in samples)
    with wave.open(os.path.join(OUT, name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    print(f"{name:20s} {len(samples) / RATE:5.2f} s")


# ----------------------------------------------------------------------------------------------

def click(rng):
    """A dry wooden tick, 25 ms: a noise burst and a short high knock, no fade."""
    n = int(0.025 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        knock = math.sin(TAU * 1900 * t) * math.exp(-t / 0.004)
        body = math.sin(TAU * 620 * t) * math.exp(-t / 0.007) * 0.6
        noise = (rng.random() * 2 - 1) * math.exp(-t / 0.0015) * 0.8
        out.append(knock + body + noise)
    return out


GLASS = [(1, 1.0, 0.9), (2.0, 0.35, 0.45), (3.0, 0.18, 0.25), (4.2, 0.10, 0.14), (5.4, 0.06, 0.08)]
IRON = [(1, 1.0, 0.55), (2.76, 0.6, 0.30), (5.40, 0.35, 0.16), (8.93, 0.2, 0.08), (0.5, 0.3, 0.7)]
WOOD = [(1, 1.0, 0.16), (3.93, 0.35, 0.05), (10.0, 0.08, 0.015)]


def come_home():
    """Come home: a rising bell arpeggio, E5 G#5 B5 E6, ringing out (1.6 s)."""
    buf = silence(1.6)
    for k, f in enumerate((659.26, 830.61, 987.77, 1318.5)):
        mix_into(buf, bell(f, 1.6 - 0.14 * k, GLASS), 0.14 * k)
    return fade(buf[:int(1.6 * RATE)], 0.003, 0.25)


def gate_alarm():
    """Gate alarm: an iron bell struck hard four times in quick pairs (1.7 s)."""
    buf = silence(1.7)
    for at in (0.0, 0.18, 0.62, 0.80):
        mix_into(buf, bell(392.0, 0.9, IRON), at)
    return fade(buf[:int(1.7 * RATE)], 0.003, 0.3)


def attack_horn(rng):
    """Attack: a war horn, a low call sliding up a fifth, with breath and vibrato (1.9 s)."""
    n = int(1.9 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        # D3 for 0.7 s, a quick slide, then A3 held
        if t < 0.7:
            f = 146.83 * (0.94 + 0.06 * min(1.0, t / 0.12))   # the lip finds the note
        elif t < 0.82:
            f = 146.83 * (1 + 0.5 * (t - 0.7) / 0.12)
        else:
            f = 220.0
        f *= 1 + 0.008 * math.sin(TAU * 5.5 * t) * min(1.0, t / 0.5)
        phase += TAU * f / RATE
        brass = sum(math.sin(h * phase) / h ** 1.1 for h in range(1, 9))
        breath = (rng.random() * 2 - 1) * 0.05
        swell = min(1.0, t / 0.08) * (0.75 + 0.25 * min(1.0, t / 0.9))
        out.append((brass + breath) * swell)
    out = lowpass(out, 1400)
    return fade(out, 0.02, 0.35)


def nightfall():
    """Nightfall: a soft low chord sliding down, A minor to E, with a slow tremolo (1.9 s)."""
    n = int(1.9 * RATE)
    out = []
    phases = [0.0, 0.0, 0.0]
    for i in range(n):
        t = i / RATE
        slide = 2 ** (-(min(1.0, t / 1.2) * 5) / 12)   # down a fourth over 1.2 s
        v = 0.0
        for k, (f, amp) in enumerate(((220.0, 1.0), (261.63, 0.6), (329.63, 0.45))):
            phases[k] += TAU * f * slide / RATE
            v += amp * (math.sin(phases[k]) + 0.2 * math.sin(2 * phases[k]))
        tremolo = 0.85 + 0.15 * math.sin(TAU * 3.0 * t)
        envelope = min(1.0, t / 0.35) * math.exp(-max(0.0, t - 0.9) / 0.8)
        out.append(v * tremolo * envelope)
    return fade(out, 0.01, 0.3)


def end_of_search():
    """End of the search: two bright wooden notes, G5 then C6, and a soft third strike (0.9 s)."""
    buf = silence(0.9)
    mix_into(buf, bell(783.99, 0.6, WOOD), 0.0)
    mix_into(buf, bell(1046.5, 0.7, WOOD), 0.13)
    mix_into(buf, [v * 0.5 for v in bell(1318.5, 0.6, WOOD)], 0.26)
    return fade(buf[:int(0.9 * RATE)], 0.002, 0.15)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(2026)
    write("click.wav", click(rng))
    write("alerte_rentrer.wav", come_home())
    write("alerte_porte.wav", gate_alarm())
    write("alerte_attaque.wav", attack_horn(rng))
    write("nuit.wav", nightfall())
    write("fin_fa.wav", end_of_search())
    return 0


if __name__ == "__main__":
    sys.exit(main())
