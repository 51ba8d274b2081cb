#!/usr/bin/env python3
"""Runs clang-tidy with the repository's .clang-tidy over the product code of a build tree.

The Qt and standard headers cost clang-tidy several seconds per translation unit, far more
than the code it is there for, so the sources are checked together: the targets are put in a
few groups, and one generated translation unit per group includes the headers once and then
each source. Names that two sources keep to themselves (in an unnamed namespace or static)
are renamed per source there; sources whose such names cannot be renamed go to units of their
own. Should a unit still not compile, its sources are checked one by one.

Tests and benchmarks are left out. Every finding is an error; the exit status is 1 when there
is any.

    scripts/tidy.py BUILD_DIR [--jobs N] [--units N] [--only REGEX]
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRODUCT = ("core", "differs", "filesystems", "platform", "app", "shellext")
CLANG_TIDY = os.environ.get("CLANG_TIDY", "clang-tidy-14")

# clang 14 lacks the builtin that libstdc++'s std::source_location is made of, so the header
# declares nothing there; the checks see this stand-in, which clang 14 can build.
SOURCE_LOCATION = """
#if defined(__clang__) && !__has_builtin(__builtin_source_location)
#include <cstdint>
namespace std {
struct source_location
{
    static constexpr source_location current(const char* file = __builtin_FILE(),
                                             const char* function = __builtin_FUNCTION(),
                                             uint_least32_t line = __builtin_LINE(),
                                             uint_least32_t column = __builtin_COLUMN()) noexcept
    {
        source_location location;
        location.m_file = file;
        location.m_function = function;
        location.m_line = line;
        location.m_column = column;
        return location;
    }
    constexpr source_location() noexcept = default;
    constexpr uint_least32_t line() const noexcept { return m_line; }
    constexpr uint_least32_t column() const noexcept { return m_column; }
    constexpr const char* file_name() const noexcept { return m_file; }
    constexpr const char* function_name() const noexcept { return m_function; }

private:
    const char* m_file = "";
    const char* m_function = "";
    uint_least32_t m_line = 0;
    uint_least32_t m_column = 0;
};
} // namespace std
#endif
"""

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CONDITION_OPEN = re.compile(r"^\s*#\s*if")
CONDITION_CLOSE = re.compile(r"^\s*#\s*endif")
UNNAMED_NAMESPACE = re.compile(r"^namespace\s*\{")
TYPE_NAME = re.compile(r"^(?:template\s*<.*>\s*)?(?:class|struct|enum(?:\s+class)?|union)\s+(\w+)")
ALIAS_NAME = re.compile(r"^using\s+(\w+)\s*=")
OBJECT_NAME = re.compile(r"^(?!return\b|using\b|namespace\b|typedef\b)[\w:<>,&*\s]*?[\s&*>](\w+)\s*(?:\(|=|\{|;|\[)")


def product_sources(build_dir):
    """The product sources by target, each with the compiler's arguments for it."""
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as file:
        entries = json.load(file)
    build_dir = os.path.realpath(build_dir)
    targets = {}
    seen = set()
    for entry in entries:
        path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
        for path in batched_sources(path):
            add_source(targets, seen, build_dir, entry, path)
    return targets


def batched_sources(path):
    """The sources that a translation unit of the build compiles: those that a batch file of a
    unity build includes, or the one source."""
    if not re.match(r"batch_\d+\.cpp$", os.path.basename(path)):
        return [path]
    # A batch names its sources relative to itself.
    with open(path, encoding="utf-8") as file:
        return [os.path.realpath(os.path.join(os.path.dirname(path), included))
                for included in re.findall(r'^\s*#\s*include\s*"([^"]+)"', file.read(), re.M)]


def add_source(targets, seen, build_dir, entry, path):
    """Adds a product source to its target, with the compiler's arguments of its entry."""
    relative = os.path.relpath(path, ROOT)
    parts = relative.split(os.sep)
    if (path.startswith(build_dir + os.sep) or parts[0] not in PRODUCT
            or "tests" in parts or "bench" in parts or path in seen):
        return
    seen.add(path)
    command = entry.get("arguments") or shlex.split(entry["command"])
    where = entry.get("output", "") + " " + " ".join(command)
    match = re.search(r"CMakeFiles/([^/]+)\.dir", where)
    name = match.group(1) if match else relative
    arguments = []
    skip = False
    for argument in command[1:]:
        if skip:
            skip = False
        elif argument in ("-o", "-c"):
            skip = True
        elif argument == entry["file"] or argument.startswith("-Werror"):
            pass
        elif argument.startswith("-W"):
            # The compiler's warnings are its own business, and some of its options are
            # unknown to clang.
            pass
        else:
            arguments.append(argument)
    if name not in targets:
        targets[name] = {"arguments": arguments, "sources": []}
    targets[name]["sources"].append(path)


def merged(targets, count):
    """The targets in `count` groups of about equal size, each with the union of their
    arguments. Two sources that include moc files of the same name, each from its own
    target's folder, go to different groups."""
    groups = [{"names": [], "arguments": [], "sources": [], "mocs": set()}
              for _ in range(max(1, count))]
    for name in sorted(targets, key=lambda k: -len(targets[k]["sources"])):
        target = targets[name]
        mocs = set()
        for source in target["sources"]:
            with open(source, encoding="utf-8") as file:
                mocs.update(re.findall(r'^\s*#\s*include\s*"([^"]+\.moc)"', file.read(), re.M))
        fitting = [group for group in groups if not group["mocs"] & mocs] or \
            [{"names": [], "arguments": [], "sources": [], "mocs": set()}]
        if fitting[0] not in groups:
            groups.append(fitting[0])
        group = min(fitting, key=lambda g: len(g["sources"]))
        group["names"].append(name)
        group["sources"] += target["sources"]
        group["mocs"] |= mocs
        arguments = target["arguments"]
        index = 0
        while index < len(arguments):
            step = 2 if arguments[index] in ("-isystem", "-include", "-I") else 1
            option = arguments[index:index + step]
            known = [group["arguments"][i:i + step] for i in range(len(group["arguments"]))]
            if option not in known:
                group["arguments"] += option
            index += step
    return {"%d targets from %s" % (len(group["names"]), group["names"][0]): group
            for group in groups if group["sources"]}


def scan(path):
    """The unconditional includes of a source and the names it keeps to itself."""
    includes = []
    names = []
    depth = 0
    unnamed = 0
    braces = 0
    pending = ""
    with open(path, encoding="utf-8") as file:
        for line in file:
            if CONDITION_OPEN.match(line):
                depth += 1
            elif CONDITION_CLOSE.match(line):
                depth -= 1
            include = INCLUDE.match(line)
            if include:
                if depth == 0 and not include.group(2).endswith(".moc") \
                        and not include.group(2).startswith("moc_"):
                    spelled = include.group(2)
                    local = os.path.join(os.path.dirname(path), spelled)
                    if include.group(1) == '"' and os.path.exists(local):
                        includes.append('"%s"' % os.path.realpath(local))
                    else:
                        includes.append(include.group(1) + spelled
                                        + (">" if include.group(1) == "<" else '"'))
                continue
            stripped = line.strip()
            if unnamed == 0 and UNNAMED_NAMESPACE.match(line):
                unnamed = 1
                braces = line.count("{") - line.count("}")
                continue
            # Declarations at namespace level start in the first column; a long one goes on
            # in the lines below.
            if line[:1].isspace():
                pending = pending + " " + stripped if pending else ""
            elif (unnamed and braces == 1) or (not unnamed and line.startswith("static ")):
                declaration = re.sub(r"^((static|inline|constexpr|const)\s+)+", "", stripped)
                found = TYPE_NAME.match(declaration) or ALIAS_NAME.match(declaration)
                if found:
                    names.append(found.group(1))
                pending = "" if found or re.match(r"[}{/#]", declaration) else declaration
            else:
                pending = ""
            if pending and re.search(r"[(={;\[]", pending):
                found = OBJECT_NAME.match(pending)
                if found and not found.group(1).startswith("operator"):
                    names.append(found.group(1))
                pending = ""
            if unnamed:
                braces += line.count("{") - line.count("}")
                if braces <= 0:
                    unnamed = 0
    return includes, sorted(set(names))


def unity_texts(sources):
    """Translation units of the sources, each the headers first, then each source, with the
    names that two of them keep to themselves renamed in each. A name that a source also
    uses as a member cannot be renamed: its sources go to units of their own."""
    scanned = []
    for source in sources:
        includes, names = scan(source)
        with open(source, encoding="utf-8") as file:
            text = file.read()
        members = {name for name in names
                   if re.search(r"(\.|->|::)\s*%s\b" % re.escape(name), text)}
        scanned.append((source, includes, names, members))
    units = []
    for item in scanned:
        for unit in units:
            if not any(name in unit["names"] for name in item[3]) \
                    and not any(name in unit["members"] for name in item[2]):
                break
        else:
            unit = {"items": [], "names": set(), "members": set()}
            units.append(unit)
        unit["items"].append(item)
        unit["names"].update(item[2])
        unit["members"].update(item[3])
    texts = []
    for unit in units:
        includes = []
        uses = {}
        for _, found, names, _ in unit["items"]:
            includes += [include for include in found if include not in includes]
            for name in names:
                uses[name] = uses.get(name, 0) + 1
        parts = []
        for index, (source, _, names, _) in enumerate(unit["items"]):
            shared = [name for name in names if uses[name] > 1]
            parts += ["#define %s %s_kelvane_unity_%d" % (name, name, index) for name in shared]
            parts.append('#include "%s" // NOLINT(bugprone-suspicious-include)' % source)
            parts += ["#undef %s" % name for name in shared]
        texts.append(("".join("#include %s\n" % include for include in includes)
                      + "\n".join(parts) + "\n", [item[0] for item in unit["items"]]))
    return texts


def run_tidy(source, arguments, config):
    header_filter = "^%s/(%s)/" % (re.escape(ROOT), "|".join(PRODUCT))
    command = [CLANG_TIDY, "--quiet", "--config-file=" + config, "--header-filter=" + header_filter,
               "--warnings-as-errors=*", source, "--"] + arguments
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, check=False)
    return done.returncode, done.stdout


def findings(output):
    """The findings of clang-tidy's output, each with its lines of context."""
    found = []
    for line in output.splitlines():
        if re.match(r"^\S.*:\d+:\d+: (error|warning):", line):
            found.append([line])
        elif found and not re.match(r"^\d+ (warnings?|errors?) (generated|treated)", line) \
                and not line.startswith(("Suppressed ", "Use -header-filter", "Error while")):
            found[-1].append(line)
    return ["\n".join(lines) for lines in found]


def check_target(name, target, config, folder):
    started = time.monotonic()
    target = dict(target, arguments=target["arguments"] + [
        "-include", os.path.join(folder, "source_location.h")])
    result = []
    one_by_one = []
    for index, (text, sources) in enumerate(unity_texts(target["sources"])):
        unity = os.path.join(folder, "%s_%d.cpp" % (re.sub(r"\W+", "_", name), index))
        with open(unity, "w", encoding="utf-8") as file:
            file.write(text)
        status, output = run_tidy(unity, target["arguments"], config)
        found = findings(output)
        if status != 0 and (not found or any("clang-diagnostic-error" in f for f in found)):
            # Not a finding: the sources do not compile as one; each is checked alone.
            one_by_one += sources
            reason = next((f for f in found if "clang-diagnostic-error" in f), output)
            print("tidy: checking %d sources one at a time, as together they meet\n%s"
                  % (len(sources), reason.splitlines()[0] if reason else "a crash"), flush=True)
            for source in sources:
                status, output = run_tidy(source, target["arguments"], config)
                result += findings(output) or ([output] if status != 0 else [])
        else:
            result += found
    return name, result, one_by_one, time.monotonic() - started


def unchecked_sources(targets):
    """The product sources outside the tests that no target's checks would cover."""
    checked = {source for target in targets.values() for source in target["sources"]}
    on_disk = set()
    for folder in PRODUCT:
        for directory, _, files in os.walk(os.path.join(ROOT, folder)):
            if "tests" in os.path.relpath(directory, ROOT).split(os.sep):
                continue
            on_disk.update(os.path.realpath(os.path.join(directory, name))
                           for name in files if name.endswith(".cpp"))
    return sorted(on_disk - checked)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--only", help="check only the targets whose names match")
    parser.add_argument("--units", type=int, default=4,
                        help="how many groups of targets are checked as one each")
    options = parser.parse_args()
    targets = product_sources(options.build_dir)
    if not options.only:
        missing = unchecked_sources(targets)
        if missing:
            # A change in how the build names its translation units must not quietly shrink
            # what is checked.
            print("tidy: %d product sources are not found in the build's compile commands, "
                  "e.g. %s" % (len(missing), missing[0]), flush=True)
            return 1
    if options.only:
        targets = {k: v for k, v in targets.items() if re.search(options.only, k)}
    if options.units > 0:
        targets = merged(targets, options.units)
    config = os.path.join(ROOT, ".clang-tidy")
    started = time.monotonic()
    reported = []
    with tempfile.TemporaryDirectory(prefix="kelvane-tidy-") as folder, \
            concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        with open(os.path.join(folder, "source_location.h"), "w", encoding="utf-8") as file:
            file.write(SOURCE_LOCATION)
        order = sorted(targets, key=lambda k: -len(targets[k]["sources"]))
        jobs = [pool.submit(check_target, k, targets[k], config, folder) for k in order]
        for job in concurrent.futures.as_completed(jobs):
            name, result, one_by_one, seconds = job.result()
            how = (" (%d one at a time: the sources do not compile as one)" % len(one_by_one)
                   if one_by_one else "")
            print("tidy: %s, %d sources, %.0f s%s" % (name, len(targets[name]["sources"]),
                                                     seconds, how), flush=True)
            for finding in result:
                if finding not in reported:
                    reported.append(finding)
                    print(finding, flush=True)
    sources = sum(len(target["sources"]) for target in targets.values())
    print("tidy: %d targets, %d sources, %d findings, %.0f s" % (len(targets), sources,
                                                             len(reported), time.monotonic() - started))
    return 1 if reported else 0


if __name__ == "__main__":
    sys.exit(main())
