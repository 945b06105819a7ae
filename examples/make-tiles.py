#!/usr/bin/env python3
"""Draws tiles.bmp: 256 numbered 16 x 16 tiles, 4 to a row (64 x 1024, 24-bit).

Each tile has a colour of its own (hue by number, lighter and darker rows of hues), a darker
border and its number in a 3 x 5 pixel font, so every tile can be told apart on screen.
Run it from this folder; it needs nothing but Python 3.
"""
import colorsys

from bmpfile import write_bmp

TILE = 16
PER_ROW = 4
COUNT = 256
WIDTH = TILE * PER_ROW
HEIGHT = TILE * ((COUNT + PER_ROW - 1) // PER_ROW)

DIGITS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"],
    "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"],
    "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"],
    "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"],
    "7": ["###", "..#", ".#.", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"],
    "9": ["###", "#.#", "###", "..#", "###"],
}


def tile_colour(n):
    hue = (n * 37 % 256) / 256.0
    value = 0.55 + 0.4 * ((n // 64) % 2)
    saturation = 0.45 + 0.5 * ((n // 16) % 2)
    r, g, b = colorsys.hsv_to_rgb(hue, saturation, value)
    return int(r * 255), int(g * 255), int(b * 255)


def draw():
    pixels = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]
    for n in range(COUNT):
        left, top = (n % PER_ROW) * TILE, (n // PER_ROW) * TILE
        fill = tile_colour(n)
        edge = tuple(c // 2 for c in fill)
        ink = (0, 0, 0) if sum(fill) > 380 else (255, 255, 255)
        for y in range(TILE):
            for x in range(TILE):
                border = x in (0, TILE - 1) or y in (0, TILE - 1)
                pixels[top + y][left + x] = edge if border else fill
        text = str(n)
        x0 = left + (TILE - (4 * len(text) - 1)) // 2
        y0 = top + (TILE - 5) // 2
        for i, digit in enumerate(text):
            for dy, row in enumerate(DIGITS[digit]):
                for dx, mark in enumerate(row):
                    if mark == "#":
                        pixels[y0 + dy][x0 + 4 * i + dx] = ink
    return pixels


if __name__ == "__main__":
    write_bmp("tiles.bmp", draw())
