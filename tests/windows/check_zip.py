#!/usr/bin/env python3
"""Checks the Windows download that `cpack` made in the Windows build tree.

Usage: check_zip.py ZIP EXAMPLES_DIR

The zip must hold exactly one folder named like the zip, and in it
tiletune.exe (a Windows program), README.txt (the guide in English and
Korean, readable in Notepad: UTF-8 with a byte-order mark and CR LF line
ends) and example.adofai (byte for byte the shipped example level).
"""
import os
import sys
import zipfile


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    path, examples = sys.argv[1], sys.argv[2]
    folder = os.path.basename(path)[: -len(".zip")]
    problems = []
    with zipfile.ZipFile(path) as archive:
        names = sorted(n for n in archive.namelist() if not n.endswith("/"))
        expected = sorted(f"{folder}/{n}" for n in ("tiletune.exe", "README.txt", "example.adofai"))
        if names != expected:
            problems.append(f"files {names}, expected {expected}")
        else:
            exe = archive.read(f"{folder}/tiletune.exe")
            if not exe.startswith(b"MZ"):
                problems.append("tiletune.exe is not a Windows program")
            guide = archive.read(f"{folder}/README.txt")
            if not guide.startswith(b"\xef\xbb\xbf"):
                problems.append("README.txt has no byte-order mark")
            if guide.count(b"\n") != guide.count(b"\r\n"):
                problems.append("README.txt has a line end other than CR LF")
            text = guide.decode("utf-8-sig")
            for needed in ("ENGLISH", "한국어", "--lang en", "파일이름 입력 확장명까지"):
                if needed not in text:
                    problems.append(f"README.txt lacks {needed!r}")
            with open(os.path.join(examples, "example.adofai"), "rb") as f:
                if archive.read(f"{folder}/example.adofai") != f.read():
                    problems.append("example.adofai differs from the shipped example")
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    if not problems:
        print(f"{path}: {len(names)} files as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
