#!/usr/bin/python3
"""Draws the demo pack's pictures and videos and writes the content sections of its two manifests.

Run through make-media.sh, which installs what this needs. Everything the demo holds is listed in
the tables below: change them, run the script, rebuild the demo with tools/pack/build-demo.sh and
commit the results.

Pictures are one emoji of the Noto Color Emoji font (drawn at the font's bitmap size and scaled),
large and centred on a soft background, without any word on them; a colour is a swatch of it.
Videos are 320x240 H.264 with AAC sound in MP4: the picture's thing animated, and the word spoken in
Spanish by espeak-ng. A word's first video brings its thing in (it grows and settles); its second
turns and bounces it while the word is written letter by letter.

The manifests keep their "pack" and "texts" sections as they are; every other section is written
from the tables here.
"""

import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ProcessPoolExecutor

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
MEDIA = os.path.join(HERE, "media")
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
TEXT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
EMOJI_SIZE = 109  # the only size the colour bitmaps come in
VOICE = ["espeak-ng", "-v", "es", "-s", "125", "-p", "55"]

VIDEO_W, VIDEO_H, FPS = 320, 240, 12
# The sound: mono AAC. 48 kb/s or more keeps what lies above 5 kHz (the hiss of /s/ and /θ/); every
# clip's decoded peak is at most PEAK_DBFS.
AUDIO_RATE = 22050
AUDIO_BITRATE = "64k"
PEAK_DBFS = -1.0

# ---------------------------------------------------------------------------------------------------
# Content. Each category: name, file stem, emoji, background. Each word: text, file stem, emoji (or
# "#RRGGBB" for a colour swatch), categories, media items. A word's revisions: "r1" in both, "r2" only
# in the second; CHANGED_IN_R2 gives the second revision's differences for words of both.

CATEGORIES = [
    ("animales", "animales", "🐾", "#FFF1E0"),
    ("comida", "comida", "🍽️", "#EEF7E4"),
    ("colores", "colores", "🎨", "#F4F1FA"),
    ("el cuerpo", "cuerpo", "🧍", "#FDEDEF"),
    ("la casa", "casa", "🏠", "#FFF8DC"),
    ("transporte", "transporte", "🚦", "#E6F2FB"),
    ("naturaleza", "naturaleza", "🌳", "#E8F6EF"),
]
CATEGORY_BG = {name: bg for name, _, _, bg in CATEGORIES}

MEDIA_ITEMS = [
    # name, file stem, extra text, spoken text, emoji shown in turn
    ("los animales", "animales", None, "los animales", ["🐱", "🐶", "🐮", "🦁", "🐘"]),
    ("¡a comer!", "comer", None, "¡a comer!", ["🍎", "🍞", "🧀", "🍌", "🍲"]),
    ("el arcoíris", "arcoiris", None, "el arcoíris", ["🌈", "#E53935", "#FDD835", "#43A047", "#1E88E5"]),
    ("a b c", "abecedario", "El abecedario", "a, be, ce", ["A", "B", "C"]),
    ("mi cuerpo", "cuerpo", None, "mi cuerpo", ["✋", "🦶", "👁️", "👃", "👂"]),
    ("¡de viaje!", "viaje", None, "¡de viaje!", ["🚗", "🚆", "✈️", "🚢"]),
]

A, F, C, B, H, T, N = "animales", "comida", "colores", "el cuerpo", "la casa", "transporte", "naturaleza"
ANIMALS, FOOD, RAINBOW, BODY, TRIP = "los animales", "¡a comer!", "el arcoíris", "mi cuerpo", "¡de viaje!"

WORDS = [
    # animals
    ("gato", "gato", "🐱", [A], [ANIMALS], "r1"),
    ("perro", "perro", "🐶", [A], [ANIMALS], "r1"),
    ("pájaro", "pajaro", "🐦", [A], [ANIMALS], "r1"),
    ("pez", "pez", "🐟", [A], [ANIMALS], "r1"),
    ("vaca", "vaca", "🐮", [A], [ANIMALS], "r1"),
    ("oso", "oso", "🐻", [A], [ANIMALS], "r1"),
    ("león", "leon", "🦁", [A], [ANIMALS], "r1"),
    ("ratón", "raton", "🐭", [A], [ANIMALS], "r1"),
    ("conejo", "conejo", "🐰", [A], [ANIMALS], "r1"),
    ("araña", "arana", "🕷️", [A], [ANIMALS], "r1"),
    ("elefante", "elefante", "🐘", [A], [ANIMALS], "r1"),
    ("jirafa", "jirafa", "🦒", [A], [ANIMALS], "r1"),
    ("koala", "koala", "🐨", [A], [ANIMALS], "r1"),
    ("águila", "aguila", "🦅", [A], [ANIMALS], "r1"),
    ("zorro", "zorro", "🦊", [A], [ANIMALS], "r1"),
    ("abeja", "abeja", "🐝", [A], [ANIMALS], "r1"),
    # food
    ("manzana", "manzana", "🍎", [F], [FOOD], "r1"),
    ("pan", "pan", "🍞", [F], [FOOD], "r1"),
    ("queso", "queso", "🧀", [F], [FOOD], "r1"),
    ("leche", "leche", "🥛", [F], [FOOD], "r1"),
    ("huevo", "huevo", "🥚", [F], [FOOD], "r1"),
    ("uva", "uva", "🍇", [F], [FOOD], "r1"),
    ("plátano", "platano", "🍌", [F], [FOOD], "r1"),
    ("limón", "limon", "🍋", [F], [FOOD], "r1"),
    ("piña", "pina", "🍍", [F], [FOOD], "r1"),
    ("sopa", "sopa", "🍲", [F], [FOOD], "r1"),
    ("kiwi", "kiwi", "🥝", [F], [FOOD], "r1"),
    ("ñame", "name", "🍠", [F], [FOOD], "r1"),
    ("zanahoria", "zanahoria", "🥕", [F], [FOOD], "r1"),
    ("helado", "helado", "🍦", [F], [FOOD], "r1"),
    ("tomate", "tomate", "🍅", [F], [FOOD], "r1"),
    # colours
    ("rojo", "rojo", "#E53935", [C], [RAINBOW], "r1"),
    ("azul", "azul", "#1E88E5", [C], [RAINBOW], "r1"),
    ("verde", "verde", "#43A047", [C], [RAINBOW], "r1"),
    ("amarillo", "amarillo", "#FDD835", [C], [RAINBOW], "r1"),
    ("negro", "negro", "#212121", [C], [], "r1"),
    ("blanco", "blanco", "#FFFFFF", [C], [], "r1"),
    ("rosa", "rosa", "#F06292", [C], [], "r1"),
    ("gris", "gris", "#9E9E9E", [C], [], "r1"),
    ("naranja", "naranja", "#FB8C00", [C], [RAINBOW], "r1"),
    ("marrón", "marron", "#795548", [C], [], "r1"),
    # the body
    ("mano", "mano", "✋", [B], [BODY], "r1"),
    ("pie", "pie", "🦶", [B], [BODY], "r1"),
    ("ojo", "ojo", "👁️", [B], [BODY], "r1"),
    ("nariz", "nariz", "👃", [B], [BODY], "r1"),
    ("boca", "boca", "👄", [B], [BODY], "r1"),
    ("oreja", "oreja", "👂", [B], [BODY], "r1"),
    ("diente", "diente", "🦷", [B], [BODY], "r1"),
    # the house
    ("casa", "casa", "🏠", [H], [], "r1"),
    ("cama", "cama", "🛏️", [H], [], "r1"),
    ("silla", "silla", "🪑", [H], [], "r1"),
    ("sofá", "sofa", "🛋️", [H], [], "r1"),
    ("puerta", "puerta", "🚪", [H], [], "r1"),
    ("llave", "llave", "🔑", [H], [], "r1"),
    ("jabón", "jabon", "🧼", [H], [], "r1"),
    ("vela", "vela", "🕯️", [H], [], "r1"),
    ("reloj", "reloj", "⏰", [H], [], "r1"),
    # transport
    ("coche", "coche", "🚗", [T], [TRIP], "r1"),
    ("tren", "tren", "🚆", [T], [TRIP], "r1"),
    ("avión", "avion", "✈️", [T], [TRIP], "r1"),
    ("barco", "barco", "🚢", [T], [TRIP], "r1"),
    ("bicicleta", "bicicleta", "🚲", [T], [TRIP], "r1"),
    ("autobús", "autobus", "🚌", [T], [TRIP], "r1"),
    # nature
    ("árbol", "arbol", "🌳", [N], [], "r1"),
    ("flor", "flor", "🌸", [N], [], "r1"),
    ("sol", "sol", "☀️", [N], [], "r1"),
    ("luna", "luna", "🌙", [N], [], "r1"),
    ("nube", "nube", "☁️", [N], [], "r1"),
    ("isla", "isla", "🏝️", [N], [], "r1"),
    # added in revision 2
    ("tortuga", "tortuga", "🐢", [A], [ANIMALS], "r2"),
    ("búho", "buho", "🦉", [A], [ANIMALS], "r2"),
    ("fresa", "fresa", "🍓", [F], [FOOD], "r2"),
    ("morado", "morado", "#8E24AA", [C], [RAINBOW], "r2"),
    ("yoyó", "yoyo", "🪀", [H], [], "r2"),
]

# The second revision's changes to words of both: a new picture (and its videos), more links.
CHANGED_IN_R2 = {
    "gato": {"emoji": "🐈", "stem": "gato-r2"},
    "perro": {"emoji": "🐕", "stem": "perro-r2"},
    "abeja": {"categories": [A, N]},
    "sol": {"mediaItems": [RAINBOW]},
}

LETTERS = list("abcdefghijklmnopqrstuvwxyz")
ACCENTED = [("á", "a_acute", "a"), ("é", "e_acute", "e"), ("í", "i_acute", "i"), ("ñ", "n_tilde", "n"),
            ("ó", "o_acute", "o"), ("ú", "u_acute", "u")]
LETTER_ORDER = ["a", "á", "b", "c", "d", "e", "é", "f", "g", "h", "i", "í", "j", "k", "l", "m", "n", "ñ",
                "o", "ó", "p", "q", "r", "s", "t", "u", "ú", "v", "w", "x", "y", "z"]
LETTER_COLOURS = ["#E53935", "#FB8C00", "#F9A825", "#43A047", "#00897B", "#1E88E5", "#3949AB", "#8E24AA",
                  "#D81B60"]

GROUPS = [
    ("formas", "#F3EEFB", [("círculo", "circulo", "🟠"), ("cuadrado", "cuadrado", "🟦"),
                            ("triángulo", "triangulo", "🔺"), ("estrella", "estrella", "⭐"),
                            ("corazón", "corazon", "❤️"), ("rombo", "rombo", "🔷")]),
    ("números", "#EAF4FB", [("uno", "uno", "1️⃣"), ("dos", "dos", "2️⃣"), ("tres", "tres", "3️⃣"),
                             ("cuatro", "cuatro", "4️⃣"), ("cinco", "cinco", "5️⃣")]),
    ("música", "#FFF3E6", [("guitarra", "guitarra", "🎸"), ("tambor", "tambor", "🥁"),
                           ("trompeta", "trompeta", "🎺"), ("piano", "piano", "🎹"), ("violín", "violin", "🎻")]),
]

# ---------------------------------------------------------------------------------------------------
# Drawing.

_emoji_font = None
_emoji_cache = {}


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def emoji_image(emoji):
    """The emoji's colour bitmap cropped to its ink, RGBA."""
    global _emoji_font
    if emoji not in _emoji_cache:
        if _emoji_font is None:
            _emoji_font = ImageFont.truetype(EMOJI_FONT, EMOJI_SIZE)
        canvas = Image.new("RGBA", (EMOJI_SIZE + 60, EMOJI_SIZE + 60), (0, 0, 0, 0))
        ImageDraw.Draw(canvas).text((20, 20), emoji, font=_emoji_font, embedded_color=True)
        box = canvas.getbbox()
        if box is None:
            raise SystemExit(f"make-media.py: the emoji font has no picture for {emoji!r}")
        # The font's colour bitmaps come out premultiplied by their alpha; composited as they are,
        # every soft edge pixel would be darkened twice (a dark fringe on a light background).
        straight = Image.frombytes("RGBa", canvas.size, canvas.tobytes()).convert("RGBA")
        _emoji_cache[emoji] = straight.crop(box)
    return _emoji_cache[emoji]


def swatch_image(colour, size=128):
    """A rounded square of the colour with a soft edge, so white shows on a light background."""
    scale = 4
    big = Image.new("RGBA", (size * scale, size * scale), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    edge = tuple(max(0, c - 40) for c in rgb(colour))
    d.rounded_rectangle([0, 0, size * scale - 1, size * scale - 1], radius=28 * scale, fill=edge + (255,))
    d.rounded_rectangle([5 * scale, 5 * scale, (size - 5) * scale - 1, (size - 5) * scale - 1], radius=23 * scale,
                        fill=rgb(colour) + (255,))
    return big.resize((size, size), Image.LANCZOS)


def letter_image(text, colour, size=320):
    """Letters drawn large (they are scaled down, never up) with a soft shadow."""
    font = ImageFont.truetype(TEXT_FONT, size)
    canvas = Image.new("RGBA", (size * len(text) + size, size * 2), (0, 0, 0, 0))
    d = ImageDraw.Draw(canvas)
    shadow = size // 40
    d.text((size // 4 + shadow, size // 4 + shadow), text, font=font,
           fill=tuple(max(0, c - 60) for c in rgb(colour)) + (70,))
    d.text((size // 4, size // 4), text, font=font, fill=rgb(colour) + (255,))
    return canvas.crop(canvas.getbbox())


def thing_image(thing):
    """A thing is an emoji, a "#RRGGBB" swatch or "L:text" letters in a colour."""
    if thing.startswith("#"):
        return swatch_image(thing)
    if thing.startswith("L:"):
        _, colour, text = thing.split(":", 2)
        return letter_image(text, colour)
    return emoji_image(thing)


def fit(image, box_w, box_h):
    """The image scaled to fit box_w x box_h, aspect kept."""
    scale = min(box_w / image.width, box_h / image.height)
    return image.resize((max(1, round(image.width * scale)), max(1, round(image.height * scale))), Image.LANCZOS)


def background(w, h, colour):
    """A soft background: the colour with a lighter disc behind the centre."""
    base = rgb(colour)
    light = tuple(min(255, c + (255 - c) // 2 + 10) for c in base)
    scale = 2
    im = Image.new("RGB", (w * scale, h * scale), base)
    r = int(min(w, h) * 0.44 * scale)
    cx, cy = w * scale // 2, h * scale // 2
    ImageDraw.Draw(im).ellipse([cx - r, cy - r, cx + r, cy + r], fill=light)
    return im.resize((w, h), Image.LANCZOS)


def compose(w, h, colour, things, fill=0.72):
    """One thing (or a row of several) centred large on the soft background."""
    im = background(w, h, colour).convert("RGBA")
    pictures = [thing_image(t) for t in things]
    if len(pictures) == 1:
        p = fit(pictures[0], w * fill, h * fill)
        im.alpha_composite(p, ((w - p.width) // 2, (h - p.height) // 2))
    else:  # one row of up to three, else two rows, each centred
        rows = [pictures] if len(pictures) <= 3 else [pictures[:(len(pictures) + 1) // 2],
                                                      pictures[(len(pictures) + 1) // 2:]]
        widest = max(len(r) for r in rows)
        cell = min(w * 0.84 / widest, h * 0.8 / len(rows))
        for r, row in enumerate(rows):
            cy = h / 2 + (r - (len(rows) - 1) / 2) * cell
            x0 = (w - cell * len(row)) / 2
            for k, p in enumerate(row):
                q = fit(p, cell * 0.86, cell * 0.86)
                im.alpha_composite(q, (int(x0 + cell * (k + 0.5) - q.width / 2), int(cy - q.height / 2)))
    return im.convert("RGB")


def save_png(image, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # A palette of 256 colours is plenty over a flat background and keeps the files small.
    image.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(path, optimize=True)


# ---------------------------------------------------------------------------------------------------
# Videos: frames drawn here, piped to ffmpeg with the spoken word.

def ease_out_back(t):
    c1 = 1.70158
    c3 = c1 + 1
    return 1 + c3 * (t - 1) ** 3 + c1 * (t - 1) ** 2


def clamp01(t):
    return max(0.0, min(1.0, t))


def spoken(text, delay, scratch, name):
    wav = os.path.join(scratch, name + ".wav")
    subprocess.run(VOICE + ["-w", wav, text], check=True)
    return wav, delay


def wav_peak(wav):
    """The loudest sample of a 16-bit PCM file, 0 to 1."""
    with wave.open(wav, "rb") as f:
        if f.getsampwidth() != 2:
            raise SystemExit(f"make-media.py: {wav} is not 16-bit PCM")
        samples = array.array("h", f.readframes(f.getnframes()))
    if sys.byteorder == "big":
        samples.byteswap()
    return max((abs(v) for v in samples), default=0) / 32768.0


def decoded_peak(path):
    """The loudest sample of the file's sound as a player decodes it (AAC can overshoot its input)."""
    out = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path, "-map", "0:a", "-f", "f32le",
                          "-acodec", "pcm_f32le", "-"], check=True, capture_output=True).stdout
    samples = array.array("f", out)
    if sys.byteorder == "big":
        samples.byteswap()
    return max((abs(v) for v in samples), default=0.0)


def encode_sound(audio, duration, scratch, name):
    """The spoken word as AAC in M4A, delayed, padded to the clip's length and normalised so that its
    decoded peak is at most PEAK_DBFS."""
    wav, delay = audio
    limit = 10 ** (PEAK_DBFS / 20)
    gain = 10 ** ((PEAK_DBFS - 1.0) / 20) / max(wav_peak(wav), 1e-6)
    m4a = os.path.join(scratch, name + ".m4a")
    for _ in range(6):
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", wav,
                        "-af", f"adelay={int(delay * 1000)}:all=1,apad,atrim=0:{duration},"
                               f"aresample={AUDIO_RATE},volume={gain:.6f}",
                        "-c:a", "aac", "-b:a", AUDIO_BITRATE, "-ac", "1", "-ar", str(AUDIO_RATE), m4a], check=True)
        peak = decoded_peak(m4a)
        if peak <= limit:
            return m4a
        gain *= 10 ** ((PEAK_DBFS - 0.5) / 20) / peak
    raise SystemExit(f"make-media.py: the sound of {name} stays above {PEAK_DBFS} dBFS")


def encode(frames, path, audio, duration):
    """Writes frames (PIL RGB images) as H.264 with the spoken audio as AAC, in MP4."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    sound = encode_sound(audio, duration, os.path.dirname(audio[0]), os.path.basename(path))
    cmd = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
           "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", f"{VIDEO_W}x{VIDEO_H}", "-r", str(FPS), "-i", "-",
           "-i", sound,
           "-map", "0:v", "-map", "1:a", "-t", f"{duration}",
           "-c:v", "libx264", "-preset", "veryslow", "-crf", "31", "-tune", "animation",
           "-pix_fmt", "yuv420p", "-g", "300", "-bf", "3",
           "-c:a", "copy",
           "-movflags", "+faststart", path]
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    for frame in frames:
        proc.stdin.write(frame.tobytes())
    proc.stdin.close()
    if proc.wait() != 0:
        raise SystemExit(f"make-media.py: ffmpeg failed on {path}")


def place(canvas, picture, cx, cy, scale, angle=0.0):
    p = picture
    if scale <= 0.01:
        return
    p = p.resize((max(1, int(p.width * scale)), max(1, int(p.height * scale))), Image.BILINEAR)
    if angle:
        p = p.rotate(angle, resample=Image.BICUBIC, expand=True)
    canvas.alpha_composite(p, (int(cx - p.width / 2), int(cy - p.height / 2)))


def video_arrive(path, thing, colour, say, scratch):
    """The thing comes in from the left, small, grows past its size and settles; then it is said."""
    duration = 2.5
    bg = background(VIDEO_W, VIDEO_H, colour).convert("RGBA")
    picture = fit(thing_image(thing), 150, 150)
    frames = []
    for i in range(int(duration * FPS)):
        t = i / FPS
        come = clamp01(t / 0.6)
        grow = ease_out_back(clamp01((t - 0.45) / 0.65))
        x = 50 + (VIDEO_W / 2 - 50) * (1 - (1 - come) ** 3)
        scale = 0.35 + 0.65 * grow
        frame = bg.copy()
        place(frame, picture, x, VIDEO_H / 2, scale)
        frames.append(frame.convert("RGB"))
    encode(frames, path, spoken(say, 1.05, scratch, os.path.basename(path)), duration)


def video_spell(path, thing, colour, word, scratch):
    """The thing turns round once and bounces while the word is written below it, letter by letter."""
    letters = list(word)
    step = 0.22
    written = 0.3 + step * len(letters)
    duration = round(max(2.6, written + 1.2), 2)
    bg = background(VIDEO_W, VIDEO_H, colour).convert("RGBA")
    picture = fit(thing_image(thing), 120, 120)
    font = ImageFont.truetype(TEXT_FONT, 34 if len(word) <= 8 else 28)
    ink = (60, 60, 70)
    frames = []
    full_w = ImageDraw.Draw(bg).textlength(word, font=font)
    for i in range(int(duration * FPS)):
        t = i / FPS
        frame = bg.copy()
        turn = clamp01(t / 1.0)
        angle = 360 * (1 - (1 - turn) ** 2) if turn < 1 else 0.0
        bounce = abs(math.sin(math.pi * t * 1.6)) * 18 * max(0.0, 1 - t / duration)
        place(frame, picture, VIDEO_W / 2, 92 - bounce, 1.0, angle)
        shown = min(len(letters), max(0, int((t - 0.3) / step) + 1)) if t >= 0.3 else 0
        if shown:
            d = ImageDraw.Draw(frame)
            d.text(((VIDEO_W - full_w) / 2, 178), "".join(letters[:shown]), font=font, fill=ink)
        frames.append(frame.convert("RGB"))
    encode(frames, path, spoken(word, written + 0.05, scratch, os.path.basename(path)), duration)


def video_parade(path, things, colour, say, scratch):
    """Several things come in one after another into a row; then the name is said."""
    duration = 3.0
    bg = background(VIDEO_W, VIDEO_H, colour).convert("RGBA")
    n = len(things)
    size = min(110, int(VIDEO_W * 0.85 / n))
    pictures = [fit(thing_image(t), size, size) for t in things]
    cell = VIDEO_W * 0.9 / n
    frames = []
    for i in range(int(duration * FPS)):
        t = i / FPS
        frame = bg.copy()
        for k, p in enumerate(pictures):
            s = ease_out_back(clamp01((t - 0.3 * k) / 0.45))
            place(frame, p, VIDEO_W * 0.05 + cell * (k + 0.5), VIDEO_H / 2, s)
        frames.append(frame.convert("RGB"))
    encode(frames, path, spoken(say, 0.3 * n + 0.3, scratch, os.path.basename(path)), duration)


# ---------------------------------------------------------------------------------------------------
# Jobs.

def word_revisions():
    """(revision, text, stem, thing, categories, media items) for every word of each revision."""
    out = {1: [], 2: []}
    for text, stem, thing, categories, items, since in WORDS:
        if since == "r1":
            out[1].append((text, stem, thing, categories, items))
        change = CHANGED_IN_R2.get(text, {})
        out[2].append((text, change.get("stem", stem), change.get("emoji", thing),
                       change.get("categories", categories), change.get("mediaItems", items)))
    return out


def jobs():
    """Every file to make: (function name, arguments)."""
    todo = []
    seen = set()
    for revision, words in word_revisions().items():
        for text, stem, thing, categories, _ in words:
            if stem in seen:
                continue
            seen.add(stem)
            colour = CATEGORY_BG[categories[0]]
            todo.append(("picture", (f"words/{stem}.png", 320, 240, colour, [thing])))
            todo.append(("arrive", (f"words/{stem}.mp4", thing, colour, text)))
            todo.append(("spell", (f"words/{stem}-2.mp4", thing, colour, text)))
    for i, name in enumerate(LETTER_ORDER):
        colour = LETTER_COLOURS[i % len(LETTER_COLOURS)]
        todo.append(("picture", (f"letters/{letter_file(name)}.png", 400, 400, "#F2F6FC",
                                 [f"L:{colour}:{name.upper()}{name}"], 0.62)))
    for name, stem, emoji, colour in CATEGORIES:
        todo.append(("picture", (f"categories/{stem}.png", 240, 240, colour, [emoji])))
    for name, stem, extra, say, things in MEDIA_ITEMS:
        shown = [t if (len(t) > 1 or not t.isalpha()) else f"L:#1E88E5:{t}" for t in things]
        todo.append(("parade", (f"mediaitems/{stem}.mp4", shown, "#FFFBEA", say)))
    for group, colour, members in GROUPS:
        for name, stem, emoji in members:
            todo.append(("picture", (f"groups/{stem}.png", 320, 240, colour, [emoji])))
            todo.append(("arrive", (f"groups/{stem}.mp4", emoji, colour, name)))
    todo.append(("picture", ("root/packlist.png", 128, 128, "#E3F2FD", ["📖"], 0.74)))
    todo.append(("picture", ("root/home-1.png", 480, 270, "#E3F2FD", ["🐱", "🍎", "🚗", "🌳", "🏠"])))
    todo.append(("picture", ("root/home-2.png", 480, 270, "#E8F5E9", ["🐢", "🦉", "🍓", "#8E24AA", "🪀"])))
    todo.append(("picture", ("root/hint.png", 480, 270, "#FFFDE7", ["⌨️"], 0.6)))
    return todo


def letter_file(name):
    for letter, stem, _ in ACCENTED:
        if letter == name:
            return stem
    return name


def run(job):
    kind, args = job
    scratch = tempfile.mkdtemp(prefix="make-media-")
    try:
        if kind == "picture":
            rel, w, h, colour, things, *fill = args
            save_png(compose(w, h, colour, things, *fill), os.path.join(MEDIA, rel))
        elif kind == "arrive":
            rel, thing, colour, say = args
            video_arrive(os.path.join(MEDIA, rel), thing, colour, say, scratch)
        elif kind == "spell":
            rel, thing, colour, word = args
            video_spell(os.path.join(MEDIA, rel), thing, colour, word, scratch)
        elif kind == "parade":
            rel, things, colour, say = args
            video_parade(os.path.join(MEDIA, rel), things, colour, say, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return args[0]


# ---------------------------------------------------------------------------------------------------
# Manifests.

def manifest_sections(revision):
    words = []
    for text, stem, _, categories, items in word_revisions()[revision]:
        words.append({
            "text": text,
            "picture": f"media/words/{stem}.png",
            "videos": [f"media/words/{stem}.mp4", f"media/words/{stem}-2.mp4"],
            "categories": categories,
            "mediaItems": items,
        })
    letters = []
    for name in LETTER_ORDER:
        entry = {"name": name, "picture": f"media/letters/{letter_file(name)}.png"}
        for letter, _, base in ACCENTED:
            if letter == name:
                entry["baseLetter"] = base
        letters.append(entry)
    media_items = []
    for name, stem, extra, _, _ in MEDIA_ITEMS:
        entry = {"name": name, "video": f"media/mediaitems/{stem}.mp4"}
        if extra:
            entry["text"] = extra
        media_items.append(entry)
    return {
        "listPicture": "media/root/packlist.png",
        "homePictures": [f"media/root/home-{revision}.png", "media/root/hint.png"],
        "letters": letters,
        "categories": [{"name": n, "picture": f"media/categories/{s}.png"} for n, s, _, _ in CATEGORIES],
        "mediaItems": media_items,
        "words": words,
        "itemGroups": [{"name": g, "members": [{"name": n, "picture": f"media/groups/{s}.png",
                                                "video": f"media/groups/{s}.mp4"} for n, s, _ in members]}
                       for g, _, members in GROUPS],
    }


def write_manifest(revision):
    path = os.path.join(HERE, f"manifest-r{revision}.json")
    with open(path, encoding="utf-8") as f:
        manifest = json.load(f)
    sections = manifest_sections(revision)
    out = {}
    for key in manifest:  # the existing order, with the content sections replaced
        out[key] = sections.pop(key, manifest[key])
    out.update(sections)
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(out, indent=2, ensure_ascii=False) + "\n")


def main():
    only_manifests = "--manifests-only" in sys.argv[1:]
    for revision in (1, 2):
        write_manifest(revision)
    if only_manifests:
        return
    for kind in ("words", "letters", "categories", "mediaitems", "groups", "root"):
        shutil.rmtree(os.path.join(MEDIA, kind), ignore_errors=True)
    todo = jobs()
    workers = int(os.environ.get("MAKE_MEDIA_JOBS", "4"))
    with ProcessPoolExecutor(max_workers=workers) as pool:
        for done, rel in enumerate(pool.map(run, todo), 1):
            if done % 50 == 0 or done == len(todo):
                print(f"make-media.py: {done} of {len(todo)} files made (last {rel})", flush=True)


if __name__ == "__main__":
    main()
