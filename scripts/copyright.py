#!/usr/bin/env python3
"""Writes the release package's copyright file: the program's own notice (desktop/config/copyright),
then every third-party
component the package embeds with its licence text in full. The npm packages are those the web
build put into web/dist (its list, web/dist/.corvane-third-party.json, made from the bundle's
modules and files), each with the licence file it ships; the native ones are the "embedded"
lines of desktop/config/native-components.txt, with their Debian package's copyright file.
A component whose licence cannot be found stops the build: none is left out silently.

    copyright.py --notice NOTICE --web WEB_DIR --list LIST.json --native NATIVE.txt --out FILE
"""
import argparse
import json
import os
import subprocess
import sys

LICENCE_FILES = ("license", "licence", "copying", "ofl")

# Libraries compiled into an npm package's WebAssembly whose licence the package does not ship:
# the package's name, the library's and the Debian package whose copyright file gives its licence.
COMPILED_INSIDE = {"libarchive.js": ("libarchive", "libarchive13")}


def fail(message):
    print(f"copyright: {message}", file=sys.stderr)
    sys.exit(1)


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().replace("\r\n", "\n").rstrip() + "\n"


def npm_components(web, listed):
    components = []
    for folder in listed:
        root = os.path.join(web, folder)
        try:
            with open(os.path.join(root, "package.json"), encoding="utf-8") as f:
                meta = json.load(f)
        except (OSError, ValueError) as error:
            fail(f"{folder}: no readable package.json ({error})")
        licence = meta.get("license")
        if isinstance(licence, dict):
            licence = licence.get("type")
        # The licences of what a package compiled in may lie beside its build (dist/license.*.txt).
        files = [name for sub in ("", "dist") for name in licence_files(root, sub)]
        if not files:
            fail(f"{meta.get('name', folder)} ({folder}) ships no licence file; the package cannot name its licence")
        texts = "\n".join(read_text(os.path.join(root, name)) for name in files)
        components.append((f"{meta['name']} {meta.get('version', '')}".strip(), licence or "see below", texts))
        if meta["name"] in COMPILED_INSIDE:
            library, deb = COMPILED_INSIDE[meta["name"]]
            name, version, text = debian_copyright(deb)
            components.append((f"{library}, compiled into {meta['name']} ({name} {version}, Debian)", "see below", text))
    return components


def licence_files(root, folder):
    where = os.path.join(root, folder)
    if not os.path.isdir(where):
        return []
    names = sorted(name for name in os.listdir(where) if name.lower().startswith(LICENCE_FILES))
    return [os.path.join(folder, name) for name in names if os.path.isfile(os.path.join(where, name))]


def debian_copyright(deb):
    """The Debian package's name, version and copyright file."""
    path = f"/usr/share/doc/{deb}/copyright"
    if not os.path.isfile(path):
        fail(f"{deb}: {path} is missing (is the package installed?)")
    try:
        version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", deb], capture_output=True, text=True,
                                 check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        fail(f"{deb}: dpkg-query does not know it")
    return deb, version, read_text(path)


def native_components(native):
    components = []
    with open(native, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if len(fields) < 2 or fields[0] != "embedded":
                continue
            deb, version, text = debian_copyright(fields[1])
            components.append((f"{deb} {version} (Debian)", "see below", text))
    return components


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--notice", required=True)
    parser.add_argument("--web", required=True)
    parser.add_argument("--list", required=True)
    parser.add_argument("--native", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    try:
        with open(args.list, encoding="utf-8") as f:
            listed = json.load(f)["packages"]
    except (OSError, ValueError, KeyError) as error:
        fail(f"{args.list}: no list of the web build's packages ({error}); run scripts/build-web.sh")

    components = npm_components(args.web, listed) + native_components(args.native)
    components.sort(key=lambda c: c[0].lower())
    out = [read_text(args.notice), "\nComponents:\n"]
    out += [f" - {name}: {licence}\n" for name, licence, _ in components]
    for name, licence, text in components:
        out.append("\n" + "=" * 78 + "\n")
        out.append(f"{name}\nLicense: {licence}\n\n{text}")
    text = "".join(out)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    if os.path.exists(args.out) and read_text(args.out) == text:
        return
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
