#!/usr/bin/env python3
"""Writes the bitmaps of the guide's example skins (24-bit BMP files).

Run from anywhere: python3 docs/skins/make_bitmaps.py. The files are
committed; run this again only to change them, then regenerate the
pictures (TONMARK_REGENERATE_GOLDEN=1 ctest -R SkinGuide).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def bmp(path, width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += bytes(row - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, path), 'wb') as f:
        f.write(header + info + data)


def panel(x, y):
    # A dark panel with a lighter frame.
    if x < 2 or y < 2 or x >= 118 or y >= 58:
        return (150, 150, 160)
    return (40 + y // 4, 44 + y // 4, 52 + y // 4)


def knob_strip(frames, size):
    # A round knob whose pointer turns frame by frame; pure green around it is
    # the transparent colour.
    import math

    def pixel(x, y):
        f, yy = divmod(y, size)
        cx = cy = (size - 1) / 2
        dx, dy = x - cx, yy - cy
        r = math.hypot(dx, dy)
        if r > size / 2 - 1:
            return (0, 255, 0)
        angle = math.radians(225 - 270 * f / (frames - 1))
        px, py = math.cos(angle), -math.sin(angle)
        along = dx * px + dy * py
        across = abs(dx * py - dy * px)
        if 2 < along < size / 2 - 3 and across < 1.6:
            return (250, 220, 120)
        return (90, 90, 100)
    return pixel


def button(x, y):
    # Two states one above the other: off on top, on below.
    on = y >= 12
    if x == 0 or x == 23 or y % 12 in (0, 11):
        return (20, 20, 20)
    return (230, 60, 40) if on else (70, 30, 30)


def handle(x, y):
    return (200, 200, 210) if 0 < y < 7 else (60, 60, 70)


def folder(name):
    os.makedirs(os.path.join(HERE, name), exist_ok=True)
    return name + '/'


for name in ('background', 'knob', 'slider', 'onoff', 'autodisp', 'constants'):
    bmp(folder(name) + 'panel.bmp', 120, 60, panel)
bmp('knob/knob.bmp', 32, 32 * 16, knob_strip(16, 32))
bmp('slider/handle.bmp', 16, 8, handle)
bmp('onoff/button.bmp', 24, 24, button)
bmp('constants/knob.bmp', 32, 32 * 16, knob_strip(16, 32))


def switch_positions(x, y):
    # Three positions of 24 x 14 one below the other: a lamp lit at the
    # position's place (left, middle, right).
    position, yy = divmod(y, 14)
    if x in (0, 23) or yy in (0, 13):
        return (20, 20, 20)
    lamp = 3 + position * 6
    if lamp <= x < lamp + 6 and 4 <= yy < 10:
        return (250, 220, 120)
    return (70, 70, 80)


def kick_button(x, y):
    # Up above down: the pressed half is darker and shifted by a pixel.
    down = y >= 12
    yy = y % 12
    if x == 0 or x == 23 or yy in (0, 11):
        return (20, 20, 20)
    if down:
        return (60, 90, 150) if yy > 1 else (30, 30, 30)
    return (110, 150, 220) if yy < 10 else (50, 60, 90)


def about_picture(x, y):
    # The about box: a light card with a dark frame.
    if x < 2 or y < 2 or x >= 118 or y >= 58:
        return (30, 30, 40)
    return (70 + y, 80 + y, 110 + y)


def meter(lit):
    # Eight segments of 10 x 10 pixels: green, then yellow, then red.
    def pixel(x, y):
        segment, xx = divmod(x, 10)
        if xx in (0, 9) or y in (0, 9):
            return (10, 10, 10)
        colour = (60, 220, 60) if segment < 5 else (230, 210, 40) if segment < 7 else (240, 50, 40)
        if lit:
            return colour
        return tuple(c // 4 for c in colour)
    return pixel


# The skin selector's example is a plug-in folder of its own holding one
# skin, so that its menu lists the same entries everywhere.
for name in ('update', 'display', 'anydisp', 'optionmenu', 'skinselector/skin', 'vswitch', 'hswitch', 'kick',
             'about', 'vumeter', 'wizard', 'speaker', 'compdisp'):
    bmp(folder(name) + 'panel.bmp', 120, 60, panel)
bmp('update/knob.bmp', 32, 32 * 16, knob_strip(16, 32))
bmp('update/button.bmp', 24, 24, button)
bmp('anydisp/knob.bmp', 32, 32 * 16, knob_strip(16, 32))
bmp('wizard/knob.bmp', 32, 32 * 16, knob_strip(16, 32))
bmp('vswitch/switch.bmp', 24, 42, switch_positions)
bmp('hswitch/switch.bmp', 24, 42, switch_positions)
bmp('kick/kick.bmp', 24, 24, kick_button)
bmp('about/about.bmp', 120, 60, about_picture)
bmp('vumeter/off.bmp', 80, 10, meter(False))
bmp('vumeter/on.bmp', 80, 10, meter(True))
