#!/usr/bin/env python3
"""Writes the drawings of the eleven card picture styles (one apple, drawn
eleven ways) as SVG; `render` turns them into the JPEG previews."""
import os, random

W, H = 320, 250
here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "card_styles")

def svg(body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
            f'<defs>{defs}</defs>{body}</svg>')

APPLE = "M160 92 C 132 70, 92 84, 94 126 C 96 170, 128 200, 148 196 C 154 195, 158 192, 160 192 C 162 192, 166 195, 172 196 C 192 200, 224 170, 226 126 C 228 84, 188 70, 160 92 Z"
STEM = "M160 92 C 160 80, 163 70, 170 62"
LEAF = "M166 74 C 176 58, 196 56, 204 62 C 196 76, 180 80, 166 74 Z"

def default():
    d = ('<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1E3A8A"/>'
         '<stop offset="1" stop-color="#0F766E"/></linearGradient>')
    b = (f'<rect width="{W}" height="{H}" fill="url(#bg)"/>'
         f'<ellipse cx="160" cy="206" rx="70" ry="10" fill="#000" opacity="0.2"/>'
         f'<path d="{APPLE}" fill="#EF4444"/><path d="{STEM}" stroke="#78350F" stroke-width="6" fill="none" stroke-linecap="round"/>'
         f'<path d="{LEAF}" fill="#22C55E"/>'
         f'<ellipse cx="124" cy="118" rx="10" ry="18" fill="#fff" opacity="0.35" transform="rotate(20 124 118)"/>')
    return svg(b, d)

def gaming():
    lines = "".join(f'<line x1="{x}" y1="170" x2="{160 + (x - 160) * 3}" y2="{H}" stroke="#D946EF" stroke-width="1.5" opacity="0.7"/>' for x in range(0, 330, 32))
    rows = "".join(f'<line x1="0" y1="{y}" x2="{W}" y2="{y}" stroke="#D946EF" stroke-width="1.5" opacity="0.6"/>' for y in (170, 182, 198, 220, 248))
    hearts = "".join(f'<rect x="{14 + i * 22}" y="14" width="16" height="14" rx="3" fill="#F43F5E"/>' for i in range(3))
    # The glow is stacked wide, faint strokes: the SVG renderer draws no filters.
    def glow(path, colour, width):
        return "".join(f'<path d="{path}" fill="none" stroke="{colour}" stroke-width="{width + extra}" '
                       f'stroke-linecap="round" stroke-linejoin="round" opacity="{alpha}"/>'
                       for extra, alpha in ((18, 0.06), (13, 0.08), (9, 0.12), (5, 0.2), (2, 0.35)))
    d = ('<radialGradient id="sun" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#F59E0B" stop-opacity="0.55"/>'
         '<stop offset="0.7" stop-color="#F59E0B" stop-opacity="0.18"/><stop offset="1" stop-color="#F59E0B" stop-opacity="0"/></radialGradient>')
    b = (f'<rect width="{W}" height="{H}" fill="#0B0420"/><rect y="0" width="{W}" height="170" fill="#1E0B3D"/>'
         f'<circle cx="160" cy="170" r="80" fill="url(#sun)"/>{lines}{rows}{hearts}'
         f'<rect x="{W - 96}" y="14" width="82" height="14" rx="3" fill="none" stroke="#22D3EE" stroke-width="2"/>'
         f'<rect x="{W - 94}" y="16" width="56" height="10" rx="2" fill="#22D3EE"/>'
         f'{glow(APPLE, "#22D3EE", 5)}{glow(LEAF, "#A3E635", 4)}{glow(STEM, "#F472B6", 5)}'
         f'<path d="{APPLE}" fill="none" stroke="#22D3EE" stroke-width="5"/>'
         f'<path d="{LEAF}" fill="none" stroke="#A3E635" stroke-width="4"/><path d="{STEM}" stroke="#F472B6" stroke-width="5" fill="none"/>'
         f'<path d="{APPLE}" fill="none" stroke="#CFFAFE" stroke-width="1.5"/>')
    return svg(b, d)

def anime():
    random.seed(3)
    petals = "".join(f'<ellipse cx="{random.randint(0, W)}" cy="{random.randint(0, H)}" rx="7" ry="4" fill="#F9A8D4" '
                     f'transform="rotate({random.randint(0, 180)} 0 0)" opacity="0.9"/>' for _ in range(0))
    petals = "".join(f'<ellipse cx="{x}" cy="{y}" rx="7" ry="4" fill="#F9A8D4" transform="rotate({r} {x} {y})"/>'
                     for x, y, r in [(30, 40, 30), (290, 60, 120), (60, 200, 80), (270, 190, 10), (250, 30, 60), (40, 120, 150)])
    sparks = "".join(f'<path d="M{x} {y - 10} L{x + 3} {y - 3} L{x + 10} {y} L{x + 3} {y + 3} L{x} {y + 10} L{x - 3} {y + 3} L{x - 10} {y} L{x - 3} {y - 3} Z" fill="#fff"/>'
                     for x, y in [(96, 80), (232, 110), (210, 190)])
    d = ('<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#93C5FD"/>'
         '<stop offset="1" stop-color="#FBCFE8"/></linearGradient>')
    b = (f'<rect width="{W}" height="{H}" fill="url(#bg)"/>{petals}'
         f'<path d="{APPLE}" fill="#FB7185" stroke="#4C1D95" stroke-width="3"/>'
         f'<path d="{LEAF}" fill="#4ADE80" stroke="#4C1D95" stroke-width="3"/><path d="{STEM}" stroke="#4C1D95" stroke-width="5" fill="none"/>'
         f'<ellipse cx="140" cy="140" rx="9" ry="14" fill="#1E1B4B"/><ellipse cx="180" cy="140" rx="9" ry="14" fill="#1E1B4B"/>'
         f'<circle cx="143" cy="135" r="4" fill="#fff"/><circle cx="183" cy="135" r="4" fill="#fff"/>'
         f'<ellipse cx="126" cy="160" rx="8" ry="4" fill="#F472B6" opacity="0.7"/><ellipse cx="194" cy="160" rx="8" ry="4" fill="#F472B6" opacity="0.7"/>'
         f'<path d="M152 164 Q160 170 168 164" stroke="#1E1B4B" stroke-width="3" fill="none" stroke-linecap="round"/>{sparks}')
    return svg(b, d)

def animation():
    d = ('<radialGradient id="body" cx="0.38" cy="0.35" r="0.7"><stop offset="0" stop-color="#FCA5A5"/>'
         '<stop offset="0.5" stop-color="#EF4444"/><stop offset="1" stop-color="#991B1B"/></radialGradient>'
         '<radialGradient id="leaf" cx="0.3" cy="0.3" r="0.9"><stop offset="0" stop-color="#BBF7D0"/><stop offset="1" stop-color="#15803D"/></radialGradient>'
         '<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#38BDF8"/><stop offset="1" stop-color="#E0F2FE"/></linearGradient>')
    b = (f'<rect width="{W}" height="{H}" fill="url(#bg)"/><rect y="196" width="{W}" height="54" fill="#FDE68A"/>'
         f'<ellipse cx="160" cy="202" rx="62" ry="12" fill="#92400E" opacity="0.3"/>'
         f'<path d="{APPLE}" fill="url(#body)"/><path d="{STEM}" stroke="#78350F" stroke-width="8" fill="none" stroke-linecap="round"/>'
         f'<path d="{LEAF}" fill="url(#leaf)"/><ellipse cx="128" cy="112" rx="12" ry="20" fill="#fff" opacity="0.6" transform="rotate(25 128 112)"/>'
         f'<circle cx="142" cy="142" r="10" fill="#fff"/><circle cx="178" cy="142" r="10" fill="#fff"/>'
         f'<circle cx="144" cy="144" r="5" fill="#111"/><circle cx="180" cy="144" r="5" fill="#111"/>'
         f'<path d="M148 166 Q160 176 172 166" stroke="#7F1D1D" stroke-width="4" fill="none" stroke-linecap="round"/>')
    return svg(b, d)

def fantasy():
    random.seed(7)
    stars = "".join(f'<circle cx="{random.randint(0, W)}" cy="{random.randint(0, 140)}" r="{random.choice([1, 1, 1.5, 2])}" fill="#FEF3C7"/>' for _ in range(40))
    d = ('<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1E1B4B"/><stop offset="1" stop-color="#6D28D9"/></linearGradient>'
         '<radialGradient id="halo" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FDE68A" stop-opacity="0.8"/><stop offset="1" stop-color="#FDE68A" stop-opacity="0"/></radialGradient>')
    castle = ('<path d="M0 210 L0 170 L30 170 L30 150 L40 140 L50 150 L50 170 L70 170 L70 130 L80 116 L90 130 L90 170 L110 170 L110 210 Z" fill="#0F0A2E"/>'
              '<path d="M230 210 L230 160 L250 160 L250 120 L262 104 L274 120 L274 160 L294 160 L294 140 L304 130 L314 140 L320 140 L320 210 Z" fill="#0F0A2E"/>')
    b = (f'<rect width="{W}" height="{H}" fill="url(#bg)"/>{stars}<circle cx="60" cy="52" r="20" fill="#FEF9C3"/>'
         f'<circle cx="160" cy="140" r="110" fill="url(#halo)"/>{castle}'
         f'<path d="M0 210 L100 210 Q160 176 220 204 L320 204 L320 {H} L0 {H} Z" fill="#0F0A2E"/>'
         f'<path d="{APPLE}" fill="#F59E0B" stroke="#FEF3C7" stroke-width="2"/><path d="{LEAF}" fill="#34D399"/>'
         f'<path d="{STEM}" stroke="#FEF3C7" stroke-width="5" fill="none"/>'
         f'<path d="M120 100 l4 10 l10 4 l-10 4 l-4 10 l-4 -10 l-10 -4 l10 -4 Z" fill="#FEF3C7"/>')
    return svg(b, d)

def realistic():
    d = ('<linearGradient id="wall" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#57534E"/><stop offset="1" stop-color="#1C1917"/></linearGradient>'
         '<linearGradient id="wood" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#A16207"/><stop offset="1" stop-color="#713F12"/></linearGradient>'
         '<radialGradient id="skin" cx="0.35" cy="0.3" r="0.8"><stop offset="0" stop-color="#FECACA"/><stop offset="0.25" stop-color="#DC2626"/>'
         '<stop offset="0.8" stop-color="#7F1D1D"/><stop offset="1" stop-color="#450A0A"/></radialGradient>'
         '<radialGradient id="shadow" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#000" stop-opacity="0.6"/><stop offset="1" stop-color="#000" stop-opacity="0"/></radialGradient>')
    grain = "".join(f'<path d="M0 {y} Q80 {y - 3} 160 {y + 2} T320 {y}" stroke="#451A03" stroke-width="1" fill="none" opacity="0.35"/>' for y in range(196, 250, 9))
    b = (f'<rect width="{W}" height="{H}" fill="url(#wall)"/><rect y="190" width="{W}" height="60" fill="url(#wood)"/>{grain}'
         f'<ellipse cx="176" cy="200" rx="80" ry="14" fill="url(#shadow)"/>'
         f'<path d="{APPLE}" fill="url(#skin)"/><path d="{STEM}" stroke="#3F2A14" stroke-width="5" fill="none" stroke-linecap="round"/>'
         f'<path d="{LEAF}" fill="#3F6212"/><path d="M166 74 C 180 68, 192 64, 204 62" stroke="#1A2E05" stroke-width="1.2" fill="none"/>'
         f'<ellipse cx="126" cy="116" rx="7" ry="14" fill="#fff" opacity="0.45" transform="rotate(25 126 116)"/>')
    return svg(b, d)

def funny():
    b = (f'<rect width="{W}" height="{H}" fill="#FDE047"/>'
         + "".join(f'<circle cx="{x}" cy="{y}" r="14" fill="#FACC15"/>' for x, y in [(30, 30), (290, 40), (40, 210), (280, 200), (160, 24)]) +
         f'<path d="{APPLE}" fill="#F87171" stroke="#7F1D1D" stroke-width="3"/><path d="{LEAF}" fill="#4ADE80" stroke="#14532D" stroke-width="3"/>'
         f'<path d="{STEM}" stroke="#78350F" stroke-width="6" fill="none"/>'
         f'<circle cx="138" cy="132" r="16" fill="#fff" stroke="#111" stroke-width="2"/><circle cx="184" cy="128" r="20" fill="#fff" stroke="#111" stroke-width="2"/>'
         f'<circle cx="144" cy="138" r="7" fill="#111"/><circle cx="178" cy="136" r="9" fill="#111"/>'
         f'<path d="M130 160 Q160 196 192 160 Z" fill="#7F1D1D"/><path d="M150 178 Q160 186 170 178" fill="#FB7185"/>'
         f'<rect x="154" y="160" width="12" height="9" fill="#fff"/>')
    return svg(b)

def comic():
    dots = "".join(f'<circle cx="{x}" cy="{y}" r="3" fill="#F59E0B" opacity="0.6"/>' for x in range(0, W + 1, 12) for y in range(0, H + 1, 12))
    burst = "M250 20 L262 44 L290 36 L276 60 L304 74 L274 80 L282 108 L258 92 L244 116 L238 88 L210 94 L226 70 L204 52 L232 50 Z"
    b = (f'<rect width="{W}" height="{H}" fill="#FEF3C7"/>{dots}'
         f'<path d="{burst}" fill="#EF4444" stroke="#111" stroke-width="4"/>'
         f'<text x="254" y="76" font-family="sans-serif" font-weight="900" font-size="20" text-anchor="middle" fill="#FDE047" stroke="#111" stroke-width="1.5">POW</text>'
         f'<path d="{APPLE}" fill="#DC2626" stroke="#111" stroke-width="6"/><path d="{LEAF}" fill="#22C55E" stroke="#111" stroke-width="5"/>'
         f'<path d="{STEM}" stroke="#111" stroke-width="7" fill="none"/>'
         f'<path d="M118 112 Q124 100 136 96" stroke="#fff" stroke-width="6" fill="none" stroke-linecap="round"/>'
         f'<rect x="10" y="196" width="120" height="40" fill="#fff" stroke="#111" stroke-width="4"/>'
         f'<text x="70" y="223" font-family="sans-serif" font-weight="900" font-size="17" text-anchor="middle" fill="#111">CRUNCH!</text>')
    return svg(b)

def watercolor():
    # Soft edges are radial fades and offset washes: the SVG renderer draws no filters.
    spots = [(60, 60, 60, "#93C5FD"), (270, 70, 70, "#C4B5FD"), (80, 200, 60, "#FDE68A"), (260, 210, 60, "#A7F3D0")]
    d = "".join(f'<radialGradient id="wash{i}" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="{c}" stop-opacity="0.5"/>'
                f'<stop offset="0.6" stop-color="{c}" stop-opacity="0.3"/><stop offset="1" stop-color="{c}" stop-opacity="0"/></radialGradient>'
                for i, (_, _, _, c) in enumerate(spots))
    blobs = "".join(f'<circle cx="{x}" cy="{y}" r="{r + 18}" fill="url(#wash{i})"/>' for i, (x, y, r, _) in enumerate(spots))
    washes = "".join(f'<path d="{APPLE}" fill="#F87171" opacity="0.22" transform="translate({dx} {dy})"/>'
                     for dx, dy in ((-2, -1), (2, 1), (1, -2), (-1, 2)))
    b = (f'<rect width="{W}" height="{H}" fill="#FBF7EF"/>{blobs}'
         f'{washes}<path d="{APPLE}" fill="#F87171" opacity="0.55"/>'
         f'<path d="{APPLE}" fill="#FCA5A5" opacity="0.6" transform="translate(-8 -6)"/>'
         f'<path d="{LEAF}" fill="#6EE7B7" opacity="0.35" transform="translate(1 1)"/><path d="{LEAF}" fill="#6EE7B7" opacity="0.7"/>'
         f'<path d="{STEM}" stroke="#92400E" stroke-width="4" fill="none" opacity="0.8"/>'
         f'<path d="{APPLE}" fill="none" stroke="#B91C1C" stroke-width="1.5" opacity="0.5" transform="translate(3 2)"/>')
    return svg(b, d)

def pixel():
    art = [
        "......bb......",
        ".....b..gg....",
        "......bggg....",
        "...rrrbrrr....",
        "..rrwrrrrrr...",
        ".rrwrrrrrrrr..",
        ".rrrrrrrrrrr..",
        ".rrrrrrrrrrr..",
        ".rrrrrrrrrrd..",
        "..rrrrrrrrd...",
        "..rrrrrrrrd...",
        "...rrr.rrd....",
    ]
    colors = {"r": "#EF4444", "d": "#991B1B", "w": "#FFFFFF", "g": "#22C55E", "b": "#78350F"}
    s = 14
    ox, oy = (W - 14 * s) // 2 + 8, 32
    cells = "".join(f'<rect x="{ox + x * s}" y="{oy + y * s}" width="{s}" height="{s}" fill="{colors[c]}"/>'
                    for y, row in enumerate(art) for x, c in enumerate(row) if c in colors)
    sky = "".join(f'<rect x="{x}" y="{y}" width="8" height="8" fill="#fff" opacity="0.9"/>' for x, y in [(30, 30), (38, 30), (34, 22), (260, 40), (268, 40), (264, 32)])
    b = (f'<rect width="{W}" height="{H}" fill="#312E81"/><rect y="206" width="{W}" height="44" fill="#15803D"/>'
         + "".join(f'<rect x="{x}" y="206" width="16" height="8" fill="#22C55E"/>' for x in range(0, W, 32)) + sky + cells)
    return svg(b)

def minimal():
    b = (f'<rect width="{W}" height="{H}" fill="#F8FAFC"/>'
         f'<path d="{APPLE}" fill="none" stroke="#0F172A" stroke-width="3"/><path d="{STEM}" stroke="#0F172A" stroke-width="3" fill="none"/>'
         f'<path d="{LEAF}" fill="#0F172A"/><circle cx="232" cy="64" r="6" fill="#EF4444"/>')
    return svg(b)

STYLES = {"default": default, "gaming": gaming, "anime": anime, "animation": animation, "fantasy": fantasy,
          "realistic": realistic, "funny": funny, "comic": comic, "watercolor": watercolor, "pixel": pixel,
          "minimal": minimal}

if __name__ == "__main__":
    os.makedirs(out, exist_ok=True)
    for code, draw in STYLES.items():
        with open(os.path.join(out, code + ".svg"), "w") as f:
            f.write(draw())
