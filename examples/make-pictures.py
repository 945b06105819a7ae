#!/usr/bin/env python3
"""Draws the object pictures of objects.lbj: 24 x 24, 24-bit Windows bitmaps.

The pictures are copied over the tiles whole, black background included.
Run it from this folder; it needs nothing but Python 3.
"""

from bmpfile import write_bmp

SIZE = 24


def blank():
    return [[(0, 0, 0)] * SIZE for _ in range(SIZE)]


def player():
    p = blank()
    skin, shirt, legs = (250, 210, 160), (40, 110, 230), (60, 60, 90)
    for y in range(2, 9):  # head
        for x in range(8, 16):
            if (x - 11.5) ** 2 + (y - 5) ** 2 <= 14:
                p[y][x] = skin
    for y in range(9, 16):  # body and arms
        for x in range(5, 19):
            if 8 <= x <= 15 or y in (10, 11):
                p[y][x] = shirt
    for y in range(16, 23):  # legs
        for x in list(range(8, 11)) + list(range(13, 16)):
            p[y][x] = legs
    return p


def coin():
    p = blank()
    for y in range(SIZE):
        for x in range(SIZE):
            d = (x - 11.5) ** 2 + (y - 11.5) ** 2
            if d <= 100:
                p[y][x] = (255, 200, 0) if d > 49 else (255, 235, 90)
    for y in range(7, 17):  # the stroke across its face
        p[y][11] = p[y][12] = (200, 140, 0)
    return p


def spikes():
    p = blank()
    for y in range(6, SIZE):
        for x in range(SIZE):
            tooth = x % 8
            half = (y - 6) * 4 // 18  # each tooth widens towards its foot
            if abs(tooth - 3.5) <= half:
                p[y][x] = (200, 200, 210) if tooth < 4 else (130, 130, 145)
    return p


if __name__ == "__main__":
    write_bmp("player.bmp", player())
    write_bmp("coin.bmp", coin())
    write_bmp("spikes.bmp", spikes())
