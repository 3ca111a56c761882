"""Where sound is heard in a recording: the runs of non-silent audio, in seconds.

Usage:
  audio_runs.py raw FILE      16-bit little-endian stereo at 44100 Hz, as SDL's disk driver writes it
  audio_runs.py wav FILE      a WAV sample, for its own run length
Prints one line per run: start end (seconds).

  audio_runs.py record FIFO RAW OPENINGS READY
Records what SDL's disk driver writes into FIFO while the clock opens and closes its audio device:
the driver truncates its file at every opening, so a plain file would keep only the last one.
Each opening's data is laid at the moment the device opened, silence between, into RAW, one
timeline from the device's first opening on; OPENINGS gets one line per opening that wrote
anything, "start end" in seconds of that timeline. READY appears once the FIFO is being waited on.
Runs until SIGTERM, then writes both files once the opening under way, if any, has ended.
"""
import array
import os
import signal
import sys
import time
import wave

RATE = 44100
FRAME_BYTES = 4        # 16-bit stereo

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


class Stop(Exception):
    pass


def record(fifo, raw_path, openings_path, ready_path):
    state = {"waiting": False, "stop": False}

    def on_term(signum, frame):
        state["stop"] = True
        # Blocked until a writer comes: none will. Reading, the data still in the FIFO is kept.
        if state["waiting"]:
            raise Stop

    signal.signal(signal.SIGTERM, on_term)
    timeline = bytearray()
    openings = []
    first = None
    open(ready_path, "w").close()
    while True:
        try:
            state["waiting"] = True
            if state["stop"]:
                break
            fd = os.open(fifo, os.O_RDONLY)
            state["waiting"] = False
        except Stop:
            break
        opened = time.monotonic()
        data = bytearray()
        while True:
            chunk = os.read(fd, 1 << 16)
            if not chunk:
                break
            data += chunk
        os.close(fd)
        if not data:
            continue
        if first is None:
            first = opened
        # Frames of one opening follow each other as the driver wrote them; only where they start
        # comes from the clock, and never before the end of the previous opening.
        at = max(len(timeline), round((opened - first) * RATE) * FRAME_BYTES)
        timeline += bytes(at - len(timeline))
        timeline += data[: len(data) // FRAME_BYTES * FRAME_BYTES]
        openings.append((at / FRAME_BYTES / RATE, len(timeline) / FRAME_BYTES / RATE))
    with open(raw_path, "wb") as f:
        f.write(timeline)
    with open(openings_path, "w") as f:
        for start, end in openings:
            f.write(f"{start:.3f} {end:.3f}\n")


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "record":
        record(path, *sys.argv[3:6])
        return
    if kind == "raw":
        samples = array.array("h")
        with open(path, "rb") as f:
            data = f.read()
        samples.frombytes(data[: len(data) // 4 * 4])
        if sys.byteorder != "little":
            samples.byteswap()
        result = runs(samples, 2, RATE)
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
