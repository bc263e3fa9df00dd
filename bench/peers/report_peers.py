#!/usr/bin/python3
"""Turn the results folder written by peers.sh into the markdown report.

Usage: /usr/bin/python3 report_peers.py RESULTS_DIR [TSV_OUT] > results-peers.md

TSV_OUT (optional) receives one line per measurement (op, image key, peer, status,
median/mean/sd/min ms, runs/warmup, command); compare.sh picks "the fastest peer" from it.
"""
import glob
import json
import os
import re
import statistics
import sys

OPS = [  # op id, what it stands for on the project side
    ("io_cp", "floor: `cp IN OUT`"),
    ("rt24", "`convert` (24→24)"),
    ("rt32to24", "`convert --depth 24` (32→24)"),
    ("rt8to24", "`convert --depth 24` (8→24)"),
    ("rt1to24", "`convert --depth 24` (1→24)"),
    ("fun0", "`fun … 0` wave"),
    ("fun1", "`fun … 1` polar square"),
    ("fun2", "`fun … 2` polar W×H"),
    ("noise", "`noise`"),
    ("blur5", "`blur=5`"),
    ("sharpen3", "`sharpen=3`"),
    ("posterize3", "`posterize=3`"),
    ("odither2", "`ordered-dither=2`"),
    ("fs1", "`floyd-steinberg=1`"),
    ("edges", "`edges`"),
    ("resize50", "`resize=0.5,0.5`"),
    ("rescale50", "`rescale … P 50`"),
    ("rotate30", "`rotate=30`"),
    ("trim", "`trim`"),
]
OP_ORDER = {o: i for i, (o, _) in enumerate(OPS)}
IMAGES = {
    "24L": "4000×3000 24-bit", "32L": "4000×3000 32-bit", "8L": "4000×3000 8-bit pal",
    "1L": "4000×3000 1-bit", "24M": "1024×768 24-bit", "24S": "257×255 24-bit",
    "24Lv": "4000×3000 (.v)", "24Mv": "1024×768 (.v)",
}
IMG_ORDER = {k: i for i, k in enumerate(["24L", "32L", "8L", "1L", "24M", "24S", "24Lv", "24Mv"])}
FAMILIES = [("stb", "stb"), ("cp", "cp"), ("im", "ImageMagick 6"), ("vips", "libvips"), ("pil", "Pillow")]


def family(peer):
    if ".v" in peer:
        return "vips.v"
    return peer.split("-")[0]


def load(results):
    rows = []
    for meta in sorted(glob.glob(os.path.join(results, "json", "*.meta"))):
        with open(meta) as f:
            op, key, peer, status, runs, cmd = f.read().rstrip("\n").split("\t", 5)
        r = dict(op=op, key=key, peer=peer, status=status, runs=runs, cmd=cmd)
        js = meta[:-5] + ".json"
        if status == "ok" and os.path.exists(js):
            with open(js) as f:
                res = json.load(f)["results"][0]
            t = [x * 1e3 for x in res["times"]]
            r.update(median=statistics.median(t), mean=statistics.mean(t),
                     sd=statistics.stdev(t) if len(t) > 1 else 0.0, min=min(t), max=max(t))
        rows.append(r)
    rows.sort(key=lambda r: (OP_ORDER.get(r["op"], 99), IMG_ORDER.get(r["key"], 99), r["peer"]))
    return rows


def fmt(ms):
    if ms is None:
        return "—"
    if ms >= 100:
        return "%.0f" % ms
    return "%.1f" % ms if ms >= 1 else "%.3f" % ms


def main():
    results = sys.argv[1]
    rows = load(results)
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as f:
            f.write("# op\tkey\tpeer\tstatus\tmedian_ms\tmean_ms\tsd_ms\tmin_ms\truns/warmup\tcommand\n")
            for r in rows:
                f.write("\t".join([r["op"], r["key"], r["peer"], r["status"]]
                                  + ["%.2f" % r[k] if k in r else "" for k in ("median", "mean", "sd", "min")]
                                  + [r["runs"], r["cmd"]]) + "\n")
    machine = {}
    if os.path.exists(os.path.join(results, "machine.txt")):
        for line in open(os.path.join(results, "machine.txt")):
            if ":" in line:
                k, v = line.split(":", 1)
                machine[k.strip()] = v.strip()
    out = []
    w = out.append
    w("# Peer timings for BMP codec and effects")
    w("")
    w("Written by `peers.sh` (via `report_peers.py`); regenerate with `bash peers.sh`. "
      "All times are **medians of whole-process wall-clock runs in milliseconds** "
      "(hyperfine -N, no shell), unless marked in-process.")
    w("")
    w("| fact | value |")
    w("|---|---|")
    for k in ["date", "nproc", "cpu", "mem", "kernel", "threads", "loadavg_start", "loadavg_end",
              "peers_sh_seconds", "hyperfine", "imagemagick", "vips", "vips_bmp", "pillow", "stb", "gcc"]:
        if k in machine:
            w("| %s | %s |" % (k, machine[k]))
    w("")
    w("Machine note: 2 shared cores, noisy neighbours; differences under ~20 % between "
      "two numbers are not meaningful. ImageMagick (OpenMP) and vips (thread pool) may use "
      "both cores unless `PEER_THREADS=1`; stb, Pillow's filters used here and the floors are single-threaded.")
    w("")

    # ---- summary pivot
    w("## Summary: median ms per operation and peer")
    w("")
    w("Per peer family the fastest variant is shown, with the variant in brackets when it is not "
      "the family's main command. `vips .v` = vips reading and writing its native format (no BMP codec): "
      "reference only, not equivalent work. Full command lines are in the next section.")
    w("")
    w("| op | image | bmpfx equivalent | cp floor | stb | ImageMagick 6 | libvips (BMP via ImageMagick) | Pillow | vips .v (no codec) | fastest BMP peer |")
    w("|---|---|---|---|---|---|---|---|---|---|")
    desc = dict(OPS)
    cp = {r["key"]: r["median"] for r in rows if r["op"] == "io_cp" and r["status"] == "ok"}
    groups = {}
    for r in rows:
        if r["op"] == "io_cp":
            continue
        base_key = r["key"][:-1] if r["key"].endswith("v") else r["key"]
        groups.setdefault((r["op"], base_key), []).append(r)
    for (op, key), rs in sorted(groups.items(), key=lambda kv: (OP_ORDER.get(kv[0][0], 99), IMG_ORDER.get(kv[0][1], 99))):
        cells = {}
        for fam in ["stb", "im", "vips", "pil", "vips.v"]:
            cand = [r for r in rs if family(r["peer"]) == fam]
            ok = [r for r in cand if r["status"] == "ok"]
            if ok:
                b = min(ok, key=lambda r: r["median"])
                var = b["peer"][len(fam) + 1:] if b["peer"] != fam else ""
                cells[fam] = fmt(b["median"]) + (" (%s)" % var if var else "")
            elif cand:
                cells[fam] = "FAILED"
        bmp_ok = [r for r in rs if r["status"] == "ok" and ".v" not in r["peer"]]
        fastest = min(bmp_ok, key=lambda r: r["median"]) if bmp_ok else None
        w("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            op, IMAGES.get(key, key), desc.get(op, ""), fmt(cp.get(key)), cells.get("stb", ""),
            cells.get("im", ""), cells.get("vips", ""), cells.get("pil", ""), cells.get("vips.v", ""),
            ("**%s** %s" % (fastest["peer"], fmt(fastest["median"]))) if fastest else ""))
    w("")
    w("`cp floor` = `cp IN OUT` on the same input: process start-up plus reading and writing the file's "
      "bytes, no decoding. Operations are listed in `peer_ops.tbl`; the vips `.v` column reads "
      "`images/*.v` and writes `.v`.")
    w("")

    w("Notes (details in README.md, \"What is and is not equivalent work\"):")
    w("")
    w("- libvips has no BMP codec of its own here: `.bmp` goes through ImageMagick (magickload / magicksave), "
      "so its BMP rows include ImageMagick's codec, copies between the libraries and ~70 ms of start-up.")
    w("- `edges` with vips runs under `VIPS_NOVECTOR=1`: vips 8.14.1's vectorised integer `conv` returns an "
      "all-zero image for the zero-sum 8-neighbour Laplacian.")
    w("- `fun0`: ImageMagick's `-wave` writes H + 2·(H/2) rows, twice the project's output pixels.")
    w("- `rotate30`: the project samples a (2R+1)² square (≈ 100 M samples at 4000×3000, R = the diagonal) "
      "before trimming; the peers compute only the ≈ 23 M output pixels.")
    w("- `trim`: these images have no white border, so every tool scans all and writes a full-size file; "
      "`vips-2proc` decodes twice and median-filters first (not comparable).")
    w("- The effects' arithmetic differs from the project's (see README); peers show what a mature library "
      "spends on a similar job, not what the project's exact arithmetic must cost.")
    w("")

    # ---- all rows
    w("## All measurements (exact command lines)")
    w("")
    w("Run from the `bench/peers/` folder; `IN`/`OUT` are the files shown. runs/warmup: commands whose probe run "
      "took more than SLOW_S (2.5 s) were timed 3 times without warm-up (the probe warmed the caches).")
    w("")
    w("| op | image | peer | median | mean ± sd | min | runs/warmup | command |")
    w("|---|---|---|---|---|---|---|---|")
    for r in rows:
        if r["status"] != "ok":
            w("| %s | %s | %s | FAILED | | | | `%s` |" % (r["op"], IMAGES.get(r["key"], r["key"]), r["peer"], r["cmd"]))
            continue
        w("| %s | %s | %s | %s | %s ± %s | %s | %s | `%s` |" % (
            r["op"], IMAGES.get(r["key"], r["key"]), r["peer"], fmt(r["median"]), fmt(r["mean"]),
            fmt(r["sd"]), fmt(r["min"]), r["runs"], r["cmd"].replace("|", "\\|")))
    w("")

    # ---- stb in-process
    p = os.path.join(results, "stb_inprocess.txt")
    if os.path.exists(p):
        w("## stb codec inside one process (no process start-up)")
        w("")
        w("`build/stb_bmp_roundtrip --time MODE IN 5`: decode = from a memory copy of the file; "
          "decode-file = stbi_load from the path; encode = into a memory buffer; encode-file = "
          "stbi_write_bmp to a file (page cache, no fsync). 32-bit input decoded with `--rgb` (24-bit out).")
        w("")
        w("| image | mode | channels | median ms | best ms |")
        w("|---|---|---|---|---|")
        for line in open(p):
            m = re.match(r"stb (\S+)\s+(\S+) (\d+)x(\d+) ch=(\d) n=\d+ best_ms=([\d.]+) median_ms=([\d.]+)", line)
            if m:
                mode, path, wd, ht, ch, best, med = m.groups()
                w("| %s | %s | %s | %s | %s |" % (os.path.basename(path), mode, ch, fmt(float(med)), fmt(float(best))))
        w("")

    # ---- floors
    p = os.path.join(results, "floors.txt")
    if os.path.exists(p):
        w("## Floors (build/floors, gcc -O2, best of 5, in-process ms)")
        w("")
        w("| size | memcpy 24-bit bytes | memcpy 32-bit bytes | 4·W·H × rand() | W·H × atan2+sqrt | RGBA pass, rows outer | RGBA pass, columns outer |")
        w("|---|---|---|---|---|---|---|")
        cur, vals = None, {}
        entries = []
        for line in open(p):
            m = re.match(r"# floors (\d+x\d+)", line)
            if m:
                if cur:
                    entries.append((cur, vals))
                cur, vals = m.group(1), {}
                continue
            parts = line.split()
            if len(parts) >= 2 and cur:
                vals[parts[0]] = float(parts[1])
        if cur:
            entries.append((cur, vals))
        for size, v in entries:
            g = lambda k: fmt(v[k]) if k in v else ""
            w("| %s | %s | %s | %s | %s | %s | %s |" % (size, g("memcpy24"), g("memcpy32"), g("rand4"),
                                                       g("atan2_sqrt"), g("rgba_rows"), g("rgba_cols")))
        w("")
        w("6001×6001 and 1537×1537 are the (2H+1)² squares that `bmpfx fun IN OUT 1` fills for "
          "H = 3000 and 768 (atan2+sqrt only).")
        w("")
    print("\n".join(out))


if __name__ == "__main__":
    main()
