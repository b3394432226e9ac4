#!/usr/bin/env python3
"""Writes the todo list icons: assets/icons/{subjects,languages,general}/<name>.svg.

Each icon is a rounded tile in its own colour with a white line drawing (or,
for the languages, the language's two letters), so it reads on the light
paper look and on the dark ones alike. Run from the repository root:

    python3 assets/artwork/todo_list_icons.py
"""

import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "icons")

# Line drawings on a 24 x 24 grid, stroked white. Each is a list of SVG
# elements without their stroke attributes.
SUBJECTS = {
    "math": ['<path d="M7 5v5M4.5 7.5h5"/>', '<path d="M14.5 7.5h5"/>',
             '<path d="M5 14.5l4 4M9 14.5l-4 4"/>', '<path d="M14.5 15h5M14.5 18h5"/>'],
    "physics": ['<ellipse cx="12" cy="12" rx="8" ry="3.2"/>',
                '<ellipse cx="12" cy="12" rx="8" ry="3.2" transform="rotate(60 12 12)"/>',
                '<ellipse cx="12" cy="12" rx="8" ry="3.2" transform="rotate(120 12 12)"/>',
                '<circle cx="12" cy="12" r="1.3" fill="#fff"/>'],
    "chemistry": ['<path d="M9.5 4h5M10.5 4v5.5L5.5 18a1.6 1.6 0 0 0 1.4 2.2h10.2A1.6 1.6 0 0 0 18.5 18l-5-8.5V4"/>',
                  '<path d="M7.8 14.5h8.4"/>'],
    "biology": ['<path d="M8 3.5c0 5 8 6 8 10.5S8 19 8 20.5"/>', '<path d="M16 3.5c0 5-8 6-8 10.5s8 5 8 6.5"/>',
                '<path d="M9.5 7h5M9.5 17h5"/>'],
    "astronomy": ['<circle cx="12" cy="12.5" r="4.5"/>',
                  '<path d="M5.2 16.8c-2 1.9-2.4 3.3-1.6 3.9 1.5 1.1 7.3-1.9 11.7-6.3s7.2-9.7 6-11c-.7-.7-2.2-.3-4 1.1"/>',
                  '<path d="M5 4.5v3M3.5 6h3"/>'],
    "computer": ['<rect x="3.5" y="4.5" width="17" height="11.5" rx="1.8"/>', '<path d="M9 20h6M12 16v4"/>'],
    "electronic": ['<rect x="7" y="7" width="10" height="10" rx="1.5"/>', '<rect x="10" y="10" width="4" height="4"/>',
                   '<path d="M10 3.5V7M14 3.5V7M10 17v3.5M14 17v3.5M3.5 10H7M3.5 14H7M17 10h3.5M17 14h3.5"/>'],
    "engineering": ['<circle cx="12" cy="12" r="3"/>',
                    '<path d="M12 3.5v3M12 17.5v3M3.5 12h3M17.5 12h3M6 6l2.1 2.1M15.9 15.9L18 18M6 18l2.1-2.1M15.9 8.1L18 6"/>',
                    '<circle cx="12" cy="12" r="6"/>'],
    "medicine": ['<path d="M9.5 4h5v5.5H20v5h-5.5V20h-5v-5.5H4v-5h5.5z"/>'],
    "fitness": ['<path d="M7 12h10"/>', '<rect x="3.5" y="8" width="3.5" height="8" rx="1"/>',
                '<rect x="17" y="8" width="3.5" height="8" rx="1"/>', '<path d="M2 12h1.5M20.5 12H22"/>'],
    "psychology": ['<path d="M8.5 20v-3.2C5.7 15.6 4.5 13.3 4.5 10.6 4.5 6.7 7.7 3.8 11.6 3.8c3.6 0 6.4 2.6 6.8 5.8l1.6 3.1h-1.8V15a2 2 0 0 1-2 2h-1.7v3"/>',
                   '<path d="M11.8 8.2a2.2 2.2 0 1 1 0 4.4 1.2 1.2 0 1 1 0-2.4"/>'],
    "sociology": ['<circle cx="12" cy="7.5" r="2.5"/>', '<circle cx="5.5" cy="10" r="2"/>', '<circle cx="18.5" cy="10" r="2"/>',
                  '<path d="M7.5 19.5v-1.5a4.5 4.5 0 0 1 9 0v1.5"/>', '<path d="M2.5 18.5v-.8a3 3 0 0 1 4.2-2.8M21.5 18.5v-.8a3 3 0 0 0-4.2-2.8"/>'],
    "philosophy": ['<path d="M4 6.5h16L12 3z"/>', '<path d="M6.5 9v8.5M10 9v8.5M14 9v8.5M17.5 9v8.5"/>',
                   '<path d="M4 20.5h16M5 9h14"/>'],
    "religion": ['<rect x="9" y="10" width="6" height="10.5" rx="1"/>', '<path d="M12 10V8.2"/>',
                 '<path d="M12 3.2c1.6 1.6 2.1 2.7 0 5-2.1-2.3-1.6-3.4 0-5z"/>', '<path d="M6 20.5h12"/>'],
    "history": ['<path d="M6.5 4.5h11a2 2 0 0 1 0 4H17v9a2.5 2.5 0 0 1-2.5 2.5h-9a2 2 0 0 1 0-4H7v-9.5a2 2 0 0 0-.5-2z"/>',
                '<path d="M10 9.5h4M10 13h4"/>'],
    "geography": ['<circle cx="12" cy="12" r="8.5"/>', '<ellipse cx="12" cy="12" rx="3.8" ry="8.5"/>',
                  '<path d="M3.5 12h17M5 7.5h14M5 16.5h14"/>'],
    "environment": ['<path d="M5 19c0-8 5-13.5 14-14 0 9-5.5 14-12 14z"/>', '<path d="M5 19c3-4 6-6.5 9-8"/>'],
    "politics": ['<rect x="4.5" y="10.5" width="15" height="9.5" rx="1.2"/>', '<path d="M8.5 10.5l2-6.5 5.5 1.6-1.5 4.9"/>',
                 '<path d="M9 14.5h6"/>'],
    "law": ['<path d="M12 4v16M8 20h8M5 7h14"/>', '<path d="M5 7l-2.5 6a2.5 2.5 0 0 0 5 0z"/>',
            '<path d="M19 7l-2.5 6a2.5 2.5 0 0 0 5 0z"/>'],
    "economics": ['<path d="M4 20h16"/>', '<path d="M6.5 17v-4M10.5 17v-6.5M14.5 17v-3.5M18.5 17V9"/>',
                  '<path d="M5 9.5l4.5-4 4 2.5 5-4M16 4h2.5v2.5"/>'],
    "management": ['<rect x="9" y="3.5" width="6" height="4.5" rx="1"/>', '<rect x="3" y="16" width="6" height="4.5" rx="1"/>',
                   '<rect x="15" y="16" width="6" height="4.5" rx="1"/>', '<path d="M12 8v4M6 16v-4h12v4"/>'],
    "literature": ['<path d="M12 6.5c-2.5-1.8-5.5-2.2-8.5-1.5v13c3-.7 6-.3 8.5 1.5 2.5-1.8 5.5-2.2 8.5-1.5V5c-3-.7-6-.3-8.5 1.5z"/>',
                   '<path d="M12 6.5v13"/>'],
    "art": ['<path d="M12 3.5a8.5 8.5 0 1 0 0 17c1.3 0 1.8-1 1.3-2-.6-1.2.2-2.5 1.6-2.5h2.1a3.5 3.5 0 0 0 3.5-3.5c0-5-3.8-9-8.5-9z"/>',
            '<circle cx="7.5" cy="11" r="1.2" fill="#fff"/>', '<circle cx="10" cy="7" r="1.2" fill="#fff"/>',
            '<circle cx="14.8" cy="7.3" r="1.2" fill="#fff"/>'],
    "design": ['<path d="M12 3l5.5 8.5-5.5 9.5-5.5-9.5z"/>', '<circle cx="12" cy="12" r="1.6"/>', '<path d="M12 3v7.4"/>'],
    "film": ['<rect x="3.5" y="9" width="17" height="11" rx="1.5"/>', '<path d="M3.5 9l15.8-4.8.6 2-15.8 4.8"/>',
             '<path d="M7.5 7.8l2.8 2.4M12.2 6.4l2.8 2.4"/>'],
    "music": ['<path d="M9 18V5.5l10-2v12"/>', '<circle cx="6.5" cy="18" r="2.5"/>', '<circle cx="16.5" cy="15.5" r="2.5"/>'],
    "culinary": ['<path d="M7 3.5v6a2 2 0 0 0 2 2h0a2 2 0 0 0 2-2v-6M9 3.5v17"/>',
                 '<path d="M17 20.5V3.5c-2.2 1-3.5 3.5-3.5 7v2.5H17"/>'],
}

GENERAL = {
    "tasks": ['<rect x="3.5" y="4" width="6" height="6" rx="1.4"/>', '<path d="M5 7l1.3 1.3L8.5 5.8"/>',
              '<rect x="3.5" y="14" width="6" height="6" rx="1.4"/>', '<path d="M12.5 7h8M12.5 17h8"/>'],
    "personal": ['<circle cx="12" cy="8" r="4"/>', '<path d="M4.5 20.5a7.5 7.5 0 0 1 15 0"/>'],
    "work": ['<rect x="3.5" y="7.5" width="17" height="12" rx="2"/>', '<path d="M9 7.5V5.5a1.5 1.5 0 0 1 1.5-1.5h3A1.5 1.5 0 0 1 15 5.5v2"/>',
             '<path d="M3.5 12.5h17"/>'],
    "home": ['<path d="M3.5 11L12 4l8.5 7"/>', '<path d="M6 9v11h12V9"/>', '<path d="M10 20v-5.5h4V20"/>'],
    "shopping": ['<path d="M2.5 4h2.8l2.2 11h10.5l2-7.5H6.3"/>', '<circle cx="9" cy="19" r="1.5"/>', '<circle cx="17" cy="19" r="1.5"/>'],
    "health": ['<path d="M12 20s-8-4.8-8-10.3A4.3 4.3 0 0 1 12 7a4.3 4.3 0 0 1 8 2.7C20 15.2 12 20 12 20z"/>',
               '<path d="M6.5 12h3l1.5-2.5 2 5 1.5-2.5h3"/>'],
    "money": ['<rect x="2.5" y="6" width="19" height="12" rx="2"/>', '<circle cx="12" cy="12" r="3"/>',
              '<path d="M6 9.5v5M18 9.5v5"/>'],
    "travel": ['<path d="M21 4.5c-.9-.9-2.4-.8-3.3.1L14 8.3 5.5 5.8 4 7.3l6.8 4-3.3 3.3-2.8-.4-1.2 1.2 3.4 1.9 1.9 3.4 1.2-1.2-.4-2.8 3.3-3.3 4 6.8 1.5-1.5-2.5-8.5 3.7-3.7c.9-.9 1-2.4.1-3.3z"/>'],
    "ideas": ['<path d="M9 17.5h6M10 20.5h4"/>', '<path d="M9 14.5c-1.8-1.3-3-3.3-3-5.5a6 6 0 0 1 12 0c0 2.2-1.2 4.2-3 5.5v1.5H9z"/>'],
    "exam": ['<rect x="5" y="4.5" width="14" height="16" rx="2"/>', '<path d="M9 4.5V3h6v1.5"/>',
             '<path d="M8.5 10l1.5 1.5 2.5-2.5M8.5 16l1.5 1.5 2.5-2.5M14.5 10.5h2M14.5 16.5h2"/>'],
    "goals": ['<circle cx="12" cy="12" r="8.5"/>', '<circle cx="12" cy="12" r="5"/>', '<circle cx="12" cy="12" r="1.5" fill="#fff"/>',
              '<path d="M12 12l7-7M16.5 4.5H19.5V7.5"/>'],
    "reading": ['<circle cx="6.5" cy="14.5" r="3.5"/>', '<circle cx="17.5" cy="14.5" r="3.5"/>',
                '<path d="M10 14c1.2-1 2.8-1 4 0M3 14l1.5-6.5h2M21 14l-1.5-6.5h-2"/>'],
    "code": ['<path d="M8 7l-5 5 5 5M16 7l5 5-5 5M13.5 4.5l-3 15"/>'],
    "shield": ['<path d="M12 3.5l7.5 3v5.5c0 4.5-3.2 7.5-7.5 9-4.3-1.5-7.5-4.5-7.5-9V6.5z"/>', '<path d="M8.5 12l2.5 2.5 4.5-4.5"/>'],
    "report": ['<path d="M6 3.5h8.5l4 4v13H6z"/>', '<path d="M14 3.5V8h4.5"/>', '<path d="M9 17.5v-3M12 17.5v-5M15 17.5v-2"/>'],
    "together": ['<circle cx="8.5" cy="8" r="3"/>', '<circle cx="16.5" cy="9" r="2.5"/>',
                 '<path d="M3 19.5a5.5 5.5 0 0 1 11 0M14 14.2a4.5 4.5 0 0 1 7 4.3"/>'],
}

LANGUAGES = ["en", "de", "fr", "es", "it", "nl", "sv", "no", "el", "ru", "tr", "ar", "fa", "zh", "ja", "ko"]

# Tile colours, picked in turn; each holds white lines at 4.5:1 or better.
TILES = ["#2563EB", "#7C3AED", "#DB2777", "#DC2626", "#C2410C", "#B45309", "#15803D", "#0F766E", "#0E7490",
         "#4F46E5", "#9333EA", "#BE185D"]


def tile(fill, inner):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
            f'<rect width="24" height="24" rx="6" fill="{fill}"/>{inner}</svg>\n')


def lines(elements):
    # Scaled into the tile's middle so the lines keep clear of its corners.
    body = "".join(elements)
    return ('<g transform="translate(3.6 3.6) scale(0.7)" fill="none" stroke="#fff" stroke-width="2.2" '
            f'stroke-linecap="round" stroke-linejoin="round">{body}</g>')


def letters(code):
    return ('<text x="12" y="16.2" text-anchor="middle" font-family="DejaVu Sans, Inter, sans-serif" '
            f'font-size="10.5" font-weight="700" fill="#fff">{code.upper()}</text>')


def write(folder, name, svg):
    path = os.path.join(ROOT, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name + ".svg"), "w", encoding="utf-8") as out:
        out.write(svg)


def main():
    for i, (name, elements) in enumerate(SUBJECTS.items()):
        write("subjects", name, tile(TILES[i % len(TILES)], lines(elements)))
    for i, code in enumerate(LANGUAGES):
        write("languages", code, tile(TILES[(i * 5) % len(TILES)], letters(code)))
    for i, (name, elements) in enumerate(GENERAL.items()):
        write("general", name, tile(TILES[(i * 7 + 3) % len(TILES)], lines(elements)))


if __name__ == "__main__":
    main()
