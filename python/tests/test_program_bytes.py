"""The package gives the program's bytes: every operation word, every depth,
the exports' distortion and noise, rescale and paste."""

from __future__ import annotations

import pytest

import bmpfx
from conftest import BIT_FIELDS, FILES, RLE8, SUNRISE

# Each operation word, and the named function that runs it.
OPERATIONS = [
    ("distort=0", lambda im: bmpfx.distort(im, 0)),
    ("distort=1", lambda im: bmpfx.distort(im, 1)),
    ("sample=bilinear distort=2", lambda im: bmpfx.distort(im, 2, sample="bilinear")),
    ("sample=bilinear resize=1.5,0.75", lambda im: bmpfx.resize(im, 1.5, 0.75, sample="bilinear")),
    ("resize=0.5,0.5", lambda im: bmpfx.resize(im, 0.5, 0.5)),
    ("rescale=P,50", lambda im: bmpfx.rescale(im, "P", 50)),
    ("rescale=f,40", lambda im: bmpfx.rescale(im, "f", 40)),
    ("sample=bilinear rotate=30", lambda im: bmpfx.rotate(im, 30, sample="bilinear")),
    ("sample=gaussian rotate=30", lambda im: bmpfx.rotate(im, 30.0, sample=2)),
    ("rotate=-15", lambda im: bmpfx.rotate(im, -15)),
    ("rotate=15 trim", lambda im: bmpfx.trim(bmpfx.rotate(im, 15))),
    ("turn=90", lambda im: bmpfx.turn(im, 90)),
    ("turn=270 flip", lambda im: bmpfx.flip(bmpfx.turn(im, 270))),
    ("flop", bmpfx.flop),
    ("negate", bmpfx.negate),
    ("crop=2,3,20,10", lambda im: bmpfx.crop(im, 2, 3, 20, 10)),
    ("brightness=1.4", lambda im: bmpfx.brightness(im, 1.4)),
    ("contrast=1.8", lambda im: bmpfx.contrast(im, 1.8)),
    ("saturation=0.3", lambda im: bmpfx.saturation(im, 0.3)),
    ("isolate=red", lambda im: bmpfx.isolate(im, "red")),
    ("isolate=2", lambda im: bmpfx.isolate(im, 2)),
    ("posterize=3", lambda im: bmpfx.posterize(im, 3)),
    ("ordered-dither=1", lambda im: bmpfx.ordered_dither(im, 1)),
    ("floyd-steinberg=1", lambda im: bmpfx.floyd_steinberg(im, 1)),
    ("blur=5", lambda im: bmpfx.blur(im, 5)),
    ("blur=2", lambda im: bmpfx.blur(im, 2)),
    ("sharpen=3", lambda im: bmpfx.sharpen(im, 3)),
    ("edges", bmpfx.edges),
    ("mosaic=8", lambda im: bmpfx.mosaic(im, 8)),
    ("contrast=1.2 mosaic=3", lambda im: bmpfx.mosaic(bmpfx.contrast(im, 1.2), 3)),
    (f"paste={SUNRISE},10,5", None),
]
# Draw from rand(): each run starts from a fresh generator, as a process does.
RANDOM_OPERATIONS = [
    ("noise=0.5", lambda im: bmpfx.noise(im, 0.5)),
    ("noise-dither=1", lambda im: bmpfx.noise_dither(im, 1)),
]


def ids(table):
    return [word for word, _ in table]


@pytest.mark.parametrize("path", FILES, ids=lambda p: p.name)
@pytest.mark.parametrize("words,named", OPERATIONS + RANDOM_OPERATIONS, ids=ids(OPERATIONS + RANDOM_OPERATIONS))
def test_operation_gives_the_programs_bytes(program, tmp_path, path, words, named):
    expected = tmp_path / "program.bmp"
    program("apply", path, expected, *words.split())
    image = bmpfx.read(path)
    results = {"apply": lambda: bmpfx.apply(image, *words.split())}
    if named is not None:
        results["named"] = lambda: named(image)
    for how, make in results.items():
        bmpfx.reset_random()
        out = tmp_path / f"{how}.bmp"
        bmpfx.write(out, make())
        assert out.read_bytes() == expected.read_bytes(), how


@pytest.mark.parametrize("path", FILES, ids=lambda p: p.name)
@pytest.mark.parametrize("depth", [1, 4, 8, 16, 24, 32])
def test_every_depth_gives_the_programs_bytes(program, tmp_path, path, depth):
    image = bmpfx.read(path)
    # At its own depth an image keeps its palette, as convert without --depth does.
    convert = ["convert"] if depth == image.depth else ["convert", "--depth", depth]
    # apply needs an operation; sample=nearest changes no pixel.
    for command in (convert, ["apply", "--depth", depth]):
        expected = tmp_path / "program.bmp"
        program(*command, path, expected, *(["sample=nearest"] if command[0] == "apply" else []))
        out = tmp_path / "package.bmp"
        made = image if command[0] == "convert" else bmpfx.apply(image, "sample=nearest")
        bmpfx.write(out, made, depth=depth)
        assert out.read_bytes() == expected.read_bytes(), command


def exported_files():
    """The sample and the corpus files that the exports read."""
    paths = sorted(p for p in (SUNRISE.parent.parent / "tests" / "corpus" / "bmpsuite").rglob("*.bmp"))
    readable = []
    for path in [SUNRISE, *paths]:
        try:
            info = bmpfx.read(path, allow_truncated=True).info
        except bmpfx.Error:
            continue
        # OS/2 2.x files with a palette: the exports read it from byte 54.
        os2_palette = info["header"].startswith("OS/2 2.x") and info["paletteEntries"] > 0
        if info["strictReaderAccepts"] and not os2_palette:
            readable.append(path)
    return readable


@pytest.mark.parametrize("path", exported_files(), ids=lambda p: p.name)
def test_fun_and_noise_give_the_exports_bytes(program, tmp_path, path):
    image = bmpfx.read(path, allow_truncated=True)
    for mode in (0, 1, 2):
        program("fun", path, tmp_path / "program.bmp", mode)
        bmpfx.write(tmp_path / "package.bmp", bmpfx.fun(image, mode))
        assert (tmp_path / "package.bmp").read_bytes() == (tmp_path / "program.bmp").read_bytes()
    program("noise", path, tmp_path / "program.bmp")
    bmpfx.reset_random()
    bmpfx.write(tmp_path / "package.bmp", bmpfx.noise(image))
    assert (tmp_path / "package.bmp").read_bytes() == (tmp_path / "program.bmp").read_bytes()


@pytest.mark.parametrize("path", FILES, ids=lambda p: p.name)
def test_rescale_gives_the_commands_bytes(program, tmp_path, path):
    program("rescale", path, tmp_path / "program.bmp", "W", 33)
    bmpfx.write(tmp_path / "package.bmp", bmpfx.rescale(bmpfx.read(path), "W", 33))
    assert (tmp_path / "package.bmp").read_bytes() == (tmp_path / "program.bmp").read_bytes()


@pytest.mark.parametrize(
    "options,keywords",
    [
        ([], {}),
        (["--from", "5,40,2,30"], {"rect": (5, 40, 2, 30)}),
        (["--transparent", "ffffff"], {"transparent": (255, 255, 255)}),
        (["--from", "0,20,0,20", "--transparent", "#102030"], {"rect": (0, 20, 0, 20), "transparent": "102030"}),
    ],
)
def test_paste_gives_the_commands_bytes(program, tmp_path, options, keywords):
    source, destination = SUNRISE, RLE8
    program("paste", *options, source, destination, tmp_path / "program.bmp", 7, -3)
    into = bmpfx.read(destination)
    result = bmpfx.paste(bmpfx.read(source), into, 7, -3, **keywords)
    bmpfx.write(tmp_path / "package.bmp", result, depth=result.depth)
    assert (tmp_path / "package.bmp").read_bytes() == (tmp_path / "program.bmp").read_bytes()


def test_writes_to_a_file_object_the_bytes_of_a_path(tmp_path):
    image = bmpfx.read(BIT_FIELDS)
    bmpfx.write(tmp_path / "a.bmp", image, depth=8)
    with open(tmp_path / "b.bmp", "wb") as file:
        bmpfx.write(file, image, depth=8)
    assert (tmp_path / "a.bmp").read_bytes() == (tmp_path / "b.bmp").read_bytes()
