#!/usr/bin/env python3
"""Makes the game's sound effects from noise, tones and envelopes, and writes them as small Ogg
Vorbis files into assets/sounds/.

Every sound is described by the parameters in SOUNDS below and made from seeded random numbers,
so running the script again gives the same samples. The samples are written as a WAV file and
encoded with sox (Debian's sox with libsox-fmt-base, in its repeatable mode so that the file's
stream number is fixed too).

Levels: every effect is normalised to a peak of PEAK (about -1 dBFS, so nothing clips); the sea
loop to SEA_PEAK, well under the effects. How loud each plays against the others is the game's
choice (the GameSound component in assets/scenes/game.json).

Run from anywhere: python3 scripts/make_sounds.py [--out FOLDER]. Uses the standard library and sox."""
import argparse
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

RATE = 22050
PEAK = 10 ** (-1.5 / 20)
SEA_PEAK = 10 ** (-14 / 20)
# Lossy coding moves peaks: a file whose decoded peak passes this is made again, quieter.
PEAK_LIMIT = 10 ** (-1.0 / 20)
QUALITY = "2"  # Vorbis quality: small files, clean enough for short effects


def samples(seconds):
    return int(round(seconds * RATE))


def envelope(n, attack, decay, hold=0.0):
    """A linear attack, a hold and an exponential decay (decay: seconds to fall by 60 dB)."""
    out = []
    a, h = samples(attack), samples(hold)
    rate = math.log(1000.0) / max(decay * RATE, 1.0)
    for i in range(n):
        if i < a:
            out.append(i / max(a, 1))
        elif i < a + h:
            out.append(1.0)
        else:
            out.append(math.exp(-(i - a - h) * rate))
    return out


def noise(n, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(signal, cutoff):
    """One-pole low-pass; `cutoff` in Hz, a number or a function of the sample index."""
    out, y = [], 0.0
    for i, x in enumerate(signal):
        c = cutoff(i) if callable(cutoff) else cutoff
        k = 1.0 - math.exp(-2.0 * math.pi * c / RATE)
        y += k * (x - y)
        out.append(y)
    return out


def highpass(signal, cutoff):
    low = lowpass(signal, cutoff)
    return [x - l for x, l in zip(signal, low)]


def bandpass(signal, centre, q):
    """A biquad band-pass (constant peak gain)."""
    w = 2.0 * math.pi * centre / RATE
    alpha = math.sin(w) / (2.0 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1.0 + alpha, -2.0 * math.cos(w), 1.0 - alpha
    out, x1, x2, y1, y2 = [], 0.0, 0.0, 0.0, 0.0
    for x in signal:
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def tone(n, frequency, shape="sine", phase=0.0):
    """A tone whose frequency (Hz) may be a function of the sample index (a sweep)."""
    out, p = [], phase
    for i in range(n):
        f = frequency(i) if callable(frequency) else frequency
        p += f / RATE
        t = p % 1.0
        if shape == "sine":
            out.append(math.sin(2.0 * math.pi * p))
        elif shape == "triangle":
            out.append(4.0 * abs(t - 0.5) - 1.0)
        else:  # soft square: a sine pushed towards a square
            out.append(math.tanh(3.0 * math.sin(2.0 * math.pi * p)))
    return out


def mix(*parts):
    n = max(len(p) for p, _ in parts)
    out = [0.0] * n
    for part, gain in parts:
        for i, x in enumerate(part):
            out[i] += gain * x
    return out


def shaped(signal, env):
    return [x * e for x, e in zip(signal, env)]


def normalise(signal, peak):
    top = max(abs(x) for x in signal) or 1.0
    return [x * peak / top for x in signal]


def fade_edges(signal, seconds=0.004):
    """Short fades at both ends, so that no sound starts or stops with a click."""
    n = min(samples(seconds), len(signal) // 2)
    out = list(signal)
    for i in range(n):
        out[i] *= i / n
        out[-1 - i] *= i / n
    return out


def loopable(signal, seconds):
    """Folds the last `seconds` over the start with a crossfade, so the sound loops without a seam."""
    n = samples(seconds)
    body, tail = signal[:-n], signal[-n:]
    for i in range(n):
        w = i / n
        body[i] = body[i] * w + tail[i] * (1.0 - w)
    return body


# The sounds. Each maker takes its parameters and a seeded random generator.

def make_click(p, rng):
    n = samples(p["length"])
    body = mix((tone(n, p["pitch"]), 1.0), (highpass(noise(n, rng), 2500.0), p["noise"]))
    return shaped(body, envelope(n, 0.001, p["decay"]))


def make_thunk(p, rng):
    n = samples(p["length"])
    low = tone(n, lambda i: p["pitch"] * (1.0 + 0.6 * math.exp(-i / (0.01 * RATE))))
    clack = bandpass(noise(n, rng), p["clack"], 2.0)
    return mix((shaped(low, envelope(n, 0.002, p["decay"])), 1.0),
               (shaped(clack, envelope(n, 0.001, p["decay"] * 0.4)), p["noise"]))


def make_hiss(p, rng):
    n = samples(p["length"] + p["crossfade"])
    hiss = highpass(noise(n, rng), p["cutoff"])
    crackle = [0.0] * n
    for _ in range(int(p["crackles"] * p["length"])):
        at = rng.randrange(n - samples(0.01))
        size = rng.uniform(0.4, 1.0)
        for j in range(samples(0.006)):
            crackle[at + j] += size * rng.uniform(-1.0, 1.0) * (1.0 - j / samples(0.006))
    flutter = [1.0 + 0.25 * math.sin(2.0 * math.pi * 7.0 * i / RATE) for i in range(n)]
    return loopable(shaped(mix((hiss, 1.0), (crackle, p["crackle"])), flutter), p["crossfade"])


def make_explosion(p, rng):
    n = samples(p["length"])
    thump = tone(n, lambda i: p["low"] + (p["high"] - p["low"]) * math.exp(-i / (p["sweep"] * RATE)))
    thump = shaped(thump, envelope(n, 0.003, p["thump_decay"]))
    rumble = lowpass(noise(n, rng), lambda i: 200.0 + 2400.0 * math.exp(-i / (0.12 * RATE)))
    rumble = shaped(rumble, envelope(n, 0.004, p["rumble_decay"]))
    crackle = [0.0] * n
    for _ in range(p["crackles"]):
        at = int(rng.expovariate(1.0 / (0.18 * RATE)))
        if at >= n - samples(0.02):
            continue
        size = rng.uniform(0.3, 1.0) * math.exp(-at / (0.5 * RATE))
        for j in range(samples(0.012)):
            crackle[at + j] += size * rng.uniform(-1.0, 1.0) * (1.0 - j / samples(0.012))
    crackle = highpass(crackle, 900.0)
    return [math.tanh(1.6 * x) for x in mix((thump, 1.0), (rumble, p["rumble"]), (crackle, p["crackle"]))]


def make_knock(p, rng):
    n = samples(p["length"])
    parts = [(shaped(tone(n, f), envelope(n, 0.0008, d)), g) for f, d, g in p["modes"]]
    parts.append((shaped(bandpass(noise(n, rng), 1800.0, 1.0), envelope(n, 0.0005, 0.015)), p["noise"]))
    return mix(*parts)


def make_splash(p, rng):
    n = samples(p["length"])
    wash = bandpass(noise(n, rng), p["centre"], 0.7)
    wash = shaped(wash, envelope(n, p["attack"], p["decay"]))
    spray = shaped(highpass(noise(n, rng), 3000.0), envelope(n, 0.002, p["decay"] * 0.3))
    bubbles = [0.0] * n
    for _ in range(p["bubbles"]):
        at = rng.randrange(samples(0.05), n - samples(0.08))
        f0 = rng.uniform(500.0, 1400.0)
        m = samples(rng.uniform(0.03, 0.06))
        b = tone(m, lambda i, f0=f0, m=m: f0 * (1.0 + 0.8 * i / m))
        e = envelope(m, 0.002, m / RATE)
        size = rng.uniform(0.2, 0.5) * math.exp(-at / (0.4 * RATE))
        for j in range(m):
            bubbles[at + j] += size * b[j] * e[j]
    return mix((wash, 1.0), (spray, p["spray"]), (bubbles, p["bubble"]))


def make_notes(p, rng):
    """Notes one after another (frequency Hz, start s, length s), each with its own envelope."""
    n = samples(p["length"])
    out = [0.0] * n
    for frequency, start, length in p["notes"]:
        m = samples(length)
        note = mix((tone(m, frequency, p["shape"]), 1.0), (tone(m, frequency * 2.0), 0.25))
        note = shaped(note, envelope(m, 0.006, length * p["ring"], hold=0.02))
        at = samples(start)
        for j in range(min(m, n - at)):
            out[at + j] += note[j]
    return lowpass(out, p["tone"])


def make_sweep(p, rng):
    n = samples(p["length"])
    f0, f1 = p["from"], p["to"]
    body = tone(n, lambda i: f0 + (f1 - f0) * i / n)
    return shaped(body, envelope(n, 0.002, p["decay"]))


def make_sea(p, rng):
    n = samples(p["length"] + p["crossfade"])
    # Brown noise under a slow swell: the sea breathing in long waves.
    brown, y = [], 0.0
    for _ in range(n):
        y = 0.985 * y + rng.uniform(-1.0, 1.0) * 0.1
        brown.append(y)
    body = lowpass(brown, 700.0)
    swell = []
    for i in range(n):
        t = i / RATE
        swell.append(0.55 + 0.3 * math.sin(2.0 * math.pi * t / p["wave"]) +
                     0.15 * math.sin(2.0 * math.pi * t / (p["wave"] * 0.37) + 1.0))
    foam = shaped(bandpass(noise(n, rng), 2200.0, 0.8), [max(0.0, s - 0.6) * 2.0 for s in swell])
    return loopable(mix((shaped(body, swell), 1.0), (foam, p["foam"])), p["crossfade"])


SOUNDS = {
    "tap": (make_click, {"seed": 1, "length": 0.05, "pitch": 1350.0, "noise": 0.35, "decay": 0.035}),
    "placed": (make_thunk, {"seed": 2, "length": 0.2, "pitch": 170.0, "clack": 2200.0, "noise": 0.6,
                            "decay": 0.16}),
    "fuse": (make_hiss, {"seed": 3, "length": 1.0, "crossfade": 0.15, "cutoff": 3500.0, "crackles": 26,
                         "crackle": 2.5}),
    "explosion_1": (make_explosion, {"seed": 4, "length": 1.5, "low": 38.0, "high": 120.0, "sweep": 0.09,
                                     "thump_decay": 0.7, "rumble": 0.9, "rumble_decay": 1.3,
                                     "crackles": 90, "crackle": 1.3}),
    "explosion_2": (make_explosion, {"seed": 5, "length": 1.5, "low": 34.0, "high": 105.0, "sweep": 0.11,
                                     "thump_decay": 0.8, "rumble": 1.0, "rumble_decay": 1.4,
                                     "crackles": 70, "crackle": 1.5}),
    "explosion_3": (make_explosion, {"seed": 6, "length": 1.5, "low": 44.0, "high": 140.0, "sweep": 0.07,
                                     "thump_decay": 0.6, "rumble": 0.8, "rumble_decay": 1.2,
                                     "crackles": 110, "crackle": 1.1}),
    "knock": (make_knock, {"seed": 7, "length": 0.12, "noise": 0.4,
                           "modes": [(520.0, 0.07, 1.0), (890.0, 0.045, 0.6), (1430.0, 0.03, 0.3)]}),
    "splash": (make_splash, {"seed": 8, "length": 1.0, "centre": 900.0, "attack": 0.015, "decay": 0.7,
                             "spray": 0.5, "bubbles": 14, "bubble": 0.8}),
    "tick": (make_click, {"seed": 9, "length": 0.06, "pitch": 2100.0, "noise": 0.5, "decay": 0.03}),
    "win": (make_notes, {"seed": 10, "length": 1.4, "shape": "triangle", "ring": 0.9, "tone": 5000.0,
                         "notes": [(523.25, 0.0, 0.18), (659.25, 0.12, 0.18), (783.99, 0.24, 0.18),
                                   (1046.5, 0.36, 0.9), (783.99, 0.36, 0.9), (659.25, 0.36, 0.9)]}),
    "loss": (make_notes, {"seed": 11, "length": 1.3, "shape": "square", "ring": 0.8, "tone": 1600.0,
                          "notes": [(392.0, 0.0, 0.3), (369.99, 0.28, 0.3), (349.23, 0.56, 0.3),
                                    (329.63, 0.84, 0.45)]}),
    "button": (make_sweep, {"seed": 12, "length": 0.07, "from": 620.0, "to": 980.0, "decay": 0.06}),
    "advert_tick": (make_sweep, {"seed": 13, "length": 0.05, "from": 880.0, "to": 860.0, "decay": 0.04}),
    "sea": (make_sea, {"seed": 14, "length": 8.0, "crossfade": 1.0, "wave": 4.0, "foam": 0.25}),
}
LOOPS = {"fuse", "sea"}


def write_wav(path, signal):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(x * 32767)))))
                                 for x in signal))


def decoded_peak(ogg):
    """The largest sample of the file as the game will decode it, 0..1."""
    report = subprocess.run(["sox", ogg, "-n", "stat"], check=True, capture_output=True, text=True).stderr
    for line in report.splitlines():
        if line.startswith("Maximum amplitude"):
            return float(line.split(":")[1])
    raise RuntimeError(f"sox gave no peak for {ogg}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "sounds"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, (maker, params) in SOUNDS.items():
            signal = maker(params, random.Random(params["seed"]))
            if name not in LOOPS:
                signal = fade_edges(signal)
            signal = normalise(signal, SEA_PEAK if name == "sea" else PEAK)
            wav = os.path.join(work, name + ".wav")
            ogg = os.path.join(args.out, name + ".ogg")
            for _ in range(6):
                write_wav(wav, signal)
                subprocess.run(["sox", "-R", "-V1", wav, "-C", QUALITY, ogg], check=True)
                peak = decoded_peak(ogg)
                if peak <= PEAK_LIMIT:
                    break
                signal = [x * PEAK_LIMIT / peak * 0.97 for x in signal]
            print(f"{ogg}: {len(signal) / RATE:.2f} s, {os.path.getsize(ogg)} bytes, "
                  f"peak {20 * math.log10(peak):.1f} dBFS")


if __name__ == "__main__":
    main()
