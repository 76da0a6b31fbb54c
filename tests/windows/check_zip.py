#!/usr/bin/env python3
"""Checks the downloads that `cpack` made.

Usage: check_zip.py ZIP EXAMPLES_DIR SITE_DIR          the Windows zip
       check_zip.py ZIP EXAMPLES_DIR                   the Windows zip packed without the page
       check_zip.py --page ZIP EXAMPLES_DIR SITE_DIR   the page alone

The Windows zip must hold exactly one folder named like the zip, and in it
tiletune.exe (a Windows program, stripped, under 3 MB), README.txt (the
guide in English and Korean, readable in Notepad: UTF-8 with a byte-order
mark and CR LF line ends), example.adofai (byte for byte the shipped example
level) and the page in page/. The page's zip holds page/, and beside it
README.txt (the page's guide, in the same form) and example.adofai. Either
way page/ must be byte for byte the built site (SITE_DIR), and every file its
index.html loads must be in it, by a relative name, so it opens from a
folder. A Windows zip packed without the page holds no page/, and its guide
does not mention one.
"""
import os
import re
import struct
import sys
import zipfile

PAGE_SUFFIXES = (".html", ".js", ".css")
LARGEST_EXE = 3_000_000


def check_page(archive, prefix, site, problems):
    """page/ under `prefix` in the archive is the built site, whole."""
    in_zip = sorted(n[len(prefix):] for n in archive.namelist()
                    if n.startswith(prefix) and not n.endswith("/"))
    built = sorted(n for n in os.listdir(site) if n.endswith(PAGE_SUFFIXES))
    if in_zip != built:
        problems.append(f"page/ holds {in_zip}, the built site {built}")
        return
    for name in built:
        with open(os.path.join(site, name), "rb") as f:
            if archive.read(prefix + name) != f.read():
                problems.append(f"page/{name} differs from the built site's")
    if "index.html" not in built:
        problems.append("page/ has no index.html")
        return
    index = archive.read(prefix + "index.html").decode("utf-8")
    for loaded in re.findall(r'(?:src|href)="([^"#:]+)"', index):
        if loaded.startswith("/") or loaded not in built:
            problems.append(f"page/index.html loads {loaded!r}, not a file beside it")


def check_program(exe, problems):
    """A Windows program without debug sections or symbols, and small."""
    if not exe.startswith(b"MZ"):
        problems.append("tiletune.exe is not a Windows program")
        return
    if len(exe) >= LARGEST_EXE:
        problems.append(f"tiletune.exe has {len(exe):,} bytes, {LARGEST_EXE:,} or more")
    pe = struct.unpack_from("<I", exe, 0x3C)[0]
    symbols, = struct.unpack_from("<I", exe, pe + 12)
    sections, = struct.unpack_from("<H", exe, pe + 6)
    optional_size, = struct.unpack_from("<H", exe, pe + 20)
    table = pe + 24 + optional_size
    names = [exe[table + 40 * i:table + 40 * i + 8].rstrip(b"\0") for i in range(sections)]
    # A long section name ("/4") stands for one in the symbols' string
    # table: .debug_info and its kind.
    if symbols or any(n.startswith((b"/", b".debug")) for n in names):
        problems.append("tiletune.exe is not stripped (it holds symbols or debug sections)")


def check_guide(guide, needed_texts, problems):
    """Readable in Notepad: UTF-8 with a byte-order mark and CR LF line
    ends; holds each of `needed_texts`. Returns the text."""
    if not guide.startswith(b"\xef\xbb\xbf"):
        problems.append("README.txt has no byte-order mark")
    if guide.count(b"\n") != guide.count(b"\r\n"):
        problems.append("README.txt has a line end other than CR LF")
    text = guide.decode("utf-8-sig")
    for needed in needed_texts:
        if needed not in text:
            problems.append(f"README.txt lacks {needed!r}")
    if "IF_PAGE@" in text or "@PROJECT_VERSION@" in text:
        problems.append("README.txt holds a marker")
    return text


def check_example(archive, name, examples, problems):
    with open(os.path.join(examples, "example.adofai"), "rb") as f:
        if archive.read(name) != f.read():
            problems.append("example.adofai differs from the shipped example")


def check_page_zip(archive, examples, site, problems):
    names = sorted(n for n in archive.namelist() if not n.endswith("/") and not n.startswith("page/"))
    if names != ["README.txt", "example.adofai"]:
        problems.append(f"files outside page/: {names}, expected ['README.txt', 'example.adofai']")
        return
    check_guide(archive.read("README.txt"), ("ENGLISH", "한국어", "page/index.html", "example.adofai"), problems)
    check_example(archive, "example.adofai", examples, problems)
    check_page(archive, "page/", site, problems)


def check_windows(archive, folder, examples, with_page, problems):
    page = f"{folder}/page/"
    names = sorted(n for n in archive.namelist() if not n.endswith("/") and not (with_page and n.startswith(page)))
    expected = sorted(f"{folder}/{n}" for n in ("tiletune.exe", "README.txt", "example.adofai"))
    if names != expected:
        problems.append(f"files {names}, expected {expected}")
        return
    check_program(archive.read(f"{folder}/tiletune.exe"), problems)
    needed_texts = ("ENGLISH", "한국어", "--lang en", "파일이름 입력 확장명까지", "--restore-bpm",
                    "마법진이 끝난 뒤 원래 BPM으로 되돌릴까요?", "949")
    text = check_guide(archive.read(f"{folder}/README.txt"),
                       needed_texts + (("page\\index.html",) if with_page else ()), problems)
    # "페이지:" heads the Korean paragraph on the page; "코드 페이지 949" is
    # the console's code page, not the page.
    if not with_page and ("page\\" in text or "페이지:" in text):
        problems.append("README.txt mentions a page the zip does not hold")
    check_example(archive, f"{folder}/example.adofai", examples, problems)


def main():
    args = sys.argv[1:]
    page_only = args[:1] == ["--page"]
    if page_only:
        args = args[1:]
    if len(args) not in ((3,) if page_only else (2, 3)):
        print(__doc__, file=sys.stderr)
        return 2
    path = args[0]
    site = args[2] if len(args) == 3 else None
    problems = []
    with zipfile.ZipFile(path) as archive:
        if page_only:
            check_page_zip(archive, args[1], site, problems)
        else:
            folder = os.path.basename(path)[: -len(".zip")]
            check_windows(archive, folder, args[1], site is not None, problems)
            if site is not None:
                check_page(archive, f"{folder}/page/", site, problems)
        count = sum(1 for n in archive.namelist() if not n.endswith("/"))
    for problem in problems:
        print(f"{path}: {problem}", file=sys.stderr)
    if not problems:
        print(f"{path}: {count} files as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
