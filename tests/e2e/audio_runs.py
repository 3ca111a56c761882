"""Where sound is heard in a recording: the runs of non-silent audio, in seconds.

Usage:
  audio_runs.py raw FILE      16-bit little-endian stereo at 44100 Hz, as SDL's disk driver writes it
  audio_runs.py wav FILE      a WAV sample, for its own run length
Prints one line per run: start end (seconds).
"""
import array
import sys
import wave

WINDOW_S = 0.01        # loudness is measured over 10 ms
THRESHOLD = 300        # peak amplitude that counts as sound (of 32767)
BRIDGE_S = 0.35        # quieter gaps inside one sample do not split it


def runs(samples, channels, rate):
    frame = int(rate * WINDOW_S) * channels
    loud = []
    for start in range(0, len(samples) - frame + 1, frame):
        window = samples[start:start + frame]
        loud.append(max(max(window), -min(window)) >= THRESHOLD)
    found = []
    for i, is_loud in enumerate(loud):
        t = i * WINDOW_S
        if not is_loud:
            continue
        if found and t - found[-1][1] <= BRIDGE_S:
            found[-1][1] = t + WINDOW_S
        else:
            found.append([t, t + WINDOW_S])
    return found


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "raw":
        samples = array.array("h")
        with open(path, "rb") as f:
            data = f.read()
        samples.frombytes(data[: len(data) // 4 * 4])
        if sys.byteorder != "little":
            samples.byteswap()
        result = runs(samples, 2, 44100)
    else:
        with wave.open(path) as w:
            assert w.getsampwidth() == 2
            samples = array.array("h")
            samples.frombytes(w.readframes(w.getnframes()))
            result = runs(samples, w.getnchannels(), w.getframerate())
    for start, end in result:
        print(f"{start:.2f} {end:.2f}")


if __name__ == "__main__":
    main()
