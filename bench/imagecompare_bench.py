#!/usr/bin/env python3
"""The image comparison against ImageMagick's compare, in one run.

    xvfb-run -a -s "-screen 0 2400x1400x24" python3 bench/imagecompare_bench.py BUILD [DIR]

Generates the inputs into DIR (a temporary folder when none is given; kept files are reused)
with `imageview --generate`, then measures, three times each and reporting the median:
- `compare -metric AE pair-a.png pair-b.png null:` (the whole run) and its peak memory;
- exec of `Kelvane-desktop pair-a.png pair-b.png --Open` (BUILD/bin, with BUILD/lib/
  libimageprobe.so preloaded and HOME in a temporary folder) until both panes have painted
  their images, and its peak memory (the bar: at most half of compare's run); the same for
  `imageview pair-a.png pair-b.png --first-paint` (BUILD/bench), the panel alone;
- one repaint of a 1920 x 1080 image view in side by side, blend and split at zoom 1, 0.1
  and 8 (the bar: 16 ms at zoom 1);
- decoding 1, 16 and 64 megapixels of PNG and JPEG alone, time and peak memory.
Where compare is missing nothing is installed: only the absolute figures are printed.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(command, env=None):
    """Runs the command; returns (seconds, peak resident kB, standard output)."""
    start = time.monotonic_ns()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               env=env)
    output = process.stdout.read().decode()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    return (time.monotonic_ns() - start) / 1e9, usage.ru_maxrss, output


def median(values):
    return statistics.median(values)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    tool = os.path.join(build, "bench", "imageview")
    program = os.path.join(build, "bin", "Kelvane-desktop")
    probe = os.path.join(build, "lib", "libimageprobe.so")
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="imagebench")
    os.makedirs(folder, exist_ok=True)
    a = os.path.join(folder, "pair-a.png")
    b = os.path.join(folder, "pair-b.png")
    if not (os.path.exists(a) and os.path.exists(b)
            and os.path.exists(os.path.join(folder, "size-64mp.jpg"))):
        print("generating the inputs in", folder)
        subprocess.run([tool, "--generate", folder], check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    print("pair: 4096 x 4096 RGB PNG, %.1f MB and %.1f MB"
          % (os.path.getsize(a) / 1e6, os.path.getsize(b) / 1e6))

    compare = shutil.which("compare")
    if not compare:
        print("compare: not installed; absolute figures only")
    home = tempfile.mkdtemp(prefix="imagebenchhome")
    # name, command, clock variable, environment, pattern of the reported first paint (none:
    # the whole run counts).
    subjects = [("compare -metric AE", [compare, "-metric", "AE", a, b, "null:"], None, {},
                 None),
                ("Kelvane-desktop --Open", [program, a, b, "--Open"], "IMAGEPROBE_EXEC_NS",
                 {"LD_PRELOAD": probe, "IMAGEPROBE_EXIT": "1", "HOME": home},
                 r"imageprobe: painted ([0-9.]+)"),
                ("imageview (panel alone)", [tool, a, b, "--first-paint"], "IMAGEVIEW_EXEC_NS",
                 {}, r"first-paint-ms ([0-9.]+)")]
    subjects = [s for s in subjects if s[1][0] and os.path.exists(s[1][0])]
    times = {s[0]: [] for s in subjects}
    peaks = {s[0]: 0 for s in subjects}
    # The subjects take turns, so that a change of the machine's load meets them all.
    for _ in range(3):
        for name, command, clock, extra, pattern in subjects:
            env = dict(os.environ, **extra)
            if clock:
                env[clock] = str(time.clock_gettime_ns(time.CLOCK_MONOTONIC))
            seconds, peak, output = run(command, env)
            if pattern:
                found = re.search(pattern, output)
                if not found:
                    print("%s reported no first paint" % name)
                    return 1
                seconds = float(found.group(1)) / 1000
            times[name].append(seconds)
            peaks[name] = max(peaks[name], peak)
    shutil.rmtree(home, ignore_errors=True)
    compare_time = median(times["compare -metric AE"]) if compare else None
    for name, _, _, _, pattern in subjects:
        value = median(times[name])
        print("%-24s %s %.2f s (runs %s), peak %.0f MB"
              % (name + ":", "exec to both panes painted:" if pattern else "whole run:",
                 value, ", ".join("%.2f" % t for t in times[name]), peaks[name] / 1024))
        if pattern and compare_time:
            print("  ratio to compare: %.2f (bar: at most 0.50) %s"
                  % (value / compare_time, "ok" if value <= 0.5 * compare_time else "MISSED"))

    _, _, output = run([tool, a, b, "--repaint"])
    print("\n".join(line for line in output.splitlines() if line.startswith(("view", "repaint"))))
    for line in output.splitlines():
        found = re.match(r"repaint-ms (.+?) +zoom 1 +([0-9.]+)", line)
        if found and float(found.group(2)) > 16:
            print("  MISSED: %s at zoom 1 takes more than 16 ms" % found.group(1))

    print("decoding alone (median of 3):")
    for size in ("1mp", "16mp", "64mp"):
        for kind in ("png", "jpg"):
            path = os.path.join(folder, "size-%s.%s" % (size, kind))
            times = []
            peak = 0
            for _ in range(3):
                _, rss, output = run([tool, "--decode", path],
                                     dict(os.environ, QT_QPA_PLATFORM="offscreen"))
                found = re.search(r"decode-ms ([0-9.]+)", output)
                times.append(float(found.group(1)) if found else float("nan"))
                peak = max(peak, rss)
            print("  %-5s %-4s %8.1f ms  peak %6.0f MB  (%.1f MB file)"
                  % (size, kind, median(times), peak / 1024, os.path.getsize(path) / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main())
